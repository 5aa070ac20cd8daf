#pragma once
// The social network plug-in (Facebook on the phone): logging in, the share dialog and
// the listener that hears the results. The game talks to SocialPlugin::shared(); each host
// installs its implementation: DesktopSocialPlugin (log in succeeds; a share writes a picture
// card and opens the web share page) or ScriptedSocialPlugin (outcomes set by the automation
// protocol's "social" command).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class EventLog;
class Json;

// What a share dialog posts: kind (the plug-in's share type), a link, a title, a text and an image address.
struct ShareInfo {
    int type = 1;
    std::string link;
    std::string title;
    std::string text;
    std::string image;
};

// Receives the plug-in's results; the eleven callbacks in the plug-in's order.
// Results arrive on the engine's main thread.
class SocialListener {
public:
    virtual ~SocialListener() = default;
    /// A log-in finished: whether a user is now logged in, and the plug-in's message.
    virtual void onLogin(bool isLogin, const std::string& message) = 0;
    virtual void onSharedSuccess(const std::string& message) = 0;
    virtual void onSharedFailed(const std::string& message) = 0;
    virtual void onSharedCancel() = 0;
    /// A graph request answered: its tag and the JSON text of the answer.
    virtual void onAPI(const std::string& tag, const std::string& json) = 0;
    virtual void onPermission(bool ok, const std::string& message) = 0;
    virtual void onFetchFriends(bool ok, const std::string& message) = 0;
    /// The friends that can be invited, as JSON text.
    virtual void onRequestInvitableFriends(const std::string& friends) = 0;
    virtual void onInviteFriendsWithInviteIdsResult(bool ok, const std::string& message) = 0;
    virtual void onInviteFriendsResult(bool ok, const std::string& message) = 0;
    /// The logged-in user's profile, as JSON text.
    virtual void onGetUserInfo(const std::string& user) = 0;
};

// The plug-in interface and the process-wide instance the game uses.
class SocialPlugin {
public:
    /// Queues a function for the main thread's next tick.
    using Poster = std::function<void(std::function<void()>)>;

    virtual ~SocialPlugin();

    /// The installed plug-in; a DesktopSocialPlugin when the host installed none.
    static SocialPlugin& shared();
    /// Makes plugin the shared one (the previous one is destroyed; its pending results are dropped).
    static void install(std::unique_ptr<SocialPlugin> plugin);
    /// A poster using the running director's scheduler (Scheduler::performInMainThread).
    static Poster mainThreadPoster();

    /// Prepares the plug-in; results of earlier calls are not affected.
    virtual void init() = 0;
    /// The listener that receives results (not owned); null for none. Results go to the
    /// listener set when they are delivered, not to the one set when they were asked for.
    void setListener(SocialListener* listener) { listener_ = listener; }
    SocialListener* getListener() const { return listener_; }
    virtual bool isLoggedIn() const = 0;
    /// Asks the user to log in granting readPermissions; the result reaches onLogin.
    virtual void login(const std::vector<std::string>& readPermissions) = 0;
    /// Opens the share dialog; the outcome reaches onSharedSuccess, onSharedFailed or onSharedCancel.
    virtual void dialog(const ShareInfo& info) = 0;

protected:
    /// results are delivered through post; events records the requests.
    SocialPlugin(Poster post, EventLog& events);
    /// Runs fn with the listener at the next tick, unless the plug-in is gone by then or has no listener.
    void deliver(std::function<void(SocialListener&)> fn);
    void recordLogin(const std::vector<std::string>& readPermissions);
    void recordShare(const ShareInfo& info);
    EventLog& events() const { return events_; }

private:
    Poster post_;
    EventLog& events_;
    SocialListener* listener_ = nullptr;
    // Queued results hold a weak copy: a plug-in destroyed before the tick delivers nothing.
    std::shared_ptr<SocialPlugin*> self_;
};

// What a desktop share uses from the machine; each part can be replaced (tests do).
struct DesktopShareTools {
    /// The card's picture, PNG-encoded in memory: the screen on show, drawn now; empty when
    /// it cannot be made.
    std::function<std::vector<uint8_t>()> drawCard;
    /// The folder share cards go to: the user's pictures folder, else the game's data folder; empty for none.
    std::function<std::string()> cardFolder;
    /// Opens a web address in the browser (never through a shell); false when it could not be started.
    std::function<bool(const std::string& url)> openUrl;
    /// Writes all of bytes to the open file fd; false on any failure (a full disk among them).
    std::function<bool(int fd, const std::vector<uint8_t>& bytes)> writeBytes;

    /// The machine's own: the director's frame, the XDG pictures folder (or the data folder),
    /// xdg-open, write(2).
    static DesktopShareTools system();
};

