#include "core/QBXGameHandlerPlug.h"

#include "platform/JavaBridge.h"

void QBXGameHandlerPlug::trackCurrentScreen(const std::string& screenName, int /*value*/) {
    eng::JavaBridge::callStatic(kHelperClass, "onNativeTrackCurrentScreen", "(Ljava/lang/String;)V", {screenName});
}

void QBXGameHandlerPlug::trackEvent(const std::string& category, const std::string& action, int /*value*/) {
    eng::JavaBridge::callStatic(kHelperClass, "onNativeTrackEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
                                {category, action});
}
