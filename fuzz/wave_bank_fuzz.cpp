// libFuzzer target for wave banks from outside: the container heads, the checks of a bank header
// against its data size, and, for banks that pass, every lookup and a play of every sound through
// an engine without a device (voices cannot be made, so every path up to the voice is walked).
// The first two bytes split the input into the header payload and the data payload; with the
// top bit of the first byte set the two parts are read as whole ".wh2" and ".wb2" files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vxsl/soundeffects/CSeEngine.h"
#include "vxsl/soundeffects/WaveBank.h"

namespace {

void walkBank(const uint8_t* header, size_t headerSize, const uint8_t* data, size_t dataSize) {
    if (!validateWaveBank(header, headerSize, dataSize, nullptr))
        return;
    const auto* bank = reinterpret_cast<const S_WAVE_BANK_HEADER*>(header);
    size_t touched = 0;
    for (uint32_t s = 0; s < bank->soundCount; ++s) {
        if (const char* name = getSoundName(bank, s))
            touched += std::strlen(name);
        const S_WAVE_BANK_SOUND* sound = getSoundRecord(bank, s);
        if (sound == nullptr)
            continue;
        touched += size_t(getSoundSeconds(sound));
        for (uint32_t w = 0; w < sound->waveCount; ++w) {
            const S_WAVE_BANK_WAVE* wave = getWaveRecord(sound, w);
            WaveBankFormat format;
            buildWaveFormat(*wave, &format);
            if (wave->dataSize != 0)
                touched += data[wave->dataOffset] + data[size_t(wave->dataOffset) + wave->dataSize - 1];
        }
    }

    using namespace vxsl::impl::se;
    const S_SE_MANAGER_DESC desc{0, 1, 1, 8, 8, 0};
    std::vector<uint8_t> memory(CSeEngine::getMemorySize(desc) + 16);
    void* aligned = memory.data() + (16 - reinterpret_cast<uintptr_t>(memory.data()) % 16) % 16;
    CSeEngine engine(nullptr);
    if (engine.initialize(desc, aligned) != 0 || engine.loadBank(0, 0, header, data) != 0)
        return;
    for (uint32_t s = 0; s < bank->soundCount && s < 300; ++s) {
        S_SE_PLAY_PARAM param;
        param.sound = uint8_t(s);
        param.startOffset = int32_t(touched % 5000);
        engine.play(param);
        engine.play3D(param);
        S_SOUND_INFO info;
        info.mask = 3;
        engine.getSoundInfo(0, 0, s, 0, &info);
        int32_t ms;
        engine.getSoundLength(0, 0, s, 0, &ms);
        engine.update();
    }
    engine.unloadBank(0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 2)
        return 0;
    const bool files = (input[0] & 0x80) != 0;
    const size_t split = std::min<size_t>(size - 2, size_t(input[0] & 0x7F) << 8 | input[1]);
    // Copies, so reads past either part are seen by the sanitizer.
    const std::vector<uint8_t> first(input + 2, input + 2 + split);
    const std::vector<uint8_t> second(input + 2 + split, input + size);
    if (!files) {
        walkBank(first.data(), first.size(), second.data(), second.size());
        return 0;
    }
    const uint8_t* header = nullptr;
    const uint8_t* data = nullptr;
    size_t headerSize = 0, dataSize = 0;
    if (openWaveBankFile(first.data(), first.size(), kWaveBankHeaderFileMagic, &header, &headerSize,
                         nullptr) &&
        openWaveBankFile(second.data(), second.size(), kWaveBankDataFileMagic, &data, &dataSize, nullptr))
        walkBank(header, headerSize, data, dataSize);
    return 0;
}
