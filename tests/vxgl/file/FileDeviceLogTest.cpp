// The file layer's wide-character log lines: the formatter's conversions and cuts, the level
// filter and suppress flag, the ANSI conversion, and the warning teardown writes for a file left
// open.
#include "FileDeviceTestSupport.h"

#include "vxgl/file/FileDeviceLog.h"
#include "vxgl/system/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

using vxgl::WChar;

// One captured log line. The texts are copied into strings, so they stay valid after the logger
// reuses or frees its buffers.
struct S_LINE {
    int32_t level;
    std::string file;
    uint32_t line;
    std::string tag;
    std::string message;
};

class CCapturingWriter : public vxgl::IDebugLogWriter {
public:
    void write(int32_t level, uint64_t, const char* file, uint32_t line, const char* tag,
               const char* message) override {
        lines.push_back({level, file, line, tag, message});
    }
    std::vector<S_LINE> lines;
};

// The log writer and the flags are global, so the fixture saves the flags, installs its own writer
// and puts both back, leaving other tests unaffected.
class FileDeviceLogTest : public filetest::FileDeviceTest {
protected:
    void SetUp() override {
        FileDeviceTest::SetUp();
        m_savedFlags = vxgl::getLogFlags();
        vxgl::setLogWriter(&m_writer);
    }
    void TearDown() override {
        // The base teardown runs while the writer is still installed. The writer is then removed
        // before the fixture, which owns it, is destroyed.
        FileDeviceTest::TearDown();
        vxgl::setLogWriter(nullptr);
        vxgl::setLogFlags(m_savedFlags);
    }
    CCapturingWriter m_writer;
    uint32_t m_savedFlags = 0;
};

// Formats through formatWide, whose capacity counts the terminator: 6 leaves room for 5 units. The
// buffer starts full of '#', so text the formatter did not write shows up in the result. The
// returned length must equal the units before the terminator.
std::u16string format(int32_t capacity, const WChar* text, ...) {
    std::vector<WChar> buffer(size_t(capacity) + 1, u'#');
    va_list arguments;
    va_start(arguments, text);
    const int32_t length = vxgl::formatWide(buffer.data(), capacity, text, arguments);
    va_end(arguments);
    std::u16string result(buffer.data());
    EXPECT_EQ(size_t(length), result.size());
    return result;
}

TEST(FileDeviceLogFormat, ConversionsFollowTheWidePrintfRules) {
    const WChar* wide = u"d\u00e9j\u00e0";
    // In a wide format %s takes wide text, while %hs and %S take narrow text.
    EXPECT_EQ(format(64, u"%s|%ls|%hs|%S", wide, u"w", "narrow", "N"), u"d\u00e9j\u00e0|w|narrow|N");
    // Characters travel through the variable arguments as int, hence the casts.
    EXPECT_EQ(format(64, u"%c%lc%hc%C", int(u'\u00e9'), int(u'x'), int('y'), int('z')), u"\u00e9xyz");
    // The star takes its width from the arguments, so 4 and 7 print 7 in a field of four.
    EXPECT_EQ(format(64, u"[%5s][%-5s][%.2s][%*d]", u"ab", u"ab", u"abc", 4, 7), u"[   ab][ab   ][ab][   7]");
    EXPECT_EQ(format(64, u"%d %u %x %X %05d %+d", -3, 4u, 255u, 255u, 42, 1), u"-3 4 ff FF 00042 +1");
    EXPECT_EQ(format(64, u"%lld %I64d %llu %zu", -5000000000ll, 6000000000ll, 7ull, size_t(9)),
              u"-5000000000 6000000000 7 9");
    // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
    EXPECT_EQ(format(64, u"%.2f %g", 1.005, 0.5), u"1.00 0.5");
    // An unknown conversion and a lone percent sign at the end are copied as they stand.
    EXPECT_EQ(format(64, u"100%% %q end%"), u"100% %q end%");
    EXPECT_EQ(format(64, u"%s %hs", static_cast<const WChar*>(nullptr), static_cast<const char*>(nullptr)),
              u"(null) (null)");
    int untouched = 5;
    // %n prints nothing and stores nothing through its pointer, so a format string cannot write to
    // memory.
    EXPECT_EQ(format(64, u"a%nb", &untouched), u"ab");
    EXPECT_EQ(untouched, 5);
}

