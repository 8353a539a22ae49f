// The school map's link table behind the game-mode requests: keys from either end of a link,
// keys that find nothing, the remembered origin, and a request built from a field-map key.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/smallmode/SchoolMapLinks.h"
#include "ui/overlays/SchoolMapLinkTable.h"

namespace {

// Checks the link table at three levels: the general key lookup, the table itself and a field-map
// request built from a key. A key is three numbers, the first being the kind (3 for a school-map
// point, 0 for a field map) and the second the id; a link can be looked up from either end and
// yields one arrival. The installed table and the remembered key outlive a test, so both are reset
// before and after each one.
class SchoolMapLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        installSchoolMapLinkTable(true);
        FieldTransition::resetChangeRequest();
    }
    void TearDown() override {
        installSchoolMapLinkTable(false);
        FieldTransition::resetChangeRequest();
    }
};

TEST_F(SchoolMapLinkTest, BothEndsOfALinkLeadToItsArrival) {
    struct Case {
        int32_t key[3];
        int32_t kind;
    };
    // The two ends of one row: both must arrive on map 61, and kind echoes the end that was asked
    // for, 3 or 0.
    for (const Case& c : {Case{{3, 2, 0}, 3}, Case{{0, 61, 0}, 0}}) {
        SCOPED_TRACE(c.key[0]);
        MapLinkEntry entry;
        // Starts opposite to the expected answer, so the check passes only if the lookup wrote it.
        bool notFound = true;
        ASSERT_TRUE(findLinkTableEntry(entry, c.key, false, &notFound));
        EXPECT_FALSE(notFound);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.destination.mapNumber, 61);
        EXPECT_FLOAT_EQ(entry.destination.linkValue, -20.0f);
        EXPECT_FLOAT_EQ(entry.destination.position[0], 171.226f);
        EXPECT_FLOAT_EQ(entry.destination.position[1], 0.0f);
        EXPECT_FLOAT_EQ(entry.destination.position[2], 168.18f);
        EXPECT_EQ(entry.destination.value, 0);
    }
}

TEST_F(SchoolMapLinkTest, KeysWithoutALinkFindNothingAndAreNotRemembered) {
    // Near misses of the link between 3,2,0 and 0,61,0: 3,2,1 differs only in the third number and
    // 1,61,0 only in the kind, so the whole key has to match.
    const int32_t keys[][3] = {{3, 4, 0}, {3, 2, 1}, {1, 61, 0}, {0, 60, 0}};
    for (const auto& key : keys) {
        SCOPED_TRACE(std::to_string(key[0]) + "," + std::to_string(key[1]) + "," + std::to_string(key[2]));
        MapLinkEntry entry;
        bool notFound = false;
        // Remember is on here, which gives the check after the loop its meaning.
        EXPECT_FALSE(findLinkTableEntry(entry, key, true, &notFound));
        EXPECT_TRUE(notFound);
        EXPECT_EQ(entry.kind, -1);
        EXPECT_EQ(entry.destination.mapNumber, -1);
    }
    // Starting at 7 shows that the -1 was written by the call.
    int32_t kind = 7, value = 7, flag = 7;
    FieldTransition::getChangeRequest(kind, value, flag);
    EXPECT_EQ(kind, -1) << "a key that found nothing is not kept";
}

// Every point and every field map of the table finds its own link, with the arrival of the same
// row from both ends.
TEST_F(SchoolMapLinkTest, EveryLinkIsFoundFromBothEnds) {
    for (int32_t i = 0; i < SchoolMapLinkTable::kLinkCount; ++i) {
        const MapLinkTableEntry* entry = SchoolMapLinkTable::getEntry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->sideA.kind, 3);
        EXPECT_EQ(entry->sideB.kind, 0);
        const MapLinkDestination destination = SchoolMapLinkTable::getDestination(i);
        // The field end's id is the map the link arrives on, so a lookup from a field map leads
        // into that same map.
        EXPECT_EQ(entry->sideB.id, destination.fieldMap) << "row " << i;
        for (const MapLinkKey& side : {entry->sideA, entry->sideB}) {
            const MapLinkResult result = SchoolMapLinkTable::find(side, nullptr);
            EXPECT_EQ(result.kind, side.kind);
            EXPECT_EQ(result.destination.fieldMap, destination.fieldMap) << "row " << i;
            EXPECT_EQ(result.destination.rotation, destination.rotation);
        }
    }
    // Row numbers outside the table are allowed: getEntry answers null and getDestination a blank
    // arrival with field map -1.
    EXPECT_EQ(SchoolMapLinkTable::getEntry(21), nullptr);
    const MapLinkDestination outside = SchoolMapLinkTable::getDestination(21);
    EXPECT_EQ(outside.fieldMap, -1);
    EXPECT_EQ(outside.position[0], 0.0f);
    EXPECT_EQ(SchoolMapLinkTable::getDestination(-1).fieldMap, -1);
    // A few rows by value: the last one, one above ground and one with a fractional facing.
    const MapLinkResult last = SchoolMapLinkTable::find({3, 28, 0}, nullptr);
    EXPECT_EQ(last.destination.fieldMap, 89);
    EXPECT_FLOAT_EQ(last.destination.rotation, -135.0f);
    const MapLinkResult raised = SchoolMapLinkTable::find({0, 77, 0}, nullptr);
    EXPECT_FLOAT_EQ(raised.destination.position[1], 3.6f);
    EXPECT_FLOAT_EQ(raised.destination.rotation, -180.0f);
    EXPECT_FLOAT_EQ(SchoolMapLinkTable::find({3, 21, 0}, nullptr).destination.rotation, -104.7f);
}

TEST_F(SchoolMapLinkTest, ARequestFromAFieldMapKeyGoesThereAndKeepsTheKeyAsOrigin) {
    // Building the request already looks up the key and remembers it; no push is needed before
    // getChangeRequest reports 0, 69, 0.
    GAMEMODE_CREATE_DATA request(0, 69, 0);
    EXPECT_EQ(request.m_type, GAME_MODE_TYPE_FIELDMAP);
    EXPECT_EQ(request.m_fieldMap.mapNumber, 69);
    EXPECT_FLOAT_EQ(request.m_fieldMap.linkValue, 172.24f);
    EXPECT_FLOAT_EQ(request.m_fieldMap.position[2], 58.43f);
    int32_t kind = -1, value = -1, flag = -1;
    FieldTransition::getChangeRequest(kind, value, flag);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(value, 69);
    EXPECT_EQ(flag, 0);

    // A school-map point's key finds the link as kind 3, which is no field-map request.
    EXPECT_EQ(GAMEMODE_CREATE_DATA(3, 3, 0).m_type, -1);
    FieldTransition::getChangeRequest(kind, value, flag);
    EXPECT_EQ(kind, 3) << "still remembered as the link taken";
    EXPECT_EQ(value, 3);

    // Without remember the origin stays.
    MapLinkEntry entry;
    // The lookup succeeds, but remember is false, so value stays 3 from the previous key instead
    // of becoming 80.
    ASSERT_TRUE(findLinkTableEntry(entry, std::array<int32_t, 3>{0, 80, 0}.data(), false, nullptr));
    FieldTransition::getChangeRequest(kind, value, flag);
    EXPECT_EQ(value, 3);
}

} // namespace
