// Loading art: the texture cache (sharing and removal), missing and corrupt files (null and
// one warning, never a crash), the alias table, and texture rectangles that leave their image.

#include "support/EngineFixture.h"

#include "actions/Actions.h"
#include "assets/FileCheck.h"
#include "director/Director.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "scene/Animation.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"
#include "ui/Menu.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using eng::Rect;
using eng::Sprite;
using eng::Texture;

// Writes small made-up images under the asset root, asks for them by relative path and checks what
// the texture cache holds and when pixels arrive. A sound image is normally pending after loading:
// its size is known, but its pixels come later from the decoder's thread, or at once when it is
// drawn or its SDL texture is asked for. Stepping a frame lets the autorelease pool go, moves the
// decoder's work on and draws the scene. Tests that count warnings clear the shared event log
// first. The alias, rectangle and font tests stand apart from the decoder.
constexpr eng::Color4B kRed{255, 0, 0, 255};

class AssetTest : public testsupport::EngineTest {
protected:
    eng::TextureCache& cache() { return director()->getTextureCache(); }
    /// Steps frames, giving the decoder's thread the time between them, until t is decoded
    /// without being drawn; whether it was within a few frames.
    bool decodedInTheFramesAfter(Texture* t) {
        for (int frame = 0; frame < 4 && t->isPending(); ++frame) {
            // The decoder runs in real time while step() does not wait for it, so the wait comes
            // before the frame that takes up its result. An image may need more than one round, as
            // its memory can be touched before it is decoded; the ten seconds are just an upper
            // limit.
            cache().waitForDecoder(std::chrono::steady_clock::now() + std::chrono::seconds(10));
            step(1);
        }
        // A failed decoding also ends the pending state, so true means the attempt is over, not
        // that the texture has pixels.
        return !t->isPending();
    }
};

TEST_F(AssetTest, SamePathGivesTheSameTexture) {
    writePng("art/ball.png", 16, 8, kRed);
    Texture* a = cache().addImage("art/ball.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 16);
    EXPECT_EQ(a->getPixelsHigh(), 8);
    EXPECT_EQ(cache().addImage("art/ball.png"), a);
    EXPECT_EQ(Sprite::create("art/ball.png")->getTexture(), a);
    EXPECT_EQ(cache().getTextureForKey("art/ball.png"), a);
    EXPECT_EQ(cache().size(), 1u);
}

// A node or a handler may still hold a texture when the director goes: the texture must not
// reach the renderer or the scale of an engine that has ended.
TEST_F(AssetTest, ATextureHeldPastTheDirectorsEndMeasuresAtScaleOneAndIsNotDecodedForTheOldRenderer) {
    writePng("kept.png", 16, 8, kRed);
    director()->setContentScaleFactor(2);
    eng::RefPtr<Texture> kept(cache().addImage("kept.png"));
    ASSERT_NE(kept.get(), nullptr);
    ASSERT_TRUE(kept->isPending()) << "on the software renderer an image waits to be decoded";
    EXPECT_EQ(kept->getContentSize(), (eng::Size{8, 4}));
    eng::Director::destroyInstance();
    EXPECT_EQ(kept->getContentSize(), (eng::Size{16, 8}));
    eng::EventLog::shared().clear();
    EXPECT_EQ(kept->sdl(), nullptr);
    EXPECT_EQ(logs("kept.png", "warning").size(), 1u);
}

TEST_F(AssetTest, RemovingAKeyDropsOnlyTheCachesReference) {
    writePng("a.png", 4, 4, kRed);
    eng::RefPtr<Sprite> user = Sprite::create("a.png");
    ASSERT_TRUE(user);
    step(1);  // the autorelease pool lets go of the new texture
    Texture* old = user->getTexture();
    cache().removeTextureForKey("a.png");
    EXPECT_EQ(cache().getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache().size(), 0u);
    EXPECT_EQ(old->referenceCount(), 1) << "the sprite keeps its own texture";
    Texture* reloaded = cache().addImage("a.png");
    ASSERT_NE(reloaded, nullptr);
    // The sprite still holds the old texture, so its address cannot have been used again and
    // different pointers do mean different textures.
    EXPECT_NE(reloaded, old) << "the next request loads the file again";
    user = {};
}

TEST_F(AssetTest, RemoveUnusedTexturesKeepsOnlyTexturesInUse) {
    writePng("used.png", 4, 4, kRed);
    writePng("unused.png", 4, 4, kRed);
    writePng("framed.png", 4, 4, kRed);
    eng::RefPtr<Sprite> user = Sprite::create("used.png");
    eng::RefPtr<eng::SpriteFrame> frame = eng::SpriteFrame::create("framed.png", {0, 0, 2, 2});
    ASSERT_NE(cache().addImage("unused.png"), nullptr);
    step(1);  // the autorelease pool lets go of everything made above
    EXPECT_EQ(cache().size(), 3u);
    // A texture is in use when something besides the cache holds it: the sprite holds used.png,
    // and the sprite frame holds framed.png though nothing draws it.
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().size(), 2u);
    EXPECT_NE(cache().getTextureForKey("used.png"), nullptr);
    EXPECT_NE(cache().getTextureForKey("framed.png"), nullptr);
    EXPECT_EQ(cache().getTextureForKey("unused.png"), nullptr);
    user = {};
    frame = {};
    // Emptying the two references released the sprite and the frame on the spot, so no further
    // frame is needed before this second sweep.
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().size(), 0u);
}

