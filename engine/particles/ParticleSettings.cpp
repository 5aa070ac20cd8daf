/*
 * Turns an XML property list into a ParticleSettings, all or nothing. load() fetches the bytes and
 * logs failures, while parse() walks the key and value pairs, has readValue() turn each known
 * key's value into a tagged Value, and hands it to the setter found in a static table. A setter
 * checks the kind, and for some keys the range, and its refusal fails the whole parse. Unknown
 * keys are skipped and absent ones keep the defaults of a fresh ParticleSettings, so supporting a
 * new key mostly means adding a table row.
 */
#include "particles/ParticleSettings.h"

#include "assets/AssetLocator.h"
#include "base/EventLog.h"
#include "scene/SceneServices.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <unordered_map>

namespace eng {

namespace {

// One value of the property list, as written.
struct Value {
    // Tells which one of the fields below carries the value; the others stay at their defaults, so
    // a setter must test kind before it reads.
    enum class Kind { Number, String, Bool } kind;
    double number = 0;
    std::string text;
    bool flag = false;
};

// Fills out on success and why on failure, never both. The tag alone decides the kind, so a number
// inside <string> remains text and is refused by the numeric setters.
bool readValue(const pugi::xml_node& node, Value& out, std::string& why) {
    const std::string_view tag = node.name();
    if (tag == "real" || tag == "integer") {
        const char* text = node.child_value();
        char* end = nullptr;
        // Both numeric tags are read the same way, so <integer>1.5</integer> yields 1.5 and any
        // rounding is up to the setter.
        const double v = std::strtod(text, &end);
        while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
        // The text must be used up to its end: "12abc" stops at the "a" and fails. strtod also
        // accepts "inf" and "nan" and turns "1e999" into infinity, which the finite check refuses.
        if (end == text || !end || *end != '\0' || !std::isfinite(v)) {
            why = "<" + std::string(tag) + "> holds no number: \"" + text + "\"";
            return false;
        }
        out = {Value::Kind::Number, v, {}, false};
        return true;
    }
    if (tag == "string") {
        out = {Value::Kind::String, 0, node.child_value(), false};
        return true;
    }
    if (tag == "true" || tag == "false") {
        out = {Value::Kind::Bool, 0, {}, tag == "true"};
        return true;
    }
    // Containers such as <array> or <dict> end up here, but only under a known key, because
    // parse() skips unknown keys before reading their values.
    why = "unsupported value <" + std::string(tag) + ">";
    return false;
}

using Setter = std::function<bool(ParticleSettings&, const Value&)>;

// Builds a setter for a plain float member. The member pointer is captured by value, so the setter
// can outlive this call and work on whichever settings object it is given.
Setter number(float ParticleSettings::*field) {
    return [field](ParticleSettings& s, const Value& v) {
        if (v.kind != Value::Kind::Number) return false;
        s.*field = float(v.number);
        return true;
    };
}

// Goes through two member pointers, first to the vector and then to its axis: "gravityY" ends up
// writing s.gravity.y and leaves x alone.
Setter component(float Vec2::*axis, Vec2 ParticleSettings::*field) {
    return [field, axis](ParticleSettings& s, const Value& v) {
        if (v.kind != Value::Kind::Number) return false;
        (s.*field).*axis = float(v.number);
        return true;
    };
}

// Same scheme for one channel of a colour. Channels are stored as written, without clamping to
// 0..1.
Setter colour(float Color4F::*channel, Color4F ParticleSettings::*field) {
    return [field, channel](ParticleSettings& s, const Value& v) {
        if (v.kind != Value::Kind::Number) return false;
        (s.*field).*channel = float(v.number);
        return true;
    };
}

const std::unordered_map<std::string_view, Setter>& setters() {
    using S = ParticleSettings;
    // Built once, on the first call, and shared from then on. The string_view keys are sound
    // because they point at string literals; a key made from a temporary string would dangle.
    static const std::unordered_map<std::string_view, Setter> table = {
        {"duration", number(&S::duration)},
        {"maxParticles",
         [](S& s, const Value& v) {
             // The range is tested on the double, before the cast, since converting a value that
             // does not fit an int is undefined. A fraction is cut off: 10.9 becomes 10.
             if (v.kind != Value::Kind::Number || v.number < 0 || v.number > S::kMaxParticlesLimit) return false;
             s.maxParticles = int(v.number);
             return true;
         }},
        {"emissionRate",
         [](S& s, const Value& v) {
             // Has its own setter because the member is optional, which number() cannot point to.
             // Assigning it, even with 0, switches off the derived rate in
             // effectiveEmissionRate().
             if (v.kind != Value::Kind::Number) return false;
             s.emissionRate = float(v.number);
             return true;
         }},
        {"lifespan", number(&S::lifespan)},
        {"lifespanVariance", number(&S::lifespanVariance)},
        {"angle", number(&S::angle)},
        {"angleVariance", number(&S::angleVariance)},
        {"speed", number(&S::speed)},
        {"speedVariance", number(&S::speedVariance)},
        {"gravityX", component(&Vec2::x, &S::gravity)},
        {"gravityY", component(&Vec2::y, &S::gravity)},
        {"startColorRed", colour(&Color4F::r, &S::startColor)},
        {"startColorGreen", colour(&Color4F::g, &S::startColor)},
        {"startColorBlue", colour(&Color4F::b, &S::startColor)},
        {"startColorAlpha", colour(&Color4F::a, &S::startColor)},
        {"startColorVarianceRed", colour(&Color4F::r, &S::startColorVariance)},
        {"startColorVarianceGreen", colour(&Color4F::g, &S::startColorVariance)},
        {"startColorVarianceBlue", colour(&Color4F::b, &S::startColorVariance)},
        {"startColorVarianceAlpha", colour(&Color4F::a, &S::startColorVariance)},
        {"endColorRed", colour(&Color4F::r, &S::endColor)},
        {"endColorGreen", colour(&Color4F::g, &S::endColor)},
        {"endColorBlue", colour(&Color4F::b, &S::endColor)},
        {"endColorAlpha", colour(&Color4F::a, &S::endColor)},
        {"endColorVarianceRed", colour(&Color4F::r, &S::endColorVariance)},
        {"endColorVarianceGreen", colour(&Color4F::g, &S::endColorVariance)},
        {"endColorVarianceBlue", colour(&Color4F::b, &S::endColorVariance)},
        {"endColorVarianceAlpha", colour(&Color4F::a, &S::endColorVariance)},
        {"startSize", number(&S::startSize)},
        {"startSizeVariance", number(&S::startSizeVariance)},
        {"endSize", number(&S::endSize)},
        {"endSizeVariance", number(&S::endSizeVariance)},
        {"rotationStart", number(&S::rotationStart)},
        {"rotationStartVariance", number(&S::rotationStartVariance)},
        {"rotationEnd", number(&S::rotationEnd)},
        {"rotationEndVariance", number(&S::rotationEndVariance)},
        {"positionVarianceX", component(&Vec2::x, &S::positionVariance)},
        {"positionVarianceY", component(&Vec2::y, &S::positionVariance)},
        {"textureFileName",
         [](S& s, const Value& v) {
             if (v.kind != Value::Kind::String) return false;
             // Kept exactly as written; whether such a texture exists is not checked here.
             s.textureFileName = v.text;
             return true;
         }},
        {"blendAdditive",
         [](S& s, const Value& v) {
             // Some writers store flags as 0/1 numbers.
             if (v.kind == Value::Kind::Bool)
                 s.blendAdditive = v.flag;
             else if (v.kind == Value::Kind::Number)
                 s.blendAdditive = v.number != 0;
             else
                 return false;
             return true;
         }},
    };
    return table;
}

}  // namespace

float ParticleSettings::effectiveEmissionRate() const {
    // An explicit rate wins, with negative values raised to 0. A written 0 therefore means no
    // emission, not "derive it".
    if (emissionRate) return std::fmax(*emissionRate, 0.0f);
    // Spreads the maximum over one lifespan: 100 particles living 2 s give 50 per second, which
    // holds the count near 100. A lifespan of 0 or less gives 0 instead of a division by zero.
    return lifespan > 0 ? float(maxParticles) / lifespan : 0.0f;
}

std::optional<ParticleSettings> ParticleSettings::parse(std::string_view xml, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<ParticleSettings> {
        // Callers may pass null when they do not need the reason. On success error is left
        // untouched, so test the returned optional, not the string.
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) return fail(std::string("not XML: ") + parsed.description());
    // Looking up a child of an empty node gives another empty node, so one test covers both
    // levels.
    const pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return fail("no <plist><dict>");

    ParticleSettings s;
    const auto& table = setters();
    for (pugi::xml_node node = dict.first_child(); node; node = node.next_sibling()) {
        // Text lying loose between the elements is neither key nor value.
        if (node.type() != pugi::node_element) continue;
        if (std::string_view(node.name()) != "key")
            return fail(std::string("expected <key>, found <") + node.name() + ">");
        const std::string key = node.child_value();
        pugi::xml_node valueNode = node.next_sibling();
        while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
        // Without the second test, a key lacking its value would take the next <key> as its value
        // and shift every later pair by one.
        if (!valueNode || std::string_view(valueNode.name()) == "key") return fail("key " + key + " has no value");
        // Moves the loop on to the value, so that its next step lands on the following key. This
        // must come before the skip of unknown keys below, or their values would be mistaken for
        // keys.
        node = valueNode;
        const auto it = table.find(key);
        if (it == table.end()) continue;  // other tools' keys, whatever their values
        Value value;
        std::string why;
        if (!readValue(valueNode, value, why)) return fail("key " + key + ": " + why);
        // A key that occurs twice is simply set twice, so the last one wins.
        if (!it->second(s, value)) return fail("key " + key + " has a value of the wrong kind or out of range");
    }
    return s;
}

std::optional<ParticleSettings> ParticleSettings::load(const std::string& assetPath) {
    std::optional<std::vector<char>> bytes;
    // With scene services present the path goes through the asset locator; without them it is
    // opened as an ordinary file path.
    if (SceneServices* services = SceneServices::current()) {
        bytes = services->assets().read(assetPath);  // warns itself when missing
        if (!bytes) return std::nullopt;
    } else {
        std::ifstream in(assetPath, std::ios::binary);
        if (!in) {
            logWarning("particles: %s not found", assetPath.c_str());
            return std::nullopt;
        }
        bytes.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string why;
    // The view points into bytes, which has to stay alive until parse() returns.
    auto settings = parse(std::string_view(bytes->data(), bytes->size()), &why);
    if (!settings) logWarning("particles: %s is not a particle description: %s", assetPath.c_str(), why.c_str());
    return settings;
}

}  // namespace eng
