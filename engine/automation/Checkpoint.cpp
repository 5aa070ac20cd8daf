/*
 * Condenses the state of the running game into a few hashes, so two runs can be compared frame by
 * frame and a difference traced to a kind of quantity. capture walks the scene tree and the
 * physics bodies, feeding one hasher per quantity, then adds the random state and the values the
 * game supplies. toJson and fromJson carry a checkpoint as one line of JSON, and differences names
 * what disagrees. The order in which values are fed is part of the result, so changing it makes
 * earlier checkpoints differ.
 */
#include "automation/Checkpoint.h"

#include "base/BitCast.h"
#include "director/Director.h"
#include "particles/ParticleSystem.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

// These are indices into Walk::q and Checkpoint::hashes, and must stay in the order of
// hashNames().
enum Quantity : size_t {
    kPositions,
    kRotations,
    kScales,
    kOpacities,
    kVisibility,
    kBodyPositions,
    kBodyVelocities,
    kRng,
    kQuantityCount
};

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
// The hash is written as this many hex digits.
constexpr size_t kHashHexDigits = 16;

// A 64-bit FNV-1a hash: each byte is mixed in by exclusive or, then multiplied by the prime. Bytes
// are taken from the value lowest first by shifting, so the result does not depend on the
// machine's byte order.
struct Hasher {
    uint64_t h = kFnvOffset;
    void bytes(uint64_t v, int count) {
        for (int i = 0; i < count; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= kFnvPrime;
        }
    }
    // The bit pattern: -0 and 0 differ, as any NaN from another does.
    void f(float v) { bytes(bitCast<uint32_t>(v), 4); }
    void u(uint64_t v) { bytes(v, 8); }
};

Checkpoint::ValuesProvider& valuesProvider() {
    static Checkpoint::ValuesProvider provider;
    return provider;
}

std::string hex(uint64_t v) {
    char buf[kHashHexDigits + 1];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Accepts exactly what hex() writes: 16 digits, lower case. The fixed length also means the shifts
// below cannot push a digit out of the 64 bits. On failure out may hold a partial value.
bool parseHex(const std::string& s, uint64_t& out) {
    if (s.size() != kHashHexDigits) return false;
    out = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        out = (out << 4) | uint64_t(d);
    }
    return true;
}

