/*
 * Takes log-in and share requests, records each as an event and answers the listener later through
 * a posted function, never from inside the call. The base class owns the process-wide instance and
 * the delivery; one subclass carries a share out on the machine, the other returns outcomes set
 * beforehand by commands. A request's outcome is settled while the call runs and copied into the
 * queued function, so later changes don't alter an answer already on its way. Queued functions
 * hold a weak handle to the plug-in, which is what lets one be replaced while answers are pending.
 */
#include "platform/SocialPlugin.h"

#include "automation/Automation.h"
#include "base/EventLog.h"
#include "director/Director.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {
// The one owner of the shared plug-in, created empty on first use; shared() and install() both go
// through this reference.
std::unique_ptr<SocialPlugin>& installed() {
    static std::unique_ptr<SocialPlugin> plugin;
    return plugin;
}

const char* outcomeName(ScriptedSocialPlugin::Outcome o) {
    switch (o) {
        case ScriptedSocialPlugin::Outcome::Ok:
            return "ok";
        case ScriptedSocialPlugin::Outcome::Fail:
            return "fail";
        case ScriptedSocialPlugin::Outcome::Cancel:
            return "cancel";
    }
    // Reached only by a value outside the enumeration.
    return "ok";
}

// Limits on the card's file name: its length and how many cards of one title a folder keeps.
constexpr size_t kMaxCardNameChars = 80;
constexpr int kMaxCardsPerName = 999;

Json failure(const std::string& why) {
    Json j = Json::object();
    j.set("ok", false);
    j.set("error", why);
    return j;
}
}  // namespace

// --- SocialPlugin -----------------------------------------------------------------------

SocialPlugin::SocialPlugin(Poster post, EventLog& events)
    : post_(std::move(post)), events_(events), self_(std::make_shared<SocialPlugin*>(this)) {}

SocialPlugin::~SocialPlugin() = default;

// The reference is good until the next install(), so look the plug-in up again rather than keep
// it. After installing null, the next call here builds a new desktop plug-in.
SocialPlugin& SocialPlugin::shared() {
    auto& p = installed();
    if (!p) p = std::make_unique<DesktopSocialPlugin>();
    return *p;
}

void SocialPlugin::install(std::unique_ptr<SocialPlugin> plugin) {
    installed() = std::move(plugin);
}

SocialPlugin::Poster SocialPlugin::mainThreadPoster() {
    // The director is looked up when a result is posted, not when the poster is made, so a plug-in
    // can be built before it is used with a director.
    return [](std::function<void()> fn) { Director::getInstance()->getScheduler().performInMainThread(std::move(fn)); };
}

// The callers' functions capture this as a raw pointer. That holds because they run only after the
// weak handle has been locked, so they must go through here and not straight to post_.
void SocialPlugin::deliver(std::function<void(SocialListener&)> fn) {
    std::weak_ptr<SocialPlugin*> self = self_;
    post_([self, fn = std::move(fn)] {
        auto alive = self.lock();
        if (!alive) return;
        // The listener is looked up now: a screen that went away in the meantime has cleared it.
        if (SocialListener* l = (*alive)->listener_) fn(*l);
    });
}

void SocialPlugin::recordLogin(const std::vector<std::string>& readPermissions) {
    Json perms = Json::array();
    for (const auto& p : readPermissions) perms.push(p);
    Json e = Json::object();
    e.set("type", "login");
    e.set("permissions", std::move(perms));
    events_.record(std::move(e));
}

void SocialPlugin::recordShare(const ShareInfo& info) {
    Json e = Json::object();
    e.set("type", "share");
    // The share's type goes under "kind" because "type" already names the event.
    e.set("kind", info.type);
    e.set("link", info.link);
    e.set("title", info.title);
    e.set("text", info.text);
    e.set("image", info.image);
    events_.record(std::move(e));
}

// --- DesktopSocialPlugin ----------------------------------------------------------------

DesktopSocialPlugin::DesktopSocialPlugin(Poster post, EventLog& events, DesktopShareTools tools)
    : SocialPlugin(std::move(post), events), tools_(std::move(tools)) {}

