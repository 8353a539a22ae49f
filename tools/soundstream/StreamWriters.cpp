// Stream writers: RIFF WAVE, Ogg Vorbis through libvorbisenc, VOVS, and a reference decode.
#include "StreamWriters.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "vxsl/streams/VovsHeader.h"

namespace soundstream {

namespace {

// Keeps the low 16 bits of v, low byte first; anything above them is dropped, so 0x12345 is stored
// as 45 23.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
// Reads exactly four characters, so shorter names must come padded, as "fmt " does with its space.
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}
// The size field counts the body alone. An odd body gets a zero byte that is not counted, which
// keeps the next chunk on an even offset: 5 bytes take 4 + 4 + 5 + 1 = 14, with 5 as the stored
// size.
void chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
    putTag(out, tag);
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if ((body.size() & 1u) != 0)
        out.push_back(0);
}

// The two tables differ only in their first byte. buildXwma copies this one and overwrites its
// first two bytes with its own format tag.
const uint8_t kPcmGuid[16] = {0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
const uint8_t kFloatGuid[16] = {0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};

} // namespace

std::vector<uint8_t> buildWav(const WavSpec& spec) {
    std::vector<uint8_t> fmt;
    const uint32_t align = spec.channels * spec.bitsPerSample / 8;
    // An extensible record hides the sample type behind 0xFFFE, so the choice between float and
    // integer then rests on the GUID written further down.
    put16(fmt, spec.extensible ? 0xFFFE : (spec.isFloat ? 3 : 1));
    put16(fmt, spec.channels);
    put32(fmt, spec.sampleRate);
    put32(fmt, spec.sampleRate * align);
    put16(fmt, align);
    put16(fmt, spec.bitsPerSample);
    if (spec.extensible) {
        // The size is stored as given, but the fields behind it (2 + 4 + 16 = 22 bytes) follow
        // only when it leaves room for them. A smaller value yields a record that ends right here.
        put16(fmt, spec.extraSize);
        if (spec.extraSize >= 22) {
            put16(fmt, spec.bitsPerSample);
            put32(fmt, spec.channelMask);
            const uint8_t* guid = spec.isFloat ? kFloatGuid : kPcmGuid;
            fmt.insert(fmt.end(), guid, guid + 16);
        }
    }
    // Nine words of sampler head and six of the single loop record make 60 bytes, before any
    // sampler data.
    std::vector<uint8_t> smpl;
    if (spec.hasLoop) {
        for (int i = 0; i < 7; ++i)
            put32(smpl, 0); // manufacturer .. SMPTE offset
        put32(smpl, 1);     // loop count
        put32(smpl, spec.samplerData);
        put32(smpl, 0);     // cue point id
        put32(smpl, spec.loopType);
        put32(smpl, spec.loopStart);
        put32(smpl, spec.loopEnd);
        put32(smpl, 0); // fraction
        put32(smpl, 0); // play count
        // These zero bytes back the length announced in the head, so the chunk is as long as its
        // own fields say.
        smpl.resize(smpl.size() + spec.samplerData, 0);
    }
    // The form tag belongs to the RIFF size, so it goes into the body. A 16-byte format and 100
    // data bytes give 4 + 24 + 108 = 136 as the size, in a file of 144 bytes.
    std::vector<uint8_t> body;
    putTag(body, "WAVE");
    chunk(body, "fmt ", fmt);
    if (spec.hasLoop && !spec.loopAfterData)
        chunk(body, "smpl", smpl);
    chunk(body, "data", spec.data);
    if (spec.hasLoop && spec.loopAfterData)
        chunk(body, "smpl", smpl);
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> buildXwma(const XwmaSpec& spec) {
    std::vector<uint8_t> fmt;
    put16(fmt, spec.extensible ? 0xFFFE : spec.formatTag);
    put16(fmt, spec.channels);
    put32(fmt, spec.sampleRate);
    put32(fmt, spec.sampleRate * spec.channels);  // a nominal compressed rate
    put16(fmt, spec.packetBytes);
    put16(fmt, 16);
    if (spec.extensible) {
        put16(fmt, 22);
        put16(fmt, 16);
        put32(fmt, 0);
        std::vector<uint8_t> guid(kPcmGuid, kPcmGuid + 16);
        // The tag takes the GUID's first 16 bits, low byte first: 0x161 becomes 61 01.
        guid[0] = uint8_t(spec.formatTag & 0xFF);
        guid[1] = uint8_t(spec.formatTag >> 8);
        fmt.insert(fmt.end(), guid.begin(), guid.end());
    } else {
        put16(fmt, 0);
    }
    std::vector<uint8_t> table;
    for (uint32_t entry : spec.decodedCumulative)
        put32(table, entry);
    std::vector<uint8_t> data = spec.data;
    // Only empty data is filled in, with one packet per table entry: three entries of 2048 bytes
    // make 6144. Data from the caller is stored without comparing its length with the table.
    if (data.empty()) {
        data.resize(size_t(spec.packetBytes) * spec.decodedCumulative.size());
        // Because 31 is odd, the pattern (7, 38, 69, ...) runs through all 256 byte values before
        // it repeats.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 31 + 7);
    }
    std::vector<uint8_t> body;
    putTag(body, "XWMA");
    chunk(body, "fmt ", fmt);
    chunk(body, "dpds", table);
    chunk(body, "data", data);
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Each entry is the running total up to the end of its packet, at two bytes a sample. Stereo
// packets of 2048 and 1024 frames give 8192 and 12288.
std::vector<uint32_t> xwmaTable(const std::vector<uint32_t>& framesPerPacket, uint32_t channels) {
    std::vector<uint32_t> out;
    uint32_t total = 0;
    for (uint32_t frames : framesPerPacket) {
        total += frames * channels * 2;
        out.push_back(total);
    }
    return out;
}

std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples)
        put16(out, uint16_t(s));
    return out;
}