// A screen whose art is a sprite, a looping frame animation, a button and the image the next
// screen shares with it; the next screen shows that shared image and one of its own.
eng::Scene* firstScreen() {
    eng::Scene* scene = eng::Scene::create();
    Sprite* background = Sprite::create("old/background.png");
    background->setPosition(240, 160);
    scene->addChild(background);
    std::vector<eng::SpriteFrame*> frames;
    // The tests write the sheet 16 by 8 pixels, so the two 8-pixel frames at x = 0 and x = 8 fill
    // it exactly.
    for (float x : {0.0f, 8.0f}) frames.push_back(eng::SpriteFrame::create("old/sheet.png", {x, 0, 8, 8}));
    Sprite* animated = Sprite::createWithSpriteFrame(frames[0]);
    animated->setPosition(100, 100);
    // The endless animation holds its frames, and through them the sheet, so the sheet's texture
    // can go only when this action is dropped with its screen.
    animated->runAction(
        eng::RepeatForever::create(eng::Animate::create(eng::Animation::createWithSpriteFrames(frames, 0.1f))));
    scene->addChild(animated);
    auto* button = eng::MenuItemImage::create("old/button.png", "old/button.png");
    auto* menu = eng::Menu::createWithItems({button});
    menu->setPosition(300, 200);
    scene->addChild(menu);
    Sprite* shared = Sprite::create("shared.png");
    shared->setPosition(50, 250);
    scene->addChild(shared);
    return scene;
}

eng::Scene* secondScreen() {
    eng::Scene* scene = eng::Scene::create();
    // Both images are red and sit at the point the tests read, so that point is red whichever is
    // on top.
    for (const char* path : {"shared.png", "new.png"}) {
        Sprite* s = Sprite::create(path);
        s->setPosition(240, 160);
        scene->addChild(s);
    }
    return scene;
}

TEST_F(AssetTest, AScreenThatHasGoneTakesItsTexturesAndTheirStretchedCopiesWithIt) {
    for (const std::string path : {"old/background.png", "old/sheet.png", "old/button.png", "shared.png", "new.png"})
        writePng(path, 16, 8, kRed);
    // shared.png is left out because the second screen shows it too and it must stay loaded.
    const std::vector<std::string> oldArt{"old/background.png", "old/sheet.png", "old/button.png"};
    for (const bool fade : {true, false}) {
        SCOPED_TRACE(fade ? "through a fade" : "instant");
        ASSERT_TRUE(renderer().isScaledCopyCache()) << "the frame is the software renderer's";
        // The first pass finds no scene running and has to start one. The second pass finds the
        // second screen left by the first and replaces it, which also shows that the old art loads
        // again.
        if (!director()->getRunningScene())
            runScene(firstScreen());
        else
            director()->replaceScene(firstScreen());
        step(4);
        for (const std::string& path : oldArt) EXPECT_NE(cache().getTextureForKey(path), nullptr) << path;
        Texture* shared = cache().getTextureForKey("shared.png");
        // There must be some copies here, or the comparison at the end of the pass could not show
        // that they had gone.
        const size_t oldCopies = renderer().scaledCacheBytes();
        EXPECT_GT(oldCopies, 0u) << "the first screen's sprites are drawn from stretched copies";

        if (fade)
            director()->replaceSceneWithFade(secondScreen(), 1.0f, eng::Color3B::black());
        else
            director()->replaceScene(secondScreen());
        if (fade) {
            // A fade of 1 s takes 60 frames with its half way point at 30. After 29 the old screen
            // is still drawn; the two steps below make 31 and the last 31 make 62, past the end.
            step(29);
            EXPECT_NE(cache().getTextureForKey("old/background.png"), nullptr) << "still on show";
        }
        // From half way through the fade on, the old screen is not drawn again: it has gone.
        step(fade ? 2 : 1);
        for (const std::string& path : oldArt) EXPECT_EQ(cache().getTextureForKey(path), nullptr) << path;
        step(fade ? 31 : 1);
        for (const std::string& path : oldArt) EXPECT_EQ(cache().getTextureForKey(path), nullptr) << path;
        EXPECT_EQ(cache().getTextureForKey("shared.png"), shared) << "an image both screens show stays loaded";
        EXPECT_NE(cache().getTextureForKey("new.png"), nullptr);
        step(3);
        // Only the new screen's copies are left: as many as it makes from nothing.
        const size_t newCopies = renderer().scaledCacheBytes();
        // Switching the copies off and on empties them, and three frames make again what the
        // second screen needs. The same byte count as before means that no copy of the first
        // screen's art had stayed behind.
        renderer().setScaledCopyCache(false);
        renderer().setScaledCopyCache(true);
        step(3);
        EXPECT_EQ(newCopies, renderer().scaledCacheBytes());
        EXPECT_EQ(pixelAtPoint({240, 160}), kRed) << "what is left still draws";
    }
    // Back to the first screen: its art loads again and runs (the sanitizer build sees any
    // pointer left to the textures that went).
    director()->replaceSceneWithFade(firstScreen(), 0.5f, eng::Color3B::black());
    // The fade of 0.5 s takes 30 frames, so after 70 the first screen stands alone.
    step(70);
    for (const std::string& path : oldArt) EXPECT_NE(cache().getTextureForKey(path), nullptr) << path;
    EXPECT_EQ(pixelAtPoint({240, 160}), kRed);
}

// Sets the director's budget for decoding a fade's incoming images early, for one test.
struct FadeDecodeBudget {
    // The member is set before the body runs, so the old budget is read before the new one
    // replaces it.
    explicit FadeDecodeBudget(size_t bytes) : before(eng::Director::getInstance()->getFadeDecodeBudgetBytes()) {
        eng::Director::getInstance()->setFadeDecodeBudgetBytes(bytes);
    }
    // The destructor puts the old budget back even when an ASSERT leaves the test early, so later
    // tests do not inherit this one.
    ~FadeDecodeBudget() { eng::Director::getInstance()->setFadeDecodeBudgetBytes(before); }
    // A copy would restore the old budget a second time, perhaps while another object's value
    // should still hold.
    FadeDecodeBudget(const FadeDecodeBudget&) = delete;
    FadeDecodeBudget& operator=(const FadeDecodeBudget&) = delete;
    size_t before;
};

