#include "entities/PhysicsBodyUtils.h"

#include "director/Director.h"

namespace {
float k() { return eng::Director::getInstance()->getContentScaleFactor(); }
} // namespace

eng::PhysicsBody* PhysicsBodyUtils::createBox(const eng::Size& sizePx, const eng::PhysicsMaterial& material,
                                              const eng::Vec2& offset) {
    return eng::PhysicsBody::createBox({sizePx.width / k(), sizePx.height / k()}, material, offset);
}

eng::PhysicsBody* PhysicsBodyUtils::createCircle(float radiusPx, const eng::PhysicsMaterial& material,
                                                 const eng::Vec2& offset) {
    return eng::PhysicsBody::createCircle(radiusPx / k(), material, offset);
}
