/*
 * Turns art sizes in px into points for the engine's body factories, reading the content scale
 * factor from the director on each call.
 */
#include "entities/PhysicsBodyUtils.h"

#include "director/Director.h"

namespace {
float k() {
    return eng::Director::getInstance()->getContentScaleFactor();
}
}  // namespace

eng::PhysicsBody* PhysicsBodyUtils::createBox(const eng::Size& sizePx, const eng::PhysicsMaterial& material,
                                              const eng::Vec2& offset) {
    // Only the size is divided: with k = 2, a 200 x 100 px box becomes 100 x 50 points, while an
    // offset of 10 stays 10.
    return eng::PhysicsBody::createBox({sizePx.width / k(), sizePx.height / k()}, material, offset);
}

eng::PhysicsBody* PhysicsBodyUtils::createCircle(float radiusPx, const eng::PhysicsMaterial& material,
                                                 const eng::Vec2& offset) {
    return eng::PhysicsBody::createCircle(radiusPx / k(), material, offset);
}

eng::PhysicsBody* PhysicsBodyUtils::createStaticBox(const eng::Size& sizePx, const eng::PhysicsMaterial& material,
                                                    const eng::Vec2& offset, uint32_t contactTest) {
    eng::PhysicsBody* body = createBox(sizePx, material, offset);
    if (!body) return nullptr;
    body->setDynamic(false);
    // Only the contact-test mask is set here; tag, category and collision masks stay as the
    // factory left them.
    body->setContactTestBitmask(contactTest);
    return body;
}
