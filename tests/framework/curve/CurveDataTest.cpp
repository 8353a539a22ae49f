// Tests of the curve-data table and its element tree: which element fills which entry, the limits
// on keys, the writer's layout, a write-read round trip, and look-ups without a table.
#include "ambrix/curve/CurveData.h"
#include "ambrix/curve/CurveDataFile.h"

#include "CurveDataTestSupport.h"
#include "HeapTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A node that is not an element (a comment, say) among the node's children.
void addNonElement(CurveDataNode& node) {
    // The flag is cleared through the reference that emplace_back returns, so the new child keeps
    // its place in the order of its siblings.
    node.children.emplace_back().isElement = false;
}

class CurveDataTest : public ::testing::Test {
protected:
    // This runs before the fixture's members are destroyed, so the table is released while m_heaps
    // still exists. Some tests have already unloaded the table by then, so a second unload has to
    // be harmless.
    void TearDown() override { unloadCurveData(); }

    // A document with a root holding the given CurveData elements.
    static CurveDataDocument documentWith(std::vector<CurveDataNode> elements) {
        CurveDataDocument document;
        // With this node in front, a reader that simply took nodes[0] as the root would fail every
        // test that uses this helper.
        document.nodes.emplace_back().isElement = false; // a comment before the root
        CurveDataNode& root = document.nodes.emplace_back();
        // The loads succeed with this name, so the root is chosen for being an element and not for
        // what it is called.
        root.name = "whatever";
        root.children = std::move(elements);
        return document;
    }

