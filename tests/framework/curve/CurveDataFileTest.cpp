// Tests of the curve-data file calls over a temporary folder mounted as ROOT:: a save and load
// round trip of the game's file, a hand-written file read through the XML document, and missing,
// malformed and unwritable files.
#include "ambrix/curve/CurveData.h"
#include "ambrix/curve/CurveDataFile.h"

#include "MountedRootSupport.h"
#include "files/FileFaultInjector.h"

#include <cstring>
#include <string>

namespace {

class CurveDataFileTest : public testsupport::MountedRootTest {
protected:
    void TearDown() override {
        // The table lives on the framework heaps, which the base takes down.
        unloadCurveData();
        MountedRootTest::TearDown();
    }

    // Publishes a table of count entries whose every field differs from zero and from the others.
    static void publishFilledTable(int count) {
        ASSERT_TRUE(createCurveDataTable(count));
        CurveDataTable* table = getCurveDataTable();
        ASSERT_TRUE(table->resize(count));
        for (int i = 0; i < count; ++i) {
            CurveDataEntry* e = table->entry(i);
            e->initData = 0.1f * float(i + 1);
            e->num = i % 17;
            e->bLoop = i % 2;
            e->offset = -3 * i - 1;
            for (int k = 0; k < kCurveDataKeySlots; ++k)
                e->keys[k] = CurveDataKey{1.0f / float(i + k + 3) - 0.25f, i * 100 + k - 50, (i + k) % 3};
        }
        table->entry(count - 1)->keys[15].point = 3.4028235e38f;
    }

    static void expectSameEntry(const CurveDataEntry& a, const CurveDataEntry& b, int index) {
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "entry " << index;
    }

