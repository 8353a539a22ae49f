// Wave bank writer, lister and the libsndfile bridge for MS ADPCM.
#include "WaveBankWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "vxsl/soundeffects/WaveBank.h"

namespace soundbank {
namespace {

// Overwrites bytes in place and grows the buffer only when the value reaches past its end, with
// any gap zero-filled. Growth can move the storage, so callers keep offsets into the buffer, not
// pointers.
void putBytes(std::vector<uint8_t>& out, size_t at, const void* value, size_t size) {
    if (out.size() < at + size)
        out.resize(at + size);
    std::memcpy(out.data() + at, value, size);
}

// The type T fixes how many bytes are stored, which is why callers spell it out for plain numbers.
// The bytes go out in the host's order, and whole record structs are copied with their memory
// layout.
template <class T> void putValue(std::vector<uint8_t>& out, size_t at, T value) {
    putBytes(out, at, &value, sizeof value);
}

// An in-memory file for libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // May lie past the end after a seek; a read there yields 0 bytes, and a write fills the gap
    // with zeros.
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) {
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}
// Any whence other than SEEK_CUR and SEEK_END counts from the start, and a negative result is
// clamped to 0. In a file of 44 bytes, SEEK_END with -4 lands on 40.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? sf_count_t(f->bytes.size()) : 0;
    f->position = std::max<sf_count_t>(0, base + offset);
    return f->position;
}
// A short count tells libsndfile that the data has ended: with 10 bytes left, a request for 16
// returns 10.
sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t available = std::max<sf_count_t>(0, sf_count_t(f->bytes.size()) - f->position);
    const sf_count_t n = std::min(count, available);
    std::memcpy(out, f->bytes.data() + f->position, size_t(n));
    f->position += n;
    return n;
}
// Writing inside the existing bytes replaces them without changing the length. libsndfile relies
// on this when it seeks back to update the sizes in the WAV header.
sf_count_t memoryWrite(const void* in, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    if (f->bytes.size() < size_t(f->position + count))
        f->bytes.resize(size_t(f->position + count));
    std::memcpy(f->bytes.data() + f->position, in, size_t(count));
    f->position += count;
    return count;
}
sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// The callbacks must stand in the order of the struct's fields: length, seek, read, write, tell.
// Each one receives the MemoryFile passed as the last argument of sf_open_virtual.
SF_VIRTUAL_IO memoryIo() {
    return SF_VIRTUAL_IO{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
}

// Assembling single bytes works at any alignment and on any host byte order; 10 02 00 00 in hex
// gives 0x210.
uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t readLe16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// A RIFF WAVE file around MS ADPCM blocks, with the standard coefficient table.
std::vector<uint8_t> adpcmWave(const AdpcmStream& stream, uint32_t channels, uint32_t rate) {
    const platform::ADPCMWAVEFORMAT format =
        platform::makeAdpcmFormat(channels, rate, stream.blockAlign, stream.samplesPerBlock);
    std::vector<uint8_t> out;
    auto add = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    const uint32_t fmtSize = sizeof format;
    const uint32_t dataSize = uint32_t(stream.blocks.size());
    // A RIFF size leaves out its own 8-byte chunk head. The terms are the WAVE tag, then head and
    // body of fmt, fact and data. With a 50-byte format and 1024 data bytes it is 1106, in a file
    // of 1114 bytes.
    const uint32_t riffSize = 4 + 8 + fmtSize + 8 + 4 + 8 + dataSize;
    add("RIFF", 4);
    add(&riffSize, 4);
    add("WAVE", 4);
    add("fmt ", 4);
    add(&fmtSize, 4);
    add(&format, fmtSize);
    add("fact", 4);
    const uint32_t factSize = 4;
    add(&factSize, 4);
    // Counts full blocks, so the padding of the last one is included: 3 blocks of 500 samples give
    // 1500 frames even if stream.frames is 1200. blockAlign must not be 0, which a successful
    // encodeAdpcm ensures.
    const uint32_t frames = stream.blocks.size() / stream.blockAlign * stream.samplesPerBlock;
    add(&frames, 4);
    add("data", 4);
    add(&dataSize, 4);
    add(stream.blocks.data(), dataSize);
    return out;
}

} // namespace

