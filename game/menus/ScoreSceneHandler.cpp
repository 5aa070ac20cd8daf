/*
 * Turns the career score into a tier and builds the screen and its share from that. loadStage
 * takes stageScale from the background, then sets resultTier and imagePath and hands them to
 * overridable steps, so a subclass changes pictures without rewriting the sequence. loadInGameMenu
 * scales its buttons by the same stageScale and so has to run after loadStage. A share runs from
 * shareCallback, through a log-in when needed, to permissionCallback, and its outcome comes back
 * through the listener to finishShare. shareInProgress covers that whole path.
 */
#include "menus/ScoreSceneHandler.h"

#include "core/FBShareListener.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "platform/MessageBox.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "ui/Label.h"
#include "ui/Menu.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {
constexpr int kBackgroundZ = 0, kAvatarZ = 1, kNextTitleZ = 6, kMenuZ = 1000;
// The next title's line: its size, points, and its shadow's drop, px, which keeps it legible on
// the light rays of the background.
constexpr float kNextTitleFontSize = 8;
constexpr float kNextTitleShadowPx = 5;
const eng::Color4B kNextTitleColor{255, 255, 255, 255}, kNextTitleShadowColor{20, 30, 70, 220};
// The score label ends this far left of the middle, px, at this fraction of the visible height.
constexpr float kScoreLabelLeftPx = 12;
constexpr float kScoreLabelHeight = 0.796f;
// The buttons' row, as fractions of the visible size.
constexpr float kButtonsY = 0.085f;
constexpr float kBackX = 0.122f, kShareX = 0.56f, kNextX = 0.878f;

// Indexed by tier, lowest first: the text, then the image name still lacking its player index. The
// names end in 0, so the one-digit index added by shareImageAddress completes a two-digit number.
const std::array<std::pair<const char*, const char*>, ScoreSceneHandler::kTierCount> kFirstShares{{
    {"SONO UN BOL-LENTO… MA LA PROSSIMA VOLTA ANDRÀ MEGLIO!", "zumbo-bollento-0"},
    {"MI CHIAMANO PIE DE SODIOS… MA POSSO ANCORA MIGLIORARE!", "zumbo-fb-pie-di-sodio-0"},
    {"SONO UN VERO BOLLEADOR, LA FASCIA DEL CAPITANO È MIA!", "zumbo-fb-bolleador-0"},
}};
}  // namespace

ScoreSceneHandler::ScoreSceneHandler() : ScoreSceneHandler("Punteggio Convocazione", CareerScreen::FirstScore) {}

// Fills in what the tiers have in common, then the first screen's texts. A subclass constructor
// runs after this one and can call setShareTexts again; type, link and title stay as set here.
ScoreSceneHandler::ScoreSceneHandler(std::string name, CareerScreen screen) : MiniGameHandler(std::move(name), screen) {
    const std::string& link = GameManager::getInstance()->getShareSettings().getCampaignLink();
    for (eng::ShareInfo& info : shareInfos) {
        info.type = kShareKind;
        info.link = link;
        info.title = kShareTitle;
    }
    setShareTexts(kFirstShares);
}

// The listener's callbacks capture this, so the plug-in must let go of it before the handler is
// gone.
ScoreSceneHandler::~ScoreSceneHandler() {
    detachShareListener();
}

ScoreSceneHandler* ScoreSceneHandler::create() {
    return eng::createObject(new ScoreSceneHandler(), [](ScoreSceneHandler* h) { return h->init(); });
}

void ScoreSceneHandler::setShareTexts(
    const std::array<std::pair<const char*, const char*>, kTierCount>& textsAndImages) {
    for (int tier = 0; tier < kTierCount; ++tier) {
        shareInfos[size_t(tier)].text = textsAndImages[size_t(tier)].first;
        shareInfos[size_t(tier)].image = textsAndImages[size_t(tier)].second;
    }
}

void ScoreSceneHandler::detachShareListener() {
    if (!shareListener) return;
    // The next screen is built before this one is freed: if it already gave the plug-in its own
    // listener, that one stays.
    eng::SocialPlugin& plugin = eng::SocialPlugin::shared();
    if (plugin.getListener() == shareListener.get()) plugin.setListener(nullptr);
    // Freed only after the plug-in's pointer has been cleared, so the plug-in does not keep the
    // address of a deleted listener.
    shareListener.reset();
}

