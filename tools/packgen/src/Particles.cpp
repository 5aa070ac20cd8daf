/*
 * Turns hard-coded particle settings into XML property lists and reads such files back to check
 * their form. Each setting carries its own type, and that type alone picks the element written, so
 * a number's spelling in the tables (3.0 or 200) decides between real and integer. Writing
 * validates nothing; the check parses the file afresh and tests it against a separate list of
 * keys. A new setting therefore has to be entered both in its table and in that list.
 */
#include "Particles.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace pralvio::packgen {

namespace {

// Confetti thrown in from above one top corner: slow paper pieces of every colour, spinning, drifting
// across and falling under a light gravity. aimDeg points them towards the middle of the screen.
std::vector<ParticleSetting> confetti(double aimDeg) {
    // Each colour channel is 0.55 with a variance of 0.45, which spans 0.10 to 1.00 and so uses
    // nearly the whole range without leaving it. The texture name is wrapped in std::string
    // because a bare literal may convert to the bool alternative of the variant under older
    // language rules.
    return {
        {"duration", 3.0},  // seconds of throwing; the scene removes the emitter 5 s after it starts
        {"maxParticles", 200},
        {"emissionRate", 45.0},
        {"lifespan", 4.5},
        {"lifespanVariance", 1.0},
        {"angle", aimDeg},
        {"angleVariance", 30.0},
        {"speed", 70.0},
        {"speedVariance", 50.0},
        {"gravityX", 0.0},
        {"gravityY", -40.0},
        {"positionVarianceX", 20.0},
        {"positionVarianceY", 20.0},
        {"startColorRed", 0.55},
        {"startColorGreen", 0.55},
        {"startColorBlue", 0.55},
        {"startColorAlpha", 1.0},
        {"startColorVarianceRed", 0.45},
        {"startColorVarianceGreen", 0.45},
        {"startColorVarianceBlue", 0.45},
        {"startColorVarianceAlpha", 0.0},
        // A second random colour to drift towards: each piece catches the light differently as it turns.
        {"endColorRed", 0.55},
        {"endColorGreen", 0.55},
        {"endColorBlue", 0.55},
        {"endColorAlpha", 0.35},
        {"endColorVarianceRed", 0.45},
        {"endColorVarianceGreen", 0.45},
        {"endColorVarianceBlue", 0.45},
        {"endColorVarianceAlpha", 0.0},
        {"startSize", 7.0},
        {"startSizeVariance", 3.0},
        {"endSize", 6.0},
        {"endSizeVariance", 3.0},
        {"rotationStart", 0.0},
        {"rotationStartVariance", 180.0},
        {"rotationEnd", 540.0},
        {"rotationEndVariance", 540.0},
        {"textureFileName", std::string("particles/confetti.png")},
        {"blendAdditive", false},
    };
}

// Camera flashes going off in the stands: brief, bright, additive bursts at random places around the
// emitter, which the scene scales with the background.
std::vector<ParticleSetting> flashes() {
    // Speed is zero, so a flash stays where it appears; it grows from 12-36 to 28-60 in size while
    // its alpha falls to 0. Gravity, rotation and most colour variances are left out here and so
    // are absent from the file too, which the check allows.
    return {
        {"duration", -1.0},
        {"maxParticles", 24},
        {"emissionRate", 14.0},
        {"lifespan", 0.28},
        {"lifespanVariance", 0.12},
        {"angle", 90.0},
        {"angleVariance", 0.0},
        {"speed", 0.0},
        {"speedVariance", 0.0},
        {"positionVarianceX", 160.0},
        {"positionVarianceY", 280.0},
        {"startColorRed", 1.0},
        {"startColorGreen", 1.0},
        {"startColorBlue", 0.95},
        {"startColorAlpha", 1.0},
        {"startColorVarianceBlue", 0.05},
        {"endColorRed", 1.0},
        {"endColorGreen", 1.0},
        {"endColorBlue", 1.0},
        {"endColorAlpha", 0.0},
        {"startSize", 24.0},
        {"startSizeVariance", 12.0},
        {"endSize", 44.0},
        {"endSizeVariance", 16.0},
        {"textureFileName", std::string("particles/flash.png")},
        {"blendAdditive", true},
    };
}

// Consulted by the check only, not by the writer: a key used in a table but missing here is still
// written, and the file is then refused with "unknown key".
constexpr std::string_view kKnownKeys[] = {
    "duration",
    "maxParticles",
    "emissionRate",
    "lifespan",
    "lifespanVariance",
    "angle",
    "angleVariance",
    "speed",
    "speedVariance",
    "gravityX",
    "gravityY",
    "startColorRed",
    "startColorGreen",
    "startColorBlue",
    "startColorAlpha",
    "startColorVarianceRed",
    "startColorVarianceGreen",
    "startColorVarianceBlue",
    "startColorVarianceAlpha",
    "endColorRed",
    "endColorGreen",
    "endColorBlue",
    "endColorAlpha",
    "endColorVarianceRed",
    "endColorVarianceGreen",
    "endColorVarianceBlue",
    "endColorVarianceAlpha",
    "startSize",
    "startSizeVariance",
    "endSize",
    "endSizeVariance",
    "rotationStart",
    "rotationStartVariance",
    "rotationEnd",
    "rotationEndVariance",
    "positionVarianceX",
    "positionVarianceY",
    "textureFileName",
    "blendAdditive",
};

// Shortest exact-enough text, always with a decimal point so a <real> never reads as an integer.
std::string formatReal(double v) {
    // The longest text %.6g gives for a finite double is about 13 characters, well within the
    // buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    // 3.0 prints as "3" and becomes "3.0", while 0.28 is left alone. A million prints as "1e+06",
    // and the search for 'e' keeps it from turning into the malformed "1e+06.0".
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

// The tables are built on the first call and live until the program ends, so the returned pointer
// stays valid and the caller must not free it. Paths are matched exactly.
const std::vector<ParticleSetting>* findParticleDescription(std::string_view path) {
    static const std::vector<ParticleSetting> left = confetti(-15.0);
    // 195 is 180 - (-15), the mirror image of the left emitter. With the variance of 30 the left
    // one throws between -45 and 15 degrees, the right one between 165 and 225.
    static const std::vector<ParticleSetting> right = confetti(195.0);
    static const std::vector<ParticleSetting> flash = flashes();
    if (path == "match/confetti_left.plist") return &left;
    if (path == "match/confetti_right.plist") return &right;
    if (path == "match/flash.plist") return &flash;
    return nullptr;
}

bool isKnownParticleKey(std::string_view key) {
    return !key.empty() && std::find(std::begin(kKnownKeys), std::end(kKnownKeys), key) != std::end(kKnownKeys);
}

bool writeParticleFile(const std::string& file, const std::vector<ParticleSetting>& settings, std::string& error) {
    pugi::xml_document doc;
    // With a declaration node of its own the document keeps the encoding attribute; pugixml would
    // otherwise put in a default declaration without it.
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    auto dict = plist.append_child("dict");
    for (const ParticleSetting& s : settings) {
        dict.append_child("key").text() = s.key.c_str();
        // get_if matches the exact alternative held, so an int is not taken for a double nor a
        // bool for an int. A bool has no text: the element's name is its value.
        if (const auto* d = std::get_if<double>(&s.value))
            dict.append_child("real").text() = formatReal(*d).c_str();
        else if (const auto* i = std::get_if<int>(&s.value))
            dict.append_child("integer").text() = *i;
        else if (const auto* b = std::get_if<bool>(&s.value))
            dict.append_child(*b ? "true" : "false");
        else
            dict.append_child("string").text() = std::get<std::string>(s.value).c_str();
    }
    if (!doc.save_file(file.c_str(), "  ")) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool checkParticleFile(const std::string& file, std::string& error) {
    pugi::xml_document doc;
    // pugixml's default parsing drops comments and whitespace-only text, so the indentation added
    // on saving does not show up as nodes between keys and values.
    const auto parsed = doc.load_file(file.c_str());
    if (!parsed) {
        error = std::string("not XML: ") + parsed.description();
        return false;
    }
    // Asking a null node for a child gives another null node, so the one test below covers a
    // missing plist as well as a missing dict.
    const auto dict = doc.child("plist").child("dict");
    if (!dict) {
        error = "no <plist><dict>";
        return false;
    }
    int count = 0;
    bool hasTexture = false;
    // Each pass uses up two siblings: the body moves node from the key to its value, and the loop
    // header then moves on to the next key.
    for (auto node = dict.first_child(); node; node = node.next_sibling()) {
        if (std::string_view(node.name()) != "key") {
            error = std::string("expected <key>, found <") + node.name() + ">";
            return false;
        }
        const std::string key = node.text().get();
        if (!isKnownParticleKey(key)) {
            error = "unknown key " + key;
            return false;
        }
        node = node.next_sibling();
        // A key at the very end leaves node null and type empty; a key followed by another key
        // gives type "key". Both fail the typed test below, so the loop never steps on from a null
        // node.
        const std::string_view type = node ? node.name() : "";
        const bool typed = type == "real" || type == "integer" || type == "string" || type == "true" || type == "false";
        if (!typed) {
            error = "key " + key + " has no value";
            return false;
        }
        const bool wantsString = key == "textureFileName";
        const bool wantsBool = key == "blendAdditive";
        // Each side must agree: blendAdditive with <integer> fails as a bool is wanted and none
        // found, and speed with <string> fails the other way round. Numeric keys take either
        // <real> or <integer>.
        if (wantsString != (type == "string") || wantsBool != (type == "true" || type == "false")) {
            error = "key " + key + " has a value of the wrong type <" + std::string(type) + ">";
            return false;
        }
        // If the texture key is repeated, the last one decides.
        if (wantsString) hasTexture = !std::string_view(node.text().get()).empty();
        ++count;
    }
    // The texture is the only setting a file must have; any other known key may be absent.
    if (count == 0 || !hasTexture) {
        error = count == 0 ? "no settings" : "no texture named";
        return false;
    }
    return true;
}

}  // namespace pralvio::packgen
