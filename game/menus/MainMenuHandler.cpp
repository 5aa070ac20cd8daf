/*
 * Runs the main menu as a strip of pages on the scene layer: a slide moves the layer, not the
 * pages, and the page on show is worked out from the layer's x. The start page is built with the
 * stage and the others during later updates, or at once when a button asks for a slide. While
 * animating is set, requests to slide, open the credits, or start or resume a career are ignored.
 * Starting or resuming a career first drops the other pages and their textures, then changes the
 * screen.
 */
#include "menus/MainMenuHandler.h"

#include "core/GameManager.h"
#include "director/Director.h"
#include "menus/MainMenuCharacterPage.h"
#include "menus/MainMenuStartPage.h"
#include "menus/MainMenuTShirtPage.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"

#include <cmath>
#include <string>

namespace {
constexpr const char* kMenuMusic = "sounds/bgmenu.mp3";
constexpr int kPageZOrder = 1;
}  // namespace

MainMenuHandler::MainMenuHandler() : MiniGameHandler("Main Menu") {}

MainMenuHandler* MainMenuHandler::create() {
    return eng::createObject(new MainMenuHandler(), [](MainMenuHandler* h) { return h->init(); });
}

// Gives back the reference addPage took on each page; the scene layer holds its own.
MainMenuHandler::~MainMenuHandler() {
    for (MainMenuPage* p : pages) p->release();
}

// Can run again on the same handler: the old pages are released and both counters restart, so the
// strip is rebuilt from the start page.
void MainMenuHandler::loadStage() {
    if (!sceneLayer) return;
    for (MainMenuPage* p : pages) p->release();
    pages.clear();
    pagesBuilt = 0;
    framesSinceLoad = 0;
    // Only the start page is on screen at first: the others follow, one a frame, once it is.
    buildNextPage();
    playBGMusic(kMenuMusic);
}

bool MainMenuHandler::buildNextPage() {
    if (pagesBuilt >= kPageCount || !sceneLayer) return false;
    auto* d = eng::Director::getInstance();
    const eng::Vec2 o = d->getVisibleOrigin();
    const eng::Size v = d->getVisibleSize();
    const float k = d->getContentScaleFactor();
    // The counter moves on even if the page cannot be created. A failed page is therefore not
    // tried again, and the loop in buildAllPages is sure to end.
    switch (pagesBuilt++) {
        case 0:
            loadStartMenu(o, v, k, 1.0f);
            break;
        case 1:
            loadTShirtMenu(o, v, k, 1.0f);
            break;
        default:
            loadAvatarMenu(o, v, k, 1.0f);
            break;
    }
    return true;
}

void MainMenuHandler::buildAllPages() {
    while (buildNextPage()) {
    }
}

// Places a page by the number of pages already kept, so one that failed to load leaves no gap.
// With pages 1000 wide and a view 800 wide starting at 0, the centres fall at 400, 1400 and 2400.
// This replaces the centred position set by initWithCallbacks.
void MainMenuHandler::addPage(MainMenuPage* page, eng::Vec2 origin, eng::Size visible) {
    if (!page) return;  // its background could not be loaded
    // Page n stands n page widths to the right of the first, which fills the view.
    const float n = float(pages.size());
    const float pageWidth = page->getContentSize().width * page->getScaleX();
    page->setPosition(origin.x + visible.width / 2 + n * pageWidth, origin.y + visible.height / 2);
    // The handler's own reference keeps the pointer in pages valid even after the page leaves the
    // scene layer.
    page->retain();
    pages.push_back(page);
    sceneLayer->addChild(page, kPageZOrder);
}

void MainMenuHandler::loadStartMenu(eng::Vec2 origin, eng::Size visible, float, float) {
    MainMenuStartPage* page = MainMenuStartPage::createWithCallbacks([this](eng::Ref* s) { nextPageCallback(s); },
                                                                     [this](eng::Ref* s) { creditsCallback(s); });
    // The button is added only when the page is built, so a career saved later does not show until
    // the stage is loaded again.
    if (page && GameManager::getInstance()->getCareerSave().saved())
        page->addResumeButton([this](eng::Ref* s) { resumeCallback(s); });
    addPage(page, origin, visible);
}

void MainMenuHandler::loadTShirtMenu(eng::Vec2 origin, eng::Size visible, float, float) {
    addPage(MainMenuTShirtPage::createWithCallbacks([this](eng::Ref* s) { nextPageCallback(s); },
                                                    [this](eng::Ref* s) { previousPageCallback(s); }),
            origin, visible);
}

void MainMenuHandler::loadAvatarMenu(eng::Vec2 origin, eng::Size visible, float, float) {
    addPage(MainMenuCharacterPage::createWithCallbacks([this](eng::Ref* s) { newGameCallback(s); },
                                                       [this](eng::Ref* s) { previousPageCallback(s); }),
            origin, visible);
}