TEST_F(AssetTest, AScreenBuiltWhileAnotherFadesOutHasItsImagesDecodedOnceThatOneHasGone) {
    for (const std::string path : {"old/background.png", "old/sheet.png", "old/button.png", "shared.png", "new.png"})
        writePng(path, 16, 8, kRed);
    // Art too large to hold both screens' at once (the budget is below any).
    const FadeDecodeBudget tooLarge(0);
    runScene(firstScreen());
    step(4);
    director()->replaceSceneWithFade(secondScreen(), 1.0f, eng::Color3B::black());
    Texture* incoming = cache().getTextureForKey("new.png");
    ASSERT_NE(incoming, nullptr);
    EXPECT_TRUE(incoming->isPending());
    // Asking for the size must not start the decoding: the image is expected to be pending still
    // after 29 more frames.
    EXPECT_EQ(incoming->getPixelsWide(), 16) << "its size is known before it is decoded";
    EXPECT_EQ(incoming->getPixelsHigh(), 8);
    step(29);
    EXPECT_TRUE(incoming->isPending()) << "the old screen is still on show";
    EXPECT_NE(cache().getTextureForKey("old/background.png"), nullptr);
    step(2);
    EXPECT_EQ(cache().getTextureForKey("old/background.png"), nullptr);
    // The first screen's art went in the second of the two frames just stepped at the latest, so
    // the decoder may now take up the new image. The helper gives it up to four frames.
    EXPECT_TRUE(decodedInTheFramesAfter(incoming)) << "decoded once the old screen's art had gone";
    EXPECT_NE(incoming->sdl(), nullptr);
    step(31);
    EXPECT_EQ(pixelAtPoint({240, 160}), kRed);

    // Away from a fade an image is handed to the decoder at the end of the frame it was loaded
    // in, or decoded when first used if that comes sooner.
    writePng("later.png", 4, 4, kRed);
    writePng("at.once.png", 4, 4, kRed);
    Texture* later = cache().addImage("later.png");
    Texture* atOnce = cache().addImage("at.once.png");
    ASSERT_TRUE(later && atOnce);
    // Asking for sdl() decodes a pending image at once, so this call has to come before the
    // isPending() check. later.png has not been asked for its pixels and goes on waiting.
    EXPECT_NE(atOnce->sdl(), nullptr);
    EXPECT_FALSE(atOnce->isPending());
    EXPECT_TRUE(later->isPending());
    EXPECT_TRUE(decodedInTheFramesAfter(later));
}

// A screen that shows each of paths in the middle of the frame.
eng::Scene* screenShowing(const std::vector<std::string>& paths) {
    eng::Scene* scene = eng::Scene::create();
    // The sprites lie on one spot in the order of the paths, so the last one covers the others
    // where it is opaque.
    for (const std::string& path : paths) {
        Sprite* s = Sprite::create(path);
        s->setPosition(240, 160);
        scene->addChild(s);
    }
    return scene;
}

TEST_F(AssetTest, AScreenAskedForHasItsImagesOnTheDecodersThreadAtOnceAndDecodedBeforeItShows) {
    for (const std::string path : {"old/background.png", "old/sheet.png", "old/button.png", "shared.png"})
        writePng(path, 16, 8, kRed);
    writePng("in/large.png", 400, 200, kRed);
    writePng("in/small.png", 8, 8, kRed);
    runScene(firstScreen());
    step(4);
    // However large both screens' art, the frames before half time are the decoder's.
    director()->replaceSceneWithFade(screenShowing({"in/large.png", "in/small.png"}), 1.0f, eng::Color3B::black());
    EXPECT_FALSE(cache().hasPending()) << "handed over in the frame that asked, not at its end";
    EXPECT_TRUE(cache().isDecoding());
    Texture* large = cache().getTextureForKey("in/large.png");
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(decodedInTheFramesAfter(large));
    EXPECT_NE(cache().getTextureForKey("old/background.png"), nullptr) << "the old screen is still on show";
}

// The texture's pixels, row after row.
std::vector<uint32_t> texturePixels(Texture* t) {
    std::vector<uint32_t> out;
    void* at = nullptr;
    int pitch = 0;
    // A pending texture is decoded by this call to sdl(). A texture without pixels, or one that
    // cannot be locked, gives an empty list; callers that need to rule that out check the size of
    // the list they compare with.
    if (!t->sdl() || SDL_LockTexture(t->sdl(), nullptr, &at, &pitch) != 0) return out;
    for (int y = 0; y < t->getPixelsHigh(); ++y) {
        // The pitch is in bytes and may be larger than four times the width, so the start of a row
        // is worked out in bytes before the cast and any padding is left out.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(at) + ptrdiff_t(y) * pitch);
        out.insert(out.end(), row, row + t->getPixelsWide());
    }
    SDL_UnlockTexture(t->sdl());
    return out;
}

