// Every screen of the game looks the same whether the software renderer stretches each sprite
// every frame or copies a stretched copy made once: the cache changes the cost, not the picture.
// And the same drawn by SDL's own calls, as an accelerated renderer draws it, as drawn into the
// frame surface by the renderer's own blending: the executor changes the way, not the picture.

#include "support/CareerScreens.h"
#include "support/GameHost.h"
#include "support/PanelButtons.h"

#include "director/Director.h"
#include "render/Renderer.h"
#include "wiring/Career.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kSettleFrames = 70;  // the 1-second scene change and a few frames more
constexpr int kFadingFrames = 20;  // into the scene change, the colour a third over the screen
constexpr int kPlayFrames = 60;    // into play after the tutorial panel closes
// Copies may land a pixel apart where SDL rounds a fractional place differently; the rest of
// the picture must match to a few levels per channel.
constexpr int kChannelTolerance = 4;
constexpr double kMaxDifferentFraction = 0.01;
// SDL's own calls on its software renderer give the frame surface's picture to a level or two
// (the fade's rounding); a GPU would round otherwise, but this path is SDL's software one.
constexpr int kSdlChannelTolerance = 2;
constexpr double kSdlMaxDifferentFraction = 0.001;

struct Difference {
    int maxChannel = 0;
    double differentFraction = 0;
};

Difference compare(const std::string& a, const std::string& b, int channelTolerance = kChannelTolerance) {
    Difference d;
    SDL_Surface* sa = IMG_Load(a.c_str());
    SDL_Surface* sb = IMG_Load(b.c_str());
    SDL_Surface* ca = sa ? SDL_ConvertSurfaceFormat(sa, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_Surface* cb = sb ? SDL_ConvertSurfaceFormat(sb, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    EXPECT_TRUE(ca && cb) << a << " or " << b << " did not load";
    if (ca && cb && ca->w == cb->w && ca->h == cb->h) {
        long different = 0;
        for (int y = 0; y < ca->h; ++y) {
            const auto* ra = static_cast<const Uint8*>(ca->pixels) + ptrdiff_t(y) * ca->pitch;
            const auto* rb = static_cast<const Uint8*>(cb->pixels) + ptrdiff_t(y) * cb->pitch;
            for (int x = 0; x < ca->w * 4; x += 4) {
                int worst = 0;
                for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(ra[x + c]) - int(rb[x + c])));
                d.maxChannel = std::max(d.maxChannel, worst);
                different += worst > channelTolerance;
            }
        }
        d.differentFraction = double(different) / double(ca->w * ca->h);
    }
    for (SDL_Surface* s : {sa, sb, ca, cb})
        if (s) SDL_FreeSurface(s);
    return d;
}

// Taps the visible button of "buttons.png" showing rect; whether there was one.
bool tapButton(testsupport::GameHost& game, const std::vector<int>& rect) {
    for (const eng::Json& n : game.visibleNodes("Sprite", "buttons.png")) {
        std::vector<int> got;
        for (const auto& v : n["rect"].items()) got.push_back(int(v.asNumber()));
        if (got != rect) continue;
        game.tapNode(n);
        return true;
    }
    return false;
}

// The screen drawn with every sprite stretched directly, then from its copies, compared.
void expectSameWithCopies(testsupport::GameHost& game, const std::filesystem::path& dir, const std::string& name) {
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->isScaledCopyCache()) << "the headless host draws on the software renderer";
    auto shot = [&game](const std::filesystem::path& path) {
        eng::Json c = eng::Json::object();
        c.set("cmd", "screenshot");
        c.set("path", path.string());
        game.send(c);
    };
    renderer->setScaledCopyCache(false);
    const std::filesystem::path direct = dir / (name + "-direct.png"), cached = dir / (name + "-cached.png");
    shot(direct);
    renderer->setScaledCopyCache(true);
    shot(cached);  // the copies are made,
    shot(cached);  // those of sizes seen before too,
    shot(cached);  // and copied from there on
    EXPECT_GT(renderer->scaledCacheBytes(), 0u);
    const Difference d = compare(direct.string(), cached.string());
    EXPECT_LE(d.differentFraction, kMaxDifferentFraction) << "worst channel difference " << d.maxChannel;
}