void ScoreSceneHandler::loadStage() {
    if (!sceneLayer) return;
    auto* d = eng::Director::getInstance();
    const eng::Vec2 origin = d->getVisibleOrigin();
    const eng::Size visible = d->getVisibleSize();
    const float k = d->getContentScaleFactor();

    const std::string background = imageFolder + "/bgscore.jpg";
    if (auto* bg = eng::Sprite::create(background)) {
        bg->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
        // The scale fits the height alone: art 1280 high on a visible height of 640 gives 0.5,
        // whatever the width. The avatar and the buttons reuse it, so the background has to be
        // loaded first.
        stageScale = visible.height / bg->getContentSize().height;
        bg->setScale(stageScale);
        sceneLayer->addChild(bg, kBackgroundZ);
    }
    if (!FBBridgeHeaderCanUseNative()) {
        // On a repeated call the old listener must leave the plug-in before the assignment below
        // destroys it.
        detachShareListener();
        shareListener = std::make_unique<FBShareListener>();
        shareListener->init([this] { loginShareCallback(); }, [this] { successShareCallback(); },
                            [this] { failedShareCallback(); }, [this] { cancelledShareCallback(); },
                            [this] { permissionCallback(); });
        eng::SocialPlugin::shared().setListener(shareListener.get());
    }
    const int score = GameManager::getInstance()->getGamePlayer()->getScore();
    // This call also sets resultTier, which permissionCallback later uses to pick the share. With
    // folder "score", score 21300 and player index 3, the path becomes "score/01/03.png".
    const std::string folderPath = imageFolder + buildBasePathByResult(score);
    imagePath = folderPath + buildImagePath() + ".png";
    trackScore(score);
    loadAvatar(imagePath, visible, origin, k);
    loadResultText(folderPath, visible, origin, k);
    loadNextTitleText(score, visible, origin, k);
    playSFX(kVictorySound, false, 1.0f, 0, 1.0f);
}

// Climbs while the next tier's minimum is reached, so tierScores must be in ascending order. With
// minimums 0, 20000 and 25000, a score of 21300 passes 20000, stops at 25000 and gives tier 1,
// "/01/". A score exactly on a minimum earns that tier, and one below them all stays in tier 0.
std::string ScoreSceneHandler::buildBasePathByResult(int score) {
    resultTier = 0;
    while (resultTier + 1 < kTierCount && score >= tierScores[size_t(resultTier) + 1]) ++resultTier;
    char part[8];
    std::snprintf(part, sizeof part, "/%02d/", int(resultTier));
    return part;
}

std::string ScoreSceneHandler::buildImagePath() {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", GameManager::getInstance()->getGameSettings()->playerIndex());
    return name;
}

// Centred and scaled exactly like the background, so art drawn to the same size lines up with it.
// A picture that can't be created is skipped and the rest of the stage is still built.
void ScoreSceneHandler::loadAvatar(const std::string& path, eng::Size visible, eng::Vec2 origin, float) {
    auto* avatar = eng::Sprite::create(path);
    if (!avatar) return;
    avatar->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    avatar->setScale(stageScale);
    sceneLayer->addChild(avatar, kAvatarZ);
}

// An empty step that loadStage calls between the avatar and the next title's line, so that a
// subclass can add its own picture there.
void ScoreSceneHandler::loadResultText(const std::string&, eng::Size, eng::Vec2, float) {}

// Looks for the first tier above the score. For 21300, tier 1 is already reached and tier 2 needs
// 25000 - 21300, which gives "ancora 3700 punti per BOLLEADOR". Tier 0 is left out because it is
// the starting title, and the empty result at the top tier makes loadNextTitleText draw nothing.
std::string ScoreSceneHandler::nextTitleText(int score) const {
    for (int tier = 1; tier < kTierCount; ++tier) {
        const int needed = tierScores[size_t(tier)];
        if (score >= needed) continue;
        char text[96];
        std::snprintf(text, sizeof text, kNextTitleFormat, needed - score, tierTitles[size_t(tier)]);
        return text;
    }
    return {};
}

void ScoreSceneHandler::loadNextTitleText(int score, eng::Size visible, eng::Vec2 origin, float k) {
    const std::string text = nextTitleText(score);
    if (text.empty()) return;
    const eng::Vec2 at = origin + eng::Vec2(visible.width / 2, visible.height * nextTitleHeight);
    // The same text is drawn twice, the shadow one z step below the white line. Dividing by k
    // turns pixels into points: at k = 2 the 5 px drop is 2.5 points right and down.
    const struct {
        eng::Color4B color;
        eng::Vec2 offset;
        int z;
    } layers[] = {{kNextTitleShadowColor, {kNextTitleShadowPx / k, -kNextTitleShadowPx / k}, kNextTitleZ},
                  {kNextTitleColor, {0, 0}, kNextTitleZ + 1}};
    for (const auto& l : layers) {
        auto* label = eng::Label::createWithTTF(text, kScoreFont, kNextTitleFontSize, {visible.width * 0.95f, 0},
                                                eng::TextHAlignment::Center, eng::TextVAlignment::Center);
        if (!label) return;
        label->setTextColor(l.color);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(at + l.offset);
        sceneLayer->addChild(label, l.z);
    }
}