// Children in the order they are drawn, without reordering the node itself: a checkpoint
// must leave the scene exactly as it found it.
std::vector<Node*> drawOrder(const Node* n) {
    std::vector<Node*> kids = n->getChildren();
    std::stable_sort(kids.begin(), kids.end(),
                     [](const Node* a, const Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    return kids;
}

struct Walk {
    Hasher q[kQuantityCount];

    // Feeds the node before its children, which go in draw order. Two siblings with different
    // positions that swap places in that order therefore change the positions hash, though no node
    // moved.
    void node(const Node* n) {
        q[kPositions].f(n->getPositionX());
        q[kPositions].f(n->getPositionY());
        q[kRotations].f(n->getRotation());
        q[kScales].f(n->getScaleX());
        q[kScales].f(n->getScaleY());
        q[kOpacities].u(n->getOpacity());
        q[kVisibility].u(n->isVisible() ? 1 : 0);
        // Emitters draw from a generator of their own: its state is part of the game's randomness.
        if (const auto* emitter = dynamic_cast<const ParticleSystem*>(n)) {
            q[kRng].u(emitter->getRandomState());
            q[kRng].u(emitter->getParticleCount());
        }
        for (const Node* c : drawOrder(n)) node(c);
    }

    void world(const PhysicsWorld* w) {
        // A scene without a physics world adds nothing to the body hashes.
        if (!w) return;
        for (const PhysicsBody* b : w->bodies()) {
            const Vec2 p = b->getPosition(), v = b->getVelocity();
            q[kBodyPositions].f(p.x);
            q[kBodyPositions].f(p.y);
            q[kBodyPositions].f(b->getRotation());
            q[kBodyVelocities].f(v.x);
            q[kBodyVelocities].f(v.y);
            q[kBodyVelocities].f(b->getAngularVelocity());
        }
    }

    void scene(const Scene* s) {
        if (!s) return;
        node(s);
        world(s->getPhysicsWorld());
    }
};

void hashDrand48(Hasher& h) {
    // seed48 hands back the state it replaces; putting it straight back leaves the sequence as it was.
    unsigned short probe[3] = {0, 0, 0};
    const unsigned short* previous = seed48(probe);
    // seed48 returns a pointer to a buffer of the C library that the next call overwrites, so the
    // state is copied before it is put back.
    unsigned short state[3] = {previous[0], previous[1], previous[2]};
    seed48(state);
    // The generator's state is 48 bits, fed as three words of two bytes each.
    for (unsigned short s : state) h.bytes(s, 2);
}

}  // namespace

namespace {
bool isHashName(const std::string& key) {
    for (const char* n : Checkpoint::hashNames())
        if (key == n) return true;
    return false;
}

// A number an int64_t holds and a double holds exactly (to 2^53). The range is checked before
// any cast: converting a double outside int64_t's range is undefined.
bool isWholeNumber(const Json& value) {
    constexpr double kLargestExact = 9007199254740992.0;
    if (!value.isNumber()) return false;
    const double v = value.asNumber();
    // NaN fails these comparisons and infinities fall outside the range, so neither reaches the
    // cast in fromJson.
    return v >= -kLargestExact && v <= kLargestExact && std::floor(v) == v;
}
}  // namespace

const std::vector<const char*>& Checkpoint::hashNames() {
    static const std::vector<const char*> names = {"positions",  "rotations",     "scales",         "opacities",
                                                   "visibility", "bodyPositions", "bodyVelocities", "rng"};
    return names;
}

void Checkpoint::setValuesProvider(ValuesProvider provider) {
    valuesProvider() = std::move(provider);
}

Checkpoint Checkpoint::capture(int64_t frame) {
    Checkpoint c;
    c.frame = frame;
    Walk walk;
    // Without a director the scene hashes keep their starting value and the scene name is empty;
    // the random state and the game's values are still captured.
    if (Director::hasInstance()) {
        Director* d = Director::getInstance();
        const Scene* running = d->getRunningScene();
        if (const auto* fade = dynamic_cast<const TransitionFade*>(running)) {
            // During a fade the overlay and the half reached are fed first, then both scenes, the
            // outgoing one before the incoming. This way a difference in the scene not on show is
            // caught too.
            walk.q[kOpacities].u(fade->overlayOpacity());
            walk.q[kVisibility].u(fade->isSecondHalf() ? 1 : 0);
            walk.scene(fade->getOutScene());
            walk.scene(fade->getInScene());
        } else {
            walk.scene(running);
        }
        const Scene* shown = d->getCurrentScene();
        c.scene = shown ? shown->displayName() : std::string();
    }
    // The shared drand48 state goes into the same hash as the emitters' own, after them.
    hashDrand48(walk.q[kRng]);
    // Walk::q is read in enum order, which gives hashes the order hashNames() expects.
    for (const Hasher& h : walk.q) c.hashes.push_back(h.h);
    if (valuesProvider()) valuesProvider()(c.values);
    return c;
}

Json Checkpoint::toJson() const {
    Json check = Json::object();
    check.set("scene", scene);
    // Stops at the shorter of the two lists, so a checkpoint without hashes writes none.
    for (size_t i = 0; i < hashNames().size() && i < hashes.size(); ++i) check.set(hashNames()[i], hex(hashes[i]));
    for (const auto& [name, value] : values) check.set(name, value);
    Json line = Json::object();
    line.set("f", frame);
    line.set("check", std::move(check));
    return line;
}

// Returns nothing and sets error at the first fault found; error is left untouched on success. The
// scene, the frame and each named hash are required.
std::optional<Checkpoint> Checkpoint::fromJson(const Json& line, std::string& error) {
    const Json& check = line["check"];
    if (!check.isObject()) {
        error = "\"check\" must be an object";
        return std::nullopt;
    }
    Checkpoint c;
    const Json& f = line["f"];
    if (!isWholeNumber(f)) {
        error = "a checkpoint needs a whole frame \"f\"";
        return std::nullopt;
    }
    c.frame = int64_t(f.asNumber());
    if (!check["scene"].isString()) {
        error = "the checkpoint has no \"scene\" name";
        return std::nullopt;
    }
    c.scene = check["scene"].asString();
    for (const char* name : hashNames()) {
        uint64_t h = 0;
        if (!check[name].isString() || !parseHex(check[name].asString(), h)) {
            error = std::string("the checkpoint's \"") + name + "\" must be 16 lower-case hex digits";
            return std::nullopt;
        }
        c.hashes.push_back(h);
    }
    for (const auto& [key, value] : check.members()) {
        // Keys that are neither the scene nor a hash are taken as the game's own values, so no
        // list of their names is needed here.
        if (key == "scene" || isHashName(key)) continue;
        if (!isWholeNumber(value)) {
            error = "the checkpoint's \"" + key + "\" must be a whole number";
            return std::nullopt;
        }
        c.values.emplace_back(key, int64_t(value.asNumber()));
    }
    return c;
}

// Lists the names that disagree: the scene, then hashes, then values. The frame is not compared,
// so the caller has to pair checkpoints by frame.
std::vector<std::string> Checkpoint::differences(const Checkpoint& other) const {
    std::vector<std::string> out;
    if (scene != other.scene) out.emplace_back("scene");
    for (size_t i = 0; i < hashNames().size(); ++i) {
        // A hash that one side lacks counts as 0.
        const uint64_t mine = i < hashes.size() ? hashes[i] : 0, theirs = i < other.hashes.size() ? other.hashes[i] : 0;
        if (mine != theirs) out.emplace_back(hashNames()[i]);
    }
    // Values by name, in this checkpoint's order, then those only the other one has.
    auto find = [](const Values& list, const std::string& name) -> const int64_t* {
        for (const auto& [n, v] : list)
            if (n == name) return &v;
        return nullptr;
    };
    // With a=1, b=2 here and b=3, c=4 in the other, this loop reports a as absent there and b as
    // different, and the next one adds c.
    for (const auto& [name, value] : values) {
        const int64_t* theirs = find(other.values, name);
        if (!theirs || *theirs != value) out.push_back(name);
    }
    for (const auto& [name, value] : other.values)
        if (!find(values, name)) out.push_back(name);
    return out;
}

}  // namespace eng
