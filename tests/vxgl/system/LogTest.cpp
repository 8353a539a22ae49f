// The log level filter, the line format of the standard writer, the lock hook, truncation and the
// hex dump.
#include "vxgl/system/Log.h"

#include "platform/system/Debug.h"
#include "platform/threads/Threads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace vxgl;

namespace {

// Arguments of the lock hook in call order: false before the output, true for the release after
// it. A complete write therefore leaves {false, true}.
std::vector<bool> g_hookCalls;

void recordHook(bool release) {
    g_hookCalls.push_back(release);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_hookCalls.clear();
        setLogLockHook(&recordHook);
    }
    void TearDown() override {
        setLogLockHook(nullptr);
        setLogWriter(nullptr);
        setLogFlags(m_savedFlags);
    }

    // The thread id differs from run to run, so the expected text is built when needed. It has to
    // be built on the thread that logs.
    static std::string threadPart() {
        char text[64];
        std::snprintf(text, sizeof text,
                      "(TID:0x%llx):", static_cast<unsigned long long>(platform::GetCurrentThreadId()));
        return text;
    }

    // Read while the fixture is constructed, before a test body changes the flags, so TearDown can
    // put the earlier value back.
    uint32_t m_savedFlags = getLogFlags();
    platform::DebugOutputCapture m_capture;
};

TEST_F(LogTest, LevelsAndPrefixesFollowTheFlagWord) {
    struct Case {
        uint32_t flags;
        std::vector<int> writtenLevels;
        std::string prefix; // before " - name - "; "@" stands for the thread part
    };
    // Indexed by level minus kLogLevelFirst. The 13 names cover levels 7 to 19, so level 12 is
    // err1_r.
    const char* names[] = {"log",    "info_r", "war1_r", "war2_r", "war3_r", "err1_r", "err2_r",
                           "info_f", "war1_f", "war2_f", "war3_f", "err1_f", "err2_f"};
    // Level n is written when bit n of the flags is set: 0x1000 is bit 12 and lets just level 12
    // through. Other bits of the same word select the prefix parts.
    const Case cases[] = {
        {kLogFlagsStartup, {12, 13, 18, 19}, "@(Res)"},
        {kLogFlagsInitial, {7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19}, "src/Loader.cpp(42):@(Res)"},
        {0x1000u | kLogFlagTag, {12}, "(Res)"},
        {0x1000u, {12}, ""},
    };
    for (const Case& c : cases) {
        setLogFlags(c.flags);
        for (int level = kLogLevelFirst; level <= kLogLevelLast; ++level) {
            SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " level " << level);
            m_capture.clear();
            g_hookCalls.clear();
            logPrint(level, false, "src/Loader.cpp", 42, "Res", "x=%d\n", level);
            bool written = false;
            for (int w : c.writtenLevels)
                written = written || w == level;
            // A filtered level must return before the lock hook is called, not merely leave the
            // output empty.
            if (!written) {
                EXPECT_EQ(m_capture.text(), "");
                EXPECT_TRUE(g_hookCalls.empty());
                continue;
            }
            std::string prefix = c.prefix;
            if (size_t at = prefix.find('@'); at != std::string::npos)
                prefix.replace(at, 1, threadPart());
            EXPECT_EQ(m_capture.text(), prefix + " - " + names[level - kLogLevelFirst] +
                                            " - x=" + std::to_string(level) + "\n");
            EXPECT_EQ(g_hookCalls, (std::vector<bool>{false, true}));
        }
    }
}

TEST_F(LogTest, SuppressedCallWritesNothingAndSkipsTheHook) {
    setLogFlags(kLogFlagsInitial);
    // Level 12 passes the initial flags, so it is the true in the second argument that stops this
    // line.
    logPrint(kLogLevelError1R, true, "f.cpp", 1, "Res", "hidden");
    EXPECT_EQ(m_capture.text(), "");
    EXPECT_TRUE(g_hookCalls.empty());
}

TEST_F(LogTest, LevelsOutsideTheRangeWriteNothing) {
    setLogFlags(0xFFFFFFFFu);
    // With every flag bit set, the bit test alone would let 2, 6, 20 and 31 through, so the range
    // of levels must be checked too. It also has to come before any shift: shifting a 32-bit value
    // by -1, 32 or 64 is undefined in C++.
    for (int level : {-1, 0, 2, 6, 20, 31, 32, 64}) {
        logPrint(level, false, "f.cpp", 1, "Res", "hidden");
    }
    EXPECT_EQ(m_capture.text(), "");
    EXPECT_TRUE(g_hookCalls.empty());
}

TEST_F(LogTest, NullTextsPrintEmpty) {
    setLogFlags(kLogFlagSourceLocation | kLogFlagTag | (1u << kLogLevelLog));
    logPrint(kLogLevelLog, false, nullptr, 7, nullptr, "m");
    // Only the texts become empty; the line number and the punctuation around both parts stay. No
    // newline is added either.
    EXPECT_EQ(m_capture.text(), "(7):() - log - m");
}

