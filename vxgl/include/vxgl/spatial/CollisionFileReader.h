// The collision engine's reader of collision files: one image from a stream made into the list of
// objects it describes (primitive shapes, one mesh or one convex hull).
#pragma once

#include <string>

#include "vxgl/spatial/CollisionObjectList.h"

namespace vxgl {

class CCollisionEngine;
class IInputStream;

// A list (reference count 1) of the file's objects, or null when the file is refused (error says
// why) or storage cannot be had. computePlanes gives a mesh one precomputed plane per triangle.
CCollisionObjectList* readCollisionFile(CCollisionEngine& context, IInputStream* stream, bool computePlanes,
                                        std::string* error = nullptr);
// The same from an image of size bytes in memory, checked first; the image is not kept.
CCollisionObjectList* parseCollisionFile(CCollisionEngine& context, const void* image, uint64_t size,
                                         bool computePlanes, std::string* error = nullptr);

} // namespace vxgl
