// NodeHooks: the one installed set of hooks.
#include "engine/scene/node_hooks.h"

namespace engine {

namespace {
NodeHooks* g_hooks = nullptr;
}  // namespace

NodeHooks* NodeHooks::current() { return g_hooks; }

void NodeHooks::install(NodeHooks* hooks) { g_hooks = hooks; }

}  // namespace engine
