// The indexed rim lighting tables and accessory: start values, compare-first setters with their
// dirty element ranges, indices outside the tables ignored, and the shared table handed to every
// shader that names the accessory.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/IndexedRimLightingAccessory.h"

namespace {

using accessorytest::block;
using Rim = vxgl::CIndexedRimLightingParameter;

// The fixture owns one reference to m_rim from create() until TearDown. m_table is borrowed from
// m_rim, so it is released through the object and not on its own.
class IndexedRimTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        m_rim = Rim::create(&m_allocator);
        ASSERT_NE(m_rim, nullptr);
        m_table = m_rim->getParameterTable();
        ASSERT_NE(m_table, nullptr);
    }
    // The slot holds its own reference to an installed object, so it is emptied as well as m_rim
    // released. Shaders made by a test may still hold references at this point, and the base
    // teardown runs last.
    void TearDown() override {
        vxgl::setIndexedRimLightingParameter(nullptr);
        m_rim->release();
        MaterialFixture::TearDown();
    }
    // (first, count) of a row's changed element range.
    std::pair<int, int> range(uint32_t row) const {
        return {m_table->row(row).pendingStart, m_table->row(row).pendingCount};
    }

    Rim* m_rim = nullptr;
    vxgl::CShaderParamBlock* m_table = nullptr;
};

} // namespace

TEST_F(IndexedRimTest, NewTablesHoldTheirStartValuesBoundToTheRows) {
    // The first and the last of the 64 indices stand for the whole table.
    for (int32_t i : {0, 63}) {
        EXPECT_EQ(std::vector<float>(m_rim->getRimColor(i), m_rim->getRimColor(i) + 4), (std::vector<float>{2, 2, 2, 2}));
        EXPECT_EQ(m_rim->getRimExtX(i), 0);
        EXPECT_EQ(m_rim->getRimExtZ(i), -1);
        float pair[8];
        m_rim->getEmissivePair(i, pair);
        EXPECT_EQ(std::vector<float>(pair, pair + 8), std::vector<float>(8, 0.0f));
        m_rim->getReflectionScalePair(i, pair);
        EXPECT_EQ(std::vector<float>(pair, pair + 8), std::vector<float>(8, 1.0f));
        float transmission[3];
        m_rim->getTransmissionScale(i, transmission);
        EXPECT_EQ(std::vector<float>(transmission, transmission + 3), std::vector<float>(3, 1.0f));
    }
    // A row that stores a pair takes two elements per index, so 64 indices give 128 elements. The
    // other rows take one.
    const uint32_t counts[5] = {64, 64, 128, 128, 64};
    for (uint32_t row = 0; row < 5; ++row) {
        EXPECT_TRUE(m_table->row(row).hasStorage()) << row;
        EXPECT_EQ(m_table->row(row).elementCount, counts[row]) << row;
    }
    // The getter returns the row's own memory, so a value set through the object needs no copy
    // into the table.
    EXPECT_EQ(m_table->row(Rim::ROW_RIM_COLOR).storage(), m_rim->getRimColor(0));
}

TEST_F(IndexedRimTest, SettersMarkOnlyChangedElements) {
    // Clearing the mask first means that a bit found later can only come from the setter calls
    // below.
    m_table->dirtyMask = 0;
    const float same[4] = {2, 2, 2, 2};
    m_rim->setRimColor(5, same);
    EXPECT_EQ(m_table->dirtyMask, 0u) << "the value it already holds";

    // Two separate writes merge into one range from the lowest to the highest changed element: 3
    // to 9 is 9 - 3 + 1 = 7 elements, including the untouched ones between.
    m_rim->setRimExtZ(3, 1);
    m_rim->setRimExtZ(9, 1);
    EXPECT_TRUE(m_table->isDirty(Rim::ROW_RIM_EXTRA));
    EXPECT_EQ(range(Rim::ROW_RIM_EXTRA), std::make_pair(3, 7));

    // Pair 4 occupies elements 8 and 9. The first four floats equal the stored zeros, so element 8
    // compares equal and only 4 * 2 + 1 = 9 is marked.
    float pair[8] = {0, 0, 0, 0, 1, 0, 0, 0};
    m_rim->setEmissivePair(4, pair);
    EXPECT_EQ(range(Rim::ROW_EMISSIVE), std::make_pair(9, 1)) << "only the second element changed";

    // Indices outside the tables change nothing and touch no memory beyond them.
    m_table->dirtyMask = 0;
    const float color[4] = {9, 9, 9, 9};
    // These are one below the range, the first index past the end and one far outside. A getter
    // answers them with null or 0 and does not clamp to a valid entry.
    for (int32_t bad : {-1, 64, 1000}) {
        m_rim->setRimColor(bad, color);
        m_rim->setRimExtX(bad, 7);
        m_rim->setEmissivePair(bad, pair);
        m_rim->setReflectionScalePair(bad, pair);
        m_rim->setTransmissionScale(bad, color);
        EXPECT_EQ(m_rim->getRimColor(bad), nullptr);
        EXPECT_EQ(m_rim->getRimExtX(bad), 0);
    }
    EXPECT_EQ(m_table->dirtyMask, 0u);
    float reflection[8];
    // The rejected pair ends in 0, so a 1 here shows that index 64 was not clamped to 63.
    m_rim->getReflectionScalePair(63, reflection);
    EXPECT_EQ(reflection[7], 1.0f);
}

TEST_F(IndexedRimTest, ShadersShareTheTableAndStartAtIndexZero) {
    // The object has to be installed before the shaders are made for their accessories to take its
    // table.
    vxgl::setIndexedRimLightingParameter(m_rim);
    auto desc = accessorytest::materialDesc({block("IndexedRim")});
    vxgl::CShader* first = make(desc);
    vxgl::CShader* second = make(desc);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(integer(first, "rmIndex"), 0);
    EXPECT_EQ(first->getStageParameterTable(0), m_table) << "an external table of the shader";
    EXPECT_EQ(second->getStageParameterTable(0), m_table);
    // One reference from create(), one from the slot and two accessories make 4.
    EXPECT_EQ(m_rim->getRefCount(), 4) << "creation, slot and one per accessory";

    // Without an installed object the accessory works without the tables.
    vxgl::setIndexedRimLightingParameter(nullptr);
    vxgl::CShader* alone = make(desc);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getStageParameterTable(0), nullptr);
    EXPECT_EQ(integer(alone, "rmIndex"), 0);
}
