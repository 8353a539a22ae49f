// Swing controller: set-up and the recorded frame operations.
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

void CSwingStd::step(float dt, bool reset) {
    ++stepCount;
    lastStepTime = dt;
    lastStepReset = reset ? 1 : 0;
}

void CSwingStd::resetNow() { ++resetNowCount; }

void CSwingStd::markForReset() { ++markCount; }

void CSwingStd::setChainsEnabled(bool enabled) { chainsDisabled = enabled ? 0 : 1; }

void CSwingStd::recordWind(const Vector4& sample, float dt, bool) {
    windTime += dt;
    while (windTime >= kWindSampleSeconds) {
        windTime -= kWindSampleSeconds;
        for (int i = 0; i < 4; ++i)
            wind[windHead][i] = sample[i];
        windHead = (windHead + 1) % kWindSamples;
        if (windCount < kWindSamples)
            ++windCount;
    }
}

} // namespace vxgl
