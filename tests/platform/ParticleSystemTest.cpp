// Particle descriptions and the emitter node: reading every key, refusing broken files,
// emitting, moving, ageing, stopping and drawing particles.

#include "particles/ParticleSystem.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace {

using eng::ParticleSettings;
using eng::ParticleSystem;

// The body is a run of key and value elements; an empty body still gives a valid description with
// an empty dict.
std::string plist(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + body + "</dict></plist>";
}

// Whole numbers come out without a decimal point, so 50 becomes a real element holding 50. Integer
// settings such as maxParticles accept that form too.
std::string real(const std::string& key, double v) {
    std::ostringstream s;
    s << "<key>" << key << "</key><real>" << v << "</real>";
    return s.str();
}

// --- Reading descriptions ---------------------------------------------------------------

struct KeyCase {
    const char* key;
    const char* value;  // as written in the file
    // Everything is returned as a double so that float, integer and bool settings fit in one
    // table; a true reads as 1.
    std::function<double(const ParticleSettings&)> read;
    double expected;
};

// All the keys are parsed from one description, and no two rows expect the same number. A key
// stored in a neighbour's field therefore fails its row. A new numeric key should get a value not
// yet used here.
TEST(ParticleSettingsTest, EveryKeyRoundTripsIntoTheSettings) {
    using S = ParticleSettings;
    const KeyCase cases[] = {
        {"duration", "<real>2.5</real>", [](const S& s) { return s.duration; }, 2.5},
        {"maxParticles", "<integer>321</integer>", [](const S& s) { return s.maxParticles; }, 321},
        {"emissionRate", "<real>12.5</real>", [](const S& s) { return *s.emissionRate; }, 12.5},
        {"lifespan", "<real>3.25</real>", [](const S& s) { return s.lifespan; }, 3.25},
        {"lifespanVariance", "<real>0.75</real>", [](const S& s) { return s.lifespanVariance; }, 0.75},
        {"angle", "<real>-15</real>", [](const S& s) { return s.angle; }, -15},
        {"angleVariance", "<real>30</real>", [](const S& s) { return s.angleVariance; }, 30},
        {"speed", "<integer>90</integer>", [](const S& s) { return s.speed; }, 90},
        {"speedVariance", "<real>60</real>", [](const S& s) { return s.speedVariance; }, 60},
        {"gravityX", "<real>4</real>", [](const S& s) { return s.gravity.x; }, 4},
        {"gravityY", "<real>-30</real>", [](const S& s) { return s.gravity.y; }, -30},
        {"startColorRed", "<real>0.1</real>", [](const S& s) { return s.startColor.r; }, 0.1},
        {"startColorGreen", "<real>0.2</real>", [](const S& s) { return s.startColor.g; }, 0.2},
        {"startColorBlue", "<real>0.3</real>", [](const S& s) { return s.startColor.b; }, 0.3},
        {"startColorAlpha", "<real>0.4</real>", [](const S& s) { return s.startColor.a; }, 0.4},
        {"startColorVarianceRed", "<real>0.05</real>", [](const S& s) { return s.startColorVariance.r; }, 0.05},
        {"startColorVarianceGreen", "<real>0.06</real>", [](const S& s) { return s.startColorVariance.g; }, 0.06},
        {"startColorVarianceBlue", "<real>0.07</real>", [](const S& s) { return s.startColorVariance.b; }, 0.07},
        {"startColorVarianceAlpha", "<real>0.08</real>", [](const S& s) { return s.startColorVariance.a; }, 0.08},
        {"endColorRed", "<real>0.5</real>", [](const S& s) { return s.endColor.r; }, 0.5},
        {"endColorGreen", "<real>0.6</real>", [](const S& s) { return s.endColor.g; }, 0.6},
        {"endColorBlue", "<real>0.7</real>", [](const S& s) { return s.endColor.b; }, 0.7},
        {"endColorAlpha", "<real>0.35</real>", [](const S& s) { return s.endColor.a; }, 0.35},
        {"endColorVarianceRed", "<real>0.15</real>", [](const S& s) { return s.endColorVariance.r; }, 0.15},
        {"endColorVarianceGreen", "<real>0.16</real>", [](const S& s) { return s.endColorVariance.g; }, 0.16},
        {"endColorVarianceBlue", "<real>0.17</real>", [](const S& s) { return s.endColorVariance.b; }, 0.17},
        {"endColorVarianceAlpha", "<real>0.18</real>", [](const S& s) { return s.endColorVariance.a; }, 0.18},
        {"startSize", "<real>7</real>", [](const S& s) { return s.startSize; }, 7},
        {"startSizeVariance", "<real>3</real>", [](const S& s) { return s.startSizeVariance; }, 3},
        {"endSize", "<real>6</real>", [](const S& s) { return s.endSize; }, 6},
        {"endSizeVariance", "<real>2</real>", [](const S& s) { return s.endSizeVariance; }, 2},
        {"rotationStart", "<real>10</real>", [](const S& s) { return s.rotationStart; }, 10},
        {"rotationStartVariance", "<real>180</real>", [](const S& s) { return s.rotationStartVariance; }, 180},
        {"rotationEnd", "<real>540</real>", [](const S& s) { return s.rotationEnd; }, 540},
        {"rotationEndVariance", "<real>45</real>", [](const S& s) { return s.rotationEndVariance; }, 45},
        {"positionVarianceX", "<real>230</real>", [](const S& s) { return s.positionVariance.x; }, 230},
        {"positionVarianceY", "<real>320</real>", [](const S& s) { return s.positionVariance.y; }, 320},
        {"blendAdditive", "<true/>", [](const S& s) { return s.blendAdditive; }, 1},
    };
    std::string body;
    for (const auto& c : cases) body += std::string("<key>") + c.key + "</key>" + c.value;
    // The texture name is added outside the table because its value is a string and the readers
    // return numbers.
    body += "<key>textureFileName</key><string>particles/confetti.png</string>";

    std::string error;
    const auto s = ParticleSettings::parse(plist(body), &error);
    ASSERT_TRUE(s) << error;
    // Both sides are narrowed to float because a decimal such as 0.1 has a different nearest value
    // in float and in double.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(float(c.read(*s)), float(c.expected)) << c.key;
    EXPECT_EQ(s->textureFileName, "particles/confetti.png");
    // A rate given in the file wins over the derived one, which would be 321 / 3.25, or about
    // 98.8.
    EXPECT_FLOAT_EQ(s->effectiveEmissionRate(), 12.5f);

    // A file without any key gives every default, and a system made from it keeps them.
    const auto defaults = ParticleSettings::parse(plist(""));
    ASSERT_TRUE(defaults);
    const ParticleSettings fresh;
    for (const auto& c : cases) {
        // The rate is optional and stays empty when the file has no such key, so its reader would
        // dereference an empty optional.
        if (std::string(c.key) == "emissionRate") continue;
        EXPECT_EQ(c.read(*defaults), c.read(fresh)) << c.key;
    }
}

