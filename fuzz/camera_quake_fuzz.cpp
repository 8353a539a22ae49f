// Fuzzes the camera-shake pattern reader: any text either builds a table within its bounds, with
// every channel playing 1 to 16 keys, or leaves it empty; the first patterns then play a few
// frames.
#include <cmath>
#include <cstdint>

#include "FuzzFrameworkSupport.h"
#include "camera/CameraQuakeData.h"
#include "camera/CameraQuakePattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::setUpFramework(false);
    loadCameraQuakeDataFromMemory(reinterpret_cast<const char*>(data), size);
    // The table's size: the first pattern id that answers no entry, never past the bound.
    int count = 0;
    while (count <= kMaxCameraQuakePatterns && getCameraQuakeData(count) != nullptr)
        ++count;
    if (count > kMaxCameraQuakePatterns || getCameraQuakeData(-1) != nullptr)
        __builtin_trap();
    for (int id = 0; id < count && id < 8; ++id) {
        const CameraQuakeEntry* entry = getCameraQuakeData(id);
        for (const CurveDataEntry& channel : entry->channels)
            if (channel.num < 1 || channel.num > kCurveDataKeySlots)
                __builtin_trap();
        CameraQuakePattern pattern;
        pattern.start(id, 0.5f);
        CameraShakeBlock block;
        for (int frame = 0; frame < 4; ++frame) {
            pattern.update(1.0f / 60.0f);
            pattern.fillShakeBlock(block);
        }
    }
    releaseCameraQuakeData();
    return 0;
}
