// Position targets: each kind resolved through fake query answers, the offset turned by the
// target's yaw except for direction-less points, program positions, unanswered references, and
// the six argument words.
#include "camera/PositionTarget.h"
#include "ProgramPositions.h"

#include <gtest/gtest.h>

#include "event/chara/Chara.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// World that the fake queries answer from. Both characters stand at known points with a yaw of 90
// degrees, so an offset that gets turned lands somewhere visibly different from one that does not.
struct PositionTargetWorld {
    Chara player;     // field character 0, facing a quarter turn
    Chara eventChara; // event character 4, also turned
    int32_t queries = 0;
};
// The query runner is a free function with no access to the fixture, so it reaches the current
// test's world through this pointer. It is set in SetUp and null between tests.
PositionTargetWorld* g_targetWorld = nullptr;

// Stands in for the game's query executors. Returning false means nobody answered, and the result
// is then left as it came in.
bool answerTargetQuery(const EventCmdArgList& query, EventQueryResult& result) {
    // Counted before the switch, so refused queries count too and a total of zero proves that none
    // was sent.
    ++g_targetWorld->queries;
    switch (query.getCode()) {
    case kQueryFieldCharacter:
        if (query.getInt(1) != 0)
            return false;
        result.object = &g_targetWorld->player;
        return true;
    case kQueryEventChara: {
        // Event character executors answer only for the character kinds.
        const int32_t kind = query.getInt(1);
        if (query.getInt(2) != 4 || (kind != 1 && kind != 3 && kind != 5 && kind != 7))
            return false;
        result.object = &g_targetWorld->eventChara;
        return true;
    }
    case kQueryFieldGimmick:
        if (query.getInt(1) != 5)
            return false;
        result.object = &g_targetWorld->player; // any non-null marker
        // A gimmick's place and yaw travel in the result itself. The object is the player, yet the
        // gimmick case expects (1, 2, 3) and not the player's (10, 0, 20).
        result.position = Vector3(1.0f, 2.0f, 3.0f);
        result.angle = 0.5f;
        return true;
    default:
        return false; // no battle: the facing query is unanswered
    }
}

class PositionTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each stands on its home point, which sub-index 0 names.
        for (Chara* chara : {&m_world.player, &m_world.eventChara})
            chara->setHomePosition(chara == &m_world.player ? Vector3(10.0f, 0.0f, 20.0f) : Vector3(-5.0f, 0.0f, 0.0f));
        m_world.player.setPosition(Vector3(10.0f, 0.0f, 20.0f));
        m_world.player.setRotation(Vector3(0.0f, degToRad(90.0f), 0.0f));
        m_world.eventChara.setPosition(Vector3(-5.0f, 0.0f, 0.0f));
        m_world.eventChara.setRotation(Vector3(0.0f, degToRad(90.0f), 0.0f));
        g_targetWorld = &m_world;
        setEventQueryRunner(&answerTargetQuery);
        clearProgramPositions();
    }
    void TearDown() override {
        // The runner goes first: it dereferences g_targetWorld, so it must not stay installed once
        // that pointer is null.
        setEventQueryRunner(nullptr);
        g_targetWorld = nullptr;
        clearProgramPositions();
    }

    PositionTargetWorld m_world;
};

// The tolerance absorbs the float error of turning an offset by sine and cosine.
void expectNear(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.getX(), x, 1e-3f);
    EXPECT_NEAR(v.getY(), y, 1e-3f);
    EXPECT_NEAR(v.getZ(), z, 1e-3f);
}

