#include "entities/SpriteEntity.h"

#include "director/Director.h"

SpriteEntity::~SpriteEntity() {
    // Not removeAllChildrenWithCleanup: it keeps the node alive while it works, and a node
    // being destroyed would be freed a second time.
    if (eng::Director::hasInstance()) {
        for (eng::Node* child : getChildren()) child->cleanup();
        unscheduleUpdate();
    }
    dropChildren();
}
