/*
 * Runs a paged tutorial panel: loading prepares the page textures and fits the hidden panel to the
 * screen, and showing it starts at the first page. The page sprite and buttons are built on the
 * first show and reused afterwards. Button callbacks move the current page, then refresh which
 * buttons are visible. Closing only sets a status and hides the panel, so the owner learns of it
 * by reading that status. Leaving for the main menu goes through a yes/no question laid over the
 * page.
 */
#include "framework/TutorialHandler.h"

#include "audio/AudioEngine.h"
#include "core/GameManager.h"
#include "core/QBXGameHandlerPlug.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "framework/ButtonArt.h"
#include "render/TextureCache.h"
#include "ui/Menu.h"

#include <string>

namespace {
// A button of the panel: its art, and its place in points of the panel's background image.
struct PanelButton {
    ButtonArt art;
    eng::Vec2 position;
};
// Next and close share one spot, as do exit and "no", so visibility or stacking order decides
// which one the player sees there.
constexpr float kLeftColumn = 54, kRightColumn = 150, kBottomRow = 75, kPreviousRow = 430;
constexpr PanelButton kExitArt{buttonart::kPanelExit, {kLeftColumn, kBottomRow}};
constexpr PanelButton kNextArt{buttonart::kPanelNext, {kRightColumn, kBottomRow}};
constexpr PanelButton kPreviousArt{buttonart::kPanelPrevious, {kLeftColumn, kPreviousRow}};
constexpr PanelButton kCloseArt{buttonart::kPanelClose, {kRightColumn, kBottomRow}};
constexpr PanelButton kNoArt{buttonart::kConfirmNo, {kLeftColumn, kBottomRow}};
constexpr PanelButton kYesArt{buttonart::kConfirmYes, {kRightColumn, kBottomRow}};

// Gives null when the sheet is missing or the item can't be made, so callers must allow for an
// absent button.
eng::MenuItemImage* makeButton(eng::Texture* sheet, const PanelButton& button, eng::MenuItem::Callback callback) {
    if (!sheet) return nullptr;
    auto* item = eng::MenuItemImage::createWithFrames(SpriteFrameUtils::createAutoScaling(sheet, button.art.normalPx),
                                                      SpriteFrameUtils::createAutoScaling(sheet, button.art.pressedPx),
                                                      nullptr, std::move(callback));
    if (!item) return nullptr;
    // With the anchor at the lower left, the positions in the table above are button corners, not
    // centres.
    item->setAnchorPoint({0, 0});
    item->setPosition(button.position);
    return item;
}
}  // namespace

TutorialHandler::~TutorialHandler() = default;

// Inserts the player's two-digit index before the extension: "pass/pass00.png" with index 7
// becomes "pass/pass00_07.png". A path without a dot, or an index outside 0 to 99 that two digits
// can't hold, comes back unchanged.
std::string TutorialHandler::playerPageImage(const std::string& page, int playerIndex) {
    const std::size_t dot = page.rfind('.');
    if (dot == std::string::npos || playerIndex < 0 || playerIndex > 99) return page;
    const char digits[3] = {char('0' + playerIndex / 10), char('0' + playerIndex % 10), 0};
    return page.substr(0, dot) + "_" + digits + page.substr(dot);
}

void TutorialHandler::loadPanel(const char* backgroundImage, std::span<const PageImage> pageImages) {
    auto* director = eng::Director::getInstance();
    auto& cache = director->getTextureCache();
    backgroundTexture = cache.addImage(backgroundImage);
    pages.clear();
    // The player is read once here, so a choice made later shows only in a panel loaded after it.
    const int player = GameManager::getInstance()->getGameSettings()->playerIndex();
    int32_t number = 0;
    for (const PageImage& image : pageImages) {
        eng::Texture* texture = image.showsPlayer ? cache.addImage(playerPageImage(image.path, player)) : nullptr;
        // Without the player's own picture (the cache has named it) the page shows the one every player shares.
        if (!texture) texture = cache.addImage(image.path);
        // A page whose image is missing is left out; the others keep their place numbers.
        if (TutorialPage* page = TutorialPage::createFromTexture(texture, number)) pages.emplace_back(page);
        ++number;
    }
    // This indexes the pages that did load, not their place numbers: if the first of two images is
    // missing, index 0 holds the page numbered 1.
    currentPage = 0;
    initWithTextureOrSize(backgroundTexture.get(), kBackgroundArtPx);
    setAnchorPoint({0.5f, 0.5f});
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float height = getContentSize().height;
    // One factor for both axes fills the visible height and keeps the proportions: a 400 high
    // panel in 600 visible units is scaled by 1.5. The test avoids dividing by zero.
    if (height > 0) setScale(visible.height / height);
    setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    setVisible(false);
}

// The name and level are kept for the analytics event sent when the player leaves through the exit
// question.
void TutorialHandler::show(const std::string& name, int32_t levelIndex) {
    status = TutorialStatusShown;
    currentPage = 0;
    screenName = name;
    level = levelIndex;
    if (pages.empty()) {
        // With nothing to show, the panel counts as closed at once, so a game waiting for that
        // status isn't held up.
        hide();
        return;
    }
    if (pageSprite) {
        // On a repeated show the sprite still holds the page last viewed, so it has to be put back
        // to the first.
        showCurrentPage();
    } else {
        pageSprite = eng::Sprite::createWithTexture(pages.front()->getTexture());
        if (pageSprite) {
            pageSprite->setAnchorPoint({0.5f, 0.5f});
            addChild(pageSprite);
        }
        loadButtons();
    }
    updateButtons();
    // Child positions count from the panel's lower left corner, so half its content size centres
    // the page.
    if (pageSprite) pageSprite->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    setVisible(true);
}

