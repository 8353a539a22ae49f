// Wave banks: the two container files (a ".wh2" bank header file and a ".wb2" bank data file),
// the bank header with its sound and wave records and optional name block, the runtime bank table
// of the sound-effect engine, the checks a bank from outside must pass, and the lookups the
// engine makes on it. All values are little-endian; offsets of 0 mean absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/AudioAdpcm.h"
#include "platform/audio/AudioFormat.h"

inline constexpr uint32_t kWaveBankHeaderFileMagic = 0x5742485F; // "_HBW"
inline constexpr uint32_t kWaveBankDataFileMagic = 0x5742445F;   // "_DBW"
inline constexpr uint32_t kWaveBankFileVersion = 0x30303030;     // "0000"
inline constexpr uint32_t kWaveBankMagic = 0x32425756;           // "VWB2"
inline constexpr uint32_t kWaveBankNamesMagic = 0x42444448;      // "HDDB"

inline constexpr uint32_t kWaveBankSoundHeadSize = 44;
inline constexpr uint32_t kWaveBankWaveSize = 72;
inline constexpr uint32_t kWaveBankRememberedSounds = 128; // sound numbers whose variation is remembered
inline constexpr uint32_t kWaveBankNameCapacity = 256;

// Sound flags.
enum : uint16_t {
    kSoundLoops = 0x0001,
    kSoundNoSteal = 0x0010,
    kSoundVariations = 0x0020,
    kSoundSpread3D = 0x0040,
    kSoundChoiceMask = 0x3000,
    kSoundChoiceRandom = 0x0000,
    kSoundChoiceNotPrevious = 0x1000,
    kSoundChoiceInTurn = 0x2000,
    kSoundChoiceFirst = 0x3000,
    kSoundSizedRecords = 0x4000,
};

// Wave flags.
enum : uint8_t {
    kWaveLoops = 0x01,
    kWaveLinkedRandom = 0x10,
    kWaveIgnorePan = 0x20,
    kWaveSpread = 0x40,
};

enum : uint32_t { kWaveCodecPcm16 = 0, kWaveCodecAdpcm = 1 };

#pragma pack(push, 1)
struct S_WAVE_BANK_FILE_HEAD {
    uint32_t magic;
    uint32_t version;
    uint32_t totalSize;
};

struct S_WAVE_BANK_HEADER {
    uint32_t magic;
    uint8_t reserved0;
    uint8_t priorityBias;
    uint16_t soundCount;
    uint32_t reserved1;
    float volume;
    uint32_t outputKind;
    uint32_t nameBlockOffset;
    // followed by soundCount uint32 sound offsets
};

struct S_WAVE_BANK_SOUND {
    uint16_t flags;
    uint8_t priority;
    uint8_t waveCount;
    uint8_t instanceLimit;
    uint8_t limitClass;
    uint8_t classLimit;
    uint8_t variationCount;
    float minDistance;
    float maxDistance;
    float distanceFilter;
    int32_t playTime;
    uint32_t playTimeRandom;
    int32_t fadeIn;
    uint32_t fadeInRandom;
    int32_t fadeOut;
    uint32_t fadeOutRandom;
    // with kSoundSizedRecords: uint16 head size, uint16 wave record size
};

struct S_WAVE_BANK_WAVE {
    uint32_t format; // bits 0-19 rate, 20-23 codec, 24-31 channels
    uint16_t blockSize;
    uint16_t samplesPerBlock;
    uint32_t speakerMask;
    uint32_t length; // frames
    uint32_t dataOffset;
    uint32_t dataSize;
    uint32_t loopStart;
    uint8_t flags;
    uint8_t variation; // bits 0-4
    uint8_t lfeLevel;  // hundredths
    uint8_t sendLevel; // hundredths
    float volume;
    float volumeRandom;
    float pitch;
    float pitchRandom;
    float pan;
    float panFrontBack;
    int32_t cutoff;
    uint32_t cutoffRandom;
    int32_t delay;
    uint32_t delayRandom;
};

struct S_WAVE_BANK_NAME_BLOCK {
    uint32_t magic;
    uint32_t reserved;
    uint32_t tableOffset;
    uint32_t recordSize;
};