DesktopSocialPlugin::DesktopSocialPlugin() : DesktopSocialPlugin(mainThreadPoster(), EventLog::shared()) {}

// Runs inside login() or dialog(), ahead of the queued answer. A failed share, for example, is
// told as cmd "social" with share "fail".
void DesktopSocialPlugin::tellOutcome(const char* request, const char* outcome) {
    if (!observer_) return;
    Json command = Json::object();
    command.set("cmd", "social");
    command.set(request, outcome);
    observer_(command);
}

void DesktopSocialPlugin::login(const std::vector<std::string>& readPermissions) {
    recordLogin(readPermissions);
    tellOutcome("login", "ok");
    // The flag changes at delivery, together with the callback, so isLoggedIn() still gives the
    // old answer right after login() returns.
    deliver([this](SocialListener& l) {
        loggedIn_ = true;
        l.onLogin(true, "logged in on the desktop");
    });
}

std::string DesktopSocialPlugin::cardFileName(const std::string& imageAddress) {
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole address is
    // used.
    std::string last = imageAddress.substr(imageAddress.find_last_of('/') + 1);
    // The extension is cut before filtering; otherwise its letters would stay in the name.
    // "img/level 3.png" becomes "level 3", then "level3".
    if (last.size() > 4 && last.compare(last.size() - 4, 4, ".png") == 0) last.resize(last.size() - 4);
    // The address comes from settings: nothing of it may reach the path but plain name characters.
    std::string name;
    for (unsigned char c : last)
        if (std::isalnum(c) || c == '-' || c == '_') name.push_back(char(c));
    if (name.size() > kMaxCardNameChars) name.resize(kMaxCardNameChars);
    return "pralvio-" + (name.empty() ? std::string("card") : name) + ".png";
}

std::string DesktopSocialPlugin::sharePageFor(const std::string& link) {
    // rfind from position 0 matches only at the very start. The test is case-sensitive, and any
    // other link gives an empty page.
    if (link.rfind("https://", 0) != 0 && link.rfind("http://", 0) != 0) return {};
    static const char* hex = "0123456789ABCDEF";
    std::string url = kSharePage;
    // Everything but unreserved characters is escaped, so the link stays one query value: '/' is
    // 0x2F, giving "%2F", and '&' is 0x26, giving "%26". The unsigned type keeps bytes above 127
    // from becoming negative table indexes.
    for (unsigned char c : link) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            url.push_back(char(c));
        } else {
            url.push_back('%');
            url.push_back(hex[c >> 4]);
            url.push_back(hex[c & 15]);
        }
    }
    return url;
}

std::string DesktopSocialPlugin::saveCard(const std::string& folder, const std::string& name,
                                          const std::vector<uint8_t>& png,
                                          const std::function<bool(int, const std::vector<uint8_t>&)>& writeBytes,
                                          std::string& error) {
    // Sets the reason and returns the empty path that means failure, so each error exit is one
    // statement.
    auto fail = [&error](const std::string& why) {
        error = why;
        return std::string();
    };
    if (png.empty()) return fail("the card's picture could not be drawn");
    if (!writeBytes) return fail("nothing to write the card with");
    // A hidden name the folder's viewers pass over: a crash leaves this, never a truncated card.
    std::string temp = (std::filesystem::path(folder) / ".pralvio-card-XXXXXX").string();
    // mkstemp replaces the six X's inside temp itself, so temp then holds the real name used by
    // the later rename and unlink.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(std::string("cannot create a file in ") + folder + ": " + std::strerror(errno));
    // mkstemp makes the file private; a card gets the mode any new picture would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // The bytes are flushed before the file gets its final name, so that name can't reach the disk
    // ahead of the content.
    const bool written = writeBytes(fd, png) && ::fsync(fd) == 0;
    // Kept because close may overwrite errno, and the first failure is the one to report.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return fail(std::string("cannot write the card: ") + std::strerror(written ? errno : writeErrno));
    }
    // A new file every time: an earlier card of the same title stays. The name is taken only
    // when nothing holds it, not even a link, and in one step, so nothing is written through.
    const std::string stem = name.substr(0, name.size() - 4);
    // The stem assumes a name ending in a four-character extension, as cardFileName() makes.
    // "a.png" is tried first, then "a-2.png", "a-3.png" and on to "a-999.png".
    for (int n = 1; n <= kMaxCardsPerName; ++n) {
        std::string card =
            (std::filesystem::path(folder) / (n == 1 ? name : stem + "-" + std::to_string(n) + ".png")).string();
        int moved = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, card.c_str(), RENAME_NOREPLACE);
        // A file system without that kind of rename still makes hard links, which never replace.
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // link also fails with EEXIST on a taken name, and its errno replaces the one from the
            // rename, so the check below treats both ways alike. After a link the file has two
            // names, and the temporary one is dropped.
            moved = ::link(temp.c_str(), card.c_str());
            if (moved == 0) ::unlink(temp.c_str());
        }
        if (moved == 0) {
            // The new name itself survives a power cut only once the folder is synced.
            const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
            return card;
        }
        // Only a taken name is worth another number; other errors, such as a folder without write
        // permission, end the search at once.
        if (errno != EEXIST) {
            const int renameErrno = errno;
            ::unlink(temp.c_str());
            return fail(std::string("cannot name the card ") + card + ": " + std::strerror(renameErrno));
        }
    }
    ::unlink(temp.c_str());
    return fail("every card name of this title is taken in " + folder);
}

