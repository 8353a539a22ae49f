// The light-propagation volume's full-update request: after a camera cut the volume must be
// rebuilt on its next pass. Callers raise the request; the volume takes it (and clears it) when it
// runs. The count of requests is kept for diagnostics.
#pragma once

#include <cstdint>

namespace vxgl {

void requestLightPropagationRebuild();
// True once after one or more requests; clears the request.
bool takeLightPropagationRebuild();
uint32_t getLightPropagationRebuildCount();

} // namespace vxgl
