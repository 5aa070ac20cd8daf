#pragma once
// The analytics bridge: screen reports and events handed to the host application's Java
// helper class. A missing method on the host drops the call silently.

#include <string>

class QBXGameHandlerPlug {
public:
    static constexpr const char* kHelperClass = "QBXGameHandlerHelper";

    /// Reports the screen now open; value is not sent.
    static void trackCurrentScreen(const std::string& screenName, int value);
    /// Reports an event (category, then action); value is not sent.
    static void trackEvent(const std::string& category, const std::string& action, int value);
};