std::vector<int16_t> makeTone(uint32_t frames, uint32_t channels, uint32_t sampleRate, float level) {
    std::vector<int16_t> out(size_t(frames) * channels);
    const double rate = double(sampleRate);
    for (uint32_t n = 0; n < frames; ++n) {
        for (uint32_t c = 0; c < channels; ++c) {
            // Each channel has its own base pitch, 220 Hz for the first and 275 Hz for the second,
            // so swapped channels show up in a comparison.
            const double base = 220.0 * (1.0 + 0.25 * c);
            const double t = n / rate;
            // The weights add up to 1.0, so v stays within -1 and 1, and a level of at most 1
            // cannot overflow the 16-bit sample.
            const double v = 0.6 * std::sin(2 * M_PI * base * t) + 0.3 * std::sin(2 * M_PI * base * 1.5 * t) +
                             0.1 * std::sin(2 * M_PI * base * 2.0 * t);
            out[size_t(n) * channels + c] = int16_t(std::lround(v * level * 32767.0));
        }
    }
    return out;
}

bool encodeVorbis(const VorbisSpec& spec, const std::vector<int16_t>& samples, std::vector<uint8_t>* out,
                  std::string* error) {
    out->clear();
    if (spec.channels == 0 || spec.sampleRate == 0) {
        *error = "no channels or no sample rate";
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, long(spec.channels), long(spec.sampleRate), spec.quality) != 0) {
        // Only the info struct has been set up at this point, so it is all there is to release.
        vorbis_info_clear(&vi);
        *error = "the encoder refused the channel count, rate or quality";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const std::string& c : spec.comments)
        vorbis_comment_add(&vc, c.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4E455249);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    auto emit = [&](const ogg_page& p) {
        out->insert(out->end(), p.header, p.header + p.header_len);
        out->insert(out->end(), p.body, p.body + p.body_len);
    };
    // Flushing forces the three header packets out even though they don't fill a page. Audio then
    // begins on a fresh page, as Ogg Vorbis requires.
    while (ogg_stream_flush(&os, &page) != 0)
        emit(page);
    // Samples that don't complete a frame are left out: 7 samples in two channels count as 3
    // frames.
    const uint32_t frames = uint32_t(samples.size() / spec.channels);
    const uint32_t chunkFrames = 1024;
    // One extra round with n at 0 marks the end, so 2500 frames go in as 1024, 1024, 452 and 0.
    // Empty input goes straight to that last round.
    for (uint32_t at = 0;;) {
        const uint32_t n = std::min(chunkFrames, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0); // the end of the stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t c = 0; c < spec.channels; ++c)
                    buffer[c][i] = samples[size_t(at + i) * spec.channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, int(n));
        }
        // The encoder looks ahead and may yield no block or several for one submission, so it is
        // drained each time. The round with n at 0 must pass through here too, since it brings out
        // the final packets.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                // Hands over full pages only; the remainder waits in the stream state for later
                // packets or the flush after the loop.
                while (ogg_stream_pageout(&os, &page) != 0)
                    emit(page);
            }
        }
        if (n == 0)
            break;
        at += n;
    }
    while (ogg_stream_flush(&os, &page) != 0)
        emit(page);
    // Released in reverse order of setup: the block and the DSP state depend on vi, so vi goes
    // last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

