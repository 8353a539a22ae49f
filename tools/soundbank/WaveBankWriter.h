// Writes wave banks as the sound library reads them: the bank header payload (sounds, waves,
// optional names) and the bank data payload, each wrapped in its container file (".wh2" with
// "_HBW", ".wb2" with "_DBW"). Waves are given as 16-bit PCM and stored as PCM or MS ADPCM
// (encoded by libsndfile). Also lists a bank and decodes ADPCM through libsndfile for checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundbank {

struct WaveSpec {
    uint32_t sampleRate = 48000;
    uint32_t channels = 1;
    bool adpcm = false;
    std::vector<int16_t> samples; // interleaved 16-bit PCM
    uint32_t speakerMask = 0;
    uint32_t loopStart = 0;
    uint8_t flags = 0;
    uint8_t variation = 0;
    uint8_t lfeLevel = 100; // hundredths
    uint8_t sendLevel = 0;  // hundredths
    float volume = 1.0f, volumeRandom = 0.0f;
    float pitch = 0.0f, pitchRandom = 0.0f;
    float pan = 0.0f, panFrontBack = -1.0f; // front: the front pair
    int32_t cutoff = 0;
    uint32_t cutoffRandom = 0;
    int32_t delay = 0;
    uint32_t delayRandom = 0;
    // Overrides for malformed fixtures (0: computed).
    uint32_t forceLength = 0;
    uint32_t forceDataOffset = 0;
    uint32_t forceDataSize = 0;
    bool zeroRate = false;
};

struct SoundSpec {
    bool present = true; // false: an empty sound number (offset 0)
    std::string name;
    uint16_t flags = 0;
    uint8_t priority = 0;
    uint8_t instanceLimit = 0;
    uint8_t limitClass = 0;
    uint8_t classLimit = 0;
    uint8_t variationCount = 0;
    float minDistance = 1.0f, maxDistance = 100.0f, distanceFilter = 0.0f;
    int32_t playTime = 0;
    uint32_t playTimeRandom = 0;
    int32_t fadeIn = 0;
    uint32_t fadeInRandom = 0;
    int32_t fadeOut = 0;
    uint32_t fadeOutRandom = 0;
    // With flag 0x4000 the record carries these sizes (0: the standard 48 and 72).
    uint16_t headSize = 0;
    uint16_t waveSize = 0;
    std::vector<WaveSpec> waves;
};

struct BankSpec {
    uint8_t priorityBias = 0;
    float volume = 1.0f;
    uint32_t outputKind = 0;
    bool names = false;
    std::vector<SoundSpec> sounds;
};

struct BuiltBank {
    std::vector<uint8_t> header; // the header payload
    std::vector<uint8_t> data;   // the data payload
};

// False with a reason when a wave cannot be stored (ADPCM encoding failed, sizes out of range).
bool buildWaveBank(const BankSpec& spec, BuiltBank* out, std::string* error);
// A container file around a payload: magic "_HBW" for headers, "_DBW" for data.
std::vector<uint8_t> wrapHeaderFile(const std::vector<uint8_t>& payload);
std::vector<uint8_t> wrapDataFile(const std::vector<uint8_t>& payload);
// Both files next to each other: <base>.wh2 and <base>.wb2.
bool writeWaveBankFiles(const BuiltBank& bank, const std::string& base, std::string* error);

// MS ADPCM through libsndfile: the blocks of the data chunk, the block shape and frame count.
struct AdpcmStream {
    std::vector<uint8_t> blocks;
    uint32_t blockAlign = 0;
    uint32_t samplesPerBlock = 0;
    uint32_t frames = 0;
};
bool encodeAdpcm(const std::vector<int16_t>& samples, uint32_t channels, uint32_t sampleRate,
                 AdpcmStream* out, std::string* error);
// libsndfile's decode of the blocks (whole blocks, padding included).
bool decodeAdpcmReference(const AdpcmStream& stream, uint32_t channels, uint32_t sampleRate,
                          std::vector<int16_t>* out, std::string* error);

// A readable listing of a bank's sounds and waves; false with a reason for a bank that fails its checks.
bool listWaveBank(const std::vector<uint8_t>& headerFile, const std::vector<uint8_t>& dataFile,
                  std::string* listing);

} // namespace soundbank