TEST_F(PositionTargetTest, KindsResolveWithTheirOffsetsTurnedByTheRightYaw) {
    struct Case {
        const char* what;
        int32_t kind, id, sub;
        Vector3 offset;
        Vector3 expected;
    };
    // Worked example for the quarter turn: offset (0, 0, 100) at yaw 90 degrees becomes (100, 0,
    // 0), and added to the home point (10, 0, 20) gives (110, 0, 20). Left unturned, as for
    // sub-index 17, the same offset gives (10, 0, 120).
    const Case cases[] = {
        {"world: the offset alone", OBJ_TYPE_WORLD, 9, 3, Vector3(100, 0, 50), Vector3(100, 0, 50)},
        {"field character home point, offset turned a quarter", OBJ_TYPE_FIELDMAP_CHARA, 0, 0,
         Vector3(0, 0, 100), Vector3(110, 0, 20)},
        {"direction-less point: unturned", OBJ_TYPE_FIELDMAP_CHARA, 0, 17, Vector3(0, 0, 100),
         Vector3(10, 0, 120)},
        {"event character outside battle: unturned", OBJ_TYPE_CHARA, 4, 0, Vector3(0, 0, 100),
         Vector3(-5, 0, 100)},
        {"gimmick", OBJ_TYPE_FIELDMAP_GIMMICK, 5, 0, Vector3(0, 0, 0), Vector3(1, 2, 3)},
        {"unknown character: origin plus offset", OBJ_TYPE_FIELDMAP_CHARA, 77, 0, Vector3(7, 8, 9),
         Vector3(7, 8, 9)},
        {"kind 5 as kind 1", OBJ_TYPE_CHARA_SELF, 4, 0, Vector3(0, 0, 0), Vector3(-5, 0, 0)},
        {"kind out of range: nobody answers", 12, 4, 0, Vector3(1, 0, 0), Vector3(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float yaw = -1.0f;
        const Vector3 p = resolveTargetPoint(c.kind, c.id, c.sub, c.offset, &yaw);
        expectNear(p, c.expected.getX(), c.expected.getY(), c.expected.getZ());
    }
}

TEST_F(PositionTargetTest, WorldTargetsAskNobody) {
    resolveTargetPosition(OBJ_TYPE_WORLD, 0, 0, nullptr);
    EXPECT_EQ(m_world.queries, 0);
}

// Whether the object was found: a missing one is told apart from one standing at the origin.
TEST_F(PositionTargetTest, FindingTellsAMissingObjectFromOneAtTheOrigin) {
    struct Case {
        int32_t kind, id;
        bool found;
    } cases[] = {
        {OBJ_TYPE_WORLD, 0, true},          {OBJ_TYPE_PROGRAM_POS, 0, true},
        {OBJ_TYPE_FIELDMAP_CHARA, 0, true}, {OBJ_TYPE_FIELDMAP_CHARA, 9, false},
        {OBJ_TYPE_CHARA, 4, true},          {OBJ_TYPE_CHARA, 9, false},
        {OBJ_TYPE_FIELDMAP_GIMMICK, 5, true}, {OBJ_TYPE_FIELDMAP_GIMMICK, 6, false},
        {OBJ_TYPE_CAMERA, 0, false},        {OBJ_TYPE_FIELDMAP_CHARA_ID, 0, false},
    };
    for (const Case& c : cases) {
        // Seeded with a value no case expects, so the comparison below also shows that the
        // position is written when the object is not found.
        Vector3 p(7.0f, 7.0f, 7.0f);
        EXPECT_EQ(findTargetPosition(c.kind, c.id, 0, p, nullptr), c.found) << c.kind << " " << c.id;
        const Vector3 resolved = resolveTargetPosition(c.kind, c.id, 0, nullptr);
        expectNear(p, resolved.getX(), resolved.getY(), resolved.getZ());
    }
}

TEST_F(PositionTargetTest, RotationOutputIsWrittenOnlyWhereTheObjectHasOne) {
    // Three distinct seeds: only the 9 may be replaced, by the gimmick's angle of 0.5.
    Vector3 rotation(0.25f, 9.0f, 0.75f);
    resolveTargetPosition(OBJ_TYPE_FIELDMAP_GIMMICK, 5, 0, &rotation);
    EXPECT_EQ(rotation.getX(), 0.25f) << "a gimmick writes only its yaw";
    EXPECT_EQ(rotation.getY(), 0.5f);
    EXPECT_EQ(rotation.getZ(), 0.75f);

    Vector3 untouched(1.0f, 2.0f, 3.0f);
    resolveTargetPosition(OBJ_TYPE_FIELDMAP_CHARA, 77, 0, &untouched);
    expectNear(untouched, 1, 2, 3);

    // A carried character takes its holder's rotation.
    Chara holder;
    // Differs from the player's own yaw of about 1.571, so reading 1.25 back can only come from
    // the holder.
    holder.setRotation(Vector3(0.0f, 1.25f, 0.0f));
    holder.attachChild(&m_world.player);
    Vector3 carried(0.0f, 0.0f, 0.0f);
    resolveTargetPosition(OBJ_TYPE_FIELDMAP_CHARA, 0, 0, &carried);
    EXPECT_EQ(carried.getY(), 1.25f);
    // The holder is a local that dies before the fixture's player, so the link is cut while both
    // still exist.
    holder.detachChildChara(&m_world.player);
}

TEST_F(PositionTargetTest, ProgramPositionsAreFourAndReadsClampTheIndex) {
    // Index 7 clamps to the last slot, 3, which SetUp has cleared.
    expectNear(resolveTargetPosition(OBJ_TYPE_PROGRAM_POS, 0, 7, nullptr), 0, 0, 0);
    EXPECT_TRUE(setProgramPosition(3, 4.0f, 5.0f, 6.0f));
    // Writes outside 0 to 3 are refused, not clamped: a clamped write to 4 would replace slot 3
    // and the read below would give nines.
    EXPECT_FALSE(setProgramPosition(4, 9.0f, 9.0f, 9.0f));
    EXPECT_FALSE(setProgramPosition(-1, 9.0f, 9.0f, 9.0f));
    expectNear(resolveTargetPosition(OBJ_TYPE_PROGRAM_POS, 0, 7, nullptr), 4, 5, 6);
    // A negative index clamps to slot 0, still cleared because the write to -1 was refused.
    expectNear(getProgramPosition(-3), 0, 0, 0);
}

TEST_F(PositionTargetTest, ArgumentWordsCarryFieldUnitsAndAlwaysTakeSixWords) {
    // After the command word come three integers and three offset words. The trailing 42 belongs
    // to whatever follows the target, so the cursor must stop on it, at 1 + 6 = 7.
    EventCmdArgList cmd({0x74000003u, uint32_t(OBJ_TYPE_FIELDMAP_CHARA), 0, 0, 0, 0, 100, 42});
    int32_t cursor = 1;
    float yaw = 0.0f;
    expectNear(readTargetPosition(cmd, cursor, &yaw), 110, 0, 20);
    EXPECT_EQ(cursor, 7);
    EXPECT_NEAR(yaw, degToRad(90.0f), 1e-5f);
    // The cursor is passed by reference and was advanced by the read above, so it is rewound
    // before the same words are read as a rotation.
    cursor = 1;
    expectNear(readTargetRotation(cmd, cursor), 0, degToRad(90.0f), 0);

    // A short list: the missing words read as 0 and the cursor still moves by six.
    EventCmdArgList shortCmd({0x74000003u, 0, ECT_END});
    cursor = 1;
    expectNear(readTargetPosition(shortCmd, cursor, nullptr), 0, 0, 0);
    EXPECT_EQ(cursor, 7);
}

TEST_F(PositionTargetTest, WithoutAnyRunnerEverythingIsTheOriginAndYawsAreZero) {
    // SetUp installed the fake runner. With it gone, even the player at (10, 0, 20) is not found
    // and the offset alone comes back.
    setEventQueryRunner(nullptr);
    expectNear(resolveTargetPoint(OBJ_TYPE_FIELDMAP_CHARA, 0, 0, Vector3(1, 2, 3), nullptr), 1, 2, 3);
    EXPECT_EQ(queryReferenceYaw(), 0.0f);
    EXPECT_EQ(queryEventCamera(0), nullptr);
}

} // namespace
