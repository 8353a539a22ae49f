// Swing controller stand-in.
#include "vxgl/model/SwingStd.h"

#include "vxgl/system/StandInLog.h"

namespace vxgl {

bool CSwingStd::init(CSwingStd* controller, const uint8_t* data, uint32_t length, void* modelObject,
                     IMemoryAllocator* allocator) {
    standInLog().add("swing.init");
    if (controller == nullptr || data == nullptr || length < kHeadBytes)
        return false;
    controller->data = data + kHeadBytes;
    controller->length = length - kHeadBytes;
    controller->modelObject = modelObject;
    controller->allocator = allocator;
    return true;
}

} // namespace vxgl