void ScoreSceneHandler::trackScore(int score) {
    trackEvent("Punteggio_2_giochi", std::to_string(score), 0);
}

void ScoreSceneHandler::loadInGameMenu() {
    if (!sceneLayer) return;
    auto* d = eng::Director::getInstance();
    const eng::Vec2 origin = d->getVisibleOrigin();
    const eng::Size visible = d->getVisibleSize();
    const float k = d->getContentScaleFactor();

    // Cleared along with the label's rebuild, because the new label starts from "00000" and not
    // from the number shown before.
    inGameMenu.shownScore.reset();
    inGameMenu.scoreLabel = eng::Label::createWithTTF("00000", kScoreFont, kScoreFontSize, {},
                                                      eng::TextHAlignment::Left, eng::TextVAlignment::Top);
    if (inGameMenu.scoreLabel) {
        // Anchored at its right edge, so the label's end stays put and a wider number grows to the
        // left.
        inGameMenu.scoreLabel->setAnchorPoint({1, 0.5f});
        inGameMenu.scoreLabel->setPosition(origin.x + visible.width / 2 - kScoreLabelLeftPx / k,
                                           origin.y + visible.height * kScoreLabelHeight);
        sceneLayer->addChild(inGameMenu.scoreLabel, kMenuZ);
    }

    const struct {
        eng::Rect normal, pressed;
        float x;
        void (ScoreSceneHandler::*action)(eng::Ref*);
        int tag;
    } buttons[] = {
        {{1460, 744, 150, 150}, {1295, 744, 150, 150}, kBackX, &ScoreSceneHandler::backCallback, -1},
        {{1360, 191, 440, 158}, {1360, 1, 440, 158}, kShareX, &ScoreSceneHandler::shareCallback, -1},
        {{1460, 926, 150, 150}, {1295, 926, 150, 150}, kNextX, &ScoreSceneHandler::nextCallback, kNextButtonTag},
    };
    std::vector<eng::MenuItem*> items;
    for (const auto& b : buttons) {
        // The member pointer is copied into the callback, since the buttons array is gone by the
        // time a button is tapped.
        auto* item = eng::MenuItemImage::createWithFrames(
            SpriteFrameUtils::createAutoScaling(kButtonsImage, b.normal),
            SpriteFrameUtils::createAutoScaling(kButtonsImage, b.pressed), nullptr,
            [this, action = b.action](eng::Ref* sender) { (this->*action)(sender); });
        if (!item) continue;
        item->setAnchorPoint({0.5f, 0.5f});
        item->setScale(stageScale);
        // Leaves out the visible origin because the menu itself is placed there; adding it here
        // would shift the buttons twice.
        item->setPosition(visible.width * b.x, visible.height * kButtonsY);
        if (b.tag >= 0) item->setTag(b.tag);
        items.push_back(item);
    }
    inGameMenu.sideMenu = eng::Menu::createWithItems(items);
    if (inGameMenu.sideMenu) {
        inGameMenu.sideMenu->setAnchorPoint({0, 0});
        inGameMenu.sideMenu->setPosition(origin);
        sceneLayer->addChild(inGameMenu.sideMenu, kMenuZ);
    }
}

void ScoreSceneHandler::backCallback(eng::Ref*) {
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
    if (levelTexture) eng::Director::getInstance()->getTextureCache().removeTexture(levelTexture.get());
    levelTexture = nullptr;
    // Back from the final score screen ends the career: there is nothing left to resume.
    if (careerScreen == CareerScreen::FinalScore) GameManager::getInstance()->endCareer();
    GameManager::getInstance()->returnToMainMenu();
}

// Refuses while a scene change is pending, so Escape can't start a second one. Passing null is
// fine because backCallback ignores its sender.
bool ScoreSceneHandler::backRequested() {
    if (eng::Director::getInstance()->isSceneChangePending()) return false;
    backCallback(nullptr);
    return true;
}

void ScoreSceneHandler::nextCallback(eng::Ref*) {
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
    if (levelTexture) eng::Director::getInstance()->getTextureCache().removeTexture(levelTexture.get());
    levelTexture = nullptr;
    GameManager::getInstance()->changeToNextScreen(careerScreen);
}