// With no rate in the file, the effective rate is maxParticles divided by lifespan. The default
// colours differ only in alpha, so an untouched particle fades from opaque white to fully
// transparent.
TEST(ParticleSettingsTest, DefaultsAreTheDocumentedOnes) {
    const auto s = ParticleSettings::parse(plist(""));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->duration, -1);
    EXPECT_EQ(s->maxParticles, 100);
    EXPECT_FALSE(s->emissionRate.has_value());
    EXPECT_FLOAT_EQ(s->effectiveEmissionRate(), 100.0f);  // 100 particles over 1 s of life
    EXPECT_EQ(s->angle, 90);
    EXPECT_EQ(s->speed, 100);
    EXPECT_EQ(s->startSize, 16);
    EXPECT_EQ(s->endSize, -1);
    EXPECT_EQ(s->startColor, (eng::Color4F{1, 1, 1, 1}));
    EXPECT_EQ(s->endColor, (eng::Color4F{1, 1, 1, 0}));
    EXPECT_TRUE(s->textureFileName.empty());
    EXPECT_FALSE(s->blendAdditive);

    // Here the same division gives 50 / 2 = 25 particles a second.
    const auto derived = ParticleSettings::parse(plist(real("maxParticles", 50) + real("lifespan", 2)));
    ASSERT_TRUE(derived);
    EXPECT_FLOAT_EQ(derived->effectiveEmissionRate(), 25.0f);
}