// Lets libsndfile write a complete WAV file into memory, then takes the block shape from its fmt
// chunk and the blocks from its data chunk. On failure out may already be partly filled, so use it
// only after true.
bool encodeAdpcm(const std::vector<int16_t>& samples, uint32_t channels, uint32_t sampleRate,
                 AdpcmStream* out, std::string* error) {
    // The test for 0 channels has to come first, because the remainder at the end divides by it.
    if (channels == 0 || channels > 2 || samples.size() % channels != 0) {
        *error = "MS ADPCM takes 1 or 2 channels";
        return false;
    }
    MemoryFile file;
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info{};
    info.samplerate = int(sampleRate);
    info.channels = int(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    SNDFILE* handle = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (handle == nullptr) {
        *error = std::string("libsndfile: ") + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t frames = sf_count_t(samples.size() / channels);
    const sf_count_t written = sf_writef_short(handle, samples.data(), frames);
    // Closing makes libsndfile write out the last, partly filled block and the final header sizes,
    // so file.bytes is complete only after this call.
    sf_close(handle);
    if (written != frames) {
        *error = "libsndfile wrote fewer frames than given";
        return false;
    }
    // Walk the RIFF chunks for the block shape and the data.
    const std::vector<uint8_t>& b = file.bytes;
    bool haveFormat = false;
    // The first 12 bytes are the RIFF tag, its size and the WAVE tag; chunks follow, each with a
    // 4-byte tag and a 4-byte size.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = readLe32(&b[at + 4]);
        // A chunk that claims more bytes than remain ends the walk; the check after the loop then
        // decides whether enough was found.
        if (at + 8 + size > b.size())
            break;
        // Within the fmt body, the block size is at offset 12, and the samples per block at 18
        // open the MS ADPCM extension, after the extension's size field.
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 22) {
            out->blockAlign = readLe16(&b[at + 8 + 12]);
            out->samplesPerBlock = readLe16(&b[at + 8 + 18]);
            haveFormat = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            out->blocks.assign(b.begin() + long(at + 8), b.begin() + long(at + 8 + size));
        }
        // RIFF pads chunks to an even length without counting the pad byte: a size of 7 moves on
        // by 8 + 7 + 1 = 16.
        at += 8 + size + (size & 1);
    }
    // blockAlign is tested for 0 before it is used as a divisor. The last test ensures that the
    // data consists of whole blocks.
    if (!haveFormat || out->blockAlign == 0 || out->blocks.empty() ||
        out->blocks.size() % out->blockAlign != 0) {
        *error = "libsndfile's ADPCM output has no usable blocks";
        return false;
    }
    // This is the number of frames given, not the number the blocks can hold: 1200 frames at 500
    // per block fill 3 blocks with room for 1500, but 1200 is kept.
    out->frames = uint32_t(frames);
    return true;
}

// Wraps the bare blocks in a WAV file in memory, since libsndfile needs a container to decode
// them.
bool decodeAdpcmReference(const AdpcmStream& stream, uint32_t channels, uint32_t sampleRate,
                          std::vector<int16_t>* out, std::string* error) {
    MemoryFile file;
    file.bytes = adpcmWave(stream, channels, sampleRate);
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info{};
    SNDFILE* handle = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (handle == nullptr) {
        *error = std::string("libsndfile: ") + sf_strerror(nullptr);
        return false;
    }
    out->assign(size_t(info.frames) * channels, 0);
    const sf_count_t got = sf_readf_short(handle, out->data(), info.frames);
    sf_close(handle);
    // The buffer was sized for the frames the file announces; cutting it to those actually decoded
    // keeps the zero fill out of the result.
    out->resize(size_t(got) * channels);
    return true;
}

