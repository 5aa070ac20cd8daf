/*
 * Adapts the shared score screen to the end of a career: the constructor swaps in its own tiers,
 * titles, share texts and image folder, and the overrides change what is drawn. The player's
 * picture is cut from one sheet according to the avatar and shirt in the game settings, and a text
 * image is laid over it. The next button is hidden here.
 */
#include "menus/ScoreFinalSceneHandler.h"

#include "core/GameManager.h"
#include "entities/SpriteFrameUtils.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"

#include <cstdio>

namespace {
// The text has the higher order, so it is drawn over the picture.
constexpr int kAvatarZ = 1, kTextZ = 5;
// Each tier's lowest career score and its title, as the ribbons show them.
constexpr std::array<int, ScoreSceneHandler::kTierCount> kFinalTierScores{0, 60000, 75000};
constexpr std::array<const char*, ScoreSceneHandler::kTierCount> kFinalTitles{"LAVORA SODIO", "EL FRESCO",
                                                                              "SUPER IDRA"};
// The next title's line sits between the score bar and the ribbon, a fraction of the visible height.
constexpr float kFinalNextTitleHeight = 0.7f;
// The picture stands this far below the middle of the view, px; the title ribbon's middle
// is this high, px at stage scale.
constexpr float kAvatarBelowMiddlePx = 160;
constexpr float kTextHeightPx = 1230;
constexpr float kCellWidthPx = 512, kCellHeightPx = 1024;

// Listed from the lowest tier up, in the same order as the scores and titles above; a tier added
// or moved in one array must change in all three.
const std::array<std::pair<const char*, const char*>, ScoreSceneHandler::kTierCount> kFinalShares{{
    {"MI CHIAMANO LAVORA SODIO: DEVO ALLENARMI ANCORA UN PO'!", "zumbo-fb-lavora-sodio-0"},
    {"SONO EL FRESCO... BENE, MA POSSO FARE DI PIÙ", "zumbo-fb-el-fresco-0"},
    {"SONO SUPER IDRA: MEGLIO DI ME, NON C’È NESSUNO!", "zumbo-fb-super-idra-0"},
}};
}  // namespace

// The tables are set here because create() calls init only after construction, so they are in
// place before any setup runs.
ScoreFinalSceneHandler::ScoreFinalSceneHandler() : ScoreSceneHandler("Punteggio Capitano", CareerScreen::FinalScore) {
    setShareTexts(kFinalShares);
    tierScores = kFinalTierScores;
    tierTitles = kFinalTitles;
    nextTitleHeight = kFinalNextTitleHeight;
    imageFolder = "scorefinal";
}

ScoreFinalSceneHandler* ScoreFinalSceneHandler::create() {
    return eng::createObject(new ScoreFinalSceneHandler(), [](ScoreFinalSceneHandler* h) { return h->init(); });
}

void ScoreFinalSceneHandler::loadInGameMenu() {
    ScoreSceneHandler::loadInGameMenu();
    if (!inGameMenu.sideMenu) return;
    // The base call has to come first, as it builds the side menu. The button is hidden, not
    // removed, so it can still be found by its tag.
    if (eng::Node* next = inGameMenu.sideMenu->getChildByTag(kNextButtonTag)) next->setVisible(false);
}

std::string ScoreFinalSceneHandler::buildImagePath() {
    return "avatar";
}

// Each shirt takes two columns, with avatars 0 and 1 in the upper row and 2 and 3 in the lower.
// Avatar 3 in shirt 1 gives x = 1024 + 512 = 1536 and y = 1024.
eng::Rect ScoreFinalSceneHandler::avatarCellPx(GameSettingsPlayerAvatar avatar, GameSettingsPlayerTShirt shirt) {
    const int a = int(avatar), t = int(shirt);
    return {2 * kCellWidthPx * float(t) + kCellWidthPx * float(a % 2), a <= 1 ? 0 : kCellHeightPx, kCellWidthPx,
            kCellHeightPx};
}

void ScoreFinalSceneHandler::loadAvatar(const std::string& path, eng::Size visible, eng::Vec2 origin, float k) {
    const GameSettings* settings = GameManager::getInstance()->getGameSettings();
    eng::SpriteFrame* frame =
        SpriteFrameUtils::createAutoScaling(path, avatarCellPx(settings->getAvatar(), settings->getTShirtColor()));
    auto* avatar = frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
    // Without its image the screen simply goes on with no picture.
    if (!avatar) return;
    avatar->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2 - kAvatarBelowMiddlePx / k);
    avatar->setScale(stageScale);
    sceneLayer->addChild(avatar, kAvatarZ);
}

void ScoreFinalSceneHandler::loadResultText(const std::string& folderPath, eng::Size visible, eng::Vec2 origin,
                                            float k) {
    // The file name is appended as it is, so folderPath must already end with a separator.
    auto* text = eng::Sprite::create(folderPath + "text.png");
    if (!text) return;
    text->setScale(stageScale);
    // The height is measured from the bottom of the view and shrinks with the stage: at a stage
    // scale of 0.5 and a content scale of 1 it is 615 points.
    text->setPosition(origin + eng::Vec2(visible.width * 0.5f, stageScale * kTextHeightPx / k));
    sceneLayer->addChild(text, kTextZ);
}

void ScoreFinalSceneHandler::trackScore(int score) {
    trackEvent("Punteggio_4_giochi", std::to_string(score), 0);
}
