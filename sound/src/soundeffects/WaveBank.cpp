// Wave bank container files, the checks of untrusted banks, the lookups and the voice format.
#include "vxsl/soundeffects/WaveBank.h"

#include <cstring>

namespace {

template <class T> T readBankValue(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

const uint8_t* bankBytes(const S_WAVE_BANK_HEADER* header) {
    return reinterpret_cast<const uint8_t*>(header);
}

bool bankFault(std::string* reason, const std::string& text) {
    if (reason != nullptr)
        *reason = text;
    return false;
}

// [offset, offset + length) inside [0, size), without overflow.
bool bankRangeInside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

} // namespace

uint32_t waveSpeakerMask(const S_WAVE_BANK_WAVE& w) {
    if (w.speakerMask == 16)
        return platform::SPEAKER_SIDE_LEFT;
    if (w.speakerMask == 32)
        return platform::SPEAKER_SIDE_RIGHT;
    return w.speakerMask;
}

bool openWaveBankFile(const uint8_t* bytes, size_t size, uint32_t magic, const uint8_t** payload,
                      size_t* payloadSize, std::string* reason) {
    if (bytes == nullptr || size < sizeof(S_WAVE_BANK_FILE_HEAD))
        return bankFault(reason, "file shorter than its head");
    const auto head = readBankValue<S_WAVE_BANK_FILE_HEAD>(bytes);
    if (head.magic != magic)
        return bankFault(reason, "wrong file magic");
    if (head.version != kWaveBankFileVersion)
        return bankFault(reason, "unknown file version");
    if (head.totalSize < sizeof head || head.totalSize > size)
        return bankFault(reason, "file shorter than announced");
    *payload = bytes + sizeof head;
    *payloadSize = head.totalSize - sizeof head;
    return true;
}

bool validateWaveBank(const uint8_t* header, size_t headerSize, size_t dataSize, std::string* reason) {
    if (header == nullptr || headerSize < sizeof(S_WAVE_BANK_HEADER))
        return bankFault(reason, "bank header too short");
    const auto bank = readBankValue<S_WAVE_BANK_HEADER>(header);
    if (bank.magic != kWaveBankMagic)
        return bankFault(reason, "not a VWB2 bank");
    const uint32_t count = bank.soundCount;
    if (!bankRangeInside(sizeof bank, uint64_t(count) * 4, headerSize))
        return bankFault(reason, "sound offset table outside the header");
    for (uint32_t s = 0; s < count; ++s) {
        const uint32_t offset = readBankValue<uint32_t>(header + sizeof bank + 4 * s);
        if (offset == 0)
            continue;
        const std::string at = "sound " + std::to_string(s) + ": ";
        if (!bankRangeInside(offset, kWaveBankSoundHeadSize, headerSize))
            return bankFault(reason, at + "record outside the header");
        const auto sound = readBankValue<S_WAVE_BANK_SOUND>(header + offset);
        uint32_t headSize = kWaveBankSoundHeadSize;
        uint32_t waveSize = kWaveBankWaveSize;
        if (sound.flags & kSoundSizedRecords) {
            if (!bankRangeInside(offset, kWaveBankSoundHeadSize + 4, headerSize))
                return bankFault(reason, at + "record sizes outside the header");
            headSize = readBankValue<uint16_t>(header + offset + 44);
            waveSize = readBankValue<uint16_t>(header + offset + 46);
            if (headSize < kWaveBankSoundHeadSize + 4 || waveSize < kWaveBankWaveSize)
                return bankFault(reason, at + "record sizes below the standard ones");
        }
        if (!bankRangeInside(offset, headSize + uint64_t(sound.waveCount) * waveSize, headerSize))
            return bankFault(reason, at + "wave records outside the header");
        for (uint32_t w = 0; w < sound.waveCount; ++w) {
            const auto wave =
                readBankValue<S_WAVE_BANK_WAVE>(header + offset + headSize + uint64_t(w) * waveSize);
            const std::string waveAt = at + "wave " + std::to_string(w) + ": ";
            if (waveSampleRate(wave) == 0)
                return bankFault(reason, waveAt + "sample rate 0");
            if (waveCodec(wave) == kWaveCodecAdpcm && (wave.blockSize == 0 || wave.samplesPerBlock == 0))
                return bankFault(reason, waveAt + "ADPCM block shape 0");
            if (!bankRangeInside(wave.dataOffset, wave.dataSize, dataSize))
                return bankFault(reason, waveAt + "data outside the data file");
            // The frame count drives start offsets and the loop region of the voice's buffer, so
            // it must not claim more frames than the wave's data holds.
            const uint64_t held =
                waveCodec(wave) == kWaveCodecAdpcm
                    ? uint64_t(wave.dataSize / wave.blockSize) * wave.samplesPerBlock
                    : (waveChannels(wave) != 0 ? wave.dataSize / (uint64_t(waveChannels(wave)) * 2) : 0);
            if (waveCodec(wave) <= kWaveCodecAdpcm && wave.length > held)
                return bankFault(reason, waveAt + "length past its data");
        }
    }
    if (bank.nameBlockOffset != 0) {
        if (!bankRangeInside(bank.nameBlockOffset, sizeof(S_WAVE_BANK_NAME_BLOCK), headerSize))
            return bankFault(reason, "name block outside the header");
        const auto block = readBankValue<S_WAVE_BANK_NAME_BLOCK>(header + bank.nameBlockOffset);
        if (block.magic == kWaveBankNamesMagic) {
            const uint64_t table = uint64_t(bank.nameBlockOffset) + block.tableOffset;
            const uint32_t named = count < kWaveBankRememberedSounds ? count : kWaveBankRememberedSounds;
            if (block.recordSize < sizeof(S_WAVE_BANK_NAME_RECORD) ||
                !bankRangeInside(table, uint64_t(named) * block.recordSize, headerSize))
                return bankFault(reason, "name records outside the header");
            for (uint32_t s = 0; s < named; ++s) {
                const uint64_t record = table + uint64_t(s) * block.recordSize;
                const uint32_t nameOffset = readBankValue<uint32_t>(header + record);
                if (nameOffset == 0)
                    continue;
                const uint64_t name = record + nameOffset;
                if (name >= headerSize || std::memchr(header + name, 0, headerSize - name) == nullptr)
                    return bankFault(reason,
                                     "sound " + std::to_string(s) + ": name does not end inside the header");
            }
        }
    }
    return true;
}

const S_WAVE_BANK_NAME_BLOCK* findNameBlock(const S_WAVE_BANK_HEADER* header) {
    if (header == nullptr || header->nameBlockOffset == 0)
        return nullptr;
    const auto* block =
        reinterpret_cast<const S_WAVE_BANK_NAME_BLOCK*>(bankBytes(header) + header->nameBlockOffset);
    return block->magic == kWaveBankNamesMagic ? block : nullptr;
}

const S_WAVE_BANK_NAME_RECORD* findNameRecord(const S_WAVE_BANK_HEADER* header, uint32_t sound) {
    const S_WAVE_BANK_NAME_BLOCK* block = findNameBlock(header);
    if (block == nullptr || sound >= header->soundCount || sound >= kWaveBankRememberedSounds)
        return nullptr;
    return reinterpret_cast<const S_WAVE_BANK_NAME_RECORD*>(
        reinterpret_cast<const uint8_t*>(block) + block->tableOffset + uint64_t(sound) * block->recordSize);
}

const char* getSoundName(const S_WAVE_BANK_HEADER* header, uint32_t sound) {
    const S_WAVE_BANK_NAME_RECORD* record = findNameRecord(header, sound);
    if (record == nullptr || record->nameOffset == 0)
        return nullptr;
    return reinterpret_cast<const char*>(record) + record->nameOffset;
}

const S_WAVE_BANK_SOUND* getSoundRecord(const S_WAVE_BANK_HEADER* header, uint32_t sound) {
    if (header == nullptr || sound >= header->soundCount)
        return nullptr;
    const uint32_t offset =
        readBankValue<uint32_t>(bankBytes(header) + sizeof(S_WAVE_BANK_HEADER) + 4 * sound);
    if (offset == 0)
        return nullptr;
    return reinterpret_cast<const S_WAVE_BANK_SOUND*>(bankBytes(header) + offset);
}

uint32_t soundHeadSize(const S_WAVE_BANK_SOUND* sound) {
    if (sound->flags & kSoundSizedRecords)
        return readBankValue<uint16_t>(reinterpret_cast<const uint8_t*>(sound) + 44);
    return kWaveBankSoundHeadSize;
}

uint32_t soundWaveSize(const S_WAVE_BANK_SOUND* sound) {
    if (sound->flags & kSoundSizedRecords)
        return readBankValue<uint16_t>(reinterpret_cast<const uint8_t*>(sound) + 46);
    return kWaveBankWaveSize;
}

const S_WAVE_BANK_WAVE* getWaveRecord(const S_WAVE_BANK_SOUND* sound, uint32_t wave) {
    if (sound == nullptr || wave >= sound->waveCount)
        return nullptr;
    return reinterpret_cast<const S_WAVE_BANK_WAVE*>(reinterpret_cast<const uint8_t*>(sound) +
                                                     soundHeadSize(sound) +
                                                     uint64_t(wave) * soundWaveSize(sound));
}

double getSoundSeconds(const S_WAVE_BANK_SOUND* sound) {
    double longest = 0.0;
    for (uint32_t w = 0; sound != nullptr && w < sound->waveCount; ++w) {
        const S_WAVE_BANK_WAVE* wave = getWaveRecord(sound, w);
        const uint32_t rate = waveSampleRate(*wave);
        if (rate != 0 && double(wave->length) / rate > longest)
            longest = double(wave->length) / rate;
    }
    return longest;
}

bool buildWaveFormat(const S_WAVE_BANK_WAVE& wave, WaveBankFormat* out) {
    using namespace platform;
    std::memset(out, 0, sizeof *out);
    const uint32_t channels = waveChannels(wave);
    const uint32_t rate = waveSampleRate(wave);
    WAVEFORMATEX& f = out->base;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = uint16_t(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = uint16_t(channels * 2);
    f.nAvgBytesPerSec = rate * channels * 2;
    f.cbSize = 0;
    switch (waveCodec(wave)) {
    case kWaveCodecPcm16: {
        uint32_t mask = waveSpeakerMask(wave);
        if (mask == 0)
            mask = channels == 4 ? 0x33u : channels == 6 ? 0x60Fu : 0u;
        if (mask != 0) {
            f.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
            f.cbSize = 22;
            out->extensible.wValidBitsPerSample = 16;
            out->extensible.dwChannelMask = mask;
            out->extensible.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        }
        return true;
    }
    case kWaveCodecAdpcm:
        out->adpcm = makeAdpcmFormat(channels, rate, wave.blockSize, wave.samplesPerBlock);
        return true;
    default:
        return false;
    }
}