// Fills two buffers side by side. The header gets 24 fixed bytes, a table with one 4-byte offset
// per sound, the sound and wave records, then the optional names; the data buffer gets the sample
// bytes. Table offsets count from the start of the header payload. After false, out holds a
// partial bank.
bool buildWaveBank(const BankSpec& spec, BuiltBank* out, std::string* error) {
    std::vector<uint8_t>& h = out->header;
    std::vector<uint8_t>& d = out->data;
    h.clear();
    d.clear();
    const uint32_t count = uint32_t(spec.sounds.size());
    // The count is stored in a 16-bit field, so 65535 sounds is the limit.
    if (count > 0xFFFF) {
        *error = "too many sounds";
        return false;
    }
    putValue<uint32_t>(h, 0, kWaveBankMagic);
    putValue<uint8_t>(h, 4, 0);
    putValue<uint8_t>(h, 5, spec.priorityBias);
    putValue<uint16_t>(h, 6, uint16_t(count));
    putValue<uint32_t>(h, 8, 0);
    putValue<float>(h, 12, spec.volume);
    putValue<uint32_t>(h, 16, spec.outputKind);
    // Offset of the name block; it stays 0 in a bank without names and is set at the end
    // otherwise.
    putValue<uint32_t>(h, 20, 0);
    // Reserves the offset table before any record is appended; with 3 sounds it ends at 24 + 12 =
    // 36.
    h.resize(24 + 4 * size_t(count), 0);
    for (uint32_t s = 0; s < count; ++s) {
        const SoundSpec& sound = spec.sounds[s];
        // The table slot stays 0, so the sounds after a gap keep their numbers.
        if (!sound.present)
            continue;
        // The record's wave count is a single byte.
        if (sound.waves.size() > 255) {
            *error = "a sound holds at most 255 waves";
            return false;
        }
        // Rounds up to a multiple of 4, so 37 becomes 40 while 40 stays.
        const size_t at = (h.size() + 3) & ~size_t(3);
        h.resize(at, 0);
        putValue<uint32_t>(h, 24 + 4 * size_t(s), uint32_t(at));
        // Without this flag the sizes in the spec are ignored and the library's fixed ones apply.
        const bool sized = (sound.flags & kSoundSizedRecords) != 0;
        const uint32_t headSize =
            sized ? (sound.headSize != 0 ? sound.headSize : 48u) : kWaveBankSoundHeadSize;
        const uint32_t waveSize =
            sized ? (sound.waveSize != 0 ? sound.waveSize : kWaveBankWaveSize) : kWaveBankWaveSize;
        // Makes room for the head and all its wave records at once, so the records stay
        // contiguous. With a head of 48 and waves of 72 at offset 40, two waves start at 88 and
        // 160 and the sound ends at 232.
        h.resize(at + headSize + size_t(waveSize) * sound.waves.size(), 0);
        S_WAVE_BANK_SOUND record{};
        record.flags = sound.flags;
        record.priority = sound.priority;
        record.waveCount = uint8_t(sound.waves.size());
        record.instanceLimit = sound.instanceLimit;
        record.limitClass = sound.limitClass;
        record.classLimit = sound.classLimit;
        record.variationCount = sound.variationCount;
        record.minDistance = sound.minDistance;
        record.maxDistance = sound.maxDistance;
        record.distanceFilter = sound.distanceFilter;
        record.playTime = sound.playTime;
        record.playTimeRandom = sound.playTimeRandom;
        record.fadeIn = sound.fadeIn;
        record.fadeInRandom = sound.fadeInRandom;
        record.fadeOut = sound.fadeOut;
        record.fadeOutRandom = sound.fadeOutRandom;
        putValue(h, at, record);
        if (sized) {
            putValue<uint16_t>(h, at + 44, uint16_t(headSize));
            putValue<uint16_t>(h, at + 46, uint16_t(waveSize));
        }
        for (size_t w = 0; w < sound.waves.size(); ++w) {
            const WaveSpec& wave = sound.waves[w];
            S_WAVE_BANK_WAVE r{};
            std::vector<uint8_t> bytes;
            // The lower bound of 1 avoids a division by zero for a PCM wave with 0 channels;
            // encodeAdpcm refuses that case itself.
            uint32_t frames = uint32_t(wave.samples.size() / std::max<uint32_t>(wave.channels, 1));
            if (wave.adpcm) {
                AdpcmStream stream;
                if (!encodeAdpcm(wave.samples, wave.channels, wave.sampleRate, &stream, error))
                    return false;
                bytes = std::move(stream.blocks);
                // Both values were read from 16-bit fields, so narrowing them again loses nothing.
                r.blockSize = uint16_t(stream.blockAlign);
                r.samplesPerBlock = uint16_t(stream.samplesPerBlock);
            } else {
                bytes.resize(wave.samples.size() * 2);
                std::memcpy(bytes.data(), wave.samples.data(), bytes.size());
            }
            // These are the limits of the packed format word below: 20 bits for the rate, 8 for
            // the channels. A larger rate would spill into the codec bit.
            if (wave.sampleRate > 0xFFFFF || wave.channels > 255) {
                *error = "sample rate or channel count out of range";
                return false;
            }
            // Rate in bits 0 to 19, codec in bit 20, channels from bit 24. 48000 Hz stereo ADPCM
            // gives 0xBB80 | 0x100000 | 0x2000000 = 0x210BB80.
            r.format =
                (wave.zeroRate ? 0u : wave.sampleRate) | (wave.adpcm ? 1u : 0u) << 20 | wave.channels << 24;
            r.speakerMask = wave.speakerMask;
            // For ADPCM this is still the given frame count, so the padding in the last block is
            // not part of the length.
            r.length = wave.forceLength != 0 ? wave.forceLength : frames;
            // Each wave's data starts on a 4-byte boundary of the data payload.
            const size_t dataAt = (d.size() + 3) & ~size_t(3);
            d.resize(dataAt, 0);
            d.insert(d.end(), bytes.begin(), bytes.end());
            // The force values change only what the record claims; the bytes and their place in
            // the data payload stay the same.
            r.dataOffset = wave.forceDataOffset != 0 ? wave.forceDataOffset : uint32_t(dataAt);
            r.dataSize = wave.forceDataSize != 0 ? wave.forceDataSize : uint32_t(bytes.size());
            r.loopStart = wave.loopStart;
            r.flags = wave.flags;
            r.variation = wave.variation;
            r.lfeLevel = wave.lfeLevel;
            r.sendLevel = wave.sendLevel;
            r.volume = wave.volume;
            r.volumeRandom = wave.volumeRandom;
            r.pitch = wave.pitch;
            r.pitchRandom = wave.pitchRandom;
            r.pan = wave.pan;
            r.panFrontBack = wave.panFrontBack;
            r.cutoff = wave.cutoff;
            r.cutoffRandom = wave.cutoffRandom;
            r.delay = wave.delay;
            r.delayRandom = wave.delayRandom;
            // The step is the sound's own waveSize, the same one used to reserve the space above.
            putValue(h, at + headSize + w * waveSize, r);
        }
    }
    if (spec.names) {
        const size_t block = (h.size() + 3) & ~size_t(3);
        // A 16-byte block head and one 4-byte slot per sound come first; the strings are appended
        // behind them.
        h.resize(block + 16 + 4 * size_t(count), 0);
        putValue<uint32_t>(h, 20, uint32_t(block));
        putValue<uint32_t>(h, block, kWaveBankNamesMagic);
        putValue<uint32_t>(h, block + 8, 16);
        putValue<uint32_t>(h, block + 12, 4);
        for (uint32_t s = 0; s < count; ++s) {
            // The slot stays 0 for a sound without a name.
            if (spec.sounds[s].name.empty())
                continue;
            const size_t record = block + 16 + 4 * size_t(s);
            const size_t name = h.size();
            h.insert(h.end(), spec.sounds[s].name.begin(), spec.sounds[s].name.end());
            h.push_back(0);
            // The offset counts from the slot itself, not from the block or payload. With the
            // block at 200 and 2 sounds, slots are at 216 and 220 and strings start at 224: "door"
            // gets 8, and the next name, at 229 after the terminator, gets 9.
            putValue<uint32_t>(h, record, uint32_t(name - record));
        }
    }
    return true;
}