void MainMenuHandler::update(float dt) {
    MiniGameHandler::update(dt);
    // The first frame shows the start page as soon as it can; each later one builds a page
    // (its image decoded) while nothing on screen moves.
    if (framesSinceLoad++ >= kFramesBeforeNextPages) buildNextPage();
    if (animating) updateAnimation(dt);
}

// Quadratic ease in and out, computed from the start position each time so that rounding does not
// add up over frames. For a distance of 1000, v is 125 at 250 ms, 500 at 500 ms and 875 at 750 ms;
// both halves meet at t = 1.
void MainMenuHandler::updateAnimation(float dt) {
    animationElapsed += dt * 1000.0f;
    if (animationElapsed > kSlideMs) {
        animating = false;
        return;
    }
    if (pages.empty() || !sceneLayer) return;
    const float distance = pages.front()->getContentSize().width * pages.front()->getScaleX();
    const float t = animationElapsed / kSlideHalfMs;
    const float v = t < 1 ? distance / 2 * t * t : -distance / 2 * ((t - 1) * (t - 3) - 1);
    sceneLayer->setPosition(animationStartX + v * animationDirection, sceneLayer->getPositionY());
}

// A direction of -1 moves the layer left and brings in the page on the right; +1 does the reverse.
// During a slide a further tap only clicks: restarting would take a half-way position as the new
// start.
void MainMenuHandler::startSlide(float direction) {
    // A tap on the very first frames must not slide towards a page not built yet.
    buildAllPages();
    if (!animating && sceneLayer) {
        animating = true;
        animationElapsed = 0;
        animationStartX = sceneLayer->getPositionX();
        animationDirection = direction;
    }
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
}

void MainMenuHandler::nextPageCallback(eng::Ref*) {
    startSlide(-1.0f);
}

void MainMenuHandler::previousPageCallback(eng::Ref*) {
    startSlide(+1.0f);
}

void MainMenuHandler::creditsCallback(eng::Ref*) {
    if (!animating) GameManager::getInstance()->changeToScreen(CareerScreen::Credits);
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
}

void MainMenuHandler::newGameCallback(eng::Ref*) {
    if (!animating) {
        animating = true;  // the career starts once, whatever else is tapped
        GameManager* gm = GameManager::getInstance();
        // The game is set up before the settings are read for the event, so the event reports what
        // the career starts with.
        gm->newGame();
        const GameSettings* s = gm->getGameSettings();
        trackEvent(
            "new_game",
            "character_" + std::to_string(int(s->getAvatar())) + "__tshirt_" + std::to_string(int(s->getTShirtColor())),
            0);
        leaveForCareer();
        gm->changeToNextScreen(CareerScreen::MainMenu);
    }
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
}

void MainMenuHandler::resumeCallback(eng::Ref*) {
    if (!animating && GameManager::getInstance()->getCareerSave().saved()) {
        animating = true;  // the career resumes once, whatever else is tapped
        leaveForCareer();
        GameManager::getInstance()->resumeCareer();
    }
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
}

// Must run before the screen change, while the layer's position still tells which page is on show.
// With the layer two page widths to the left, page 2 is kept and pages 0 and 1 go.
void MainMenuHandler::leaveForCareer() {
    // Only the page on show fades out: the others go now, so their images are freed before
    // the first game of the career loads its own.
    const int shown = currentPage();
    std::vector<MainMenuPage*> kept;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (int(i) == shown) {
            kept.push_back(pages[i]);
            continue;
        }
        // The handler's reference keeps the page alive while it is detached; release then drops
        // that reference.
        pages[i]->removeFromParent();
        pages[i]->release();
    }
    pages = std::move(kept);
    auto& cache = eng::Director::getInstance()->getTextureCache();
    if (levelTexture) cache.removeTexture(levelTexture.get());
    levelTexture = nullptr;
    // Comes after the pages are released, because a texture still held by a page would not count
    // as unused.
    cache.removeUnusedTextures();
}

// The layer moves left as the strip advances, hence the minus sign: at x = -2000 with pages 1000
// wide the result is 2. Rounding picks the nearest page, so half-way through a slide the answer
// switches from one page to the other.
int MainMenuHandler::currentPage() const {
    if (!sceneLayer || pages.empty()) return 0;
    const float pageWidth = pages.front()->getContentSize().width * pages.front()->getScaleX();
    if (pageWidth <= 0) return 0;
    return int(std::lround(-sceneLayer->getPosition().x / pageWidth));
}

// Returns false when it did nothing, on the start page or while animating, and true once a slide
// back has been asked for.
bool MainMenuHandler::backRequested() {
    if (animating || currentPage() <= 0) return false;
    previousPageCallback(nullptr);
    return true;
}

void MainMenuHandler::describeState(eng::Json& state) const {
    MiniGameHandler::describeState(state);
    state.set("page", currentPage());
}