// A folder of this case's own, gone with it: cases side by side must not delete each other's
// pictures.
struct PictureFolder {
    std::filesystem::path path;
    PictureFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pralvio-stretched-copies-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;
    ~PictureFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// One case per screen of the career, so that CTest runs them side by side.
class StretchedCopies : public ::testing::TestWithParam<std::string> {};

TEST_P(StretchedCopies, TheScreenLooksAsItDidWhenEachSpriteWasStretchedEveryFrame) {
    const std::string name = GetParam();
    const std::optional<CareerScreen> screen = Career::fromSceneName(name);
    ASSERT_TRUE(screen.has_value());
    const PictureFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::filesystem::path& dir = folder.path;
    testsupport::GameHost game;
    game.step(2);
    eng::Json go = eng::Json::object();
    go.set("cmd", "goto");
    go.set("scene", name);
    game.send(go);
    {
        // Halfway into the scene change, where the menu fades to the colour.
        SCOPED_TRACE("fading");
        game.step(kFadingFrames);
        expectSameWithCopies(game, dir, name + "-fade");
    }
    game.step(kSettleFrames - kFadingFrames);
    expectSameWithCopies(game, dir, name);
    if (Career::isMiniGame(*screen)) {
        // In play, a second into the level: the dribbling field scrolls, the bounce ball falls.
        SCOPED_TRACE("in play");
        ASSERT_TRUE(tapButton(game, testsupport::kPanelNext));
        game.step(1);
        ASSERT_TRUE(tapButton(game, testsupport::kPanelClose));
        game.step(kPlayFrames);
        expectSameWithCopies(game, dir, name + "-play");
    }
}

// The screen drawn into the frame surface (copies blended by the renderer, the frame queue),
// then by SDL's own calls at once: without copies, as an accelerated renderer (the desktop with
// a GPU, the browser) draws it, and with them, as the software renderer draws when no frame
// surface is known (copies as textures, run by run), each compared with the first.
void expectSameBySdlCalls(testsupport::GameHost& game, const std::filesystem::path& dir, const std::string& name) {
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    SDL_Surface* frame = renderer->frameSurface();
    ASSERT_NE(frame, nullptr) << "the headless host draws into a frame surface";
    auto shot = [&game](const std::filesystem::path& path) {
        eng::Json c = eng::Json::object();
        c.set("cmd", "screenshot");
        c.set("path", path.string());
        game.send(c);
    };
    const std::filesystem::path surface = dir / (name + "-surface.png");
    shot(surface);
    shot(surface);  // from the copies made
    struct Way {
        const char* name;
        bool copies;
    };
    for (const Way way : {Way{"sdl", false}, Way{"sdl-copies", true}}) {
        SCOPED_TRACE(way.name);
        renderer->setFrameSurface(nullptr);
        renderer->setScaledCopyCache(way.copies);
        const std::filesystem::path drawn = dir / (name + "-" + way.name + ".png");
        shot(drawn);
        shot(drawn);
        renderer->setScaledCopyCache(true);
        renderer->setFrameSurface(frame);
        const Difference d = compare(surface.string(), drawn.string(), kSdlChannelTolerance);
        EXPECT_LE(d.differentFraction, kSdlMaxDifferentFraction) << "worst channel difference " << d.maxChannel;
    }
}

// A few screens: copies of every kind (stretched, sorted, turned, tiled), a fade, particles.
class DrawnBySdlCalls : public ::testing::TestWithParam<std::string> {};

TEST_P(DrawnBySdlCalls, TheScreenLooksAsDrawnIntoTheFrameSurface) {
    const std::string name = GetParam();
    const PictureFolder folder;
    ASSERT_FALSE(folder.path.empty());
    testsupport::GameHost game;
    game.step(2);
    eng::Json go = eng::Json::object();
    go.set("cmd", "goto");
    go.set("scene", name);
    game.send(go);
    {
        SCOPED_TRACE("fading");
        game.step(kFadingFrames);
        expectSameBySdlCalls(game, folder.path, name + "-fade");
    }
    game.step(kSettleFrames - kFadingFrames);
    expectSameBySdlCalls(game, folder.path, name);
}

INSTANTIATE_TEST_SUITE_P(SomeScreens, DrawnBySdlCalls,
                         ::testing::Values("MainMenuScene", "PassGameScene", "PressConferenceScene",
                                           "DribblingGameScene", "MatchScene"),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

INSTANTIATE_TEST_SUITE_P(EveryScreen, StretchedCopies, ::testing::ValuesIn(testsupport::availableSceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

}  // namespace
