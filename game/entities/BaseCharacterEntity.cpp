#include "entities/BaseCharacterEntity.h"

#include "actions/Actions.h"
#include "entities/SpriteFrameUtils.h"
#include "scene/SpriteFrame.h"

namespace {
// Marks the character's animate action so the update can tell when a game stopped it
// (stopAllActions) before it finished: otherwise the character would stay stuck in it.
constexpr int kAnimationActionTag = 0x414E494D;
}  // namespace

BaseCharacterEntity::~BaseCharacterEntity() {
    clearAnimations();
    currentAnimationName.clear();
    queuedAnimationName.clear();
    trackedNode = nullptr;
    // A character freed after the director (the end of the process) has nothing left to stop.
    if (eng::Director::hasInstance()) {
        // removeAllChildrenWithCleanup would keep this object alive while it works, which a
        // destructor cannot do: stop the children here and let them go directly.
        for (eng::Node* child : getChildren()) child->cleanup();
        unscheduleUpdate();
    }
    dropChildren();
}

bool BaseCharacterEntity::playAnimation(const std::string& name, bool loop, bool force) {
    auto it = animations.find(name);
    if (it == animations.end()) return false;
    if (name == currentAnimationName && !force) return true;
    if (currentAction && !isLooping && !force) {
        queuedAnimationName = name;
        return true;
    }

    currentAnimation = it->second;
    if (currentAction) stopAction(currentAction.get());
    eng::Action* animate = eng::Animate::create(currentAnimation.get());
    eng::Action* action = loop ? static_cast<eng::Action*>(eng::RepeatForever::create(animate)) : animate;
    action->setTag(kAnimationActionTag);
    currentAction = action;
    isLooping = loop;
    runAction(action);
    currentAnimationName = name;
    return true;
}

bool BaseCharacterEntity::oneShotEnded() const {
    if (!currentAction || isLooping) return false;
    return currentAction->isDone() || getActionByTag(kAnimationActionTag) != currentAction.get();
}

void BaseCharacterEntity::update(float dt) {
    GameEntity<BaseCharacterEntity>::update(dt);
    if (oneShotEnded()) {
        currentAction = nullptr;
        // The finished one-shot no longer counts as playing: after a one-shot "idle" the
        // looping "idle" must start, not be taken for the one already playing and leave the
        // character frozen on its last frame.
        currentAnimationName.clear();
        std::string next = queuedAnimationName.empty() ? std::string("idle") : queuedAnimationName;
        queuedAnimationName.clear();
        playAnimation(next, true, false);
    }
    updateTrackNode(dt);
}

void BaseCharacterEntity::trackNode(eng::Node* node) {
    trackedNode = node;
}

void BaseCharacterEntity::onImpact(eng::Node*) {}

void BaseCharacterEntity::updateTrackNode(float) {}

eng::Animation* BaseCharacterEntity::getAnimation(const std::string& name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : it->second.get();
}

std::vector<std::string> BaseCharacterEntity::getAnimationNames() const {
    std::vector<std::string> names;
    for (const auto& [name, animation] : animations) names.push_back(name);
    return names;
}

eng::Rect BaseCharacterEntity::cellRect(const Cell& cell) {
    return {kCellWidthPx * float(cell.column), cell.rowYPx, kCellWidthPx, kCellHeightPx};
}

std::vector<BaseCharacterEntity::Cell> BaseCharacterEntity::rowCells(float rowYPx, int firstColumn, int lastColumn) {
    std::vector<Cell> cells;
    for (int c = firstColumn; c <= lastColumn; ++c) cells.push_back({c, rowYPx});
    return cells;
}

void BaseCharacterEntity::addAnimation(const std::string& name, eng::Texture* sheet, const std::vector<Cell>& cells,
                                       float delaySec) {
    // A sheet that failed to load was already reported once by the texture cache; the
    // character simply has no such animation.
    if (!sheet) return;
    std::vector<eng::SpriteFrame*> frames;
    for (const Cell& cell : cells)
        if (eng::SpriteFrame* f = SpriteFrameUtils::createAutoScaling(sheet, cellRect(cell))) frames.push_back(f);
    if (frames.empty()) return;
    animations[name] = eng::Animation::createWithSpriteFrames(frames, delaySec);
}

void BaseCharacterEntity::clearAnimations() {
    if (currentAction && eng::Director::hasInstance()) stopAction(currentAction.get());
    currentAction = nullptr;
    currentAnimation = nullptr;
    animations.clear();
}
