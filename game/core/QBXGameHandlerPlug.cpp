/*
 * Forwards analytics reports to a static method of a Java class through call(), which both public
 * report methods share. The class name and the already-warned flag are process-wide, so changing
 * the class affects every later report.
 */
#include "core/QBXGameHandlerPlug.h"

#include "base/EventLog.h"
#include "platform/JavaBridge.h"

namespace {
std::string sHelperClass = QBXGameHandlerPlug::kDefaultHelperClass;
bool sWarnedMissing = false;
}  // namespace

const std::string& QBXGameHandlerPlug::helperClass() {
    return sHelperClass;
}

void QBXGameHandlerPlug::setHelperClass(const std::string& fullyQualifiedName) {
    sHelperClass = fullyQualifiedName.empty() ? kDefaultHelperClass : fullyQualifiedName;
    // A new class name deserves its own warning, even if the previous one was already reported
    // missing.
    sWarnedMissing = false;
}

void QBXGameHandlerPlug::call(const char* method, const char* signature, const std::string& first,
                              const std::string* second) {
    std::vector<std::string> args{first};
    // The number of arguments must match the JNI signature: one String for a screen, two for an
    // event.
    if (second) args.push_back(*second);
    // After one warning, later failures return here and skip the class lookup.
    if (eng::JavaBridge::callStatic(sHelperClass, method, signature, args) || sWarnedMissing) return;
    // Without the class every report is lost; say so once, and only where Java runs at all.
    if (eng::JavaBridge::shared().lookUpClass(sHelperClass) == eng::JavaBridge::ClassLookup::Missing) {
        sWarnedMissing = true;
        eng::logWarning("analytics: the host has no class %s; analytics calls are dropped", sHelperClass.c_str());
    }
}

void QBXGameHandlerPlug::trackCurrentScreen(const std::string& screenName, int /*value*/) {
    call("onNativeTrackCurrentScreen", "(Ljava/lang/String;)V", screenName, nullptr);
}

void QBXGameHandlerPlug::trackEvent(const std::string& category, const std::string& action, int /*value*/) {
    call("onNativeTrackEvent", "(Ljava/lang/String;Ljava/lang/String;)V", category, &action);
}