namespace {
// Puts 12 bytes before the payload: magic, version and total size. The size includes these 12
// bytes, so a payload of 100 records 112.
std::vector<uint8_t> wrapFile(const std::vector<uint8_t>& payload, uint32_t magic) {
    std::vector<uint8_t> out(12 + payload.size());
    putValue<uint32_t>(out, 0, magic);
    putValue<uint32_t>(out, 4, kWaveBankFileVersion);
    putValue<uint32_t>(out, 8, uint32_t(payload.size() + 12));
    std::copy(payload.begin(), payload.end(), out.begin() + 12);
    return out;
}

bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // One test covers both steps, since a failed open leaves the stream in an error state in which
    // the write does nothing.
    if (!file) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
} // namespace

std::vector<uint8_t> wrapHeaderFile(const std::vector<uint8_t>& payload) {
    return wrapFile(payload, kWaveBankHeaderFileMagic);
}
std::vector<uint8_t> wrapDataFile(const std::vector<uint8_t>& payload) {
    return wrapFile(payload, kWaveBankDataFileMagic);
}

// The header goes first, and the data file is not attempted if that fails. If only the data file
// fails, the new header is already on disk.
bool writeWaveBankFiles(const BuiltBank& bank, const std::string& base, std::string* error) {
    return writeWhole(base + ".wh2", wrapHeaderFile(bank.header), error) &&
           writeWhole(base + ".wb2", wrapDataFile(bank.data), error);
}

