// Stream readers and the stream source: reader choice by the first bytes, WAV chunk and loop
// rules, Vorbis headers, comments and channel layouts, start positions, the ring and its
// hand-out of buffers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../StreamTestSupport.h"
#include "vxsl/streams/CVxslStrSource.h"
#include "vxsl/voices/CVxslStreamVoiceOutput.h"
#include "vxsl/streams/CVxslVorbisStrReader.h"
#include "vxsl/streams/VovsHeader.h"

namespace {

using namespace streamtest;
using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::HRESULT;
using platform::S_OK;
using Kind = CVxslStrSource::ReaderKind;

// Opens the bytes as a memory file and asks for a reader at offset 0; no reader is opened, so the
// answer rests on the leading bytes alone.
Kind kindOf(const std::vector<uint8_t>& bytes) {
    CVxslStrFile file;
    file.openMemory(bytes.data(), uint32_t(bytes.size()));
    return CVxslStrSource::chooseReader(&file, 0);
}

// Each chunk is written as tag, little-endian 32-bit size and data, with no pad byte after an odd
// size, so callers pass chunks of even length. Order and duplicates are kept as given, which lets
// a test build files with misplaced or repeated chunks.
std::vector<uint8_t> riffWith(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    // The form type belongs to the counted body: a single 16-byte fmt chunk gives a RIFF size of 4
    // + 8 + 16 = 28.
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& [tag, data] : chunks) {
        body.insert(body.end(), tag.begin(), tag.end());
        const uint32_t n = uint32_t(data.size());
        for (int i = 0; i < 4; ++i)
            body.push_back(uint8_t(n >> (8 * i)));
        body.insert(body.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    const uint32_t n = uint32_t(body.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Skips the 12-byte RIFF head and the 8-byte chunk header, then takes the 16 bytes of the basic
// format. This relies on fmt being the first chunk of the given file.
std::vector<uint8_t> fmtChunkOf(const std::vector<uint8_t>& wav) {
    return std::vector<uint8_t>(wav.begin() + 20, wav.begin() + 36);
}

TEST(StreamReaderChoiceTest, MagicAndFormatFirstRule) {
    const std::vector<uint8_t> wav = wavOf(rampSamples(100, 1), 1, 48000);
    const std::vector<uint8_t> fmt = fmtChunkOf(wav);
    // Byte 0 is the low byte of the little-endian format tag: 3 is IEEE float and 2 is Microsoft
    // ADPCM. The other format fields stay as they were, so the choice turns on the tag.
    std::vector<uint8_t> floatFmt = fmt;
    floatFmt[0] = 3;
    std::vector<uint8_t> adpcmFmt = fmt;
    adpcmFmt[0] = 2;
    const std::vector<uint8_t> data(16, 0);
    // The form type sits at offset 8, behind the RIFF tag and size. XWMA replaces WAVE with the
    // same four-byte length, so the sizes stay right.
    std::vector<uint8_t> xwma = riffWith({{"fmt ", fmt}});
    std::memcpy(xwma.data() + 8, "XWMA", 4);
    // The choice looks at a bounded head of the stream. Ten bytes of JUNK put the fmt header at 12
    // + 8 + 10 = 30, within reach; 240 bytes put it at 260, past the first 256, and no reader is
    // chosen.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Kind kind;
    } cases[] = {
        {"vovs", {'V', 'O', 'V', 'S'}, Kind::vorbis},
        {"ogg", {'O', 'g', 'g', 'S', 0}, Kind::vorbis},
        {"three bytes", {'O', 'g', 'g'}, Kind::none},
        {"pcm wav", wav, Kind::wav},
        {"float wav", riffWith({{"fmt ", floatFmt}, {"data", data}}), Kind::wav},
        {"junk before fmt", riffWith({{"JUNK", std::vector<uint8_t>(10)}, {"fmt ", fmt}, {"data", data}}), Kind::wav},
        {"data before fmt", riffWith({{"data", data}, {"fmt ", fmt}}), Kind::none},
        {"adpcm tag", riffWith({{"fmt ", adpcmFmt}, {"data", data}}), Kind::none},
        {"fmt too short", riffWith({{"fmt ", std::vector<uint8_t>(12)}, {"data", data}}), Kind::none},
        {"fmt beyond 256 bytes", riffWith({{"JUNK", std::vector<uint8_t>(240)}, {"fmt ", fmt}}), Kind::none},
        {"head only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, Kind::none},
        {"xwma", xwma, Kind::xwma},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, Kind::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(kindOf(c.bytes)), int(c.kind)) << c.what;
}

TEST(StreamReaderChoiceTest, ShortStreamsAreRefusedWithoutReadingPastThem) {
    // A VOVS magic in a 10-byte memory file is chosen, and its header refused as incomplete.
    const std::vector<uint8_t> tiny = {'V', 'O', 'V', 'S', 1, 0, 0, 0, 0, 0};
    CVxslStrFile memory;
    ASSERT_EQ(memory.openMemory(tiny.data(), uint32_t(tiny.size())), 0);
    CVxslStrSource source;
    // The magic alone selects the Vorbis reader, so the failure comes from opening it, after the
    // choice. A failed attach must undo itself: detach then answers 1 for nothing attached, and
    // the file's reference count is back at 0.
    EXPECT_EQ(source.attach(&memory, 0), E_FAIL);
    EXPECT_EQ(source.detach(), 1) << "no reader was kept";
    EXPECT_EQ(memory.getRefCount(), 0);
    // On disk the first 256 bytes are read in one go: a shorter stream chooses no reader.
    const std::vector<uint8_t> wav = wavOf(rampSamples(20, 1), 1, 48000);
    // Guards the premise of the check below: if the helper's file grew to 256 bytes, the short
    // disk read would no longer be exercised. In a memory file a WAV this short is no obstacle.
    ASSERT_LT(wav.size(), 256u);
    CVxslStrFile disk;
    ASSERT_EQ(disk.openFileA(tempFile("reader_short.wav", wav).c_str()), 0);
    EXPECT_EQ(CVxslStrSource::chooseReader(&disk, 0), Kind::none);
}

// One variation on a valid stereo file of 5,000 frames. The three frame numbers are compared when
// the open is expected to succeed; for refused files they are placeholders.
struct WavCase {
    const char* what;
    std::function<void(soundstream::WavSpec&)> shape;
    HRESULT open;
    uint32_t totalFrames, loopStart, loopLength;
};

TEST(WavStreamReaderTest, FormatAndLoopRules) {
    // The smpl loop end is inclusive: 1000 to 2999 is 2,000 frames, and the total is cut to 3,000
    // because nothing behind the loop is played. An end equal to the total is still accepted and
    // clamped, giving 5000 - 10 = 4,990, while 5001 is refused. A smpl chunk behind the data, a
    // loop type other than forward or extra sampler data does not fail the open; the file simply
    // has no loop.
    const std::vector<WavCase> cases = {
        {"plain", [](soundstream::WavSpec&) {}, S_OK, 5000, 0, 0},
        {"loop inside", [](soundstream::WavSpec& s) { s.hasLoop = true, s.loopStart = 1000, s.loopEnd = 2999; },
         S_OK, 3000, 1000, 2000},
        {"loop end at the total", [](soundstream::WavSpec& s) { s.hasLoop = true, s.loopStart = 10, s.loopEnd = 5000; },
         S_OK, 5000, 10, 4990},
        {"loop end beyond", [](soundstream::WavSpec& s) { s.hasLoop = true, s.loopStart = 10, s.loopEnd = 5001; },
         platform::HRESULT(0x8000FFFFu), 0, 0, 0},
        {"loop start at the total", [](soundstream::WavSpec& s) { s.hasLoop = true, s.loopStart = 5000, s.loopEnd = 5000; },
         platform::HRESULT(0x8000FFFFu), 0, 0, 0},
        {"loop end before start", [](soundstream::WavSpec& s) { s.hasLoop = true, s.loopStart = 100, s.loopEnd = 50; },
         platform::HRESULT(0x8000FFFFu), 0, 0, 0},
        {"smpl after data",
         [](soundstream::WavSpec& s) { s.hasLoop = true, s.loopStart = 10, s.loopEnd = 20, s.loopAfterData = true; },
         S_OK, 5000, 0, 0},
        {"ping-pong loop", [](soundstream::WavSpec& s) { s.hasLoop = true, s.loopStart = 10, s.loopEnd = 20, s.loopType = 1; },
         S_OK, 5000, 0, 0},
        {"sampler data",
         [](soundstream::WavSpec& s) { s.hasLoop = true, s.loopStart = 10, s.loopEnd = 20, s.samplerData = 4; }, S_OK,
         5000, 0, 0},
        {"nine channels", [](soundstream::WavSpec& s) { s.channels = 9; }, platform::HRESULT(0x8000FFFFu), 0, 0, 0},
        {"500 Hz", [](soundstream::WavSpec& s) { s.sampleRate = 500; }, platform::HRESULT(0x8000FFFFu), 0, 0, 0},
        {"extensible without extension", [](soundstream::WavSpec& s) { s.extensible = true, s.extraSize = 0; },
         platform::HRESULT(0x8000FFFFu), 0, 0, 0},
        {"extensible pcm", [](soundstream::WavSpec& s) { s.extensible = true, s.channelMask = 0x3; }, S_OK, 5000, 0, 0},
        {"twelve bits", [](soundstream::WavSpec& s) { s.bitsPerSample = 12; }, platform::HRESULT(0x8000FFFFu), 0, 0, 0},
        {"16-bit float", [](soundstream::WavSpec& s) { s.isFloat = true; }, platform::HRESULT(0x8000FFFFu), 0, 0, 0},
    };
    for (const WavCase& c : cases) {
        soundstream::WavSpec spec;
        spec.channels = 2;
        spec.data = soundstream::pcmBytes(rampSamples(5000, 2));
        // Runs after the defaults so that a case can override any of them. The sample bytes stay
        // those of 5,000 stereo 16-bit frames, even where a case declares nine channels or twelve
        // bits.
        c.shape(spec);
        const std::vector<uint8_t> bytes = soundstream::buildWav(spec);
        CVxslStrFile file;
        ASSERT_EQ(file.openMemory(bytes.data(), uint32_t(bytes.size())), 0);
        // The reader gets no work memory here; parsing the chunks of a memory file works without
        // it.
        CVxslWavStrReader reader(nullptr, 0);
        EXPECT_EQ(reader.open(&file, 0), c.open) << c.what;
        // After a refused open the reader's getters are not consulted.
        if (c.open != S_OK)
            continue;
        EXPECT_EQ(reader.getTotalFrames(), c.totalFrames) << c.what;
        EXPECT_EQ(reader.getLoopStart(), c.loopStart) << c.what;
        EXPECT_EQ(reader.getLoopLength(), c.loopLength) << c.what;
    }
}

TEST(WavStreamReaderTest, DamagedChunksAreRefused) {
    const std::vector<uint8_t> wav = wavOf(rampSamples(100, 1), 1, 48000);
    const std::vector<uint8_t> fmt = fmtChunkOf(wav);
    const std::vector<uint8_t> data(200, 0);
    // A wrong form type is reported as a data type mismatch, while a file that is WAVE but broken
    // inside gives E_FAIL. Callers can thus tell a foreign format from a damaged one. The 44-byte
    // fmt is longer than the 40 bytes of WAVEFORMATEXTENSIBLE.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        HRESULT open;
    } cases[] = {
        {"two fmt", riffWith({{"fmt ", fmt}, {"fmt ", fmt}, {"data", data}}), E_FAIL},
        {"fmt of 44 bytes", riffWith({{"fmt ", std::vector<uint8_t>(44)}, {"data", data}}), E_FAIL},
        {"short smpl", riffWith({{"fmt ", fmt}, {"smpl", std::vector<uint8_t>(30)}, {"data", data}}), E_FAIL},
        {"no data", riffWith({{"fmt ", fmt}}), E_FAIL},
        {"chunk past the end", riffWith({{"fmt ", fmt}, {"LIST", std::vector<uint8_t>(4)}}), E_FAIL},
        {"not wave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, VXSL_E_DATATYPE_MISMATCH},
        {"riff of 4 bytes", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, E_FAIL},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        // The damage is keyed to the case name, so this string and the name in the table must stay
        // identical.
        if (std::string(c.what) == "chunk past the end") {
            bytes.resize(bytes.size() - 4); // the RIFF size still counts the missing bytes
            // The LIST chunk follows 12 bytes of RIFF head and 24 of fmt, so its tag is at 36 and
            // its size at 40. The low size byte becomes 255, although the file now ends at byte
            // 44, right behind that header.
            bytes[40] = 0xFF;
        }
        CVxslStrFile file;
        ASSERT_EQ(file.openMemory(bytes.data(), uint32_t(bytes.size())), 0);
        CVxslWavStrReader reader(nullptr, 0);
        EXPECT_EQ(reader.open(&file, 0), c.open) << c.what;
    }
}

class VorbisReaderTest : public ::testing::Test {
protected:
    // Encoded once, on first use, and then shared by the tests as a constant: one second of stereo
    // at 48 kHz, hence the 48,000 frames expected throughout.
    static const std::vector<uint8_t>& stereoOgg() {
        static const std::vector<uint8_t> ogg = oggOf(soundstream::makeTone(48000, 2, 48000), 2, 48000);
        return ogg;
    }

    // Can be called repeatedly in one test, and the same reader object is reused, so a second open
    // also shows that nothing from the previous stream lingers. The bytes are copied into a member
    // because callers pass temporaries that end with the calling statement. The inner check is an
    // EXPECT since gtest's ASSERT macros cannot be used in a function that returns a value.
    HRESULT open(const std::vector<uint8_t>& bytes) {
        m_bytes = bytes;
        m_file.close();
        EXPECT_EQ(m_file.openMemory(m_bytes.data(), uint32_t(m_bytes.size())), 0);
        return m_reader.open(&m_file, 0);
    }

    // Declaration order matters: members are destroyed in reverse, so the reader goes before the
    // file it reads and the file before its bytes.
    std::vector<uint8_t> m_bytes;
    CVxslStrFile m_file;
    CVxslVorbisStrReader m_reader{nullptr, 0};
};

TEST_F(VorbisReaderTest, VovsHeaderFields) {
    soundstream::VovsSpec spec;
    spec.loopStart = 1000;
    // The no-loop flag wins over the loop start of 1000 set above, so the loop length must be 0.
    spec.flags = VXSL_VOVS_NO_LOOP;
    ASSERT_EQ(open(soundstream::buildVovs(spec, stereoOgg())), S_OK);
    EXPECT_EQ(m_reader.getLoopLength(), 0u);
    EXPECT_EQ(m_reader.getTotalFrames(), 48000u);
    EXPECT_EQ(m_reader.getTrackCount(), 1u);
    EXPECT_FALSE(m_reader.isStandardLayout());
    EXPECT_EQ(m_reader.getFormat()->wFormatTag, platform::WAVE_FORMAT_PCM);

    spec.flags = VXSL_VOVS_TRACKS | VXSL_VOVS_STANDARD_LAYOUT;
    // A track count of 0 with the tracks flag set does not fail the open; for this two-channel
    // stream the reader reports two tracks.
    spec.trackCount = 0;
    ASSERT_EQ(open(soundstream::buildVovs(spec, stereoOgg())), S_OK);
    EXPECT_EQ(m_reader.getTrackCount(), 2u);
    EXPECT_TRUE(m_reader.isStandardLayout());
    // The length here is frames times the 4 bytes of a 16-bit stereo frame: 4 * 47,000 = 188,000.
    // The loop start stays in frames, and the WAV reader gives its loop length in frames too, so
    // the two readers' lengths are not interchangeable.
    EXPECT_EQ(m_reader.getLoopLength(), 4u * (48000 - 1000));
    EXPECT_EQ(m_reader.getLoopStart(), 1000u);

    // A loop start at or past the end leaves nothing to loop over.
    spec.loopStart = 48000;
    // Clearing the flags removes the no-loop flag as a possible cause, so the zero length follows
    // from the start position alone.
    spec.flags = 0;
    ASSERT_EQ(open(soundstream::buildVovs(spec, stereoOgg())), S_OK);
    EXPECT_EQ(m_reader.getLoopLength(), 0u);

    EXPECT_EQ(open({'X', 'Y', 'Z', 'W', 0, 0, 0, 0}), VXSL_E_DATATYPE_MISMATCH);
    std::vector<uint8_t> unmasked = stereoOgg();
    // The header is built by hand with the right magic and data size and all else zero. The Ogg
    // bytes behind it are left as they are, whereas buildVovs would mask them.
    S_VOVS_HEADER header{};
    std::memcpy(header.magic, "VOVS", 4);
    header.dataSize = uint32_t(unmasked.size());
    unmasked.insert(unmasked.begin(), reinterpret_cast<uint8_t*>(&header), reinterpret_cast<uint8_t*>(&header) + 32);
    EXPECT_EQ(open(unmasked), E_FAIL) << "Ogg data behind a VOVS header must be masked";

    // A file cut short of the size its header announces is refused; bytes behind the announced
    // size lie outside the window and change nothing.
    std::vector<uint8_t> cut = soundstream::buildVovs(soundstream::VovsSpec{}, stereoOgg());
    // The data size is at offset 4 of the header and does not count the 32 header bytes. Dropping
    // a single byte from the end is enough to be refused.
    uint32_t announced;
    std::memcpy(&announced, cut.data() + 4, 4);
    cut.resize(cut.size() - 1);
    EXPECT_EQ(open(cut), E_FAIL) << "announced " << announced << " bytes, file holds " << cut.size() - 32;
    std::vector<uint8_t> padded = soundstream::buildVovs(soundstream::VovsSpec{}, stereoOgg());
    padded.resize(padded.size() + 64, 0);
    ASSERT_EQ(open(padded), S_OK);
    EXPECT_EQ(m_reader.getTotalFrames(), 48000u);
}

TEST_F(VorbisReaderTest, OnlyTheFirst256BytesAreMasked) {
    const std::vector<uint8_t>& ogg = stereoOgg();
    const std::vector<uint8_t> vovs = soundstream::buildVovs(soundstream::VovsSpec{}, ogg);
    // An assertion, since the range comparisons below index the VOVS bytes by positions in the Ogg
    // stream and would run past the end if the sizes did not match.
    ASSERT_EQ(vovs.size(), ogg.size() + 32);
    EXPECT_FALSE(std::equal(ogg.begin(), ogg.begin() + 256, vovs.begin() + 32));
    EXPECT_TRUE(std::equal(ogg.begin() + 256, ogg.end(), vovs.begin() + 32 + 256));
    // The reader unmasks exactly those bytes: the stream opens and decodes to its full length.
    ASSERT_EQ(open(vovs), S_OK);
    EXPECT_EQ(m_reader.getTotalFrames(), 48000u);
}

TEST_F(VorbisReaderTest, LoopComments) {
    // A loop comment that cannot be used is ignored and the stream still opens. 48000 is a valid
    // number but equals the frame count, so it leaves nothing to loop, while 44100 leaves 3,900
    // frames.
    const struct {
        const char* comment;
        uint32_t loopStart;
        bool loops;
    } cases[] = {
        {"LOOP=44100", 44100, true},
        {"LOOP=x", 0, false},
        {"LOOP=-1", 0, false},
        {"LOOP=48000", 0, false},
        {"TITLE=theme", 0, false},
    };
    const std::vector<int16_t> tone = soundstream::makeTone(48000, 1, 48000);
    for (const auto& c : cases) {
        ASSERT_EQ(open(oggOf(tone, 1, 48000, {c.comment})), S_OK) << c.comment;
        EXPECT_EQ(m_reader.getLoopLength() != 0, c.loops) << c.comment;
        if (c.loops) {
            EXPECT_EQ(m_reader.getLoopStart(), c.loopStart) << c.comment;
        }
        // A bare Ogg stream has no header flags and counts as standard layout; a VOVS stream does
        // so when its flag is set.
        EXPECT_TRUE(m_reader.isStandardLayout());
    }
}

TEST_F(VorbisReaderTest, ChannelMasksAndTracks) {
    // Without a mask in the header, one is derived from the channel count. Four channels give
    // 0x603, front left and right (0x3) plus side left and right (0x600); six add centre and low
    // frequency (0xC) for 0x60F. A header mask takes precedence, as 0x3F shows. Ten channels have
    // no default layout and are refused unless the header splits them into tracks, and then the
    // mask stays 0.
    const struct {
        uint32_t channels;
        uint32_t headerMask;
        uint8_t tracks; // 0: no track count in the header
        HRESULT open;
        uint32_t mask;
    } cases[] = {
        {3, 0, 0, S_OK, 0x7},      {4, 0, 0, S_OK, 0x603},   {6, 0, 0, S_OK, 0x60F},
        {8, 0, 0, S_OK, 0x63F},    {6, 0x3F, 0, S_OK, 0x3F}, {10, 0, 0, E_FAIL, 0},
        {10, 0, 2, S_OK, 0},
    };
    for (const auto& c : cases) {
        soundstream::VovsSpec spec;
        spec.flags = VXSL_VOVS_NO_LOOP | (c.tracks != 0 ? VXSL_VOVS_TRACKS : 0);
        spec.trackCount = c.tracks;
        spec.channelMask = c.headerMask;
        const std::vector<uint8_t> ogg = oggOf(soundstream::makeTone(4800, c.channels, 48000), c.channels, 48000);
        ASSERT_EQ(open(soundstream::buildVovs(spec, ogg)), c.open) << c.channels;
        if (c.open != S_OK)
            continue;
        // The cast relies on the format block being extensible for these layouts, which the tag
        // check below confirms. The plain stereo stream in VovsHeaderFields reports
        // WAVE_FORMAT_PCM instead.
        const auto* f = reinterpret_cast<const platform::WAVEFORMATEXTENSIBLE*>(m_reader.getFormat());
        EXPECT_EQ(f->Format.wFormatTag, platform::WAVE_FORMAT_EXTENSIBLE);
        EXPECT_EQ(f->dwChannelMask, c.mask) << c.channels;
        EXPECT_EQ(f->Format.nBlockAlign, c.channels * 2);
    }
}

// A disk stream is read ahead in windows; one several windows long, with the decoder's seeks at
// the start, decodes to exactly what libvorbisfile gives for the same bytes.
TEST(VorbisDiskReadTest, AStreamOfSeveralReadAheadWindowsDecodesLikeTheLinearDecode) {
    std::vector<int16_t> noise(2 * 48000 * 10);
    uint32_t state = 7;
    // A fixed seed makes the noise the same on every run, with unsigned wrap-around keeping the
    // generator well defined. The shift leaves 0 to 65535, so samples range from 0 to 11999. Noise
    // compresses poorly, which keeps the Ogg stream long enough for the size assertion below.
    for (int16_t& sample : noise)
        sample = int16_t(int32_t((state = state * 1664525u + 1013904223u) >> 16) % 12000);
    const std::vector<uint8_t> ogg = oggOf(noise, 2, 48000);
    ASSERT_GT(ogg.size(), 2u * CVxslVorbisStrReader::kReadAheadBytes);
    soundstream::VovsSpec spec;
    spec.flags = VXSL_VOVS_NO_LOOP;
    const std::vector<uint8_t> vovs = soundstream::buildVovs(spec, ogg);
    std::vector<int16_t> linear;
    uint32_t channels = 0, rate = 0;
    ASSERT_TRUE(soundstream::decodeVorbis(ogg, &linear, &channels, &rate));

    CVxslStrFile file;
    ASSERT_EQ(file.openFileA(tempFile("reader_ahead.vvs", vovs).c_str()), 0);
    std::vector<uint8_t> work(1u << 20);
    CVxslStrSource source;
    // Work memory has to be set before attach, because a disk stream needs it for its ring.
    ASSERT_EQ(source.setWorkMemory(work.data(), uint32_t(work.size())), S_OK);
    ASSERT_EQ(source.attach(&file, 0), S_OK);
    ASSERT_EQ(source.prepare({0, 0}), S_OK);
    std::vector<uint8_t> buffer(32768);
    std::vector<int16_t> got;
    S_STREAM_BUFFER_DESC desc;
    // The bound turns a stalled reader into a failed test instead of an endless loop: 200,000
    // empty passes of at least 200 microseconds are 40 seconds or more.
    for (int i = 0; i < 200000; ++i) {
        // Cleared on each pass so that frames or flags from an earlier buffer cannot be taken for
        // new data when the ring is empty.
        desc = S_STREAM_BUFFER_DESC{};
        int32_t loops = 0;
        // No voice is passed, so the buffer is filled and merely copied out here. Not negative is
        // the right test because an empty ring answers 1, which is no error.
        ASSERT_GE(source.submitNext(nullptr, buffer.data(), uint32_t(buffer.size()), &desc, &loops), 0);
        // The reader thread has not delivered yet; this is a normal state and not the end, which
        // the last-buffer flag marks.
        if (desc.frames == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
        got.insert(got.end(), samples, samples + desc.frames * 2);
        if ((desc.flags & VXSL_BUFFER_LAST) != 0)
            break;
    }
    source.detach();
    EXPECT_TRUE((desc.flags & VXSL_BUFFER_LAST) != 0) << "the stream ran to its end";
    // Sizes are compared first. The contents are then compared as one truth value, so a mismatch
    // does not dump both sample arrays into the log.
    ASSERT_EQ(got.size(), linear.size());
    EXPECT_TRUE(got == linear);
}

class StreamSourceTest : public StreamFixture {};

TEST_F(StreamSourceTest, StartPositionsAndInfo) {
    const std::vector<uint8_t> wav = wavOf(rampSamples(88200, 1), 1, 44100);
    CVxslStrFile file;
    ASSERT_EQ(file.openMemory(wav.data(), uint32_t(wav.size())), 0);
    CVxslStrSource source;
    ASSERT_EQ(source.attach(&file, 0), S_OK);
    EXPECT_EQ(file.getRefCount(), 1);
    // The first number is the unit of the start position and the second its value: 0 frames, 1
    // milliseconds, 2 the bit pattern of a float fraction. 1,500 ms at 44,100 Hz is frame 66,150.
    EXPECT_EQ(source.prepare({1, 1500}), S_OK);
    EXPECT_EQ(source.getActualStart(), 66150u);
    float half = 0.5f;
    uint32_t bits = 0;
    // The fraction travels as raw bits in an integer field, so it is copied bytewise and not
    // converted; 0.5 of 88,200 frames is 44,100.
    std::memcpy(&bits, &half, sizeof bits);
    EXPECT_EQ(source.prepare({2, bits}), S_OK);
    EXPECT_EQ(source.getActualStart(), 44100u);
    EXPECT_EQ(source.prepare({0, 88199}), S_OK);
    // A start must lie before the end: 88199 is the last valid frame. 2,000 ms converts to exactly
    // 88,200 and fails for the same reason, and unit 3 is not known.
    EXPECT_EQ(source.prepare({0, 88200}), E_INVALIDARG);
    EXPECT_EQ(source.prepare({1, 2000}), E_INVALIDARG);
    EXPECT_EQ(source.prepare({3, 0}), E_INVALIDARG);

    S_STREAM_INFO info;
    ASSERT_TRUE(source.getInfo(&info));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.marker, 255);
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.lastFrame, 88199u);
    EXPECT_EQ(source.detach(), S_OK);
    EXPECT_EQ(source.detach(), 1);
    EXPECT_EQ(file.getRefCount(), 0);

    S_STREAM_INFO queried;
    EXPECT_EQ(CVxslStrSource::queryStreamInfo(&file, 0, &queried), 0);
    EXPECT_EQ(queried.totalFrames, 88200u);
    EXPECT_EQ(CVxslStrSource::queryStreamInfo(&file, 0, nullptr), -5);
    // Three bytes into the file no known magic is found. The result is cleared on this failure:
    // totalFrames held 88,200 from the successful query and must now read 0.
    EXPECT_EQ(CVxslStrSource::queryStreamInfo(&file, 3, &queried), -4);
    EXPECT_EQ(queried.totalFrames, 0u);
    // Each query, failed or not, has to give back any reference it took on the file.
    EXPECT_EQ(file.getRefCount(), 0);
}

TEST_F(StreamSourceTest, WorkMemoryRules) {
    std::vector<uint8_t> work(1 << 16);
    const std::vector<uint8_t> wav = wavOf(rampSamples(4800, 2), 2, 48000);
    CVxslStrFile disk;
    ASSERT_EQ(disk.openFileA(tempFile("source_work.wav", wav).c_str()), 0);
    CVxslStrSource source;
    EXPECT_EQ(source.setWorkMemory(work.data(), 0), E_INVALIDARG);
    EXPECT_EQ(source.attach(&disk, 0), E_FAIL) << "a disk stream needs work memory for its ring";
    ASSERT_EQ(source.setWorkMemory(work.data(), uint32_t(work.size())), S_OK);
    ASSERT_EQ(source.attach(&disk, 0), S_OK);
    // While a stream is attached the work memory cannot be exchanged or taken away, as the ring
    // lives in it.
    EXPECT_EQ(source.setWorkMemory(nullptr, 0), E_FAIL);
    // Work memory below half a second of audio is refused at prepare.
    CVxslStrSource small;
    // Half a second of 16-bit stereo at 48 kHz is 96,000 bytes; this is one 4-byte frame less.
    // Attach accepts the size and the refusal comes at prepare.
    ASSERT_EQ(small.setWorkMemory(work.data(), 48000 * 4 / 2 - 4), S_OK);
    ASSERT_EQ(small.attach(&disk, 0), S_OK);
    EXPECT_EQ(small.prepare({0, 0}), E_FAIL);
}

// Hands out buffers straight from a reader into a voice that is never started.
class RingTest : public StreamFixture {
protected:
    // The order is fixed: work memory before the source's attach, and the voice last because it
    // takes its format from the attached source. The assertions leave just this helper on failure,
    // not the calling test.
    void attach(const std::vector<uint8_t>& bytes, uint32_t workBytes, bool onDisk) {
        m_work.assign(workBytes, 0);
        ASSERT_EQ(m_source.setWorkMemory(m_work.data(), workBytes), S_OK);
        if (onDisk)
            ASSERT_EQ(m_file.openFileA(tempFile("ring_stream.bin", bytes).c_str()), 0);
        else
            ASSERT_EQ(m_file.openMemory(bytes.data(), uint32_t(bytes.size())), 0);
        ASSERT_EQ(m_source.attach(&m_file, 0), S_OK);
        ASSERT_EQ(m_output.createVoice(core, m_source.getFormat(), 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0),
                  S_OK);
    }
    // The source lets go of its stream before the voice goes, and both precede the fixture's own
    // teardown.
    void TearDown() override {
        m_source.detach();
        m_output.destroyVoice();
        StreamFixture::TearDown();
    }
    // The buffer is sized to the capacity before its address is taken, and it stays a member so
    // that a test can inspect the samples afterwards.
    HRESULT next(uint32_t capacity, S_STREAM_BUFFER_DESC* desc, int32_t* loops) {
        m_buffer.resize(capacity);
        return m_source.submitNext(&m_output, m_buffer.data(), capacity, desc, loops);
    }

    std::vector<uint8_t> m_work;
    std::vector<uint8_t> m_buffer;
    CVxslStrFile m_file;
    CVxslStrSource m_source;
    CVxslStreamVoiceOutput m_output;
};

TEST_F(RingTest, LoopIsUnrolledInTheRing) {
    soundstream::WavSpec spec;
    spec.channels = 1;
    const std::vector<int16_t> samples = rampSamples(48000, 1);
    spec.data = soundstream::pcmBytes(samples);
    spec.hasLoop = true;
    spec.loopStart = 40000;
    // The inclusive end makes the loop 48000 - 40000 = 8,000 frames long.
    spec.loopEnd = 47999;
    const std::vector<uint8_t> wav = soundstream::buildWav(spec);
    // 120,000 bytes hold 60,000 mono frames, or 1.25 seconds, which is more than the whole stream;
    // the ring therefore already contains data from after the wrap.
    attach(wav, 120000, true);
    ASSERT_EQ(m_source.prepare({0, 0}), S_OK);
    ASSERT_TRUE(waitUntil([&] { return m_source.getBufferFill() >= 1.0f; }));
    S_STREAM_BUFFER_DESC desc;
    int32_t loops = 1;
    // 100 bytes are 50 frames, about 1 ms. The refused call must consume nothing, as the end
    // position of exactly 5 * 8,192 frames further down shows.
    EXPECT_EQ(next(100, &desc, &loops), E_FAIL) << "less than 10 ms";
    // Six buffers of 8,192 frames: the sixth crosses the loop end and carries the wrapped data.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(next(16384, &desc, &loops), S_OK);
    EXPECT_EQ(desc.endPosition, 40960u);
    // Five buffers took the ring below half, so the reader refills it; how far depends on when
    // the reader thread ran, but at least past half.
    ASSERT_TRUE(waitUntil([&] { return m_source.getBufferFill() >= 0.5f; }))
        << "refilled below half, fill " << m_source.getBufferFill();
    ASSERT_EQ(next(16384, &desc, &loops), S_OK);
    EXPECT_EQ(desc.flags, VXSL_BUFFER_LOOPED);
    // The loop count is passed in and out: the one loop granted is used up by the buffer that
    // crosses the loop end.
    EXPECT_EQ(loops, 0);
    EXPECT_EQ(desc.endPosition, 40960u + 8192 - 8000);
    std::vector<int16_t> got(8192);
    std::memcpy(got.data(), m_buffer.data(), 16384);
    // 7,040 frames remain before the loop end, and the other 1,152 come from frame 40,000 on. This
    // gives the end position 41,152, counted in the stream and not in frames handed out.
    const uint32_t before = 48000 - 40960;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + before, samples.begin() + 40960));
    EXPECT_TRUE(std::equal(got.begin() + before, got.end(), samples.begin() + 40000));
    // With no loops left the data run to the end: the last buffer stops at the loop end.
    ASSERT_EQ(next(16384, &desc, &loops), S_OK);
    EXPECT_EQ(desc.flags, VXSL_BUFFER_LAST);
    EXPECT_EQ(desc.endPosition, 48000u);
    // 6,848 frames, fewer than the 8,192 that fit: a last buffer is handed out short, not padded
    // to its capacity.
    EXPECT_EQ(desc.frames, 48000u - 41152u);
}

TEST_F(RingTest, ShortStreamIsReadOnceAndEmptyRingAnswersOne) {
    const std::vector<uint8_t> wav = wavOf(rampSamples(30000, 1), 1, 48000);
    attach(wav, 200000, true);
    ASSERT_EQ(m_source.prepare({0, 0}), S_OK);
    // The stream is 60,000 bytes in a work area of 200,000, and the fill level still reaches 1.0
    // once all of it has been read.
    ASSERT_TRUE(waitUntil([&] { return m_source.getBufferFill() >= 1.0f; }));
    S_STREAM_BUFFER_DESC desc;
    int32_t loops = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(next(16384, &desc, &loops), S_OK);
    ASSERT_EQ(next(16384, &desc, &loops), S_OK);
    EXPECT_EQ(desc.flags, VXSL_BUFFER_LAST);
    // Three full buffers take 24,576 frames, which leaves 5,424 for the last one.
    EXPECT_EQ(desc.frames, 30000u - 3 * 8192u);
    EXPECT_EQ(next(16384, &desc, &loops), 1) << "nothing left in the ring";
}

} // namespace