TEST(FileDeviceLogFormat, LongResultsAreCutWithoutSplittingAPair) {
    EXPECT_EQ(format(6, u"%s", u"abcdefgh"), u"abcde");
    EXPECT_EQ(format(6, u"%d", 123456789), u"12345");
    // The pair would occupy units 5 and 6; with room for 5 units only the pair is dropped whole.
    EXPECT_EQ(format(6, u"abcd\U0001F600"), u"abcd");
    // Three letters and a pair make exactly the 5 units that fit.
    EXPECT_EQ(format(6, u"abc\U0001F600"), u"abc\U0001F600");
    // Precision counts units: a limit of 1 would split the pair, so it is dropped whole and
    // formatting goes on with the bar.
    EXPECT_EQ(format(64, u"%.1s|", u"\U0001F600x"), u"|");
    // A capacity of 1 holds just the terminator.
    EXPECT_EQ(format(1, u"abc"), u"");
    std::u16string longText(3000, u'w');
    EXPECT_EQ(format(vxgl::kLogBufferSize, u"%s", longText.c_str()).size(), size_t(vxgl::kLogBufferSize - 1));
}

TEST_F(FileDeviceLogTest, WritesOnlyEnabledUnsuppressedLevels) {
    // The startup flags leave this warning level off and this error level on, so the error line
    // below is held back by its suppress argument alone.
    vxgl::setLogFlags(vxgl::kLogFlagsStartup);
    vxgl::fileLogPrint(vxgl::kLogLevelWarn1F, false, "a.cpp", 1, u"off %d", 1);
    vxgl::fileLogPrint(vxgl::kLogLevelError1F, true, "a.cpp", 2, u"suppressed");
    // Levels 6 and 20 name no level and are dropped without a line.
    vxgl::fileLogPrint(6, false, "a.cpp", 3, u"no such level");
    vxgl::fileLogPrint(20, false, "a.cpp", 3, u"no such level");
    EXPECT_TRUE(m_writer.lines.empty());

    vxgl::fileLogPrint(vxgl::kLogLevelError1F, false, "a.cpp", 4, u"n=%d %s\u00e9\n", 7, u"caf");
    ASSERT_EQ(m_writer.lines.size(), 1u);
    const S_LINE& line = m_writer.lines[0];
    EXPECT_EQ(line.level, vxgl::kLogLevelError1F);
    EXPECT_EQ(line.file, "a.cpp");
    EXPECT_EQ(line.line, 4u);
    EXPECT_EQ(line.tag, vxgl::kFileLogTag);
    // The ANSI code page is UTF-8 here.
    EXPECT_EQ(line.message, "n=7 caf\xc3\xa9\n");
}

TEST_F(FileDeviceLogTest, UnconvertibleUnitsBecomeQuestionMarksAndLongLinesFitTheNarrowBuffer) {
    // Each level has its own bit in the flags, at the position given by its number.
    vxgl::setLogFlags(1u << vxgl::kLogLevelLog);
    // A high surrogate without its partner has no UTF-8 form and becomes one question mark.
    const WChar lone[] = {u'a', WChar(0xD800), u'b', 0};
    vxgl::fileLogPrint(vxgl::kLogLevelLog, false, "", 0, u"%s", lone);
    // Each wide unit below takes three bytes in UTF-8; the narrow line is cut at a character.
    std::u16string wideText(1000, u'\u3042');
    vxgl::fileLogPrint(vxgl::kLogLevelLog, false, "", 0, u"%s", wideText.c_str());
    ASSERT_EQ(m_writer.lines.size(), 2u);
    EXPECT_EQ(m_writer.lines[0].message, "a?b");
    // The narrow line holds up to 1023 bytes, which is 341 whole characters of three bytes each.
    EXPECT_EQ(m_writer.lines[1].message.size(), size_t(1023 / 3 * 3));
}

TEST_F(FileDeviceLogTest, TeardownReportsAFileLeftOpen) {
    vxgl::setLogFlags(1u << vxgl::kLogLevelWarn1F);
    filetest::writeHostFile(host("left/open.bin"), filetest::pattern(16));
    createMounted();
    uint64_t handle = 0;
    ASSERT_EQ(m_device->open("ROOT:left/open.bin", vxgl::kOpenRead, 2, &handle, 0, false), vxgl::kFileOk);
    // The handle is still open here, which is what teardown warns about.
    destroyDevice();
    ASSERT_EQ(m_writer.lines.size(), 1u);
    EXPECT_EQ(m_writer.lines[0].level, vxgl::kLogLevelWarn1F);
    // The warning gives the resolved path: the slash after the mount name was not in the path
    // passed to open.
    EXPECT_NE(m_writer.lines[0].message.find("ROOT:/left/open.bin"), std::string::npos) << m_writer.lines[0].message;

    // With the level filtered out, the same teardown writes nothing.
    vxgl::setLogFlags(vxgl::kLogFlagsStartup);
    createMounted();
    ASSERT_EQ(m_device->open("ROOT:left/open.bin", vxgl::kOpenRead, 2, &handle, 0, false), vxgl::kFileOk);
    destroyDevice();
    // The count is still the one line from the first teardown.
    EXPECT_EQ(m_writer.lines.size(), 1u);
}

} // namespace