TEST_F(AssetTest, AScreenBuiltWhileASmallOneFadesOutHasItsImagesDecodedBeforeHalfTime) {
    for (const std::string path : {"old/background.png", "old/sheet.png", "old/button.png", "shared.png"})
        writePng(path, 16, 8, kRed);
    // One image large enough for its memory to be touched on the decoder's thread first.
    writePng("in/a.png", 400, 200, kRed);
    writePng("in/b.png", 8, 8, kRed);
    SDL_Surface* photo = SDL_CreateRGBSurfaceWithFormat(0, 24, 12, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(photo, nullptr);
    for (int y = 0; y < 12; ++y)
        SDL_FillRect(photo, std::array{SDL_Rect{0, y, 24, 1}}.data(),
                     SDL_MapRGBA(photo->format, uint8_t(40 + y * 9), 160, uint8_t(90 + y * 5), 255));
    ASSERT_EQ(IMG_SaveJPG(photo, (assetRoot() + "/in/photo.jpg").c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(photo);
    const std::vector<std::string> incomingArt{"in/a.png", "in/photo.jpg", "in/b.png"};
    runScene(firstScreen());
    // Whether the art held plus the incoming screen's fits the budget exactly or goes one byte over.
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "within the budget" : "one byte over it");
        if (!fits) director()->replaceScene(firstScreen());
        step(4);
        for (const std::string& path : incomingArt) cache().removeTextureForKey(path);
        // The old screen's art, decoded or still waiting (only the main thread's frames change which).
        const size_t held = cache().pixelBytes() + cache().pendingPixelBytes();
        // The budget is in force when the change is asked for: that is when decoding may start.
        const size_t incomingBytes = size_t(400 * 200 + 24 * 12 + 8 * 8) * 4;
        const FadeDecodeBudget budget(held + incomingBytes - (fits ? 0 : 1));
        director()->replaceSceneWithFade(screenShowing(incomingArt), 1.0f, eng::Color3B::black());
        EXPECT_EQ(cache().pixelBytes() + cache().pendingPixelBytes(), held + incomingBytes);
        std::vector<Texture*> incoming;
        for (const std::string& path : incomingArt) {
            incoming.push_back(cache().getTextureForKey(path));
            ASSERT_NE(incoming.back(), nullptr) << path;
            EXPECT_TRUE(incoming.back()->isPending()) << path << " waits, the JPEG too";
        }
        EXPECT_EQ(incoming[1]->getPixelsWide(), 24) << "the JPEG's size is known before it is decoded";
        EXPECT_FALSE(incoming[1]->hasAlpha());
        // A few frames, the time between them the decoder's.
        for (int frame = 0; frame < 4; ++frame) {
            cache().waitForDecoder(std::chrono::steady_clock::now() + std::chrono::seconds(10));
            step(1);
        }
        for (Texture* t : incoming) EXPECT_EQ(t->isPending(), !fits) << t->getPath();
        step(20);
        EXPECT_NE(cache().getTextureForKey("old/background.png"), nullptr) << "the old screen is still on show";
        for (Texture* t : incoming) EXPECT_EQ(t->isPending(), !fits) << t->getPath();
        step(8);
        for (Texture* t : incoming) EXPECT_FALSE(t->isPending()) << t->getPath() << " is decoded when first drawn";
        step(31);
        EXPECT_EQ(pixelAtPoint({240, 160}), kRed);
    }
    // Decoded late and on the decoder's thread, the JPEG has the pixels it has when decoded at once.
    SDL_Surface* surface = eng::loadImageFile("in/photo.jpg", assetRoot() + "/in/photo.jpg");
    ASSERT_NE(surface, nullptr);
    Texture* atOnce = Texture::createFromSurface(renderer().sdl(), surface, "in/photo.jpg");
    SDL_FreeSurface(surface);
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(texturePixels(cache().getTextureForKey("in/photo.jpg")), texturePixels(atOnce));
}

TEST_F(AssetTest, AnImageDecodedStraightIntoItsTextureHasTheSamePixelsAsOneDecodedBySDLImage) {
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        const std::string name = alpha ? "gradient-rgba.png" : "gradient-rgb.png";
        const std::string file = assetRoot() + "/" + name;
        // With a width of 37 an RGB row is 111 bytes, not a multiple of four, so code that takes
        // the pitch for the row length gives different pixels.
        constexpr int w = 37, h = 23;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, alpha ? 32 : 24,
                                                        alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // BytesPerPixel is 4 or 3 here, so one loop fills both formats; the fourth byte is
                // written only where there is one.
                auto* p = static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch +
                          ptrdiff_t(x) * s->format->BytesPerPixel;
                p[0] = uint8_t(x * 7);
                p[1] = uint8_t(y * 11);
                // The product wraps at 256: in the last corner 36 * 22 is 792, stored as 24.
                p[2] = uint8_t(x * y);
                if (alpha) p[3] = uint8_t((x + y) * 5);
            }
        ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        Texture* straight = cache().addImage(name);
        ASSERT_NE(straight, nullptr);
        EXPECT_TRUE(straight->isPending()) << "a plain PNG goes libpng's way";
        // This second way to the same file goes round the cache and its pending textures, which
        // gives an independent result to compare with.
        SDL_Surface* decoded = eng::loadImageFile(name, file);
        ASSERT_NE(decoded, nullptr);
        Texture* bySdlImage = Texture::createFromSurface(renderer().sdl(), decoded, name);
        SDL_FreeSurface(decoded);
        ASSERT_NE(bySdlImage, nullptr);
        EXPECT_EQ(straight->hasAlpha(), bySdlImage->hasAlpha());
        EXPECT_EQ(texturePixels(straight), texturePixels(bySdlImage));
    }
}

