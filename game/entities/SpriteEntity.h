#pragma once
// A still picture placed in px of the art: backgrounds, side walls, goal parts, panels.

#include "entities/GameEntity.h"

class SpriteEntity : public GameEntity<SpriteEntity> {
public:
    ~SpriteEntity() override;

protected:
    friend class GameEntity<SpriteEntity>;
    SpriteEntity() = default;
};
