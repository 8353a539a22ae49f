// Hierarchy ("HVB_") images from outside made into CBvhResource objects. The image is checked once,
// here, so that the mesh queries can walk it without further tests: the walks recurse once per
// tree level and visit every child a node names.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/spatial/BvhResource.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

// Levels a hierarchy may have; the walks keep eight candidates per level on the stack.
inline constexpr uint32_t kBvhMaxDepth = 128;
inline constexpr uint32_t kBvhMaxChildCount = 8;

// True when size bytes at image hold a hierarchy the mesh queries can walk safely: magic, version
// (50 or above), an image size that is a multiple of 16 within the bytes given, at least one node,
// every table inside the image and aligned, leaf triangle ranges within the triangle table, vertex
// indices below the vertex count, at most 8 children per node, each child after its parent and
// named by one parent only, and at most kBvhMaxDepth levels. On false, error (when given) says why.
bool checkBvhImage(const void* image, uint64_t size, std::string* error = nullptr);

// A resource (count 1) holding a copy of a checked image, allocation tag category 28. With
// computePlanes a plane per triangle follows the image (planeOffset = imageSize); without it the
// plane offset is 0 whatever the image held. Null when the check or the allocation fails.
CBvhResource* createBvhResourceFromImage(const void* image, uint64_t size, IMemoryAllocator* allocator,
                                         bool computePlanes, std::string* error = nullptr);

} // namespace vxgl