TEST_F(AssetTest, APngWhosePixelsAreDamagedDrawsNothingWithOneWarningNamingIt) {
    const std::string file = writePng("damaged.png", 64, 64, kRed);
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The chunk's data starts four bytes after the start of its name, and the first two bytes of
    // it are the zlib header. Overwriting from idat + 6 leaves that header whole and damages what
    // follows.
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The chunk's compressed data is overwritten: the header and the chunks stay sound.
    for (size_t i = idat + 6; i < idat + 20 && i < bytes.size(); ++i) bytes[i] = char(0x5A);
    writeFile("damaged.png", bytes);
    runScene();
    Sprite* s = Sprite::create("damaged.png");
    ASSERT_NE(s, nullptr) << "its size is in its header";
    s->setPosition(240, 160);
    director()->getRunningScene()->addChild(s);
    // Cleared after the sprite is made, so the count below covers drawing alone.
    eng::EventLog::shared().clear();
    // The second frame draws the failed image again and must not add a second warning.
    step(2);
    EXPECT_EQ(logs("damaged.png", "warning").size(), 1u);
    EXPECT_NE(pixelAtPoint({240, 160}), kRed);
}

TEST_F(AssetTest, MissingOrCorruptImageGivesNullAndOneWarningNamingIt) {
    writeFile("broken.png", "this is not a PNG file at all");
    writeFile("empty.png", "");
    // This makes "folder.png" exist on disk without being a file that can be read as an image.
    writePng("folder.png/inner.png", 2, 2, kRed);  // "folder.png" is a directory
    for (const std::string path : {"nope.png", "broken.png", "empty.png", "folder.png", "art/missing/deep.png"}) {
        SCOPED_TRACE(path);
        eng::EventLog::shared().clear();
        EXPECT_EQ(Sprite::create(path), nullptr);
        // The count of all warnings and the count of those naming the path must both be 1, so the
        // one warning is the one that names the file.
        EXPECT_EQ(logs({}, "warning").size(), 1u);
        EXPECT_EQ(logs(path, "warning").size(), 1u) << "the warning names the path";
        // A failed load leaves no entry behind under its path.
        EXPECT_EQ(cache().getTextureForKey(path), nullptr);
    }
    // The other ways to reach an image fail the same way.
    eng::EventLog::shared().clear();
    EXPECT_EQ(eng::SpriteFrame::create("nope.png", {0, 0, 1, 1}), nullptr);
    EXPECT_EQ(Sprite::create("nope.png", Rect{0, 0, 1, 1}), nullptr);
    EXPECT_EQ(eng::MenuItemImage::create("nope.png", "nope.png"), nullptr);
    // One warning for each of the three calls: the button names the same missing file twice and
    // still reports it once.
    EXPECT_EQ(logs("nope.png", "warning").size(), 3u);
    step(2);
}