void ScoreSceneHandler::shareCallback(eng::Ref*) {
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
    // One share at a time: a second tap before the outcome would post the result twice.
    if (shareInProgress) return;
    // Set before the log-in so that the guard covers the wait for it too. finishShare clears it,
    // as does permissionCallback when the tier is out of range.
    shareInProgress = true;
    eng::SocialPlugin& plugin = eng::SocialPlugin::shared();
    if (FBBridgeHeaderCanUseNative() || plugin.isLoggedIn()) {
        permissionCallback();
        return;
    }
    plugin.login(std::vector<std::string>(kReadPermissions.begin(), kReadPermissions.end()));
}

// A finished log-in does not mean that the player is logged in, so the state is asked again before
// sharing.
void ScoreSceneHandler::loginShareCallback() {
    if (FBBridgeHeaderCanUseNative() || eng::SocialPlugin::shared().isLoggedIn())
        permissionCallback();
    else
        finishShare(kShareFailedMessage, false);
}

void ScoreSceneHandler::successShareCallback() {
    // Where the share only opened its web page, nothing is posted until the player finishes it there.
    finishShare(eng::SocialPlugin::shared().lastShareOnlyOpenedItsPage() ? kSharePageOpenedMessage : kSharedMessage,
                true);
}

void ScoreSceneHandler::failedShareCallback() {
    finishShare(kShareFailedMessage, true);
}

// Shows the same sentence as a failure, but passes false so that the desktop keeps it instead of
// describing its last share.
void ScoreSceneHandler::cancelledShareCallback() {
    finishShare(kShareFailedMessage, false);
}

// The cast yields null for a plug-in of another kind, and then the caller's sentence is shown. The
// flag is cleared before the message, so the share button works again from then on.
void ScoreSceneHandler::finishShare(const char* sentence, bool shareOutcome) {
    shareInProgress = false;
    const auto* desktop = dynamic_cast<const eng::DesktopSocialPlugin*>(&eng::SocialPlugin::shared());
    if (desktop && shareOutcome)
        showMessage(desktopShareSentence(desktop->lastShare()));
    else
        showMessage(sentence);
}

// The order of the tests matters: without a card there is no file to name, so the folder is given,
// or "?" when that is empty too. Next comes a saved card whose page failed to open. In the last
// case the browser line is added only if the page did open.
std::string ScoreSceneHandler::desktopShareSentence(const eng::DesktopShareResult& result) {
    if (result.card.empty()) return kCardNotSavedMessage + (result.folder.empty() ? std::string("?") : result.folder);
    if (!result.failure.empty()) return kPageNotOpenedMessage + result.card;
    return kCardSavedMessage + result.card + (result.pageOpened ? kCardPageMessage : "");
}

// For example, "zumbo-bollento-0" with player index 3 ends in "zumbo-bollento-03.png".
std::string ScoreSceneHandler::shareImageAddress(const std::string& imageBase, const std::string& imageName,
                                                 int playerIndex) {
    return imageBase + imageName + std::to_string(playerIndex) + ".png";
}

void ScoreSceneHandler::permissionCallback() {
    if (resultTier < 0 || resultTier >= kTierCount) {
        shareInProgress = false;
        return;
    }
    shareInProgress = true;
    // Works on a copy: the stored description keeps its bare image name, otherwise a second share
    // would add the address and the index again.
    eng::ShareInfo info = shareInfos[size_t(resultTier)];
    GameManager* gm = GameManager::getInstance();
    info.image = shareImageAddress(gm->getShareSettings().getCampaignImageBase(), info.image,
                                   gm->getGameSettings()->playerIndex());
    if (FBBridgeHeaderCanUseNative()) {
        // The native route receives the handler itself, since loadStage installs no listener when
        // that route is available.
        FBBridgeHeaderShare(this, info);
        return;
    }
    // The desktop's plug-in draws its card from the screen during the call: the picture, the
    // title and the score, without the buttons.
    eng::Menu* buttons = inGameMenu.sideMenu;
    const bool shown = buttons && buttons->isVisible();
    if (buttons) buttons->setVisible(false);
    eng::SocialPlugin::shared().dialog(info);
    // Restores the earlier state rather than plain true, so a menu that was already hidden stays
    // hidden.
    if (buttons) buttons->setVisible(shown);
}

void ScoreSceneHandler::showMessage(const std::string& sentence) {
    // "Zumbo" first and the sentence second, as on the phone; the desktop's box puts the
    // sentence, which has line breaks, in its body.
    eng::MessageBox::show(kMessageTitle, sentence);
}

// The next title is worked out from the current score, while the tier and the path are those
// stored when the stage was loaded.
void ScoreSceneHandler::describeState(eng::Json& state) const {
    MiniGameHandler::describeState(state);
    state.set("tier", resultTier);
    state.set("nextTitle", nextTitleText(GameManager::getInstance()->getGamePlayer()->getScore()));
    state.set("imagePath", imagePath);
}
