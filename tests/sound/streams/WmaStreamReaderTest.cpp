// The xWMA stream reader: chunk and format rules, seeking by the decoded-size table with the play
// region skipping into the first packet, one packet a buffer from memory and from the ring, the
// whole-file buffer, and the work memory the ring needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../StreamTestSupport.h"
#include "platform/audio/Audio.h"
#include "vxsl/streams/CVxslStrSource.h"
#include "vxsl/voices/CVxslStreamVoiceOutput.h"
#include "vxsl/streams/CVxslWmaStrReader.h"

namespace {

using namespace streamtest;
using platform::E_FAIL;
using platform::HRESULT;
using platform::S_OK;

// Stereo packets of 512 bytes decoding to 1000, 1200 and 800 frames: 4000, 8800, 12000 bytes.
soundstream::XwmaSpec threePackets() {
    // The table holds running totals of decoded bytes, not sizes per packet: 1000 frames x 2
    // channels x 2 bytes = 4000, then 1200 x 4 = 4800 more gives 8800, and 800 x 4 = 3200 more
    // gives 12000.
    soundstream::XwmaSpec spec;
    spec.channels = 2;
    spec.packetBytes = 512;
    spec.decodedCumulative = soundstream::xwmaTable({1000, 1200, 800}, 2);
    return spec;
}

// Returns the result of open() alone. The file is declared before the reader, so the reader is
// destroyed first and never outlives the file it was opened on.
HRESULT openResult(const std::vector<uint8_t>& bytes) {
    CVxslStrFile file;
    file.openMemory(bytes.data(), uint32_t(bytes.size()));
    CVxslWmaStrReader reader(nullptr, 0);
    return reader.open(&file, 0);
}

TEST(WmaStreamReaderOpenTest, FormatTableAndChunkRules) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        HRESULT expected;
    };
    // Each call starts from a fresh copy of the good three-packet file, so a row breaks one rule
    // at a time and cannot affect another row.
    auto with = [](auto change) {
        soundstream::XwmaSpec spec = threePackets();
        change(spec);
        return soundstream::buildXwma(spec);
    };
    std::vector<uint8_t> sixByteTable = soundstream::buildXwma(threePackets());
    {
        // Cut the table chunk to 6 bytes in place (the walk then reads a damaged size).
        const auto at = std::search(sixByteTable.begin(), sixByteTable.end(), std::begin("dpds"), std::end("dpds") - 1);
        ASSERT_NE(at, sixByteTable.end());
        // The chunk's size follows its four-letter id, low byte first. Three entries take 12
        // bytes, so the upper three size bytes are already 0 and this one write makes the size 6,
        // which is not a whole number of 4-byte entries.
        at[4] = 6;
    }
    std::vector<uint8_t> cut = soundstream::buildXwma(threePackets());
    cut.resize(40);  // the table chunk runs past the file's end
    // The refusals are told apart: VXSL_E_UNEXPECTED for values that do not agree, E_FAIL for a
    // damaged or cut table chunk, VXSL_E_DATATYPE_MISMATCH for another file type. The block-align
    // row has 1538 data bytes where 3 x 512 = 1536 are due. The table of zeros never decreases, so
    // it needs a row of its own.
    const Case cases[] = {
        {"WMA 9", soundstream::buildXwma(threePackets()), S_OK},
        {"WMA 10 Professional", with([](auto& s) { s.formatTag = 0x162; }), S_OK},
        {"extensible with a 0x161 sub-format", with([](auto& s) { s.extensible = true; }), S_OK},
        {"another tag", with([](auto& s) { s.formatTag = 0x160; }), VXSL_E_UNEXPECTED},
        {"extensible with another sub-format", with([](auto& s) { s.extensible = true, s.formatTag = 1; }),
         VXSL_E_UNEXPECTED},
        {"seven channels", with([](auto& s) { s.channels = 7; }), VXSL_E_UNEXPECTED},
        {"a rate under 1000", with([](auto& s) { s.sampleRate = 999; }), VXSL_E_UNEXPECTED},
        {"block align x packets differs from the data",
         with([](auto& s) { s.data.assign(512 * 3 + 2, 0); }), VXSL_E_UNEXPECTED},
        {"a table that decreases", with([](auto& s) { s.decodedCumulative = {4000, 3000, 12000}; }),
         VXSL_E_UNEXPECTED},
        {"a table that ends at 0", with([](auto& s) { s.decodedCumulative = {0, 0, 0}; }), VXSL_E_UNEXPECTED},
        {"a 6-byte table", sixByteTable, E_FAIL},
        {"a table past the file's end", cut, E_FAIL},
        {"a WAVE file", wavOf(rampSamples(100, 1), 1, 48000), VXSL_E_DATATYPE_MISMATCH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openResult(c.bytes), c.expected) << c.name;

    const std::vector<uint8_t> good = soundstream::buildXwma(threePackets());
    CVxslStrFile file;
    ASSERT_EQ(file.openMemory(good.data(), uint32_t(good.size())), 0);
    CVxslWmaStrReader reader(nullptr, 0);
    ASSERT_EQ(reader.open(&file, 0), S_OK);
    // The last table entry gives the length: 12000 bytes at 4 bytes a frame is 3000 frames.
    EXPECT_EQ(reader.getTotalFrames(), 3000u);
    EXPECT_EQ(reader.getPacketCount(), 3u);
    EXPECT_EQ(reader.getLoopLength(), 0u) << "xWMA streams never loop";
    EXPECT_FLOAT_EQ(reader.getDuration(), 3000.0f / 48000.0f);
}

