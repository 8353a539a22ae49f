// The light-propagation rebuild request.
#include "vxgl/shadow/LightPropagationRequest.h"

#include <atomic>

namespace vxgl {

namespace {

std::atomic<bool> g_lightPropagationRebuild{false};
std::atomic<uint32_t> g_lightPropagationRebuildCount{0};

} // namespace

// Requests made before the next take merge into one pending flag, while the count grows with each.
void requestLightPropagationRebuild() {
    g_lightPropagationRebuild.store(true);
    g_lightPropagationRebuildCount.fetch_add(1);
}

bool takeLightPropagationRebuild() {
    // Reading and clearing in one atomic step keeps a request from being lost in between.
    return g_lightPropagationRebuild.exchange(false);
}

uint32_t getLightPropagationRebuildCount() {
    return g_lightPropagationRebuildCount.load();
}

} // namespace vxgl