// Nodes and textures stay in place, which lets a later show reuse them.
void TutorialHandler::hide() {
    status = TutorialStatusClosed;
    setVisible(false);
}

void TutorialHandler::loadButtons() {
    if (buttonsMenu) return;
    eng::Texture* sheet = eng::Director::getInstance()->getTextureCache().addImage(kButtonsImage);
    exitButton = makeButton(sheet, kExitArt, [this](eng::Ref* s) { exitCallback(s); });
    nextButton = makeButton(sheet, kNextArt, [this](eng::Ref* s) { nextCallback(s); });
    previousButton = makeButton(sheet, kPreviousArt, [this](eng::Ref* s) { previousCallback(s); });
    closeButton = makeButton(sheet, kCloseArt, [this](eng::Ref* s) { confirmCallback(s); });
    buttonsMenu = eng::Menu::createWithItems({exitButton, nextButton, closeButton, previousButton});
    if (!buttonsMenu) return;
    buttonsMenu->setPosition(0, 0);
    addChild(buttonsMenu, kButtonsZOrder);
}

// Exactly one of next and close is visible. With two pages, the first offers next, the second
// close and previous; a single page offers close immediately.
void TutorialHandler::updateButtons() {
    if (pages.empty() || !closeButton || !nextButton) return;
    const bool lastPage = currentPage == int32_t(pages.size()) - 1;
    closeButton->setVisible(lastPage);
    nextButton->setVisible(!lastPage);
    if (previousButton) previousButton->setVisible(currentPage > 0);
}

void TutorialHandler::showCurrentPage() {
    if (!pageSprite || currentPage < 0 || currentPage >= int32_t(pages.size())) return;
    eng::Texture* texture = pages[size_t(currentPage)]->getTexture();
    pageSprite->setTexture(texture);
    const eng::Size size = texture->getContentSize();
    // The rectangle follows the new texture's size, so pages of different sizes are each shown
    // whole.
    pageSprite->setTextureRect({0, 0, size.width, size.height});
}

// On the last page the index stays put, which keeps it inside the page list; the click still
// sounds.
void TutorialHandler::nextCallback(eng::Ref*) {
    if (currentPage + 1 < int32_t(pages.size())) {
        ++currentPage;
        showCurrentPage();
    }
    updateButtons();
    playClick();
}

void TutorialHandler::previousCallback(eng::Ref*) {
    if (currentPage > 0) {
        --currentPage;
        showCurrentPage();
    }
    updateButtons();
    playClick();
}

// Play isn't started from here: the game reacts to the closed status in its own update.
void TutorialHandler::confirmCallback(eng::Ref*) {
    hide();
    playClick();
}

void TutorialHandler::exitCallback(eng::Ref*) {
    // Only one question at a time: a second tap would otherwise stack an unreachable copy.
    if (confirmationMenu) removeChild(confirmationMenu, true);
    confirmationMenu = nullptr;

    // The same image serves both looks, so pressing the question's backdrop changes nothing
    // visible.
    eng::MenuItemImage* background = eng::MenuItemImage::create(kConfirmationImage, kConfirmationImage);
    if (background) {
        background->setAnchorPoint({0, 0});
        background->setPosition(0, 0);
    }
    eng::Texture* sheet = eng::Director::getInstance()->getTextureCache().addImage(kButtonsImage);
    eng::MenuItemImage* no = makeButton(sheet, kNoArt, [this](eng::Ref* s) { noCallback(s); });
    eng::MenuItemImage* yes = makeButton(sheet, kYesArt, [this](eng::Ref* s) { yesCallback(s); });
    confirmationMenu = eng::Menu::createWithItems({background, no, yes});
    if (confirmationMenu) {
        confirmationMenu->setPosition(0, 0);
        addChild(confirmationMenu, kConfirmationZOrder);
    }
    playClick();
}

void TutorialHandler::noCallback(eng::Ref*) {
    if (confirmationMenu) {
        removeChild(confirmationMenu, true);
        // A null pointer means no question is open, so it must be cleared together with removing
        // the menu.
        confirmationMenu = nullptr;
    }
    playClick();
}

void TutorialHandler::yesCallback(eng::Ref*) {
    // The action joins the values from the last show: screen "pass" at level 2 is reported as
    // "pass_2".
    QBXGameHandlerPlug::trackEvent(kExitCategory, screenName + "_" + std::to_string(level), 0);
    GameManager::getInstance()->returnToMainMenu();
    playClick();
}

// Nothing here depends on time; pages turn only through the button callbacks.
void TutorialHandler::update(float dt) {
    eng::Sprite::update(dt);
}

void TutorialHandler::playClick() {
    // Straight to the audio engine: with the sound off its effects volume is already 0.
    eng::AudioEngine::shared().playEffect(kClickSound, false, 1.0f, 0.0f, 1.0f);
}