    void makeCurveFolder() const { std::filesystem::create_directories(hostPath("Saves/curve")); }
};

TEST_F(CurveDataFileTest, SavedTableLoadsBackWhole) {
    constexpr int kCount = 12;
    publishFilledTable(kCount);
    CurveDataEntry before[kCount];
    for (int i = 0; i < kCount; ++i)
        before[i] = *getCurveData(i);

    makeCurveFolder();
    ASSERT_TRUE(writeCurveDataFile(kCurveDataFilePath));
    const std::string text = readHostFile(kCurveDataFilePath);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("<root>"), std::string::npos);
    EXPECT_NE(text.find("id=\"curve_obj_005\""), std::string::npos);
    EXPECT_NE(text.find("id=\"curve_obj_011\""), std::string::npos);
    EXPECT_EQ(text.find("curve_obj_012"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(hostPath(std::string(kCurveDataFilePath) + ".tmp")));

    // A fresh table of the same count, read from the file.
    unloadCurveData();
    ASSERT_TRUE(loadCurveData(kCurveDataFilePath, kCount));
    EXPECT_EQ(getCurveDataCount(), kCount);
    for (int i = 0; i < kCount; ++i) {
        const CurveDataEntry* after = getCurveData(i);
        ASSERT_NE(after, nullptr) << i;
        expectSameEntry(*after, before[i], i);
    }
    EXPECT_EQ(getCurveData(kCount), nullptr);

    // A smaller count takes the leading entries and skips the rest of the file.
    ASSERT_TRUE(loadCurveData(kCurveDataFilePath, 4));
    expectSameEntry(*getCurveData(3), before[3], 3);
    EXPECT_EQ(getCurveData(4), nullptr);
}

TEST_F(CurveDataFileTest, HandWrittenFileKeepsEveryNodeInItsPlace) {
    // A comment among the keys uses up a key position; of two elements with one id the earlier
    // stays; a short id selects its entry; the root's name does not matter.
    writeHostFile(kCurveDataFilePath,
                  "<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>\n"
                  "<!-- curves -->\n"
                  "<curves>\n"
                  "  <CurveData id=\"curve_obj_5\">\n"
                  "    <CURVE_ENVELOPE_LINKER_DATA initData=\"0.5\" num=\"3\" bLoop=\"1\" offset=\"2\">\n"
                  "      <CURVE_ENVELOPE_DATA point=\"1.5\" frame=\"0\" liner=\"1\"/>\n"
                  "      <!-- the second slot stays empty -->\n"
                  "      <CURVE_ENVELOPE_DATA point=\"-2\" frame=\"60\" liner=\"2\"/>\n"
                  "    </CURVE_ENVELOPE_LINKER_DATA>\n"
                  "  </CurveData>\n"
                  "  <CurveData id=\"curve_obj_005\">\n"
                  "    <CURVE_ENVELOPE_LINKER_DATA num=\"9\"/>\n"
                  "  </CurveData>\n"
                  "</curves>\n");
    ASSERT_TRUE(loadCurveData(kCurveDataFilePath, 8));
    const CurveDataEntry* e = getCurveData(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->num, 3);
    EXPECT_EQ(e->bLoop, 1);
    EXPECT_EQ(e->offset, 2);
    EXPECT_EQ(e->initData, 0.5f);
    EXPECT_EQ(e->keys[0].point, 1.5f);
    EXPECT_EQ(e->keys[0].liner, 1);
    EXPECT_EQ(e->keys[1].point, 0.0f);
    EXPECT_EQ(e->keys[1].frame, 0);
    EXPECT_EQ(e->keys[2].point, -2.0f);
    EXPECT_EQ(e->keys[2].frame, 60);
    EXPECT_EQ(e->keys[2].liner, 2);
    EXPECT_EQ(getCurveData(4)->num, 0);
}

TEST_F(CurveDataFileTest, MissingFileIsReportedAndLeavesAnEmptyTable) {
    EXPECT_FALSE(loadCurveData(kCurveDataFilePath, 10));
    EXPECT_NE(getCurveDataTable(), nullptr);
    EXPECT_EQ(getCurveDataCount(), 10);
    EXPECT_EQ(getCurveData(1), nullptr);

    // Reading into a filled table leaves it as it was.
    publishFilledTable(3);
    const CurveDataEntry kept = *getCurveData(2);
    EXPECT_FALSE(readCurveDataFile("Saves/curve/nothing.xml"));
    expectSameEntry(*getCurveData(2), kept, 2);
}

TEST_F(CurveDataFileTest, MalformedFilesAreRejectedWithoutTouchingTheTable) {
    struct Case {
        const char* what;
        const char* bytes;
    };
    const Case cases[] = {
        {"unclosed element", "<root><CurveData id=\"curve_obj_1\"><CURVE_ENVELOPE_LINKER_DATA num=\"2\">"},
        {"mismatched end tag", "<root><CurveData id=\"curve_obj_1\"></root></CurveData>"},
        {"broken attribute", "<root><CurveData id=curve_obj_1/></root>"},
        {"white space only", " \r\n\t "},
        {"empty file", ""},
    };
    publishFilledTable(3);
    const CurveDataEntry kept = *getCurveData(1);
    for (const Case& c : cases) {
        writeHostFile(kCurveDataFilePath, c.bytes);
        EXPECT_FALSE(readCurveDataFile(kCurveDataFilePath)) << c.what;
        ASSERT_NE(getCurveData(1), nullptr) << c.what;
        expectSameEntry(*getCurveData(1), kept, 1);
    }
    // Well-formed, but nothing but a comment: no root element.
    writeHostFile(kCurveDataFilePath, "<!-- no root -->");
    EXPECT_FALSE(readCurveDataFile(kCurveDataFilePath));
}

TEST_F(CurveDataFileTest, FailedSavesAreReported) {
    // No table to write.
    makeCurveFolder();
    EXPECT_FALSE(writeCurveDataFile(kCurveDataFilePath));
    EXPECT_FALSE(std::filesystem::exists(hostPath(kCurveDataFilePath)));

    // A folder that does not exist.
    publishFilledTable(2);
    EXPECT_FALSE(writeCurveDataFile("Saves/missing/curve_data.xml"));

    // A failed save leaves the previous file whole.
    writeHostFile(kCurveDataFilePath, "<root/>");
    std::filesystem::create_directories(hostPath(std::string(kCurveDataFilePath) + ".tmp"));
    EXPECT_FALSE(writeCurveDataFile(kCurveDataFilePath));
    EXPECT_EQ(readHostFile(kCurveDataFilePath), "<root/>");

    // A full disk while writing is a failed save too, not only a file that cannot be opened.
    std::filesystem::remove(hostPath(std::string(kCurveDataFilePath) + ".tmp"));
    platform::FileFaultInjector faults;
    faults.setPathFilter("curve_data.xml.tmp");
    faults.failWritesFrom(1, 112);
    platform::setFileFaultHook(&faults);
    EXPECT_FALSE(writeCurveDataFile(kCurveDataFilePath));
    platform::setFileFaultHook(nullptr);
    EXPECT_EQ(readHostFile(kCurveDataFilePath), "<root/>");
}

} // namespace
