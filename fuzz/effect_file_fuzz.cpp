// Fuzzes effect files: the file is refused, or its effect set is built (from the kept image when the
// first byte is even, straight from a stream when it is odd) and every effect is stepped 30 frames
// and released; the heap holds nothing after.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzTrackingHeap.h"
#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectData.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/StandInLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Refusals log a line each; the log would cost more than the checks.
    static const bool quiet = (vxgl::setLogFlags(0), true);
    (void)quiet;
    if (size < 1)
        return 0;
    fuzzsupport::TrackingHeap heap;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 1, size - 1);
    std::vector<vxgl::EffectContainerRead> containers;
    vxgl::CEffectData* effectData = nullptr;
    if ((data[0] & 1) == 0) {
        effectData = vxgl::CEffectData::CreateEffectData(&stream, &heap);
        if (effectData != nullptr)
            vxgl::readEffectSet(*effectData, &heap, nullptr, &containers);
    } else {
        vxgl::readEffectSetFromStream(&stream, &heap, nullptr, &containers, nullptr);
    }
    for (vxgl::EffectContainerRead& container : containers) {
        for (vxgl::CEffect* effect : container.effects) {
            for (int frame = 0; frame < 30; ++frame) {
                if (frame == 5)
                    effect->sendMessage(0xFF009301u, 0);
                effect->update(1.0f / 30.0f);
                effect->isAlive();
            }
            effect->release();
        }
    }
    if (effectData != nullptr)
        effectData->release();
    vxgl::standInLog().clear();
    if (heap.live() != 0)
        std::abort();
    return 0;
}