// Does the whole share before returning: card first, then the browser, then the verdict. Only the
// listener's callback waits for the poster, so lastShare() can be read straight after the call.
void DesktopSocialPlugin::dialog(const ShareInfo& info) {
    recordShare(info);
    log("share: kind %d, link %s, title \"%s\", text \"%s\", image %s", info.type, info.link.c_str(),
        info.title.c_str(), info.text.c_str(), info.image.c_str());
    // Cleared first so that a card or failure from the previous share can't decide this one.
    last_ = {};
    last_.folder = tools_.cardFolder ? tools_.cardFolder() : std::string();
    std::error_code ec;
    // The error_code overload makes an unreadable or missing folder a plain false instead of an
    // exception.
    if (last_.folder.empty() || !std::filesystem::is_directory(last_.folder, ec))
        last_.failure = "no folder to write the share card into";
    else
        last_.card =
            saveCard(last_.folder, cardFileName(info.image),
                     tools_.drawCard ? tools_.drawCard() : std::vector<uint8_t>(), tools_.writeBytes, last_.failure);
    if (!last_.card.empty()) {
        log("share: card written to %s", last_.card.c_str());
        const std::string page = sharePageFor(info.link);
        // A link that is not a web address opens no page, and the share still succeeds with
        // pageOpened false.
        if (!page.empty()) {
            last_.pageOpened = tools_.openUrl && tools_.openUrl(page);
            // The card stays in the folder and in last_.card even though the share now counts as
            // failed.
            if (!last_.pageOpened) last_.failure = "the browser could not be started on the web share page";
        }
    }
    // An empty failure text is the sole mark of success, so every step that goes wrong has to set
    // it.
    if (!last_.failure.empty()) {
        logWarning("share: %s; the share failed", last_.failure.c_str());
        tellOutcome("share", "fail");
        // The reason is copied into the queued function because another dialog() may reset last_
        // before this one is delivered.
        deliver([why = last_.failure](SocialListener& l) { l.onSharedFailed(why); });
        return;
    }
    tellOutcome("share", "ok");
    deliver([card = last_.card](SocialListener& l) { l.onSharedSuccess("share card written to " + card); });
}

// --- ScriptedSocialPlugin ---------------------------------------------------------------

ScriptedSocialPlugin::ScriptedSocialPlugin(Poster post, EventLog& events) : SocialPlugin(std::move(post), events) {}

ScriptedSocialPlugin::ScriptedSocialPlugin() : ScriptedSocialPlugin(mainThreadPoster(), EventLog::shared()) {}