TEST_F(LogTest, OverlongTextIsCutTo1023Characters) {
    setLogFlags(1u << kLogLevelLog);
    const std::string longText(3000, 'a');
    logPrint(kLogLevelLog, false, "f.cpp", 1, "Res", "%s", longText.c_str());
    // The limit applies to the formatted message alone; the prefix comes on top of the 1023
    // characters.
    EXPECT_EQ(m_capture.text(), " - log - " + std::string(1023, 'a'));

    m_capture.clear();
    // The cut is made after formatting, so the separator and the tail are lost along with the rest
    // of the long text.
    debugPrintf("%s|%s", longText.c_str(), "tail");
    EXPECT_EQ(m_capture.text(), std::string(1023, 'a'));

    m_capture.clear();
    const std::string exact(1023, 'b');
    debugPrintf("%s", exact.c_str());
    EXPECT_EQ(m_capture.text(), exact);
}

// Keeps the last call's arguments and counts the calls. The texts are copied into strings, so the
// checks do not depend on how long the passed pointers stay valid.
class RecordingWriter : public IDebugLogWriter {
public:
    void write(int32_t level, uint64_t reserved, const char* file, uint32_t line, const char* tag,
               const char* message) override {
        m_level = level;
        m_reserved = reserved;
        m_file = file;
        m_line = line;
        m_tag = tag;
        m_message = message;
        ++m_calls;
    }
    int32_t m_level = 0;
    // Starts at 1 so that the 0 expected later can only come from a call.
    uint64_t m_reserved = 1;
    std::string m_file, m_tag, m_message;
    uint32_t m_line = 0;
    int m_calls = 0;
};

TEST_F(LogTest, InstalledWriterReceivesTheFormattedLine) {
    setLogFlags(kLogFlagsStartup);
    RecordingWriter writer;
    // The writer is a local object, so it must be uninstalled before the test returns; the reset
    // to null below does that and brings the standard writer back.
    setLogWriter(&writer);
    EXPECT_EQ(getLogWriter(), &writer);
    logPrint(kLogLevelError2F, false, "a.cpp", 99, "Snd", "%s-%04d", "id", 7);
    // info_f is level 14, whose bit is clear in the startup flags. The filter runs before the
    // writer, so the call count stays at 1.
    logPrint(kLogLevelInfoF, false, "a.cpp", 99, "Snd", "filtered");
    EXPECT_EQ(writer.m_calls, 1);
    EXPECT_EQ(writer.m_level, kLogLevelError2F);
    EXPECT_EQ(writer.m_reserved, 0u);
    EXPECT_EQ(writer.m_file, "a.cpp");
    EXPECT_EQ(writer.m_line, 99u);
    EXPECT_EQ(writer.m_tag, "Snd");
    // An installed writer gets the message without a prefix; file, line and tag arrive as separate
    // arguments.
    EXPECT_EQ(writer.m_message, "id-0007");
    EXPECT_EQ(m_capture.text(), "");

    setLogWriter(nullptr);
    logPrint(kLogLevelError2F, false, "a.cpp", 99, "Snd", "std");
    EXPECT_EQ(m_capture.text(), threadPart() + "(Snd) - err2_f - std");
}

TEST_F(LogTest, FlagQueriesAnswerAnyBitOfTheMask) {
    setLogFlags(kLogFlagsStartup);
    EXPECT_EQ(getLogFlags(), 0xC3006u);
    EXPECT_TRUE(isLogFlagSet(kLogFlagThreadId));
    EXPECT_FALSE(isLogFlagSet(kLogFlagSourceLocation));
    // One set bit is enough: the tag bit is set while the source location bit is not. An empty
    // mask has no bit to match and answers false.
    EXPECT_TRUE(isLogFlagSet(kLogFlagSourceLocation | kLogFlagTag));
    EXPECT_FALSE(isLogFlagSet(0));
}

TEST_F(LogTest, HexDumpPadsTheShortLastLine) {
    const unsigned char bytes[20] = {'A', 'B', 'C', 'D', 'E', 'F', 'G',  'H',  'I', 'J',
                                     'K', 'L', 'M', 'N', 'O', 'P', 0x00, 0x7F, ' ', '~'};
    hexDump(bytes, sizeof bytes);
    // The second line starts at offset 16, written as 10 in hex, and holds 4 bytes. Each of the 12
    // missing bytes is padded with 3 spaces to keep the text column aligned. 0x00 and 0x7F show as
    // dots, while the space prints as itself.
    const std::string expected = "00000000 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ABCDEFGHIJKLMNOP\n"
                                 "00000010 00 7F 20 7E " +
                                 std::string(12 * 3, ' ') + ".. ~" + std::string(12, ' ') + "\n";
    EXPECT_EQ(m_capture.text(), expected);
    // One lock and release surround the whole dump, not each line, so both lines are written under
    // the same lock.
    EXPECT_EQ(g_hookCalls, (std::vector<bool>{false, true}));
}

TEST_F(LogTest, HexDumpOfNothingOnlyCallsTheHook) {
    hexDump(nullptr, 16);
    const unsigned char byte = 0xAB;
    hexDump(&byte, 0);
    EXPECT_EQ(m_capture.text(), "");
    // Null data and size 0 each still take and release the lock once, so the two calls leave two
    // balanced pairs.
    EXPECT_EQ(g_hookCalls, (std::vector<bool>{false, true, false, true}));
}

} // namespace
