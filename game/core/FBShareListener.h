#pragma once
// Hears the Facebook plug-in's results: logs each one and runs the action the current
// screen set for it (log-in, share success, failure, cancel, permission). The start-up
// listener has no actions and only logs.

#include "platform/SocialPlugin.h"

#include <functional>
#include <string>

/// Whether a native Facebook bridge of the host is used instead of the plug-in: never here.
bool FBBridgeHeaderCanUseNative();
/// The native bridge's share; unused (the plug-in is always used), returns 0.
int FBBridgeHeaderShare(void* handler, const eng::ShareInfo& shareDescription);

class FBShareListener : public eng::SocialListener {
public:
    using Action = std::function<void()>;

    /// Stores the five actions, in this order (an empty one is skipped).
    void init(Action login, Action sharedSuccess, Action sharedFailed, Action sharedCancel, Action permission);

    void onLogin(bool isLogin, const std::string& message) override;
    void onSharedSuccess(const std::string& message) override;
    void onSharedFailed(const std::string& message) override;
    void onSharedCancel() override;
    void onAPI(const std::string& tag, const std::string& json) override;
    void onPermission(bool ok, const std::string& message) override;
    void onFetchFriends(bool ok, const std::string& message) override;
    void onRequestInvitableFriends(const std::string& friends) override;
    void onInviteFriendsWithInviteIdsResult(bool ok, const std::string& message) override;
    void onInviteFriendsResult(bool ok, const std::string& message) override;
    void onGetUserInfo(const std::string& user) override;

private:
    static void run(const Action& action);

    Action loginAction;
    Action sharedSuccessAction;
    Action sharedFailedAction;
    Action sharedCancelAction;
    Action permissionAction;
};