// Buffers go straight from the source into a voice that is never started.
class WmaStreamTest : public StreamFixture {
protected:
    // Work memory is handed over before the source is attached, and the voice comes last because
    // it is created with the format the attached source reports. The ASSERT macros require a
    // function that returns void.
    void attach(const std::vector<uint8_t>& bytes, uint32_t workBytes, bool onDisk) {
        m_work.assign(workBytes, 0);
        // With 0 bytes setWorkMemory is not called at all, so the tests on memory files run
        // without work memory.
        if (workBytes != 0) {
            ASSERT_EQ(m_source.setWorkMemory(m_work.data(), workBytes), S_OK);
        }
        if (onDisk)
            ASSERT_EQ(m_file.openFileA(tempFile("wma_stream.bin", bytes).c_str()), 0);
        else
            ASSERT_EQ(m_file.openMemory(bytes.data(), uint32_t(bytes.size())), 0);
        ASSERT_EQ(m_source.attach(&m_file, 0), S_OK);
        ASSERT_EQ(m_output.createVoice(core, m_source.getFormat(), 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0),
                  S_OK);
    }
    void TearDown() override {
        // The source lets go of the file and the voice is destroyed before the base class takes
        // down its own part.
        m_source.detach();
        m_output.destroyVoice();
        StreamFixture::TearDown();
    }
    // Every call uses the same m_buffer, so a test that compares packet bytes must do it before it
    // asks for the next packet. The loop count is not looked at.
    HRESULT next(uint32_t capacity, S_STREAM_BUFFER_DESC* desc) {
        m_buffer.resize(capacity);
        int32_t loops = 0;
        return m_source.submitNext(&m_output, m_buffer.data(), capacity, desc, &loops);
    }
    // Gives 0 as well when no snapshot can be taken, so a missing voice reads as an empty queue.
    uint32_t queued() {
        platform::AudioVoiceSnapshot snapshot;
        return platform::snapshotAudioVoice(m_output.voice(), &snapshot) ? snapshot.buffersQueued : 0;
    }

    std::vector<uint8_t> m_work;
    std::vector<uint8_t> m_buffer;
    CVxslStrFile m_file;
    CVxslStrSource m_source;
    CVxslStreamVoiceOutput m_output;
};

TEST_F(WmaStreamTest, AStartInsideAPacketSkipsItsFirstFramesAndTheNextPacketHasNoSkip) {
    const std::vector<uint8_t> bytes = soundstream::buildXwma(threePackets());
    attach(bytes, 0, false);
    // Frame 1500 lies in the second packet (frames 1000 to 2199).
    ASSERT_EQ(m_source.prepare({0, 1500}), S_OK);
    EXPECT_EQ(m_source.getActualStart(), 1500u);
    S_STREAM_BUFFER_DESC desc;
    // The refused call must not use up the packet: the next call still gets the second packet,
    // from frame 1500 on.
    EXPECT_EQ(next(511, &desc), E_FAIL) << "room for less than one packet";
    ASSERT_EQ(next(4096, &desc), S_OK);
    EXPECT_EQ(desc.packetFlag, 1u);
    // The decoded size covers the whole packet, 1200 frames x 4 bytes, although its first 500
    // frames are skipped; only the frame count is reduced.
    EXPECT_EQ(desc.packetBytes, 4800u);
    EXPECT_EQ(desc.frames, 700u) << "1200 frames less the 500 before the start";
    EXPECT_EQ(desc.endPosition, 2200u);
    EXPECT_EQ(desc.flags, 0);
    ASSERT_EQ(next(4096, &desc), S_OK);
    EXPECT_EQ(desc.frames, 800u);
    EXPECT_EQ(desc.endPosition, 3000u);
    EXPECT_EQ(desc.flags, VXSL_BUFFER_LAST);
    EXPECT_EQ(queued(), 2u) << "the engine took both packets with their tables";
    // A result of 1 is not a failure code; it tells that nothing was submitted.
    EXPECT_EQ(next(4096, &desc), 1) << "every packet went out";

    // A start past the last frame has no packet.
    EXPECT_EQ(m_source.prepare({0, 3000}), platform::E_INVALIDARG);
}

