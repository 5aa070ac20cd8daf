/*
 * Turns the results of a social plug-in into log lines and calls to actions that take no
 * arguments. init stores the actions; the login, share and permission callbacks write their log
 * line first and then hand their action to run, while the remaining callbacks do nothing. An
 * action learns only that its callback fired, not the message or flag that came with it.
 */
#include "core/FBShareListener.h"

#include "base/EventLog.h"

bool FBBridgeHeaderCanUseNative() {
    return false;
}

int FBBridgeHeaderShare(void*, const eng::ShareInfo&) {
    return 0;
}

void FBShareListener::init(Action login, Action sharedSuccess, Action sharedFailed, Action sharedCancel,
                           Action permission) {
    loginAction = std::move(login);
    sharedSuccessAction = std::move(sharedSuccess);
    sharedFailedAction = std::move(sharedFailed);
    sharedCancelAction = std::move(sharedCancel);
    permissionAction = std::move(permission);
}

// Calling an empty std::function throws, so an action that was not set ends here.
void FBShareListener::run(const Action& action) {
    if (!action) return;
    Action copy = action;  // the action may replace this listener's actions
    copy();
}

// The action runs whatever isLogin says; the flag reaches only the log.
void FBShareListener::onLogin(bool isLogin, const std::string& message) {
    eng::log("FBShareListener::onLogin isLogin = %i, msg = %s", isLogin ? 1 : 0, message.c_str());
    run(loginAction);
}

void FBShareListener::onSharedSuccess(const std::string& message) {
    eng::log("FBShareListener::onSharedSuccess msg = %s", message.c_str());
    run(sharedSuccessAction);
}

void FBShareListener::onSharedFailed(const std::string& message) {
    eng::log("FBShareListener::onSharedFailed msg = %s", message.c_str());
    run(sharedFailedAction);
}

void FBShareListener::onSharedCancel() {
    eng::log("FBShareListener::onSharedCancel");
    run(sharedCancelAction);
}

// Neither argument is used or logged, so the action runs for either value of the flag.
void FBShareListener::onPermission(bool, const std::string&) {
    eng::log("FBShareListener::onPermission");
    run(permissionAction);
}

void FBShareListener::onAPI(const std::string&, const std::string&) {}
void FBShareListener::onFetchFriends(bool, const std::string&) {}
void FBShareListener::onRequestInvitableFriends(const std::string&) {}
void FBShareListener::onInviteFriendsWithInviteIdsResult(bool, const std::string&) {}
void FBShareListener::onInviteFriendsResult(bool, const std::string&) {}
void FBShareListener::onGetUserInfo(const std::string&) {}