// The smallest files that declare a picture: a PNG signature and header chunk, a JPEG frame header.
std::string pngHeader(uint32_t w, uint32_t h) {
    // The length is given because the text contains zero bytes; without it the string would end at
    // the first of them, after eight bytes.
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores width, then height, as four bytes each with the highest first: 300 becomes 00 00
    // 01 2C.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
    b += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return b;
}
std::string jpegHeader(uint32_t w, uint32_t h) {
    std::string b("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
    // JPEG puts the height first and gives each size two bytes, highest first: 15475 becomes 3C 73
    // and 30311 becomes 76 67. A size above 65535 would lose its upper bits here.
    for (uint32_t v : {h, w}) b += {char((v >> 8) & 0xFF), char(v & 0xFF)};
    b += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return b;
}
std::string fileBytes(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A decoder trusts the size a header declares: a 210-byte JPEG could ask for gigabytes.
TEST_F(AssetTest, ImagesDeclaringMoreThanTheLimitAreRefusedUndecoded) {
    const struct {
        const char* path;
        std::string bytes;
    } cases[] = {
        {"huge.jpg", jpegHeader(30311, 15475)},
        {"wide.png", pngHeader(eng::filecheck::maxImageSidePx + 1, 4)},
        {"tall.jpg", jpegHeader(4, eng::filecheck::maxImageSidePx + 1)},
        {"zero.png", pngHeader(0, 16)},
    };
    // At four bytes a pixel huge.jpg would take 30311 * 15475 * 4 bytes, about 1.9 GB. The wide
    // and tall cases go one pixel over the side limit, one in each format, and the last has no
    // width at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        writeFile(c.path, c.bytes);
        eng::EventLog::shared().clear();
        EXPECT_EQ(cache().addImage(c.path), nullptr);
        EXPECT_EQ(logs({}, "warning").size(), 1u);
        EXPECT_EQ(logs(c.path, "warning").size(), 1u) << "the warning names the file";
        // These files hold no picture data and would fail in a decoder as well. The word in the
        // warning shows that the declared size stopped them first.
        EXPECT_EQ(logs("refused", "warning").size(), 1u);
    }
}

// A file cut short still shows what it has, and says it is damaged.
TEST_F(AssetTest, ATruncatedImageLoadsWithOneWarningNamingIt) {
    // A gradient, so that most of the JPEG is picture data rather than tables.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            SDL_Rect px{x, y, 1, 1};
            SDL_FillRect(s, &px, SDL_MapRGBA(s->format, Uint8(x), Uint8(y), Uint8(x ^ y), 255));
        }
    const std::string jpg = assetRoot() + "/whole.jpg";
    ASSERT_EQ(IMG_SaveJPG(s, jpg.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    const std::string png = writePng("whole.png", 64, 64, kRed);
    for (const std::string& whole : {jpg, png}) {
        const std::string bytes = fileBytes(whole);
        const std::string name = "half" + whole.substr(whole.size() - 4);
        // Three quarters of the bytes are kept, whatever the file's name says.
        writeFile(name, bytes.substr(0, bytes.size() * 3 / 4));
        SCOPED_TRACE(name);
        eng::EventLog::shared().clear();
        Texture* t = cache().addImage(name);
        // A PNG may give a texture or null here; what is required of both formats is the one
        // warning.
        if (name == "half.jpg") {
            EXPECT_NE(t, nullptr) << "a JPEG shows the part it has";
        }
        // No frame has been stepped since addImage(), so the damage is reported while loading and
        // not when the decoder gets to the picture.
        EXPECT_EQ(logs({}, "warning").size(), 1u);
        EXPECT_EQ(logs(name, "warning").size(), 1u) << "the warning names the file";
    }
    eng::EventLog::shared().clear();
    EXPECT_NE(cache().addImage("whole.png"), nullptr);
    EXPECT_NE(cache().addImage("whole.jpg"), nullptr);
    EXPECT_TRUE(logs({}, "warning").empty()) << "whole files load quietly";
}

// A picture whose every pixel differs from its neighbours': decoded pixels that come out
// shifted, swapped or half written do not compare equal.
SDL_Surface* gradientSurface(int w, int h) {
    // The caller frees the surface. Null means SDL could not make it, so the tests assert on the
    // result before they write it to a file.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch + ptrdiff_t(x) * 4;
            // The values wrap at 256, but 7 and 5 are odd, so each byte comes back only after 256
            // columns or rows: column 36 gives 252 and column 37 gives 3.
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(x ^ y);
            p[3] = 255;
        }
    return s;
}

// The pixels of the image at path as SDL_image decodes it at once.
std::vector<uint32_t> pixelsDecodedAtOnce(SDL_Renderer* renderer, const std::string& path, const std::string& file) {
    // The cache is not involved, so no entry is left that would upset a test which later counts
    // them. An empty list stands for a failure at any stage.
    SDL_Surface* surface = eng::loadImageFile(path, file);
    if (!surface) return {};
    Texture* t = Texture::createFromSurface(renderer, surface, path);
    SDL_FreeSurface(surface);
    return t ? texturePixels(t) : std::vector<uint32_t>{};
}

// 8 MB of pixels: the decoder's thread takes a good many frames over such an image, so a
// frame or two after it is loaded its memory is being touched or its pixels decoded.
constexpr int kBigWidthPx = 2048, kBigHeightPx = 1024;

TEST_F(AssetTest, AnImageDroppedWhileTheDecoderWorksOnItGoesQuietly) {
    const std::string file = assetRoot() + "/big.png";
    SDL_Surface* s = gradientSurface(kBigWidthPx, kBigHeightPx);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    const std::string bytes = fileBytes(file);
    const std::vector<uint32_t> expected = pixelsDecodedAtOnce(renderer().sdl(), "big.png", file);
    // An empty list would make the comparisons below meaningless, so the full count of 2048 * 1024
    // pixels is required first.
    ASSERT_EQ(expected.size(), size_t(kBigWidthPx) * kBigHeightPx);
    runScene();
    // After how many frames the images are let go: the decoder is touching their memory,
    // decoding the first or the second, or done, whichever it has come to by then.
    for (const int frames : {1, 2, 3, 5}) {
        for (const bool keptBySprite : {false, true}) {
            SCOPED_TRACE(std::to_string(frames) + (keptBySprite ? " frames, the second kept by a sprite" : " frames"));
            // Both rounds with the same number of frames use the same names. That works because
            // each round ends with the cache empty, so the next one loads its files anew.
            const std::string first = "first" + std::to_string(frames) + ".png";
            const std::string second = "second" + std::to_string(frames) + ".png";
            writeFile(first, bytes);
            writeFile(second, bytes);
            eng::EventLog::shared().clear();
            ASSERT_NE(cache().addImage(first), nullptr);
            eng::RefPtr<Sprite> keeper = Sprite::create(second);
            ASSERT_TRUE(keeper);
            // Without the sprite the second image is left to the cache, like the first. With it,
            // the texture outlives its cache entry.
            if (!keptBySprite) keeper = {};
            ASSERT_TRUE(cache().getTextureForKey(second)->isPending());
            step(frames);  // the autorelease pool lets go in the first: the cache holds the only references
            // The decoder may be at work on either image at this moment, so the removal must not
            // free memory that its thread still writes to.
            cache().removeTextureForKey(first);
            cache().removeTextureForKey(second);
            EXPECT_EQ(cache().getTextureForKey(first), nullptr);
            step(2);
            // Two frames after the removal nothing may count as being decoded, even if an image
            // was half done. The wait below then makes sure that the thread itself has come to
            // rest.
            EXPECT_FALSE(cache().isDecoding());
            EXPECT_TRUE(cache().waitForDecoder(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
            if (keptBySprite) {
                // Out of the cache, still the sprite's: decoded when drawn, whatever the decoder had done.
                keeper->setPosition(240, 160);
                director()->getRunningScene()->addChild(keeper.get());
                step(1);
                EXPECT_FALSE(keeper->getTexture()->isPending());
                EXPECT_TRUE(texturePixels(keeper->getTexture()) == expected) << "the pixels of the file";
                // Both the scene's reference and the test's own have to go, or the texture would
                // live on into the next round.
                keeper->removeFromParent();
                keeper = {};
            }
            step(1);
            EXPECT_TRUE(logs({}, "warning").empty());
            EXPECT_EQ(cache().size(), 0u);
        }
    }
}

// The header check passes these, so they wait and are decoded on the decoder's thread.
TEST_F(AssetTest, AnImageDamagedPastItsHeaderFailsOnTheDecodersThreadWithOneWarningNamingIt) {
    const std::string png = fileBytes(writePng("whole.png", 64, 48, kRed));
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string damagedPng = png;
    // Overwriting starts past the chunk's name and the two bytes of zlib header, so the damage
    // comes to light only when the pixels are unpacked.
    for (size_t i = idat + 6; i < idat + 20 && i < damagedPng.size(); ++i) damagedPng[i] = char(0x5A);
    SDL_Surface* s = gradientSurface(64, 48);
    ASSERT_NE(s, nullptr);
    const std::string jpgFile = assetRoot() + "/whole.jpg";
    ASSERT_EQ(IMG_SaveJPG(s, jpgFile.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    std::string badScan = fileBytes(jpgFile);
    // The scan header names a component the frame does not have; the file still ends with its end marker.
    const size_t sos = badScan.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    ASSERT_LT(sos + 5, badScan.size());
    // Two marker bytes, two of length and one with the number of components come first, so the
    // first component's id is at sos + 5.
    badScan[sos + 5] = char(0x7F);
    const struct {
        const char* path;
        const std::string& bytes;
    } cases[] = {{"damaged-pixels.png", damagedPng}, {"bad-scan.jpg", badScan}};
    runScene();
    // Read before any sprite is added, so that a sprite which draws nothing can be told from one
    // that draws a wrong colour.
    const eng::Color4B background = pixelAtPoint({240, 160});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        writeFile(c.path, c.bytes);
        eng::EventLog::shared().clear();
        eng::RefPtr<Sprite> sprite = Sprite::create(c.path);
        ASSERT_TRUE(sprite) << "its size is in its header";
        Texture* t = sprite->getTexture();
        EXPECT_TRUE(t->isPending()) << "it waits for the decoder";
        EXPECT_TRUE(logs({}, "warning").empty()) << "nothing is known to be wrong yet";
        EXPECT_TRUE(decodedInTheFramesAfter(t)) << "not drawn, so the decoder's thread tried it";
        // The failed texture has ended its wait without pixels. Asking for it must not try the
        // file again and add a second warning to the counts below.
        EXPECT_EQ(t->sdl(), nullptr);
        EXPECT_EQ(logs({}, "warning").size(), 1u);
        EXPECT_EQ(logs(c.path, "warning").size(), 1u) << "the warning names the file";
        EXPECT_EQ(logs("cannot be decoded", "warning").size(), 1u);
        // The layout was made from the size in the header, so a late failure must not change it.
        EXPECT_EQ(sprite->getContentSize(), eng::Size(64, 48)) << "the sprite keeps the header's size";
        sprite->setPosition(240, 160);
        director()->getRunningScene()->addChild(sprite.get());
        step(2);
        EXPECT_EQ(pixelAtPoint({240, 160}), background) << "it draws nothing";
        EXPECT_EQ(logs({}, "warning").size(), 1u) << "drawing it again says nothing more";
        sprite->removeFromParent();
    }
}

TEST_F(AssetTest, AnImageDrawnBeforeTheDecoderCameToItIsDecodedAtOnceWithTheSamePixels) {
    SDL_Surface* big = gradientSurface(kBigWidthPx, kBigHeightPx);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(IMG_SavePNG(big, (assetRoot() + "/busy.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(big);
    const std::string busy = fileBytes(assetRoot() + "/busy.png");
    // Large enough to have its memory touched on the decoder's thread first.
    SDL_Surface* s = gradientSurface(400, 300);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(IMG_SavePNG(s, (assetRoot() + "/drawn.png").c_str()), 0) << IMG_GetError();
    ASSERT_EQ(IMG_SaveJPG(s, (assetRoot() + "/drawn.jpg").c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    runScene();
    for (const std::string name : {"drawn.png", "drawn.jpg"}) {
        const std::string drawnBytes = fileBytes(assetRoot() + "/" + name);
        // Worked out from the file before the loop, so every pass is compared with the same
        // pixels.
        const std::vector<uint32_t> expected = pixelsDecodedAtOnce(renderer().sdl(), name, assetRoot() + "/" + name);
        ASSERT_EQ(expected.size(), size_t(400 * 300));
        // Frames after it was loaded: handed to the decoder behind two large images, its memory
        // perhaps touched, its texture perhaps created and its decoding queued.
        for (const int frames : {1, 2, 3}) {
            const std::string tag = std::to_string(frames) + "-";
            SCOPED_TRACE(tag + name);
            eng::EventLog::shared().clear();
            std::vector<Texture*> busyTextures;
            // Two images of 8 MB are loaded first so that the decoder is busy with them when the
            // smaller one joins behind.
            for (const char* which : {"busy1-", "busy2-"}) {
                std::string path = which;
                // The name is built from the place, the number of frames and the file, as in
                // "busy1-2-drawn.jpg.png", so each pass loads files of its own.
                path.append(tag).append(name).append(".png");
                writeFile(path, busy);
                busyTextures.push_back(cache().addImage(path));
            }
            writeFile(tag + name, drawnBytes);
            eng::RefPtr<Sprite> sprite = Sprite::create(tag + name);
            ASSERT_TRUE(sprite && busyTextures[0] && busyTextures[1]);
            // The sprite is not in the scene yet, so these frames cannot draw it and decode it
            // that way.
            step(frames);
            EXPECT_TRUE(sprite->getTexture()->isPending()) << "behind the large ones";
            sprite->setPosition(240, 160);
            director()->getRunningScene()->addChild(sprite.get());
            // Drawing cannot wait for the images in front: this one frame has to take the image
            // from whatever stage it has reached and finish it.
            step(1);
            EXPECT_FALSE(sprite->getTexture()->isPending()) << "drawn, so decoded in the frame";
            EXPECT_TRUE(texturePixels(sprite->getTexture()) == expected) << "the pixels SDL_image gives";
            // Finishing one image out of turn must not lose or block those already with the
            // decoder.
            for (Texture* t : busyTextures) EXPECT_TRUE(decodedInTheFramesAfter(t)) << "the others go on";
            EXPECT_TRUE(logs({}, "warning").empty());
            sprite->removeFromParent();
            // The cache held the large textures, so the pointers in busyTextures must not be used
            // after this.
            cache().removeAllTextures();
        }
    }
}

TEST_F(AssetTest, AliasLineServesAnotherFile) {
    writePng("pack/logo_v2.png", 12, 6, kRed);
    writeFile("aliases.txt",
              "# requested = served\n"
              "ui/logo.jpg = pack/logo_v2.png\n"
              "\n"
              "  ui/spaced.png\t=  pack/logo_v2.png  \n"
              "ui/gone.png = pack/missing.png\n");
    // The alias file is written after the fixture has set up its assets, so they are loaded again
    // to take it in.
    reloadAssets();
    // The comment and the blank line do not count. The alias for ui/gone.png does, though the file
    // it serves is missing: that comes out when the image is asked for.
    EXPECT_EQ(director()->getAssets().aliasCount(), 3u);
    for (const char* path : {"ui/logo.jpg", "ui/spaced.png"}) {
        SCOPED_TRACE(path);
        Sprite* s = Sprite::create(path);
        ASSERT_NE(s, nullptr);
        // A width of 12 can only come from pack/logo_v2.png. The first path shows that a .jpg name
        // may serve a PNG, the second that spaces and tabs round both names are dropped.
        EXPECT_EQ(s->getTexture()->getPixelsWide(), 12);
        EXPECT_EQ(s->getContentSize(), eng::Size(12, 6));
    }
    eng::EventLog::shared().clear();
    EXPECT_EQ(Sprite::create("ui/gone.png"), nullptr);
    // The warning names the path that was asked for, which is the one the calling code knows.
    EXPECT_EQ(logs("ui/gone.png", "warning").size(), 1u);
    EXPECT_EQ(Sprite::create("pack/logo_v2.png")->getTexture()->getPixelsWide(), 12) << "the real name still works";
}

TEST_F(AssetTest, MalformedAliasLinesAreSkippedWithAWarning) {
    writePng("b.png", 2, 2, kRed);
    // The first line has no equals sign, the second no requested name and the third no served
    // name, which makes three warnings. The lines after a bad one are still read.
    writeFile("aliases.txt", "no equals sign here\n= b.png\na.png =\ngood.png = b.png\n");
    reloadAssets();
    EXPECT_EQ(director()->getAssets().aliasCount(), 1u);
    EXPECT_EQ(logs("aliases.txt", "warning").size(), 3u);
    EXPECT_NE(Sprite::create("good.png"), nullptr);
}

TEST_F(AssetTest, TextureRectOutsideItsImageIsReported) {
    writePng("sheet.png", 64, 32, kRed);
    struct Case {
        const char* name;
        Rect rect;
        float contentScale;
        bool warns;
    };
    // Right and bottom edges are compared with 64 by 32 pixels after scaling: 50 + 20 is 70 and
    // too wide, 30 + 10 is 40 and too tall. At scale 2, 32 points reach 64 pixels and fit, while
    // 40 points reach 80.
    const Case cases[] = {
        {"whole image", {0, 0, 64, 32}, 1, false},
        {"inner part", {10, 5, 20, 10}, 1, false},
        {"half a pixel of rounding is allowed", {0.4f, 0, 64, 32}, 1, false},
        {"too wide", {50, 0, 20, 10}, 1, true},
        {"too tall", {0, 30, 10, 10}, 1, true},
        {"negative origin", {-4, 0, 10, 10}, 1, true},
        {"points times the scale fit", {0, 0, 32, 16}, 2, false},
        {"points times the scale leave", {0, 0, 40, 16}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the sprite is made, because the rectangle is turned into pixels and checked
        // at creation.
        director()->setContentScaleFactor(c.contentScale);
        eng::EventLog::shared().clear();
        Sprite* s = Sprite::create("sheet.png", c.rect);
        ASSERT_NE(s, nullptr) << "a bad rectangle is reported, not refused";
        // The image itself stays in the cache from the first case on, so the check belongs to each
        // new rectangle and not to the loading of the file.
        EXPECT_EQ(logs("reaches outside", "warning").size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(logs("sheet.png", "warning").size(), 1u);
        }
    }
}

}  // namespace

namespace {

TEST(FontCheck, AFontCutShortOrNotAFontIsToldApartFromAWholeOne) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(path, std::ios::binary);
    if (!in) GTEST_SKIP() << "needs fonts-dejavu-core";
    // The extra brackets round the first argument matter: without them the line would declare a
    // function instead of a vector.
    const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> garbage(4096, 0x5a);
    // The cut fonts are the same bytes with a smaller size, so whole and garbage must outlive the
    // table. A font starts with a 12-byte header followed by 16-byte table entries, so 20 bytes
    // end inside the first entry. No bytes at all count as refused, not as truncated.
    const struct {
        const char* what;
        const uint8_t* data;
        size_t size;
        eng::filecheck::Verdict verdict;
    } cases[] = {
        {"whole", whole.data(), whole.size(), eng::filecheck::Verdict::Usable},
        {"halved", whole.data(), whole.size() / 2, eng::filecheck::Verdict::Truncated},
        {"cut inside its directory", whole.data(), 20, eng::filecheck::Verdict::Truncated},
        {"not a font", garbage.data(), garbage.size(), eng::filecheck::Verdict::Refused},
        {"empty", whole.data(), 0, eng::filecheck::Verdict::Refused},
    };
    for (const auto& c : cases) {
        const eng::filecheck::FontInfo info = eng::filecheck::inspectFont(c.data, c.size);
        EXPECT_EQ(info.verdict, c.verdict) << c.what;
        // A problem text must be there exactly when the font is not usable, so callers can report
        // it without a case of their own.
        EXPECT_EQ(info.problem.empty(), c.verdict == eng::filecheck::Verdict::Usable) << c.what;
    }
}

}  // namespace
