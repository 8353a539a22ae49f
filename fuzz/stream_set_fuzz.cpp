// Fuzzes the stream set head reader of the sound device: the input is the head (magic, version,
// sizes, stream count, offset table). Counts and sizes that disagree with the data must be refused
// before the offset table is read, and every accepted head must answer its offsets in bounds.
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/SoundDevice.h"
#include "vxgl/SoundStreamset.h"
#include "vxgl/system/System.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint64_t kEngineBytes = 16u << 20;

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
    vxgl::CSoundStreamset* set = device()->createStreamSetFromPath(&stream, "ROOT:fuzz.g1l", 0, nullptr);
    if (set == nullptr)
        return 0;
    uint64_t sum = 0;
    for (uint32_t i = 0; i <= set->getStreamCount(); ++i)
        sum += set->getStreamOffset(i);
    set->release();
    return sum == 1 ? 1 : 0;
}
