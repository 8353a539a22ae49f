// Fuzzes the engine's wave bank file loaders: the header (".wh2", "_HBW") and data (".wb2",
// "_DBW") files read whole from a stream into their resources. The first two bytes give the
// header file's length; the rest is the data file. A size field larger than the stream, or below
// the fixed head, must give no resource and leave no memory behind.
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/frontend/SoundBank.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/system/System.h"
#include "vxsl/soundeffects/WaveBank.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint64_t kEngineBytes = 16u << 20;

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
    if (size < 2)
        return 0;
    const size_t headerBytes = std::min(size - 2, size_t(data[0]) << 8 | data[1]);
    vxgl::CByteArrayInputStream headerStream;
    headerStream.setBuffer(data + 2, 0, headerBytes);
    vxgl::CByteArrayInputStream dataStream;
    dataStream.setBuffer(data + 2 + headerBytes, 0, size - 2 - headerBytes);
    vxgl::CSoundBankHeaderData* header = device()->loadBankHeader(&headerStream, nullptr);
    vxgl::CSoundBankData* bank = device()->loadBankData(&dataStream, nullptr);
    int checked = 0;
    if (header != nullptr && bank != nullptr)
        checked = validateWaveBank(header->getPayload(), size_t(header->getPayloadSize()), size_t(bank->getPayloadSize()),
                                   nullptr)
                      ? 1
                      : 0;
    if (header != nullptr)
        header->release();
    if (bank != nullptr)
        bank->release();
    return checked == 2 ? 1 : 0;
}