bool listWaveBank(const std::vector<uint8_t>& headerFile, const std::vector<uint8_t>& dataFile,
                  std::string* listing) {
    const uint8_t* header = nullptr;
    const uint8_t* data = nullptr;
    size_t headerSize = 0, dataSize = 0;
    std::string reason;
    // The order matters: opening each container yields its payload pointer and size, which
    // validateWaveBank needs. The records are read only after all three have passed, and the first
    // failure supplies the reason.
    if (!openWaveBankFile(headerFile.data(), headerFile.size(), kWaveBankHeaderFileMagic, &header,
                          &headerSize, &reason) ||
        !openWaveBankFile(dataFile.data(), dataFile.size(), kWaveBankDataFileMagic, &data, &dataSize,
                          &reason) ||
        !validateWaveBank(header, headerSize, dataSize, &reason)) {
        *listing = reason;
        return false;
    }
    // The payload may sit at any alignment in the file buffer; the lookups read packed records.
    const auto* bank = reinterpret_cast<const S_WAVE_BANK_HEADER*>(header);
    std::ostringstream out;
    out << "bank: " << bank->soundCount << " sounds, volume " << bank->volume << ", output kind "
        << bank->outputKind << ", " << dataSize << " data bytes\n";
    for (uint32_t s = 0; s < bank->soundCount; ++s) {
        const S_WAVE_BANK_SOUND* sound = getSoundRecord(bank, s);
        // An empty sound number is skipped, but s still advances, so the printed numbers match the
        // bank's.
        if (sound == nullptr)
            continue;
        const char* name = getSoundName(bank, s);
        // The name is null when there is none, so the string is built only after that test.
        // waveCount is widened because a byte would print as a character, and milliseconds are
        // cut, not rounded: 1.9996 s shows as 1999.
        out << "  sound " << s << (name != nullptr ? std::string(" \"") + name + "\"" : std::string()) << ": "
            << unsigned(sound->waveCount) << " waves, " << int(getSoundSeconds(sound) * 1000.0) << " ms"
            << (isSoundEndless(*sound) ? ", endless" : "") << "\n";
        for (uint32_t w = 0; w < sound->waveCount; ++w) {
            const S_WAVE_BANK_WAVE* wave = getWaveRecord(sound, w);
            out << "    wave " << w << ": " << (waveCodec(*wave) == kWaveCodecAdpcm ? "adpcm" : "pcm16")
                << " " << waveChannels(*wave) << " ch " << waveSampleRate(*wave) << " Hz, " << wave->length
                << " frames, " << wave->dataSize << " bytes\n";
        }
    }
    *listing = out.str();
    return true;
}

} // namespace soundbank
