/*
 * Builds a still picture, then lets one action sequence on sceneLayer drive the rest: a wait,
 * celebrate, a second wait, close. The background comes first because it sets stageScale, by which
 * the coach, banner, avatar and flash are sized. loadParticleSystems leaves its emitters stopped
 * in particleSystems, the list that celebrate starts and close takes off the scene. runningSec is
 * counted apart in update and reported by describeState; it doesn't steer the sequence.
 */
#include "story/MatchSceneHandler.h"

#include "actions/Actions.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "particles/ParticleSystem.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"

namespace {
// Back to front: the flash goes off behind the coach and the avatar, the confetti fall in front of
// them, and the banner stays readable above the confetti.
constexpr int kBackgroundZ = 0, kFlashZ = 1, kCoachZ = 2, kAvatarZ = 3, kConfettiZ = 10, kBannerZ = 11;
// Places measured on the art, px at stage scale.
constexpr float kCoachXPx = 302, kCoachYPx = 370;
constexpr float kBannerBottomPx = 1398;
// The avatar's feet above the bottom of the view, px (not stage-scaled).
constexpr float kAvatarBottomPx = 120;
constexpr float kFlashYPx = 484;
constexpr float kCellWidthPx = 512, kCellHeightPx = 1024;
// The confetti come from outside the two top corners, as fractions of the visible size.
constexpr float kConfettiLeftX = -0.1f, kConfettiRightX = 1.1f, kConfettiY = 1.1f;
}  // namespace

MatchSceneHandler::MatchSceneHandler() : MiniGameHandler("Prima Partita da Capitano", CareerScreen::Match) {}

MatchSceneHandler::~MatchSceneHandler() {
    particleSystems.clear();
}

MatchSceneHandler* MatchSceneHandler::create() {
    return eng::createObject(new MatchSceneHandler(), [](MatchSceneHandler* h) { return h->init(); });
}

void MatchSceneHandler::update(float dt) {
    MiniGameHandler::update(dt);
    runningSec += dt;
}

eng::Rect MatchSceneHandler::avatarCellPx(GameSettingsPlayerAvatar avatar, GameSettingsPlayerTShirt shirt) {
    const int a = int(avatar), t = int(shirt);
    // The sheet is four cells wide and two high. The shirt picks a half of 1024 px, the avatar's
    // parity a column in that half, and avatars from 2 up the lower row. Avatar 3 with shirt 1
    // gives x = 1024 + 512 = 1536 and y = 1024.
    return {float(t) * 2 * kCellWidthPx + float(a % 2) * kCellWidthPx, a <= 1 ? 0 : kCellHeightPx, kCellWidthPx,
            kCellHeightPx};
}

void MatchSceneHandler::loadStage() {
    if (!sceneLayer) return;
    auto* d = eng::Director::getInstance();
    const eng::Vec2 origin = d->getVisibleOrigin();
    const eng::Size visible = d->getVisibleSize();
    const float k = d->getContentScaleFactor();

    if (auto* bg = eng::Sprite::create("match/sfondo.jpg")) {
        bg->setPosition(visible.width / 2 + origin.x, visible.height / 2 + origin.y);
        stageScale = visible.height / bg->getContentSize().height;
        bg->setScale(stageScale);
        sceneLayer->addChild(bg, kBackgroundZ);
    }
    if (auto* coach = eng::Sprite::create("match/mister.png")) {
        coach->setAnchorPoint({0.5f, 0});
        // The offsets were measured on the art, so they shrink with the background through
        // stageScale and become points through k. With stageScale 0.5 and k = 2, 302 and 370 px
        // become 75.5 and 92.5 points. The anchor at the bottom middle makes this the place of the
        // feet.
        coach->setPosition(origin + eng::Vec2(stageScale * kCoachXPx / k, stageScale * kCoachYPx / k));
        coach->setScale(stageScale);
        sceneLayer->addChild(coach, kCoachZ);
    }
    if (auto* banner = eng::Sprite::create("match/striscione.png")) {
        banner->setAnchorPoint({0.5f, 0});
        banner->setPosition(visible.width / 2 + origin.x, stageScale * kBannerBottomPx / k + origin.y);
        banner->setScale(stageScale);
        sceneLayer->addChild(banner, kBannerZ);
    }
    if (eng::Sprite* avatar = loadAvatar()) {
        avatar->setAnchorPoint({0.5f, 0});
        avatar->setPosition(visible.width / 2 + origin.x, origin.y + kAvatarBottomPx / k);
        avatar->setScale(stageScale);
    }
    loadParticleSystems();
    // The delays follow one another, so celebrate runs at 1.5 s and close at 1.5 + 5 = 6.5 s. The
    // emitters have to be loaded before, as celebrate goes through whatever the list holds by
    // then.
    sceneLayer->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kCelebrationDelaySec), eng::CallFunc::create([this] { celebrate(); }),
         eng::DelayTime::create(kCelebrationSec), eng::CallFunc::create([this] { close(); })}));
}

