/*
 * Keeps the process-wide registries behind the automation protocol and turns a scene into a flat
 * list of nodes. State providers are held in a vector, so fillState runs them in the order they
 * were registered, while command handlers are looked up by name in a map. describeTree walks the
 * scene depth first, passing visibility, transform and opacity down from parent to child.
 */
#include "automation/Automation.h"

#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace eng::automation {

namespace {
// Built on first use, so code that registers during static initialisation finds the list ready.
std::vector<std::pair<std::string, StateProvider>>& providers() {
    static std::vector<std::pair<std::string, StateProvider>> list;
    return list;
}
std::map<std::string, CommandHandler>& handlers() {
    static std::map<std::string, CommandHandler> map;
    return map;
}
// Boxes are reported to a hundredth of a point: enough for testers, stable across runs.
float round2(float v) {
    return std::round(v * 100.0f) / 100.0f;
}
}  // namespace

void setStateProvider(const std::string& name, StateProvider provider) {
    for (auto& p : providers())
        if (p.first == name) {
            // A replaced provider keeps its place in the running order.
            p.second = std::move(provider);
            return;
        }
    providers().emplace_back(name, std::move(provider));
}

void removeStateProvider(const std::string& name) {
    std::erase_if(providers(), [&](auto& p) { return p.first == name; });
}

void fillState(Json& state) {
    for (auto& [name, fn] : providers())
        if (fn) fn(state);
}

void setCommandHandler(const std::string& cmd, CommandHandler handler) {
    handlers()[cmd] = std::move(handler);
}

CommandHandler commandHandler(const std::string& cmd) {
    auto it = handlers().find(cmd);
    // Returns a copy, so the caller can still run it if the handler is replaced meanwhile.
    return it == handlers().end() ? CommandHandler() : it->second;
}

Json describeTree(Scene* scene) {
    Json nodes = Json::array();
    int nextId = 0;
    // The lambda calls itself, so it needs this named std::function, captured by reference.
    std::function<void(Node*, int, bool, const Affine&, uint8_t, bool)> walk =
        [&](Node* n, int parent, bool parentVisible, const Affine& parentWorld, uint8_t parentOpacity,
            bool parentCascades) {
            const bool visible = parentVisible && n->isVisible();
            const Affine world = parentWorld * n->getNodeToParentTransform();
            // Multiplies on the 0..255 scale, with 127 added to round to nearest: 128 under a
            // parent of 128 gives 16511 / 255 = 64.
            const uint8_t opacity =
                parentCascades ? uint8_t((unsigned(n->getOpacity()) * parentOpacity + 127) / 255) : n->getOpacity();
            // Taken before the children are visited, so an id equals the node's index in the list
            // and a parent's id is lower than its children's.
            const int id = nextId++;
            Json j = Json::object();
            j.set("id", id);
            j.set("parent", parent);
            j.set("class", n->className());
            j.set("tag", n->getTag());
            j.set("visible", visible);
            j.set("z", n->getLocalZOrder());
            const Size& s = n->getContentSize();
            const Rect box = world.applyRect({0, 0, s.width, s.height});
            j.set("box", Json::array({round2(box.minX()), round2(box.minY()), round2(box.size.width),
                                      round2(box.size.height)}));
            j.set("opacity", int(opacity));
            j.set("rotation", n->getRotation());
            n->describe(j);
            nodes.push(std::move(j));
            for (Node* c : n->getChildren()) walk(c, id, visible, world, opacity, n->isCascadeOpacityEnabled());
        };
    // A fade holds two scenes; only the one its current half shows is listed, and the fade node
    // itself is left out.
    if (auto* t = dynamic_cast<TransitionFade*>(scene)) {
        if (Scene* shown = t->isSecondHalf() ? t->getInScene() : t->getOutScene())
            walk(shown, -1, true, Affine::identity(), 255, true);
    } else if (scene) {
        walk(scene, -1, true, Affine::identity(), 255, true);
    }
    return nodes;
}

}  // namespace eng::automation