TEST_F(WmaStreamTest, AMemoryFileGoesAsOneBufferWithTheWholeTable) {
    const std::vector<uint8_t> bytes = soundstream::buildXwma(threePackets());
    attach(bytes, 0, false);
    // Frame 900 lies inside the first packet, and the start is not rounded to a packet: 3000 - 900
    // leaves the 2100 frames expected below.
    ASSERT_EQ(m_source.prepare({0, 900}), S_OK);
    S_STREAM_BUFFER_DESC desc;
    ASSERT_EQ(m_source.submitWhole(&m_output, &desc), S_OK);
    EXPECT_EQ(desc.flags, VXSL_BUFFER_LAST);
    EXPECT_EQ(desc.frames, 2100u);
    EXPECT_EQ(desc.endPosition, 3000u);
    EXPECT_EQ(queued(), 1u);
}

TEST_F(WmaStreamTest, TheRingFollowsTheTableInWorkMemoryAndMustHoldSixteenPackets) {
    soundstream::XwmaSpec spec;
    spec.channels = 1;
    spec.packetBytes = 256;
    spec.decodedCumulative = soundstream::xwmaTable(std::vector<uint32_t>(40, 500), 1);
    const std::vector<uint8_t> bytes = soundstream::buildXwma(spec);
    const uint32_t tableBytes = 40 * 4;
    {
        CVxslStrSource small;
        // One byte short of the least size: 160 bytes of table and 4095 for the ring, which holds
        // only fifteen whole packets of 256. Setting the memory and attaching still succeed;
        // prepare() is where the size is refused.
        std::vector<uint8_t> work(tableBytes + 16 * 256 - 1);
        CVxslStrFile disk;
        ASSERT_EQ(disk.openFileA(tempFile("wma_small.bin", bytes).c_str()), 0);
        ASSERT_EQ(small.setWorkMemory(work.data(), uint32_t(work.size())), S_OK);
        ASSERT_EQ(small.attach(&disk, 0), S_OK);
        EXPECT_EQ(small.prepare({0, 0}), E_FAIL) << "room for fifteen packets after the table";
        // Locals are destroyed in reverse order, so the file and the work memory go before the
        // source; it has to be detached by hand while they still exist.
        small.detach();
    }
    // The ring holds 20 of the file's 40 packets, so the test can reach the end only if the ring
    // is refilled along the way.
    attach(bytes, tableBytes + 20 * 256, true);
    // Start inside packet 3 (frames 1500 to 1999).
    ASSERT_EQ(m_source.prepare({0, 1700}), S_OK);
    ASSERT_TRUE(waitUntil([&] { return m_source.getBufferFill() >= 1.0f; }));
    S_STREAM_BUFFER_DESC desc;
    ASSERT_EQ(next(4096, &desc), S_OK);
    EXPECT_EQ(desc.frames, 300u);
    // The packet's bytes are the file's fourth packet, taken from the ring.
    const uint8_t* data = bytes.data() + (bytes.size() - 40 * 256) + 3 * 256;
    // The packet data are the last thing in the file, so they begin 40 x 256 bytes before its end,
    // and three packets further on lies the fourth.
    EXPECT_EQ(std::memcmp(m_buffer.data(), data, 256), 0);
    // The remaining 36 packets come out one by one as the reader refills the ring.
    int sent = 1;
    // Starting in packet 3 leaves 40 - 3 = 37 packets, one of which is already out. Here a result
    // of 1 can also mean that the ring is empty for the moment, so the loop counts packets and
    // does not stop at a 1.
    while (sent < 37) {
        const HRESULT hr = next(4096, &desc);
        ASSERT_TRUE(hr == S_OK || hr == 1) << hr;
        if (hr == S_OK)
            ++sent;
        else
            ASSERT_TRUE(waitUntil([&] { return m_source.getBufferFill() > 0.0f; }));
        // Only the 37th packet may carry the last-buffer flag, which is checked after the loop.
        if (hr == S_OK && sent < 37) {
            EXPECT_EQ(desc.flags, 0) << sent;
        }
    }
    EXPECT_EQ(desc.flags, VXSL_BUFFER_LAST);
    // 40 packets x 500 frames.
    EXPECT_EQ(desc.endPosition, 20000u);
}

} // namespace