struct S_WAVE_BANK_NAME_RECORD {
    uint32_t nameOffset;
};
#pragma pack(pop)

static_assert(sizeof(S_WAVE_BANK_HEADER) == 24);
static_assert(sizeof(S_WAVE_BANK_SOUND) == kWaveBankSoundHeadSize);
static_assert(sizeof(S_WAVE_BANK_WAVE) == kWaveBankWaveSize);

inline uint32_t waveSampleRate(const S_WAVE_BANK_WAVE& w) {
    return w.format & 0xFFFFFu;
}
inline uint32_t waveCodec(const S_WAVE_BANK_WAVE& w) {
    return (w.format >> 20) & 0xFu;
}
inline uint32_t waveChannels(const S_WAVE_BANK_WAVE& w) {
    return w.format >> 24;
}
// The speaker mask with the two short forms widened (16: side left, 32: side right).
uint32_t waveSpeakerMask(const S_WAVE_BANK_WAVE& w);

// One group of the engine's bank table.
struct S_BANK_SLOT;
struct S_BANK_GROUP {
    uint8_t index = 0;
    uint8_t priorityBias = 0;
    uint8_t maxInstances = 0;
    uint8_t count = 0;
    float volume = 1.0f;
    float masterFade = 1.0f;
    uint32_t volumeChanged = 0;
    S_BANK_SLOT* slots = nullptr;
    uint8_t slotCount = 0;
};

struct S_BANK_SLOT {
    const S_WAVE_BANK_HEADER* header = nullptr;
    const uint8_t* data = nullptr;
    uint8_t lastVariation[kWaveBankRememberedSounds];
    uint8_t routing = 1;
};

// ---- container files ----
// The payload of a ".wh2" (header magic) or ".wb2" (data magic) file; false with a reason for a
// wrong magic or version or a total size that disagrees with the bytes at hand.
bool openWaveBankFile(const uint8_t* bytes, size_t size, uint32_t magic, const uint8_t** payload,
                      size_t* payloadSize, std::string* reason);

// ---- checks of a bank from outside ----
// Every offset and record of the header lies inside the header payload, record sizes are at
// least the standard ones, names end inside it, each wave's data range lies inside the data
// payload, sample rates and ADPCM block shapes are non-zero. False with the first fault.
bool validateWaveBank(const uint8_t* header, size_t headerSize, size_t dataSize, std::string* reason);

// ---- lookups (each step checks its bound; a null bank answers null) ----
const S_WAVE_BANK_NAME_BLOCK* findNameBlock(const S_WAVE_BANK_HEADER* header);
const S_WAVE_BANK_NAME_RECORD* findNameRecord(const S_WAVE_BANK_HEADER* header, uint32_t sound);
const S_WAVE_BANK_SOUND* getSoundRecord(const S_WAVE_BANK_HEADER* header, uint32_t sound);
uint32_t soundHeadSize(const S_WAVE_BANK_SOUND* sound);
uint32_t soundWaveSize(const S_WAVE_BANK_SOUND* sound);
const S_WAVE_BANK_WAVE* getWaveRecord(const S_WAVE_BANK_SOUND* sound, uint32_t wave);
// The longest wave in seconds (0 for a null sound or a wave without a rate).
double getSoundSeconds(const S_WAVE_BANK_SOUND* sound);
// The sound's name or null.
const char* getSoundName(const S_WAVE_BANK_HEADER* header, uint32_t sound);
// Endless: loops with no play-time limit.
inline bool isSoundEndless(const S_WAVE_BANK_SOUND& s) {
    return (s.flags & kSoundLoops) != 0 && s.playTime == 0;
}

// The format a voice for the wave is made with (PCM, extensible PCM by speaker mask, or MS
// ADPCM); false for other codecs.
union WaveBankFormat {
    platform::WAVEFORMATEX base;
    platform::WAVEFORMATEXTENSIBLE extensible;
    platform::ADPCMWAVEFORMAT adpcm;
};
bool buildWaveFormat(const S_WAVE_BANK_WAVE& wave, WaveBankFormat* out);
