// The values handed to the field-map mode: what reset clears and what it keeps, the index-checked
// member marks, and the gather-point holder the field library provides.
#include <gtest/gtest.h>

#include "core/gamemode/FieldTransition.h"

namespace {

// Counts initialize calls across holders, since the test never keeps a pointer to the holder that
// the factory makes.
int g_initialized = 0;

class TestHolder : public FieldTransition::GatherHolder {
public:
    void initialize() override { ++g_initialized; }
};

// FieldTransition keeps its values in static state shared between tests, so this one ends by
// releasing it and removing its factory.
TEST(FieldTransition, ResetKeepsTheHandOverValuesAndClearsTheRest) {
    FieldTransition::setStartKind(1);
    FieldTransition::setChangeRequest(0, 42, 1);
    FieldTransition::setPendingAction(2, 1);
    // The bytes after 'A' and 'B' are zero. Reading back out[1] shows that more than the first
    // byte was kept.
    const uint8_t name[FieldTransition::kMapEntryBytes] = {'A', 'B'};
    FieldTransition::setLastMapEntry(name);
    FieldTransition::setIndex(5, 1);
    FieldTransition::setMemberMark(2, 9);
    FieldTransition::addRecord({{1, 2, 3, 4}});
    FieldTransition::setGatherHolderFactory([]() -> std::unique_ptr<FieldTransition::GatherHolder> {
        return std::make_unique<TestHolder>();
    });
    // Zeroed directly before reset, so the count of 1 below belongs to reset and what follows it,
    // not to installing the factory.
    g_initialized = 0;

    FieldTransition::reset();
    EXPECT_EQ(FieldTransition::getStartKind(), 1);
    int32_t kind, value, flag;
    FieldTransition::getChangeRequest(kind, value, flag);
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(FieldTransition::isPendingAction(2));
    EXPECT_EQ(FieldTransition::getPendingFlag(), 1);
    uint8_t out[FieldTransition::kMapEntryBytes];
    FieldTransition::getLastMapEntry(out);
    EXPECT_EQ(out[1], 'B');
    EXPECT_EQ(FieldTransition::getIndex(1), -1);
    EXPECT_EQ(FieldTransition::getMemberMark(2), 0);
    // The record list is a pointer with two distinct states: present but empty after reset, null
    // after release. The assertion guards the dereference on the next line.
    ASSERT_NE(FieldTransition::getRecords(), nullptr);
    EXPECT_TRUE(FieldTransition::getRecords()->empty());
    EXPECT_NE(FieldTransition::getGatherHolder(), nullptr);
    EXPECT_EQ(g_initialized, 1);

    // The change request survives reset and needs this call of its own, which puts kind at -1 and
    // value at 0.
    FieldTransition::resetChangeRequest();
    FieldTransition::getChangeRequest(kind, value, flag);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(value, 0);
    FieldTransition::release();
    EXPECT_EQ(FieldTransition::getGatherHolder(), nullptr);
    EXPECT_EQ(FieldTransition::getRecords(), nullptr);
    // Without this, a reset in a later test would still create a TestHolder.
    FieldTransition::setGatherHolderFactory(nullptr);
}

TEST(FieldTransition, MemberMarksOutsideTheSlotsChangeNothing) {
    FieldTransition::reset();
    // The valid slots are 0 to 2, so 3 and -1 are the nearest indices outside on either side.
    FieldTransition::setMemberMark(3, 7);
    FieldTransition::setMemberMark(-1, 7);
    EXPECT_EQ(FieldTransition::getMemberMark(3), 0);
    EXPECT_EQ(FieldTransition::getMemberMark(-1), 0);
    FieldTransition::setMemberMarkByChara(-12345, 7); // a character with no party slot
    EXPECT_EQ(FieldTransition::getMemberMarkByChara(-12345), 0);
    // Reading an outside index gives 0 anyway, so the real slots are checked too, in case a stray
    // write landed in one.
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(FieldTransition::getMemberMark(slot), 0);
    FieldTransition::setIndex(3, 2);
    EXPECT_EQ(FieldTransition::getIndex(2), -1);
    FieldTransition::release();
}

} // namespace