ScriptedSocialPlugin& ScriptedSocialPlugin::installForAutomation() {
    auto plugin = std::make_unique<ScriptedSocialPlugin>();
    // Taken before the move; moving the pointer hands over ownership and leaves the object where
    // it is.
    ScriptedSocialPlugin& ref = *plugin;
    install(std::move(plugin));
    // Both look the plug-in up at call time: a later install() must not leave them pointing at a dead one.
    automation::setCommandHandler("social", [](const Json& command) {
        // The cast gives null when another kind of plug-in has been installed since, and the
        // command then gets an error reply.
        auto* p = dynamic_cast<ScriptedSocialPlugin*>(&SocialPlugin::shared());
        return p ? p->applyCommand(command) : failure("the social plug-in in use is not the scripted one");
    });
    automation::setStateProvider("social", [](Json& state) {
        // With another kind of plug-in in use, the "social" key is left out of the state.
        if (auto* p = dynamic_cast<ScriptedSocialPlugin*>(&SocialPlugin::shared())) state.set("social", p->state());
    });
    return ref;
}

// Checks everything into local copies before touching a member. With login "fail" and share
// "maybe", the local login is already Fail when share is refused, yet loginOutcome_ keeps its old
// value.
Json ScriptedSocialPlugin::applyCommand(const Json& command) {
    if (!command.isObject()) return failure("social needs a JSON object");
    const Json& logged = command["loggedIn"];
    if (!logged.isNull() && !logged.isBool()) return failure("\"loggedIn\" must be true or false");

    auto outcome = [&](const char* key, bool allowCancel, Outcome& out, std::string& why) {
        const Json& v = command[key];
        // Null counts as not given: out keeps the current outcome it was started with.
        if (v.isNull()) return true;
        // A value that is not a string becomes an empty one, which matches no outcome and ends in
        // the error below.
        const std::string& s = v.isString() ? v.asString() : std::string();
        if (s == "ok")
            out = Outcome::Ok;
        else if (s == "fail")
            out = Outcome::Fail;
        else if (s == "cancel" && allowCancel)
            out = Outcome::Cancel;
        else {
            why = std::string("\"") + key + "\" must be " +
                  (allowCancel ? "\"ok\", \"fail\" or \"cancel\"" : "\"ok\" or \"fail\"");
            return false;
        }
        return true;
    };
    Outcome login = loginOutcome_, share = shareOutcome_;
    std::string why;
    // Log-ins can't be cancelled, since onLogin carries only success or failure; shares have a
    // callback of their own for it.
    if (!outcome("login", false, login, why) || !outcome("share", true, share, why)) return failure(why);

    if (logged.isBool()) loggedIn_ = logged.asBool();
    loginOutcome_ = login;
    shareOutcome_ = share;
    // The reply is read after the new values are stored, so it shows the state the command led to,
    // with "ok" put in front.
    Json reply = state();
    Json out = Json::object();
    out.set("ok", true);
    for (const auto& [k, v] : reply.members()) out.set(k, v);
    return out;
}

// The two counters count requests made, whatever their outcome.
Json ScriptedSocialPlugin::state() const {
    Json s = Json::object();
    s.set("loggedIn", loggedIn_);
    s.set("login", outcomeName(loginOutcome_));
    s.set("share", outcomeName(shareOutcome_));
    s.set("logins", logins_);
    s.set("shares", shares_);
    return s;
}

void ScriptedSocialPlugin::login(const std::vector<std::string>& readPermissions) {
    ++logins_;
    recordLogin(readPermissions);
    // Fixed at request time: a command arriving before delivery affects the next log-in, not this
    // one.
    const bool success = loginOutcome_ == Outcome::Ok;
    deliver([this, success](SocialListener& l) {
        // A scripted failure also logs out a user who was logged in before.
        loggedIn_ = success;
        l.onLogin(success, success ? "logged in" : "login failed");
    });
}

void ScriptedSocialPlugin::dialog(const ShareInfo& info) {
    ++shares_;
    recordShare(info);
    // Copied for the same reason as in login(); a share leaves the log-in state alone and needs no
    // logged-in user.
    const Outcome outcome = shareOutcome_;
    deliver([outcome](SocialListener& l) {
        switch (outcome) {
            case Outcome::Ok:
                l.onSharedSuccess("shared");
                break;
            case Outcome::Fail:
                l.onSharedFailed("share failed");
                break;
            case Outcome::Cancel:
                l.onSharedCancel();
                break;
        }
    });
}

}  // namespace eng
