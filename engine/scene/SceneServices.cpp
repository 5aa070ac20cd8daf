/*
 * Gives scene code the engine's services through one global pointer, which must be set before
 * get().
 */
#include "scene/SceneServices.h"

#include <cassert>

namespace eng {

namespace {
SceneServices* sCurrent = nullptr;
}  // namespace

SceneServices* SceneServices::current() {
    return sCurrent;
}

SceneServices& SceneServices::get() {
    assert(sCurrent && "no engine services yet: make the director before the first node");
    return *sCurrent;
}

// Replaces the pointer without freeing the old object; null makes current() return null.
void SceneServices::setCurrent(SceneServices* services) {
    sCurrent = services;
}

}  // namespace eng