    // A CurveData element with id and a linker holding keyCount keys of points 1, 2, 3, ...
    static CurveDataNode curveElement(const char* id, int num, int keyCount, int bLoop = 0) {
        // num is passed separately from keyCount, so a test can make the stored count and the real
        // number of keys disagree.
        CurveDataNode element;
        element.name = kCurveDataElement;
        // A null id leaves the attribute out altogether, which is a different case from an id that
        // matches no pattern.
        if (id != nullptr)
            element.setAttribute("id", id);
        // The reference points into element's children. It stays usable below because later
        // additions go to the linker and not to element.
        CurveDataNode& linker = element.addElement(kCurveLinkerElement);
        linker.setAttribute("num", std::to_string(num));
        linker.setAttribute("bLoop", std::to_string(bLoop));
        linker.setAttribute("initData", "0.5");
        linker.setAttribute("offset", "3");
        for (int i = 0; i < keyCount; ++i) {
            CurveDataNode& key = linker.addElement(kCurveKeyElement);
            // Key i gets point i + 1 and frame i * 10, so the key in slot 2 reads back as point 3
            // and frame 20.
            key.setAttribute("point", std::to_string(i + 1));
            key.setAttribute("frame", std::to_string(i * 10));
            key.setAttribute("liner", "1");
        }
        return element;
    }

    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(CurveDataTest, NoTableAnswersNullAtOnce) {
    ASSERT_TRUE(m_heaps.ok());
    unloadCurveData();
    EXPECT_EQ(getCurveData(0), nullptr);
    EXPECT_EQ(getCurveData(5), nullptr);
}

TEST_F(CurveDataTest, ElementsFillTheEntriesTheirIdsName) {
    ASSERT_TRUE(m_heaps.ok());
    std::vector<CurveDataNode> elements;
    elements.push_back(curveElement("curve_obj_5", 3, 3, 1));
    // Leading zeros do not change the number: "007" selects entry 7, just as "7" does on the next
    // element.
    elements.push_back(curveElement("curve_obj_007", 2, 2));
    elements.push_back(curveElement("curve_obj_7", 9, 4));       // same id later in the file: loses
    elements.push_back(curveElement("bad_name", 1, 1));          // no pattern: entry 0
    elements.push_back(curveElement(nullptr, 4, 4));             // no id: skipped
    elements.push_back(curveElement("curve_obj_72", 4, 4));      // past the table: skipped
    elements.push_back(curveElement("curve_obj_-1", 4, 4));      // negative: skipped
    // This number does not fit in a 32-bit int. The load must still succeed with such an element
    // present.
    elements.push_back(curveElement("curve_obj_99999999999", 4, 4));
    // The id is valid and only the element name differs, so entry 8 staying zero shows that the
    // name is checked too.
    CurveDataNode other = curveElement("curve_obj_8", 1, 1);
    other.name = "NotCurveData";
    elements.push_back(other);
    ASSERT_TRUE(testsupport::loadCurveDataFromDocument(documentWith(elements), kGameCurveDataCount));

    EXPECT_EQ(getCurveDataCount(), 72);
    const CurveDataEntry* five = getCurveData(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->num, 3);
    EXPECT_EQ(five->bLoop, 1);
    EXPECT_EQ(five->initData, 0.5f);
    EXPECT_EQ(five->offset, 3);
    EXPECT_EQ(five->keys[2].point, 3.0f);
    EXPECT_EQ(five->keys[2].frame, 20);
    EXPECT_EQ(five->keys[2].liner, 1);
    // The element had three keys, so slot 3 keeps the zero of a fresh table.
    EXPECT_EQ(five->keys[3].point, 0.0f);
    // A value of 2 comes from the earlier element. The later one with the same number would have
    // left 9.
    EXPECT_EQ(getCurveData(7)->num, 2);
    EXPECT_EQ(getCurveData(0)->num, 1);
    EXPECT_EQ(getCurveData(8)->num, 0);
    // Entry 71 is the last valid index. It exists but no element filled it, so it is zero and not
    // null, while -1 and 72 give null.
    EXPECT_EQ(getCurveData(71)->num, 0);
    EXPECT_EQ(getCurveData(-1), nullptr);
    EXPECT_EQ(getCurveData(72), nullptr);
}

TEST_F(CurveDataTest, KeyPositionsAndMissingParts) {
    ASSERT_TRUE(m_heaps.ok());
    std::vector<CurveDataNode> elements;
    // 20 keys: only 16 slots are filled.
    elements.push_back(curveElement("curve_obj_1", 20, 20));
    // A comment among the keys uses up a position.
    CurveDataNode gap = curveElement("curve_obj_2", 3, 0);
    gap.children[0].addElement(kCurveKeyElement).setAttribute("point", "4.5");
    addNonElement(gap.children[0]);
    gap.children[0].addElement(kCurveKeyElement).setAttribute("point", "12abc");
    elements.push_back(gap);
    // No linker: the entry stays zero.
    CurveDataNode bare;
    bare.name = kCurveDataElement;
    bare.setAttribute("id", "curve_obj_3");
    // The key hangs directly under the CurveData element. Keys are taken from a linker only, so
    // the 9 must not reach entry 3.
    bare.addElement(kCurveKeyElement).setAttribute("point", "9");
    elements.push_back(bare);
    ASSERT_TRUE(testsupport::loadCurveDataFromDocument(documentWith(elements), 8));

    const CurveDataEntry* one = getCurveData(1);
    // num keeps the file's 20 unchanged, while curveDataKeyCount limits it to the 16 slots. Code
    // that walks the keys needs the limited count, since num can run past the array.
    EXPECT_EQ(one->num, 20);
    EXPECT_EQ(curveDataKeyCount(*one), 16);
    EXPECT_EQ(one->keys[15].point, 16.0f);
    const CurveDataEntry* two = getCurveData(2);
    EXPECT_EQ(two->keys[0].point, 4.5f);
    EXPECT_EQ(two->keys[1].point, 0.0f);
    EXPECT_EQ(two->keys[2].point, 12.0f); // read as atof reads it
    EXPECT_EQ(two->keys[2].frame, 0);     // absent: 0
    const CurveDataEntry* three = getCurveData(3);
    EXPECT_EQ(three->num, 0);
    EXPECT_EQ(three->keys[0].point, 0.0f);
}

TEST_F(CurveDataTest, WriterLayoutAndRoundTrip) {
    ASSERT_TRUE(m_heaps.ok());
    // A root without children is a valid document, so this gives 12 zero entries to fill by hand.
    ASSERT_TRUE(testsupport::loadCurveDataFromDocument(documentWith({}), 12));
    CurveDataTable* table = getCurveDataTable();
    ASSERT_NE(table, nullptr);
    CurveDataEntry* e = table->entry(5);
    e->initData = 0.1f;
    e->num = 16;
    e->bLoop = 1;
    e->offset = -7;
    for (int i = 0; i < kCurveDataKeySlots; ++i)
        e->keys[i] = CurveDataKey{1.0f / float(i + 3), i * 7 - 20, i % 3};
    // This is close to the largest finite float, so a writer that rounded it upwards could make it
    // read back as infinity.
    table->entry(11)->keys[15].point = 3.4028235e38f;

    CurveDataDocument written;
    ASSERT_TRUE(writeCurveData(&written));
    EXPECT_EQ(written.version, "1.0");
    EXPECT_EQ(written.encoding, "SHIFT-JIS");
    ASSERT_EQ(written.nodes.size(), 1u);
    const CurveDataNode& root = written.nodes[0];
    EXPECT_EQ(root.name, "root");
    // Entries that are entirely zero are written as well, so an element's position equals its
    // entry's index.
    ASSERT_EQ(root.children.size(), 12u);
    EXPECT_STREQ(root.children[5].attribute("id"), "curve_obj_005");
    ASSERT_EQ(root.children[0].children.size(), 1u);
    EXPECT_EQ(root.children[0].children[0].children.size(), 16u); // all slots, used or not

    // The entries are copied by value because the load below sets up the table anew, after which
    // table and e must not be relied on.
    CurveDataEntry before[12];
    for (int i = 0; i < 12; ++i)
        before[i] = *table->entry(i);
    ASSERT_TRUE(testsupport::loadCurveDataFromDocument(written, 12));
    for (int i = 0; i < 12; ++i) {
        const CurveDataEntry* after = getCurveData(i);
        ASSERT_NE(after, nullptr);
        // Floats are compared exactly. Values such as 0.1f and 1/3 survive only if the writer puts
        // out enough digits.
        EXPECT_EQ(after->initData, before[i].initData) << i;
        EXPECT_EQ(after->num, before[i].num) << i;
        EXPECT_EQ(after->bLoop, before[i].bLoop) << i;
        EXPECT_EQ(after->offset, before[i].offset) << i;
        for (int k = 0; k < kCurveDataKeySlots; ++k) {
            EXPECT_EQ(after->keys[k].point, before[i].keys[k].point) << i << "/" << k;
            EXPECT_EQ(after->keys[k].frame, before[i].keys[k].frame) << i << "/" << k;
            EXPECT_EQ(after->keys[k].liner, before[i].keys[k].liner) << i << "/" << k;
        }
    }
}

TEST_F(CurveDataTest, FailuresAreReported) {
    ASSERT_TRUE(m_heaps.ok());
    // A document without a root element: the new table stays, empty.
    CurveDataDocument empty;
    empty.nodes.emplace_back().isElement = false;
    EXPECT_FALSE(testsupport::loadCurveDataFromDocument(empty, 10));
    EXPECT_NE(getCurveDataTable(), nullptr);
    // Index 1 lies within the count of 10, yet the look-up gives null because the table was
    // created but never filled.
    EXPECT_EQ(getCurveData(1), nullptr);
    // The document itself is valid here, so the negative count alone makes the load fail.
    EXPECT_FALSE(testsupport::loadCurveDataFromDocument(documentWith({}), -1));

    unloadCurveData();
    CurveDataDocument out;
    EXPECT_FALSE(writeCurveData(&out));
    // Reading does not create a table by itself; one has to exist before readCurveData is called.
    EXPECT_FALSE(readCurveData(documentWith({})));
}

// This is a plain TEST without the fixture, so no heaps are set up. Creation has to return false
// and leave no table behind.
TEST(CurveDataNoHeapTest, TableNeedsTheHeaps) {
    EXPECT_FALSE(createCurveDataTable(72));
    EXPECT_EQ(getCurveDataTable(), nullptr);
    EXPECT_EQ(getCurveData(1), nullptr);
}

} // namespace
