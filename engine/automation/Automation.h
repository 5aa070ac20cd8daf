#pragma once
// What the automation protocol reports beyond the engine's own facts: services and the
// game register state providers (keys added to the `state` reply) and extra commands
// (such as `social`). The headless host consults this registry.

#include "base/Json.h"

#include <functional>
#include <string>

namespace eng {

class Node;
class Scene;

namespace automation {

using StateProvider = std::function<void(Json& state)>;
using CommandHandler = std::function<Json(const Json& command)>;

/// Adds (or replaces, by name) a provider whose keys go into every `state` reply.
void setStateProvider(const std::string& name, StateProvider provider);
void removeStateProvider(const std::string& name);
/// Runs every provider in registration order.
void fillState(Json& state);

/// Registers the handler of a protocol command (by its "cmd" value).
void setCommandHandler(const std::string& cmd, CommandHandler handler);
/// The handler of cmd, or an empty function.
CommandHandler commandHandler(const std::string& cmd);

/// Every node of scene as protocol objects, a node before its children and siblings in draw
/// (z) order; ids are positions in that list. During a fade, the scene on show is described.
Json describeTree(Scene* scene);

}  // namespace automation
}  // namespace eng