// An unknown key is skipped together with its value, whatever the value's type, even an array.
// Reading must then pick up at the next key, which the speed of 42 after them shows.
TEST(ParticleSettingsTest, OtherToolsKeysAreIgnored) {
    const auto s = ParticleSettings::parse(
        plist("<key>emitterType</key><integer>0</integer><key>textureImageData</key><data>AAAA</data>"
              "<key>tangentialAcceleration</key><array/>" +
              real("speed", 42)));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->speed, 42);
}

// The rows cover text that is no XML, a root other than plist, a top value other than a dict,
// values of the wrong type, keys and values that do not pair up, and numbers out of bounds. The
// last group includes nan, 1e999 (too large for a double), a negative particle count and one of a
// hundred million. One bad entry refuses the whole description; nothing falls back to a default.
TEST(ParticleSettingsTest, BrokenDescriptionsAreRefusedWithAReason) {
    const char* broken[] = {
        "",
        "not xml at all <",
        "<plist version=\"1.0\"><array/></plist>",
        "<dict><key>speed</key><real>1</real></dict>",
        "<plist><dict><key>speed</key><string>fast</string></dict></plist>",
        "<plist><dict><key>speed</key><real>fast</real></dict></plist>",
        "<plist><dict><key>speed</key><real>nan</real></dict></plist>",
        "<plist><dict><key>speed</key><real>1e999</real></dict></plist>",
        "<plist><dict><key>speed</key></dict></plist>",
        "<plist><dict><key>speed</key><key>angle</key><real>1</real></dict></plist>",
        "<plist><dict><real>1</real></dict></plist>",
        "<plist><dict><key>maxParticles</key><integer>-5</integer></dict></plist>",
        "<plist><dict><key>maxParticles</key><integer>100000000</integer></dict></plist>",
        "<plist><dict><key>textureFileName</key><real>3</real></dict></plist>",
        "<plist><dict><key>blendAdditive</key><string>yes</string></dict></plist>",
        "<plist><dict><key>speed</key><date>2020-01-01</date></dict></plist>",
    };
    for (const char* text : broken) {
        // A fresh string for each row, so a reason left by an earlier one cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParticleSettings::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// --- The emitter node -------------------------------------------------------------------

class ParticleSystemTest : public testsupport::EngineTest {
protected:
    // A quiet emitter: no variances, straight up at 100 points/s, a long life.
    static ParticleSettings steady() {
        ParticleSettings s;
        s.maxParticles = 1000;
        // Eight a second makes the steps used below come out as whole particles: 0.25 s gives 2,
        // 0.5 s gives 4. These fractions are exact in binary, so no rounding can shift a count.
        s.emissionRate = 8;
        // Far longer than the tests run, so a falling count cannot come from ageing unless a test
        // shortens this.
        s.lifespan = 100;
        s.speed = 0;
        return s;
    }
};

// The settings come from the file and the path is kept as it was given. A new system is already
// active, with no call to start.
TEST_F(ParticleSystemTest, AFileBecomesASystemWithItsSettings) {
    writeFile("match/flash.plist",
              plist(real("maxParticles", 24) + real("speed", 0) + "<key>blendAdditive</key><true/>"));
    ParticleSystem* ps = ParticleSystem::create("match/flash.plist");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getSettings().maxParticles, 24);
    EXPECT_TRUE(ps->getSettings().blendAdditive);
    EXPECT_EQ(ps->getFile(), "match/flash.plist");
    EXPECT_TRUE(ps->isActive());
}

// The three files fail at different points: the first does not exist, the second breaks off before
// its closing tags, and the third is well-formed but holds a string where a number belongs. The
// caller gets a null pointer each time and must check for it.
TEST_F(ParticleSystemTest, MissingOrMalformedFilesGiveNoSystemAndOneWarning) {
    writeFile("match/broken.plist", "<plist><dict><key>speed</key><string>fast</string>");
    writeFile("match/wrong.plist", "<plist><dict><key>speed</key><string>fast</string></dict></plist>");
    for (const char* file : {"match/missing.plist", "match/broken.plist", "match/wrong.plist"}) {
        // Emptying the log first makes the count of one belong to this create call alone.
        eng::EventLog::shared().clear();
        EXPECT_EQ(ParticleSystem::create(file), nullptr) << file;
        EXPECT_EQ(logs(file, "warning").size(), 1u) << file;
    }
}

// The first system stays far below its maximum, so only the rate counts: 8 × 0.25 = 2, then 4. The
// second would emit 100 in its single step but has room for 5.
TEST_F(ParticleSystemTest, EmitsAtItsRateUpToItsMaximum) {
    ParticleSettings s = steady();
    ParticleSystem* ps = ParticleSystem::createWithSettings(s);
    ps->update(0.25f);
    EXPECT_EQ(ps->getParticleCount(), 2u);
    ps->update(0.25f);
    EXPECT_EQ(ps->getParticleCount(), 4u);

    s.maxParticles = 5;
    s.emissionRate = 100;
    ParticleSystem* capped = ParticleSystem::createWithSettings(s);
    capped->update(1.0f);
    EXPECT_EQ(capped->getParticleCount(), 5u);
}

TEST_F(ParticleSystemTest, StopHoldsEmissionAndStartResumesIt) {
    ParticleSettings s = steady();
    s.lifespan = 1;
    ParticleSystem* ps = ParticleSystem::createWithSettings(s);
    // A system emits from its creation, so stop has to come before the first update for the count
    // to stay 0.
    ps->stop();
    ps->update(0.25f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_FALSE(ps->isActive());

    ps->start();
    // Time spent stopped is not made up for: half a second at 8 a second gives 4, where counting
    // the stopped quarter as well would give 6.
    ps->update(0.5f);
    EXPECT_EQ(ps->getParticleCount(), 4u);
    // Stopped particles live out their second of life, and then they are gone.
    ps->stop();
    // The particles are at most 0.5 s old when emission stops, so after 0.25 s more all are still
    // within their 1 s of life. The next full second takes even the youngest past it.
    ps->update(0.25f);
    EXPECT_EQ(ps->getParticleCount(), 4u);
    ps->update(1.0f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
}

// With a life of 100 s the eight particles would still be there, so only reset can have removed
// them. Stopping before the last update rules out new ones, so a particle counted there would be
// an old one that came back.
TEST_F(ParticleSystemTest, ResetDropsEveryParticleAndEmitsAfresh) {
    ParticleSystem* ps = ParticleSystem::createWithSettings(steady());
    ps->update(1.0f);
    ASSERT_EQ(ps->getParticleCount(), 8u);
    ps->reset();
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_TRUE(ps->isActive());
    ps->stop();
    ps->update(1.0f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
}

// The step that reaches the duration still emits its full share, 8 × 1 s = 8 in all, and only then
// does the system become inactive.
TEST_F(ParticleSystemTest, ADurationEndsTheEmission) {
    ParticleSettings s = steady();
    s.duration = 1.0f;
    ParticleSystem* ps = ParticleSystem::createWithSettings(s);
    ps->update(0.5f);
    EXPECT_TRUE(ps->isActive());
    ps->update(0.5f);
    EXPECT_FALSE(ps->isActive());
    const size_t emitted = ps->getParticleCount();
    EXPECT_EQ(emitted, 8u);
    ps->update(1.0f);
    // The long life keeps the eight alive, so an unchanged count means that nothing more was
    // emitted.
    EXPECT_EQ(ps->getParticleCount(), emitted);
}

TEST_F(ParticleSystemTest, ParticlesMoveFallAgeAndChangeAsDescribed) {
    ParticleSettings s;
    s.maxParticles = 1;
    s.emissionRate = 1;
    s.lifespan = 2;
    s.angle = 0;
    s.speed = 100;
    s.gravity = {0, -10};
    s.startSize = 10;
    s.endSize = 30;
    s.startColor = {1, 0, 0, 1};
    s.endColor = {0, 0, 1, 0};
    s.rotationStart = 0;
    s.rotationEnd = 90;
    ParticleSystem* ps = ParticleSystem::createWithSettings(s);
    // One second is half of the two-second life, so each changing value should be midway: size 10
    // + (30 - 10) / 2 = 20, rotation 45, and red, blue and alpha 0.5.
    ps->update(1.0f);  // emitted, then one second of motion
    ASSERT_EQ(ps->getParticleCount(), 1u);
    const auto& p = ps->getParticles()[0];
    EXPECT_FLOAT_EQ(p.position.x, 100);
    // Gravity changes the velocity before the position moves: the speed becomes -10, then one
    // second at that speed gives -10. The exact formula for a fall would give -5, so swapping the
    // two steps or splitting the update changes this number.
    EXPECT_FLOAT_EQ(p.position.y, -10);
    EXPECT_FLOAT_EQ(p.size, 20);
    EXPECT_FLOAT_EQ(p.rotation, 45);
    EXPECT_FLOAT_EQ(p.color.r, 0.5f);
    EXPECT_FLOAT_EQ(p.color.b, 0.5f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);

    // This value is a marker and not a size to move towards: at half its life the particle still
    // measures 10.
    s.endSize = ParticleSettings::kSameAsStart;
    ParticleSystem* same = ParticleSystem::createWithSettings(s);
    same->update(1.0f);
    EXPECT_FLOAT_EQ(same->getParticles()[0].size, 10);
}

TEST_F(ParticleSystemTest, VariancesStayInRangeAndRepeatPerSeed) {
    ParticleSettings s = steady();
    s.emissionRate = 100;
    s.positionVariance = {20, 5};
    s.startSize = 10;
    s.startSizeVariance = 4;
    s.angleVariance = 30;
    ParticleSystem* a = ParticleSystem::createWithSettings(s);
    ParticleSystem* b = ParticleSystem::createWithSettings(s);
    ParticleSystem* c = ParticleSystem::createWithSettings(s);
    // The seeds are set before the first update, so no particle has yet been made from the seed
    // each system got at creation.
    a->setRandomSeed(7);
    b->setRandomSeed(7);
    c->setRandomSeed(8);
    for (auto* ps : {a, b, c}) ps->update(1.0f / 1024);  // next to no motion
    // Both steps together are worth about 100.1 particles at 100 a second, and only whole ones
    // appear, hence 100 below.
    for (auto* ps : {a, b, c}) ps->update(1.0f);
    ASSERT_EQ(a->getParticleCount(), 100u);
    bool differs = false;
    for (size_t i = 0; i < a->getParticleCount(); ++i) {
        const auto& pa = a->getParticles()[i];
        // Exact equality is meant here: the same seed, settings and steps must repeat the same
        // arithmetic.
        EXPECT_EQ(pa.position, b->getParticles()[i].position);
        differs |= !(pa.position == c->getParticles()[i].position);
        // The size may stray by its variance to either side: 10 - 4 = 6 up to 10 + 4 = 14. The end
        // size is left at its default, so the size does not drift with age.
        EXPECT_GE(pa.size, 6);
        EXPECT_LE(pa.size, 14);
    }
    EXPECT_TRUE(differs) << "another seed gave the same particles";

    // The sequence is seeded from lrand48(): the same srand48 seed gives the same particles.
    srand48(99);
    // Creating a system draws from the global sequence, so it is seeded again before the second
    // one. Both exist before either is updated, so their particles match only if the seed is taken
    // at creation and not at the first emission.
    ParticleSystem* d = ParticleSystem::createWithSettings(s);
    srand48(99);
    ParticleSystem* e = ParticleSystem::createWithSettings(s);
    d->update(1.0f);
    e->update(1.0f);
    ASSERT_EQ(d->getParticleCount(), e->getParticleCount());
    for (size_t i = 0; i < d->getParticleCount(); ++i)
        EXPECT_EQ(d->getParticles()[i].position, e->getParticles()[i].position);
}

TEST_F(ParticleSystemTest, RunsWithTheSceneAndDrawsRotatedTintedSquares) {
    eng::Scene* scene = runScene();
    ParticleSettings s;
    // With room for one particle and a very long life, the same particle stays for the whole test.
    // Equal start and end values for colour and rotation keep its look fixed, so the pixels do not
    // depend on its age.
    s.maxParticles = 1;
    s.emissionRate = 60;
    s.lifespan = 1000;
    s.speed = 0;
    s.startSize = 40;
    s.startColor = s.endColor = {1, 0, 0, 1};
    s.rotationStart = s.rotationEnd = 45;
    ParticleSystem* ps = ParticleSystem::createWithSettings(s);
    const eng::Vec2 at = director()->getVisibleOrigin() + eng::Vec2{director()->getVisibleSize().width / 2, 160};
    ps->setPosition(at);
    scene->addChild(ps);
    step(2);
    ASSERT_EQ(ps->getParticleCount(), 1u) << "the node is updated by the running scene";

    director()->drawScene();
    const eng::Color4B centre = pixelAtPoint(at);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 50);
    // A square turned by 45 degrees leaves its old corners empty and reaches further along the axes.
    const eng::Color4B oldCorner = pixelAtPoint(at + eng::Vec2{17, 17});
    const eng::Color4B tip = pixelAtPoint(at + eng::Vec2{0, 26});
    EXPECT_LT(oldCorner.r, 50);
    EXPECT_GT(tip.r, 200);

    // Removing it from the scene stops it; adding it back lets it run again.
    ps->retain();
    ps->removeFromParent();
    // Emptied here, so the one particle counted at the end must have been emitted after the return
    // to the scene.
    ps->reset();
    scene->addChild(ps);
    ps->release();
    step(2);
    EXPECT_EQ(ps->getParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, ATexturedSystemDrawsItsTextureAndAMissingOneDrawsNothing) {
    // The texture is solid green and the tint below is white, so the green should reach the screen
    // unchanged.
    writePng("particles/dot.png", 8, 8, {0, 255, 0, 255});
    eng::Scene* scene = runScene();
    ParticleSettings s;
    s.maxParticles = 1;
    s.emissionRate = 60;
    s.lifespan = 1000;
    s.speed = 0;
    s.startSize = 40;
    s.textureFileName = "particles/dot.png";
    s.startColor = s.endColor = {1, 1, 1, 1};
    const eng::Vec2 origin = director()->getVisibleOrigin();
    const float w = director()->getVisibleSize().width;
    // The two 40-point squares are half the visible width apart, so that neither is drawn over the
    // other's test pixel.
    const eng::Vec2 left = origin + eng::Vec2{w * 0.25f, 160}, right = origin + eng::Vec2{w * 0.75f, 160};
    ParticleSystem* textured = ParticleSystem::createWithSettings(s);
    textured->setPosition(left);
    scene->addChild(textured);

    // Changing s now does not affect the first system, which still draws its green texture below.
    s.textureFileName = "particles/none.png";
    ParticleSystem* missing = ParticleSystem::createWithSettings(s);
    missing->setPosition(right);
    scene->addChild(missing);
    step(2);
    director()->drawScene();
    EXPECT_GT(pixelAtPoint(left).g, 200);
    const eng::Color4B empty = pixelAtPoint(right);
    // A near-black pixel means nothing was drawn: a plain square in the white tint would be bright
    // in all three channels. This differs from an empty texture name, which does give a plain
    // square, as in the test above.
    EXPECT_LT(int(empty.r) + empty.g + empty.b, 30);
    // One warning in total, although the system was updated twice and drawn as well.
    EXPECT_EQ(logs("particles/none.png", "warning").size(), 1u);
    EXPECT_EQ(missing->getParticleCount(), 1u) << "the system runs on without its texture";
}

}  // namespace
