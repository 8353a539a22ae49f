// Loaders of the three collision data images read from streams: the collision file ("OC1G": a list
// of primitive shape records, one mesh or one convex hull), the hierarchy image ("HVB_") and the hull
// image ("HLP_"). Each image is loaded whole behind a caller-chosen prefix (room for the caller's
// resource object) and checked once, here, so that the readers after it can trust every size, type
// byte and index in it. A refused image leaves nothing allocated.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

class IInputStream;

inline constexpr uint32_t kCollisionFileMagic = 0x4731434Fu; // "OC1G"
inline constexpr uint32_t kCollisionFileVersion = 50;
inline constexpr uint64_t kCollisionFileHeaderSize = 16;
// Largest collision file and hierarchy image accepted.
inline constexpr uint64_t kCollisionImageMaxSize = 64ull << 20;
// Largest prefix a caller may ask for in front of an image.
inline constexpr uint64_t kCollisionImageMaxPrefix = 4096;
inline constexpr int16_t kCollisionImageAllocCategory = 28;

// Header fields of a collision file.
struct S_COLLISION_FILE_LAYOUT {
    int32_t shapeCount;
    uint8_t content;
    // Offset of the content: behind the header and the extra block.
    uint64_t contentOffset;
    uint64_t totalSize;
};

// Content byte values; any other value is a list of primitive shapes.
inline constexpr uint8_t kCollisionFileMesh = 1;
inline constexpr uint8_t kCollisionFileHull = 2;

// True when size bytes at image hold a collision file whose content can be read safely: version,
// shape count 1 to 127, a non-negative extra block, a total size within the bytes given, an embedded
// hierarchy or hull image that passes its own check, or type bytes and records that lie inside the
// file. layout (when given) receives the header's fields; error (when given) says what is wrong.
bool checkCollisionFileImage(const void* image, uint64_t size, S_COLLISION_FILE_LAYOUT* layout = nullptr,
                             std::string* error = nullptr);

// A block of prefix bytes followed by the checked image, alignment 16, from allocator; the caller
// frees it through the same allocator. Null on a short read, a wrong magic, a version below the
// limit, a bad size, a failed check or failed storage.
void* loadCollisionFileImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t prefix,
                             std::string* error = nullptr);
void* loadBvhImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t prefix, std::string* error = nullptr);
void* loadHullImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t prefix, std::string* error = nullptr);

} // namespace vxgl