// All offsets are worked out before a byte is written, since the head lists them. Streams of 10
// and 20 bytes give a head of 32, offsets 32 and 48, and a total of 68.
std::vector<uint8_t> buildStreamSet(const std::vector<std::vector<uint8_t>>& streams) {
    const uint32_t headSize = 24 + 4 * uint32_t(streams.size());
    std::vector<uint8_t> out = {'_', 'L', '1', 'G', '0', '0', '0', '0'};
    std::vector<uint32_t> offsets;
    uint32_t at = (headSize + 15) & ~15u;
    for (const std::vector<uint8_t>& stream : streams) {
        offsets.push_back(at);
        at = (at + uint32_t(stream.size()) + 15) & ~15u;
    }
    // The total stops at the end of the last stream, with no padding behind it; an empty set is
    // just the 24-byte head.
    const uint32_t total = streams.empty() ? headSize : offsets.back() + uint32_t(streams.back().size());
    put32(out, total);
    put32(out, headSize);
    put32(out, 0);
    put32(out, uint32_t(streams.size()));
    for (uint32_t offset : offsets)
        put32(out, offset);
    for (size_t i = 0; i < streams.size(); ++i) {
        // Fills the gap up to the planned offset with zeros. The offsets were rounded up from the
        // same sizes, so this grows the buffer or leaves it as it is.
        out.resize(offsets[i], 0);
        out.insert(out.end(), streams[i].begin(), streams[i].end());
    }
    return out;
}

std::vector<uint8_t> buildVovs(const VovsSpec& spec, const std::vector<uint8_t>& ogg) {
    S_VOVS_HEADER header{};
    std::memcpy(header.magic, "VOVS", 4);
    // Counts the Ogg bytes alone, without the header.
    header.dataSize = uint32_t(ogg.size());
    header.loopStart = spec.loopStart;
    header.channelMask = spec.channelMask;
    header.flags = spec.flags;
    header.trackCount = spec.trackCount;
    std::vector<uint8_t> out(sizeof header);
    std::memcpy(out.data(), &header, sizeof header);
    std::vector<uint8_t> data = ogg;
    // Works on a copy, as the caller's data is const. decodeVorbis makes the same call to unmask,
    // so applying the mask twice must restore the bytes.
    vxslVovsApplyMask(data.data(), data.size(), 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

namespace {

// A read position over bytes owned elsewhere, which must outlive it. The callbacks keep at between
// 0 and size, so the subtraction in memoryRead cannot wrap.
struct MemoryOgg {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// Follows fread: returns whole items rather than bytes, and 0 once the data is used up.
size_t memoryRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<MemoryOgg*>(source);
    const size_t bytes = std::min(size * count, m->size - m->at);
    std::memcpy(out, m->data + m->at, bytes);
    m->at += bytes;
    return size != 0 ? bytes / size : 0;
}
int memorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* m = static_cast<MemoryOgg*>(source);
    int64_t target = origin == SEEK_SET ? offset : origin == SEEK_CUR ? int64_t(m->at) + offset : int64_t(m->size) + offset;
    // Seeking exactly to the end is allowed, because vorbisfile does so to learn the length. A
    // refused seek leaves the position unchanged.
    if (target < 0 || target > int64_t(m->size))
        return -1;
    m->at = size_t(target);
    return 0;
}
long memoryTell(void* source) { return long(static_cast<MemoryOgg*>(source)->at); }

} // namespace

bool decodeVorbis(const std::vector<uint8_t>& bytes, std::vector<int16_t>* samples, uint32_t* channels,
                  uint32_t* sampleRate) {
    std::vector<uint8_t> ogg = bytes;
    // The length test comes first so that neither the comparison nor the erase runs past the data.
    // Bare Ogg data starts with another tag and passes through untouched.
    if (ogg.size() >= 32 && std::memcmp(ogg.data(), "VOVS", 4) == 0) {
        ogg.erase(ogg.begin(), ogg.begin() + 32);
        vxslVovsApplyMask(ogg.data(), ogg.size(), 0);
    }
    MemoryOgg source{ogg.data(), ogg.size(), 0};
    OggVorbis_File vf;
    // The null close callback leaves the memory to the ogg vector, which must stay alive until
    // ov_clear.
    const ov_callbacks callbacks = {&memoryRead, &memorySeek, nullptr, &memoryTell};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0)
        return false;
    const vorbis_info* info = ov_info(&vf, -1);
    *channels = uint32_t(info->channels);
    *sampleRate = uint32_t(info->rate);
    samples->clear();
    char buffer[8192];
    for (;;) {
        int stream = 0;
        // Asks for little-endian, 16-bit, signed samples. A call may return far less than the
        // buffer holds, hence the loop.
        const long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &stream);
        // Zero is the end of the stream and a negative value an error. After an error the samples
        // decoded so far stay in the output, so callers must look at the result.
        if (n <= 0) {
            ov_clear(&vf);
            return n == 0;
        }
        const size_t old = samples->size();
        samples->resize(old + size_t(n) / 2);
        std::memcpy(samples->data() + old, buffer, size_t(n));
    }
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state that the write does not clear, so this
    // test reports it as well.
    return bool(file);
}

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

} // namespace soundstream
