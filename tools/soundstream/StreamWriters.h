// Writers of the stream formats the sound library reads: RIFF WAVE with an optional "smpl" loop,
// bare Ogg Vorbis (with comments such as "LOOP=<frame>") encoded through libvorbisenc, and VOVS
// files (the 32-byte header in front of Ogg data whose first 256 bytes are masked). Tests, fuzz
// seeds and the demo data build their streams with these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundstream {

struct WavSpec {
    uint32_t channels = 2;
    uint32_t sampleRate = 48000;
    uint32_t bitsPerSample = 16;
    bool isFloat = false;
    bool extensible = false;
    uint16_t extraSize = 22; // of an extensible format record
    uint32_t channelMask = 0;
    std::vector<uint8_t> data; // the data chunk's bytes as they are stored

    // A "smpl" chunk with one loop record.
    bool hasLoop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // inclusive
    uint32_t loopType = 0;
    uint32_t samplerData = 0;
    bool loopAfterData = false;
};

std::vector<uint8_t> buildWav(const WavSpec& spec);

// An xWMA file ("RIFF" … "XWMA"): a "fmt " record of tag 0x161 or 0x162 (or 0xFFFE with that tag
// as the sub-format's first 16 bits), a "dpds" table of cumulative decoded bytes at the end of each
// packet, and a "data" chunk of whole packets. Packet bytes are whatever the caller gives (nothing
// here encodes WMA).
struct XwmaSpec {
    uint32_t channels = 2;
    uint32_t sampleRate = 48000;
    uint16_t formatTag = 0x161;
    bool extensible = false;
    uint16_t packetBytes = 2048;              // the format's block align
    std::vector<uint32_t> decodedCumulative;  // one entry a packet
    std::vector<uint8_t> data;                // empty: packets of a counting byte pattern
};

std::vector<uint8_t> buildXwma(const XwmaSpec& spec);
// Cumulative decoded bytes for packets of the given decoded frame counts (16-bit frames).
std::vector<uint32_t> xwmaTable(const std::vector<uint32_t>& framesPerPacket, uint32_t channels);

// Interleaved 16-bit samples as little-endian bytes.
std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples);
// A tone of a few partials, interleaved, different per channel.
std::vector<int16_t> makeTone(uint32_t frames, uint32_t channels, uint32_t sampleRate, float level = 0.4f);

struct VorbisSpec {
    uint32_t channels = 2;
    uint32_t sampleRate = 48000;
    float quality = 0.3f;
    std::vector<std::string> comments;
};

// Encodes interleaved samples as one Ogg Vorbis stream; false with a message on failure.
bool encodeVorbis(const VorbisSpec& spec, const std::vector<int16_t>& samples, std::vector<uint8_t>* out,
                  std::string* error);

struct VovsSpec {
    uint32_t loopStart = 0;
    uint32_t channelMask = 0;
    uint32_t flags = 0; // VXSL_VOVS_*
    uint8_t trackCount = 0;
};

// The VOVS file of Ogg data: header, then the data with its first 256 bytes masked.
std::vector<uint8_t> buildVovs(const VovsSpec& spec, const std::vector<uint8_t>& ogg);

// A stream set (".g1l"): the 24-byte head ("_L1G", "0000", total size, head size, 0, count), one
// offset per stream, then the streams, each starting on a 16-byte boundary.
std::vector<uint8_t> buildStreamSet(const std::vector<std::vector<uint8_t>>& streams);

// The whole linear decode of Ogg data (or of a VOVS file) as interleaved 16-bit samples.
bool decodeVorbis(const std::vector<uint8_t>& bytes, std::vector<int16_t>* samples, uint32_t* channels,
                  uint32_t* sampleRate);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool readFile(const std::string& path, std::vector<uint8_t>* bytes);

} // namespace soundstream
