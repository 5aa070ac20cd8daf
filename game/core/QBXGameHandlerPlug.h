#pragma once
// The analytics bridge: screen reports and events handed to the host application's Java
// helper class. A missing method on the host drops the call silently; a helper class the
// Java side cannot find drops every call, with one warning naming the class.

#include <string>

class QBXGameHandlerPlug {
public:
    /// The helper class's fully qualified name as a JNI class lookup needs it (package path,
    /// slashes or dots): the phone host's default. A host with its own package sets its own.
    static constexpr const char* kDefaultHelperClass = "it/pralvio/game/QBXGameHandlerHelper";

    /// The helper class the calls go to.
    static const std::string& helperClass();
    /// Sets the helper class (empty: the default); the missing-class warning may come again.
    static void setHelperClass(const std::string& fullyQualifiedName);

    /// Reports the screen now open; value is not sent.
    static void trackCurrentScreen(const std::string& screenName, int value);
    /// Reports an event (category, then action); value is not sent.
    static void trackEvent(const std::string& category, const std::string& action, int value);

private:
    static void call(const char* method, const char* signature, const std::string& first, const std::string* second);
};
