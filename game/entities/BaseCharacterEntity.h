#pragma once
// A person on the pitch: a sprite placed in px of the art that owns a table of named frame
// animations and plays one at a time. A one-shot animation plays to its end before the next
// request starts (unless forced); afterwards the queued animation, or "idle", loops on its own.
// It can follow another node (usually the ball) through updateTrackNode, which subclasses fill in.

#include "actions/Action.h"
#include "base/Ref.h"
#include "entities/GameEntity.h"
#include "scene/Animation.h"

#include <map>
#include <string>
#include <vector>

namespace eng {
class Texture;
}

class BaseCharacterEntity : public GameEntity<BaseCharacterEntity> {
public:
    /// Width and height of one cell of every character sheet, px.
    static constexpr float kCellWidthPx = 228.0f;
    static constexpr float kCellHeightPx = 420.0f;

    /// One cell of a character sheet: its column, and its row given by its top edge in px.
    struct Cell {
        int column;
        float rowYPx;
    };

    ~BaseCharacterEntity() override;

    /// Plays the named animation (see the class comment); false when the table has no such name.
    bool playAnimation(const std::string& name, bool loop, bool force);

    /// Finished one-shot animations hand over to the queued one or "idle"; then updateTrackNode.
    void update(float dt) override;

    /// Puts the character at rest; concrete characters choose their resting animation.
    virtual void still() {}
    /// Sets the character moving, for characters that move by themselves.
    virtual void start() {}
    /// Follows node from now on (null stops following); the node is kept alive while followed.
    virtual void trackNode(eng::Node* node);
    /// Something hit the character.
    virtual void onImpact(eng::Node* node);
    /// Fills the animation table; concrete characters build their own sets.
    virtual void initAnimations() {}
    /// Called every frame by the per-frame update to follow the tracked node.
    virtual void updateTrackNode(float dt);

    /// The animation of that name in the table, or null.
    eng::Animation* getAnimation(const std::string& name) const;
    /// Names in the animation table, sorted.
    std::vector<std::string> getAnimationNames() const;
    /// Name of the animation playing now (or played last).
    const std::string& getCurrentAnimationName() const { return currentAnimationName; }
    /// Animation waiting for the running one-shot animation to end; empty when none.
    const std::string& getQueuedAnimationName() const { return queuedAnimationName; }
    /// The animate action (or its endless repeat) running now, or null.
    eng::Action* getCurrentAction() const { return currentAction.get(); }
    /// Whether the current animation repeats forever.
    bool isLoopingAnimation() const { return isLooping; }
    eng::Node* getTrackedNode() const { return trackedNode.get(); }

    /// The rectangle of a cell of a character sheet, px.
    static eng::Rect cellRect(const Cell& cell);

protected:
    friend class GameEntity<BaseCharacterEntity>;
    BaseCharacterEntity() = default;

    /// Adds (or replaces) an animation of cells of sheet, delaySec per frame; nothing for a null sheet.
    void addAnimation(const std::string& name, eng::Texture* sheet, const std::vector<Cell>& cells, float delaySec);
    /// Cells of one row, columns first..last in order.
    static std::vector<Cell> rowCells(float rowYPx, int firstColumn, int lastColumn);
    /// Drops every animation and stops the one running.
    void clearAnimations();

    std::map<std::string, eng::RefPtr<eng::Animation>> animations;
    // Held for both kinds: a looping action is otherwise kept only by the action manager,
    // which drops it when the character is cleaned up, and stopping it later would touch freed memory.
    eng::RefPtr<eng::Action> currentAction;
    std::string currentAnimationName;
    eng::RefPtr<eng::Animation> currentAnimation;
    std::string queuedAnimationName;
    bool isLooping = false;
    // Retained: the ball of a level can be freed before the character that follows it.
    eng::RefPtr<eng::Node> trackedNode;

private:
    /// Whether the running one-shot animation ended (or was stopped from outside).
    bool oneShotEnded() const;
};
