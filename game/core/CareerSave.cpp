/*
 * Turns the career's place into a JSON record and back, and keeps that record in a save store.
 * setStore reads the store once to fill place; after that, save and clear update both without
 * reading again. Decoding needs the routes to recognise screens, so setRoutes has to come before
 * setStore. A record passes every check in decode or yields no place at all.
 */
#include "core/CareerSave.h"

#include "base/EventLog.h"
#include "base/Json.h"

#include <cmath>

namespace {

// A whole number of the record within [lo, hi].
bool wholeIn(const eng::Json& record, const char* key, double lo, double hi, int& out) {
    const eng::Json& v = record[key];
    if (!v.isNumber()) return false;
    const double d = v.asNumber();
    // Written as a negation so that NaN, which fails both comparisons, is refused too. The range
    // is checked before the cast below, so int(d) can't overflow; 2.5 is refused because its floor
    // is 2.
    if (!(d >= lo && d <= hi) || std::floor(d) != d) return false;
    out = int(d);
    return true;
}

}  // namespace

bool CareerSave::isResumable(CareerScreen screen) {
    return screen != CareerScreen::MainMenu && screen != CareerScreen::Credits;
}

std::string CareerSave::encode(const CareerPlace& p, const CareerRoutes& routes) {
    eng::Json j = eng::Json::object();
    j.set("game", std::string(kGameKey));
    j.set("version", kVersion);
    j.set("scene", routes.sceneName ? std::string(routes.sceneName(p.screen)) : std::string());
    j.set("level", p.level);
    j.set("score", p.score);
    j.set("lives", p.lives);
    j.set("avatar", p.avatar);
    j.set("shirt", p.shirt);
    return j.dump(17) + "\n";
}

std::optional<CareerPlace> CareerSave::decode(std::string_view text, const CareerRoutes& routes, std::string& error) {
    if (!routes.fromSceneName || !routes.isAvailable) {
        error = "no career table to read it with";
        return std::nullopt;
    }
    std::string why;
    const std::optional<eng::Json> parsed = eng::Json::parse(text, &why);
    if (!parsed || !parsed->isObject()) {
        error = "not a saved career (" + (parsed ? std::string("not an object") : why) + ")";
        return std::nullopt;
    }
    const eng::Json& j = *parsed;
    if (!j["game"].isString() || j["game"].asString() != kGameKey) {
        error = "not a saved career of this game";
        return std::nullopt;
    }
    if (!j["version"].isNumber() || j["version"].asNumber() != kVersion) {
        error = "a saved career of another version";
        return std::nullopt;
    }
    CareerPlace p;
    const std::optional<CareerScreen> screen =
        j["scene"].isString() ? routes.fromSceneName(j["scene"].asString()) : std::nullopt;
    // The menu and the credits have names in the career table, so a record naming them can get
    // this far; isResumable refuses it.
    if (!screen || !isResumable(*screen) || !routes.isAvailable(*screen)) {
        error = "a saved career on no screen of the career";
        return std::nullopt;
    }
    p.screen = *screen;
    // Avatar 0 to 3 and shirt 0 to 1 are the values of the enums GameManager::resumeCareer casts
    // them to, so widening these ranges would let through numbers without an enumerator. The score
    // may be negative here; GamePlayer::set raises it to 0.
    if (!wholeIn(j, "level", 0, kMaxLevel, p.level) || !wholeIn(j, "score", -2147483648.0, 2147483647.0, p.score) ||
        !wholeIn(j, "lives", 0, 2147483647.0, p.lives) || !wholeIn(j, "avatar", 0, 3, p.avatar) ||
        !wholeIn(j, "shirt", 0, 1, p.shirt)) {
        error = "a saved career with a level, score, lives, player or shirt out of range";
        return std::nullopt;
    }
    return p;
}

void CareerSave::setStore(std::shared_ptr<eng::SaveStore> newStore) {
    store = std::move(newStore);
    // Forgets the previous store's career first, so a missing or refused record leaves nothing to
    // resume.
    place.reset();
    stored = false;
    if (!store) return;
    std::string text, error;
    switch (store->read(text, error)) {
        case eng::SaveStore::ReadResult::Missing:
            return;
        case eng::SaveStore::ReadResult::Refused:
            eng::logWarning("the saved career is left alone: %s", error.c_str());
            return;
        case eng::SaveStore::ReadResult::Read:
            break;
    }
    place = decode(text, routes, error);
    stored = place.has_value();
    if (!place) eng::logWarning("%s is left alone: %s", store->where().c_str(), error.c_str());
}

void CareerSave::save(const CareerPlace& p) {
    if (!store || !isResumable(p.screen)) return;
    // The same place again (a screen rebuilt, the game sent to the background twice) costs no
    // write once it is in the store; after a failed write, the next save tries again.
    if (place == p && stored) return;
    // The place is taken before the write, so saved() returns the newest one even when the write
    // fails.
    place = p;
    std::string error;
    stored = store->write(encode(p, routes), error);
    if (!stored) eng::logWarning("the career could not be saved: %s", error.c_str());
}

void CareerSave::clear() {
    if (!store) return;
    place.reset();
    stored = false;
    std::string error;
    // A damaged record is removed too: a new career replaces whatever was there.
    if (!store->erase(error)) eng::logWarning("the saved career could not be removed: %s", error.c_str());
}
