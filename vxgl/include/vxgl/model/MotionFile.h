// Reads a motion file of either format, told apart by its magic: "_A1G" (cubic curves,
// CMotionData) or "_A2G" (packed keys, CMotionData2). Null for any other magic or a file its
// reader refuses; the answer holds one reference.
#pragma once

#include "vxgl/system/Resource.h"

namespace vxgl {

class IInputStream;
class IMemoryAllocator;

CResource* readMotionFile(IInputStream& stream, IMemoryAllocator* allocator);

} // namespace vxgl
