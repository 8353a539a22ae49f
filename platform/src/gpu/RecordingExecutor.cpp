// The recorder (see RecordingExecutor.h).
#include "RecordingExecutor.h"

#include "ResourceBytes.h"

namespace platform::gpu {

void RecordingExecutor::adopt(Resource& resource, const std::vector<bool>&) {
    // Every subresource's bytes exist from the start: they are all the recorder has of it.
    resource.makeAllBytes();
}

// The moved bytes replace the subresource's whole storage, so they must cover all of it, not just
// a changed part.
void RecordingExecutor::update(Resource& resource, uint32_t subresource, DeviceBytes bytes) {
    resource.overwrite(subresource) = std::move(bytes);
}

// The float colour goes unused: the clear writes the already encoded texel, usually as a waiting
// fill.
void RecordingExecutor::clearColor(View& view, const float*, std::span<const uint8_t> texel) {
    clearColorBytes(view, texel);
}

void RecordingExecutor::clearDepthStencil(View& view, uint32_t flags, float depth, uint8_t stencil) {
    clearDepthStencilBytes(view, flags, depth, stencil);
}

// Walks the source's subresources by index, so the destination needs at least as many.
void RecordingExecutor::copyResource(Resource& destination, Resource& source) {
    copyResourceBytes(destination, source);
}

// Offsets are in texels: in a block-compressed texture x = 8 lands at block 2. A null box takes
// the whole source subresource.
void RecordingExecutor::copyRegion(Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                                   uint32_t z, Resource& source, uint32_t sourceSubresource, const Box* box) {
    copyRegionBytes(destination, destinationSubresource, x, y, z, source, sourceSubresource, box);
}

} // namespace platform::gpu
