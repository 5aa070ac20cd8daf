#include "scene/SceneServices.h"

namespace eng {

namespace {
SceneServices* sCurrent = nullptr;
} // namespace

SceneServices* SceneServices::current() { return sCurrent; }

void SceneServices::setCurrent(SceneServices* services) { sCurrent = services; }

} // namespace eng