// What the last desktop share did on the machine, for the sentence the player reads.
struct DesktopShareResult {
    std::string card;         // the card's path; empty when none was written
    std::string folder;       // the folder the card went, or was to go, to
    bool pageOpened = false;  // the browser was started on the web share page
    std::string failure;      // why the share failed; empty when it succeeded
};

// The desktop host's plug-in: every log-in succeeds. A share writes the screen on show as a PNG
// share card into the card folder and, when the share has a web link, opens the web share page
// for it; it succeeds only when the card was written whole and the browser, when asked for,
// started. A card is written to a temporary file beside it and only then given its name, which
// must be free (not even a dangling link may hold it): a full disk or a crash never leaves a
// truncated card, and no existing file or link is written through.
class DesktopSocialPlugin : public SocialPlugin {
public:
    /// The web page that shares a link, followed by the link, percent-encoded.
    static constexpr const char* kSharePage = "https://www.facebook.com/sharer/sharer.php?u=";

    DesktopSocialPlugin(Poster post, EventLog& events, DesktopShareTools tools = DesktopShareTools::system());
    /// Delivering through the director's scheduler, recording into EventLog::shared().
    DesktopSocialPlugin();

    void init() override {}
    bool isLoggedIn() const override { return loggedIn_; }
    void login(const std::vector<std::string>& readPermissions) override;
    void dialog(const ShareInfo& info) override;

    /// Hears each request's outcome as it is decided, before it reaches the game, as the
    /// protocol's social command that scripts it ({"cmd":"social","login":"ok"}): a recorded
    /// session replays it through the scripted plug-in. Null for none.
    void setOutcomeObserver(std::function<void(const Json& socialCommand)> observer) {
        observer_ = std::move(observer);
    }
    /// What the last share did; decided when dialog() returns.
    const DesktopShareResult& lastShare() const { return last_; }

    /// The card's file name for a share image address: "pralvio-" + its last part's letters,
    /// digits, '-' and '_' + ".png" ("pralvio-card.png" when nothing is left).
    static std::string cardFileName(const std::string& imageAddress);
    /// The web share page of link (empty when link is not an http(s) address).
    static std::string sharePageFor(const std::string& link);
    /// Writes png into folder under name, or name-2, name-3... when taken; its path, or empty
    /// with the reason in error. See the class comment for how.
    static std::string saveCard(const std::string& folder, const std::string& name, const std::vector<uint8_t>& png,
                                const std::function<bool(int, const std::vector<uint8_t>&)>& writeBytes,
                                std::string& error);

private:
    /// Tells the observer, if any, the outcome of a request.
    void tellOutcome(const char* request, const char* outcome);

    DesktopShareTools tools_;
    bool loggedIn_ = false;
    std::function<void(const Json&)> observer_;
    DesktopShareResult last_;
};

// The headless host's plug-in: its log-in state and the outcome of the next log-ins and
// shares are set by the protocol command {"cmd":"social","loggedIn":B,"login":"ok|fail",
// "share":"ok|fail|cancel"} (every key optional). Outcomes stay until changed; by default
// the user is logged out, log-ins succeed and shares succeed.
class ScriptedSocialPlugin : public SocialPlugin {
public:
    enum class Outcome { Ok, Fail, Cancel };

    ScriptedSocialPlugin(Poster post, EventLog& events);
    /// Delivering through the director's scheduler, recording into EventLog::shared().
    ScriptedSocialPlugin();

    /// Installs a new scripted plug-in as the shared one and registers the protocol's "social"
    /// command and the "social" key of the state reply. The headless host calls it once.
    static ScriptedSocialPlugin& installForAutomation();

    /// Applies a "social" command; the reply is {"ok":true,...state} or {"ok":false,"error":...}
    /// (a bad command changes nothing).
    Json applyCommand(const Json& command);
    /// {"loggedIn":B,"login":"ok|fail","share":"ok|fail|cancel","logins":N,"shares":N}.
    Json state() const;

    void setLoggedIn(bool on) { loggedIn_ = on; }
    void setLoginOutcome(Outcome o) { loginOutcome_ = o; }
    void setShareOutcome(Outcome o) { shareOutcome_ = o; }
    int loginCount() const { return logins_; }
    int shareCount() const { return shares_; }

    void init() override {}
    bool isLoggedIn() const override { return loggedIn_; }
    void login(const std::vector<std::string>& readPermissions) override;
    void dialog(const ShareInfo& info) override;

private:
    bool loggedIn_ = false;
    Outcome loginOutcome_ = Outcome::Ok;
    Outcome shareOutcome_ = Outcome::Ok;
    int logins_ = 0;
    int shares_ = 0;
};

}  // namespace eng
