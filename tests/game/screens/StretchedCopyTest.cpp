// Every screen of the game looks the same whether the software renderer stretches each sprite
// every frame or copies a stretched copy made once: the cache changes the cost, not the picture.

#include "support/GameHost.h"

#include "core/Career.h"
#include "director/Director.h"
#include "render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kSettleFrames = 70;  // the 1-second scene change and a few frames more
// Copies may land a pixel apart where SDL rounds a fractional place differently; the rest of
// the picture must match to a few levels per channel.
constexpr int kChannelTolerance = 4;
constexpr double kMaxDifferentFraction = 0.01;

struct Difference {
    int maxChannel = 0;
    double differentFraction = 0;
};

Difference compare(const std::string& a, const std::string& b) {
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
                different += worst > kChannelTolerance;
            }
        }
        d.differentFraction = double(different) / double(ca->w * ca->h);
    }
    for (SDL_Surface* s : {sa, sb, ca, cb})
        if (s) SDL_FreeSurface(s);
    return d;
}

TEST(StretchedCopies, EveryScreenLooksAsItDidWhenEachSpriteWasStretchedEveryFrame) {
    const CareerScreen screens[] = {
        CareerScreen::MainMenu,   CareerScreen::PassGame,      CareerScreen::BounceGame,  CareerScreen::PressConference,
        CareerScreen::FirstScore, CareerScreen::DribblingGame, CareerScreen::PenaltyGame, CareerScreen::Match,
        CareerScreen::FinalScore, CareerScreen::Credits};
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pralvio-stretched-copies-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (CareerScreen screen : screens) {
        if (!Career::isAvailable(screen)) continue;
        const std::string name(Career::sceneName(screen));
        SCOPED_TRACE(name);
        testsupport::GameHost game;
        game.step(2);
        eng::Json go = eng::Json::object();
        go.set("cmd", "goto");
        go.set("scene", name);
        game.send(go);
        game.step(kSettleFrames);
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
        shot(cached);  // the sizes are seen once,
        shot(cached);  // stretched into copies the second frame,
        shot(cached);  // and copied from there on
        EXPECT_GT(renderer->scaledCacheBytes(), 0u);
        const Difference d = compare(direct.string(), cached.string());
        EXPECT_LE(d.differentFraction, kMaxDifferentFraction) << "worst channel difference " << d.maxChannel;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
