// Fuzzes stream sets from outside: the head (magic, version, sizes, stream count, offset table)
// read by the sound device, kept whole in memory, and then every stream of an accepted set handed
// to the real stream readers for its description. Counts and sizes that disagree with the data
// must be refused before anything is sized from them, and every read must stay inside the set.
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/frontend/SoundStreamset.h"
#include "vxgl/system/System.h"
#include "vxsl/calls/SoundCalls.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint64_t kEngineBytes = 16u << 20;
// Streams looked at per set, so a huge count costs no more than a few.
constexpr uint32_t kStreamsLookedAt = 8;

// One engine system and sound device for the whole run.
vxgl::CSoundDevice* device() {
    static vxgl::CSoundDevice* soundDevice = [] {
        const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
        if (vxgl::createSystem(std::malloc(kEngineBytes), kEngineBytes, &desc) == nullptr)
            std::abort();
        vxgl::CSoundDevice* created = vxgl::createSoundDevice(0, vxgl::S_SOUND_DEVICE_DESC{}, nullptr);
        if (created == nullptr)
            std::abort();
        return created;
    }();
    return soundDevice;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::CSoundStreamset* set = device()->createStreamSetInMemory(&stream, nullptr);
    if (set == nullptr)
        return 0;
    uint64_t frames = 0;
    for (uint32_t i = 0; i < set->getStreamCount() && i < kStreamsLookedAt; ++i) {
        S_STREAM_INFO info;
        int32_t result = 0;
        if (vxslStreamGetInfo(set->getFile(), set->getStreamOffset(i), &info, &result) == 0)
            frames += info.totalFrames;
    }
    set->release();
    return frames == 1 ? 1 : 0;
}