// Adds the sprite to the layer itself and leaves anchor, place and scale to the caller. Returns
// null when the frame or the sprite can't be made, so the caller must check.
eng::Sprite* MatchSceneHandler::loadAvatar() {
    const GameSettings* settings = GameManager::getInstance()->getGameSettings();
    eng::SpriteFrame* frame = SpriteFrameUtils::createAutoScaling(
        kPlayerSheet, avatarCellPx(settings->getAvatar(), settings->getTShirtColor()));
    auto* avatar = frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (avatar) sceneLayer->addChild(avatar, kAvatarZ);
    return avatar;
}

void MatchSceneHandler::loadParticleSystems() {
    auto* d = eng::Director::getInstance();
    const eng::Vec2 origin = d->getVisibleOrigin();
    const eng::Size visible = d->getVisibleSize();
    const float k = d->getContentScaleFactor();
    const struct {
        const char* file;
        eng::Vec2 position;
        float scale;
        int z;
    } emitters[] = {
        {"match/confetti_left.plist", origin + eng::Vec2(visible.width * kConfettiLeftX, visible.height * kConfettiY),
         1.0f, kConfettiZ},
        {"match/confetti_right.plist", origin + eng::Vec2(visible.width * kConfettiRightX, visible.height * kConfettiY),
         1.0f, kConfettiZ},
        {"match/flash.plist", origin + eng::Vec2(visible.width * 0.5f, kFlashYPx / k), stageScale, kFlashZ},
    };
    for (const auto& e : emitters) {
        eng::ParticleSystem* system = eng::ParticleSystem::create(e.file);
        // An emitter that can't be loaded is left out and the others still play. The list may
        // therefore be shorter than the table, and a position in it doesn't tell which emitter it
        // is.
        if (!system) continue;
        // Stopped before it joins the layer, so nothing is thrown until celebrate starts it.
        system->stop();
        system->setPosition(e.position);
        system->setScale(e.scale);
        sceneLayer->addChild(system, e.z);
        // This reference keeps the emitter alive after close has removed it from its parent.
        particleSystems.emplace_back(system);
    }
}

void MatchSceneHandler::celebrate() {
    playSFX(kStadiumSound, false, 1.0f, 0, 1.0f);
    // The sound is played once per loaded emitter, the flash included: three times when all three
    // are there.
    for (const auto& system : particleSystems) {
        system->start();
        playSFX(kConfettiSound, false, 1.0f, 0, 1.0f);
    }
}

void MatchSceneHandler::close() {
    for (const auto& system : particleSystems) {
        system->reset();
        system->stop();
        // The list itself is not emptied, so describeState can still read the emitters after this.
        system->removeFromParent();
    }
    // The key must be the same file name that loadAvatar cut the frame from, or the sheet would
    // stay in the cache.
    eng::Director::getInstance()->getTextureCache().removeTextureForKey(kPlayerSheet);
    GameManager::getInstance()->changeToNextScreen(careerScreen);
}

void MatchSceneHandler::describeState(eng::Json& state) const {
    MiniGameHandler::describeState(state);
    state.set("elapsed", runningSec);
    int particles = 0, emitting = 0;
    // Two separate counts, because a stopped emitter can still have particles in the air.
    for (const auto& system : particleSystems) {
        particles += int(system->getParticleCount());
        emitting += system->isActive() ? 1 : 0;
    }
    state.set("emitting", emitting);
    state.set("particles", particles);
}
