// The system data scrambler: a 51,200-byte system data buffer survives scrambling and
// restoring, a form that does not fit is refused without harm, and damage is detected.
#include <gtest/gtest.h>

#include <cstring>

#include "../CodecTestSupport.h"
#include "data/codec/SystemDataScrambler.h"
#include "platform/system/Clock.h"

using namespace codectest;

namespace {

// Laid out like the save archive: a header with a version stamp, then named records of small
// values, flags and counters, the rest zero.
Bytes systemDataImage(uint32_t seed) {
    // Starting from zeros matters: whatever the records leave untouched stays a zero tail, and the
    // tests compare lengths without that tail.
    Bytes data(kSystemDataBytes, 0);
    // The literal is split so that the digits after \0 are not read as part of the octal escape.
    // It copies 8 + 4 = 12 bytes and leaves out the closing NUL.
    std::memcpy(data.data(), "SYSDATA\0" "0104", 12);
    std::mt19937 generator(seed);
    size_t pos = 32;
    // A record takes at most 32 + 215 * 4 = 892 bytes, so one that starts just below 30,000 still
    // ends under 31,000, well inside the buffer. Sixty records of that size would not fit, hence
    // the second condition.
    for (int record = 0; record < 60 && pos < 30000; ++record) {
        const std::string name = "record" + std::to_string(record);
        std::memcpy(data.data() + pos, name.c_str(), name.size());
        pos += 32;
        const size_t values = 16 + generator() % 200;
        for (size_t v = 0; v < values; ++v, pos += 4)
            writeBigEndian32(data.data() + pos, generator() % (record % 3 == 0 ? 2 : 1000));
    }
    return data;
}

class SystemDataScramblerTest : public testing::Test {
protected:
    void SetUp() override {
        // The tick count stands still unless a test moves it, so a change in the scrambled bytes
        // can be traced to the clock.
        m_clock.ticks = 0x12345678ABCD;
        platform::setClockSource(&m_clock);
    }
    // The clock is a member of the fixture, so the global pointer to it must be dropped before the
    // fixture is destroyed.
    void TearDown() override { platform::setClockSource(nullptr); }
    platform::ManualClock m_clock;
};

TEST_F(SystemDataScramblerTest, RoundTripsTheSystemDataBuffer) {
    for (uint32_t seed : {1u, 2u}) {
        const Bytes original = systemDataImage(seed);
        Bytes buffer = original;
        DataCodecContext context;
        initDataCodec(context);
        size_t coded = 0;
        ASSERT_TRUE(scrambleSystemData(context, buffer.data(), buffer.size(), &coded, kScrambleDirectionScramble));
        EXPECT_EQ(context.multiplier, kCodecBaseMultiplier);
        EXPECT_EQ(coded % 16, 0u);
        EXPECT_LT(coded, original.size());
        // Everything after the coded form is zero, so the reader can find its end.
        EXPECT_EQ(trimmedLength(buffer.data(), buffer.size()), coded);
        // The first 64 bytes hold the stamp and the first record's name, which must not survive in
        // plain form.
        EXPECT_EQ(std::memcmp(buffer.data(), original.data(), 64) == 0, false);

        size_t restored = 0;
        ASSERT_TRUE(scrambleSystemData(context, buffer.data(), buffer.size(), &restored, kScrambleDirectionRestore));
        EXPECT_EQ(buffer, original);
        // The restored length ends at the last nonzero byte of the image, not at the buffer's
        // 51,200 bytes.
        EXPECT_EQ(restored, trimmedLength(original.data(), original.size()));
    }
}

TEST_F(SystemDataScramblerTest, KeyComesFromTheTickCounter) {
    const Bytes original = systemDataImage(3);
    Bytes first = original, second = original;
    DataCodecContext context;
    ASSERT_TRUE(scrambleSystemData(context, first.data(), first.size(), nullptr, kScrambleDirectionScramble));
    // The input is the same both times, so only the moved counter can make the two results differ.
    m_clock.ticks += 4;
    ASSERT_TRUE(scrambleSystemData(context, second.data(), second.size(), nullptr, kScrambleDirectionScramble));
    EXPECT_NE(first, second);
    // Without a performance counter the process clock gives the key.
    m_clock.hasCounter = false;
    m_clock.processMilliseconds = 777;
    Bytes third = original;
    ASSERT_TRUE(scrambleSystemData(context, third.data(), third.size(), nullptr, kScrambleDirectionScramble));
    ASSERT_TRUE(scrambleSystemData(context, third.data(), third.size(), nullptr, kScrambleDirectionRestore));
    EXPECT_EQ(third, original);
}

TEST_F(SystemDataScramblerTest, EmptyAndFullBuffers) {
    Bytes empty(kSystemDataBytes, 0);
    DataCodecContext context;
    size_t coded = 0;
    ASSERT_TRUE(scrambleSystemData(context, empty.data(), empty.size(), &coded, kScrambleDirectionScramble));
    // Even with no data to code, the form takes 32 bytes, which keeps to the multiple of 16.
    EXPECT_EQ(coded, 32u);
    ASSERT_TRUE(scrambleSystemData(context, empty.data(), empty.size(), &coded, kScrambleDirectionRestore));
    EXPECT_EQ(empty, Bytes(kSystemDataBytes, 0));

    // Noise over the whole buffer cannot be coded within 51,200 bytes: refused, data unchanged.
    const Bytes noise = randomBytes(kSystemDataBytes, 4);
    // Scrambling works in place, so a separate copy is needed to show that a refusal wrote
    // nothing.
    Bytes buffer = noise;
    EXPECT_FALSE(scrambleSystemData(context, buffer.data(), buffer.size(), &coded, kScrambleDirectionScramble));
    EXPECT_EQ(buffer, noise);
    EXPECT_EQ(context.multiplier, kCodecBaseMultiplier);
}

TEST_F(SystemDataScramblerTest, DamagedFormsFail) {
    const Bytes original = systemDataImage(5);
    Bytes scrambled = original;
    DataCodecContext context;
    size_t coded = 0;
    ASSERT_TRUE(scrambleSystemData(context, scrambled.data(), scrambled.size(), &coded, kScrambleDirectionScramble));
    struct Case {
        const char* name;
        size_t at;
        uint8_t flip;
    };
    // The offsets are taken from the coded length, so the table can only be built after
    // scrambling.
    const Case cases[] = {
        {"first byte", 0, 0x01},
        {"middle byte", coded / 2, 0x80},
        {"trailer byte", coded - 6, 0x02},
        {"last byte", coded - 1, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh copy, because a failed restore leaves the buffer all zero,
        // unlike a refused scramble, which keeps the data.
        Bytes buffer = scrambled;
        buffer[c.at] ^= c.flip;
        EXPECT_FALSE(scrambleSystemData(context, buffer.data(), buffer.size(), nullptr, kScrambleDirectionRestore));
        EXPECT_EQ(trimmedLength(buffer.data(), buffer.size()), 0u);
    }
    Bytes tooShort(kSystemDataBytes, 0);
    // With byte 3 as the last nonzero one, the form appears to be just 4 bytes long, far less than
    // the 32 of an empty buffer.
    tooShort[3] = 0xFF;
    EXPECT_FALSE(scrambleSystemData(context, tooShort.data(), tooShort.size(), nullptr, kScrambleDirectionRestore));
    EXPECT_FALSE(scrambleSystemData(context, tooShort.data(), tooShort.size(), nullptr, 2));
}

} // namespace
