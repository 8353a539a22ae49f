// The work of clears, copies and updates done on resources' CPU bytes: all the recorder does, and
// what the Vulkan executor does for work its device leaves out (a frame NERITH_GPU_RENDER_FRAMES
// leaves out, a resource the device cannot hold). Every call is validated before it comes here.
#pragma once

#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform::gpu {

// Subresources a texture view covers, into `out`: its first mip over its slices (a volume's one
// mip; none for a buffer's view).
void viewSubresources(const View& view, std::vector<uint32_t>& out);

// A render-target view cleared to the texel, the colour packed in the view's format.
void clearColorBytes(View& view, std::span<const uint8_t> texel);
void clearDepthStencilBytes(View& view, uint32_t flags, float depth, uint8_t stencil);
void copyResourceBytes(Resource& destination, Resource& source);
void copyRegionBytes(Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y, uint32_t z,
                     Resource& source, uint32_t sourceSubresource, const Box* box);
// Whether a region copy (as copyRegionBytes takes it, already checked) writes every byte of the
// destination subresource.
bool coversSubresource(const Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                       uint32_t z, const Resource& source, uint32_t sourceSubresource, const Box* box);

} // namespace platform::gpu
