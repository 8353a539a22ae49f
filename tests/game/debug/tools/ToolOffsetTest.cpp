// The placement tools: cancel and apply with and without the heading turn, the camera tool's orbit
// set-up and its per-press speed keys against the offset tool's held ones, the text nodes the
// tools own, and the small records beside them.
#include "debug/tools/ToolOffset.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UiSceneFixtures.h"
#include "camera/PositionTarget.h"
#include "core/gamemode/IGameMode.h"
#include "ui/scene/UIDataBase.h"
#include "ui/text/UIText.h"

namespace {

constexpr float kToolFrame = 1.0f / 60.0f;
constexpr float kHalfPi = 1.5707964f;

// Keys of the default bindings (the keyboard swaps decide and cancel: Enter is Circle, Escape is
// Cross): Square, Circle (apply), Cross (cancel), Triangle, L2, R1 and the left stick's right.
constexpr const char* kSquare = "SPACE";
constexpr const char* kApply = "ENTER";
constexpr const char* kCancel = "ESC";
constexpr const char* kTriangle = "TAB";
constexpr const char* kL2 = "KEY_1";
constexpr const char* kR1 = "E";
constexpr const char* kStickRight = "D";

// The yaw in radians that answerHeading reports. It is global because the query runner is a plain
// function, and SetUp returns it to 0 for each test.
float g_heading = 0.0f;
// Answers only the reference yaw query. For other codes it returns false and leaves the result
// untouched.
bool answerHeading(const EventCmdArgList& query, EventQueryResult& result) {
    if (query.getCode() != kQueryReferenceYaw)
        return false;
    result.angle = g_heading;
    return true;
}

// A tolerance of 0 demands equal values, which some callers use to show that a vector was not
// turned at all.
void expectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.getX(), b.getX(), tolerance);
    EXPECT_NEAR(a.getY(), b.getY(), tolerance);
    EXPECT_NEAR(a.getZ(), b.getZ(), tolerance);
}

class ToolOffsetTest : public uitest::UiSceneTest {
protected:
    // The scene file must be written before it is loaded, and the tools need its root to hang
    // their text nodes on. The query runner is global, so TearDown takes it out again.
    void SetUp() override {
        UiSceneTest::SetUp();
        g_heading = 0.0f;
        setEventQueryRunner(&answerHeading);
        writeText("Saves/ui/tool_owner.xml", "<root><node name='top'/></root>");
        ASSERT_TRUE(scene.load("Saves/ui/tool_owner.xml"));
        ASSERT_NE(scene.getRoot(), nullptr);
        frame(); // the keyboard is read once before a press counts
    }
    void TearDown() override {
        setEventQueryRunner(nullptr);
        UiSceneTest::TearDown();
    }
    // Sets the held keys for one frame but updates no tool. Naming a key in two calls in a row
    // means it is held, not pressed again, so tests put an empty frame between two presses.
    static void frame(std::initializer_list<const char*> keys = {}) { holdKeys(keys); }
    // Looks at the root's direct children only and returns the first with that name, or null.
    UINode* child(const char* name) const {
        for (UINode* n = scene.getRoot()->getFirstChild(); n != nullptr; n = n->getNextSibling())
            if (n->getName() == name)
                return n;
        return nullptr;
    }

    UIDataBase scene;
};

TEST_F(ToolOffsetTest, CancelLeavesTheEditedVectorsAndApplyWritesThemBack) {
    const Vector3 start(10.0f, 20.0f, 30.0f);
    for (const bool cancel : {true, false}) {
        Vector3 offset = start;
        // The tool is given the address of the offset and writes to it when applied, so the vector
        // has to outlive the tool.
        ToolUIOffsetPos tool(&scene, nullptr, 0, Vector3(100.0f, 0.0f, 0.0f), &offset);
        for (int i = 0; i < 10; ++i) {
            frame({kStickRight});
            ASSERT_TRUE(tool.update(kToolFrame));
        }
        // The moved value is read from the tool itself. Whether it reaches the caller's vector
        // depends on the key pressed next.
        EXPECT_GT(tool.getOffset().getX(), start.getX());
        frame({cancel ? kCancel : kApply});
        EXPECT_FALSE(tool.update(kToolFrame));
        EXPECT_FALSE(tool.isActive());
        if (cancel) {
            EXPECT_EQ(offset.getX(), start.getX());
            EXPECT_EQ(offset.getY(), start.getY());
            EXPECT_EQ(offset.getZ(), start.getZ());
        } else {
            // With a heading of 0 there is no turn to undo, so the written vector must equal the
            // tool's exactly.
            expectNear(offset, tool.getOffset(), 0.0f);
        }
        // Letting go of the key first shows that the tool stays finished by its own state, not
        // because the key is still down.
        frame();
        EXPECT_FALSE(tool.update(kToolFrame)) << "a finished tool stays finished";
        EXPECT_FALSE(tool.apply(kToolFrame));
    }
}

TEST_F(ToolOffsetTest, TheRotateFlagsTurnWrittenOffsetsBackByTheHeading) {
    g_heading = kHalfPi;
    Vector3 eyeOffset(100.0f, 0.0f, 0.0f), targetOffset(0.0f, 0.0f, 50.0f);
    ToolCameraReflection tool(nullptr, nullptr, Vector3(0.0f, 0.0f, 0.0f), &eyeOffset, Vector3(0.0f, 0.0f, 0.0f),
                              &targetOffset, 1);
    // Only the first offset is to be turned, so the second must come back exactly as it went in.
    tool.setRotateSecond(false);
    // Applying in the very first frame leaves no time for a move, so the turn is the only thing
    // that can change the offsets.
    frame({kApply});
    EXPECT_FALSE(tool.update(kToolFrame));
    // Written back through the inverse quarter turn; the second offset unturned.
    Matrix4 inverse = Matrix4::identity();
    // The expected vector uses the same inverse helper, so the sign of z follows from it. The next
    // check on the size of z does not depend on that helper.
    inverseHeading(inverse, Matrix4::makeRotationY(kHalfPi));
    expectNear(eyeOffset, Matrix4::transform(inverse, Vector3(100.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(std::fabs(eyeOffset.getZ()), 100.0f, 1e-3f) << "a quarter turn moves x into z";
    expectNear(targetOffset, Vector3(0.0f, 0.0f, 50.0f), 0.0f);
}

TEST_F(ToolOffsetTest, BeginTakesTheOrbitFromEyeToTargetAndKeepsItForCoincidentPoints) {
    Vector3 eyeOffset(0.0f, 0.0f, 0.0f), targetOffset(100.0f, 0.0f, 100.0f);
    ToolCameraReflection tool(nullptr, nullptr, Vector3(0.0f, 0.0f, 0.0f), &eyeOffset, Vector3(0.0f, 0.0f, 0.0f),
                              &targetOffset, 2);
    tool.begin();
    // From (0, 0, 0) to (100, 0, 100) the distance is the root of 100² + 100², about 141.42. Yaw
    // is measured from +z towards +x, so equal x and z give an eighth of a turn, about 0.785.
    // Equal heights give a pitch of 0.
    EXPECT_NEAR(tool.getDistance(), std::sqrt(20000.0f), 1e-2f);
    EXPECT_NEAR(tool.getYaw(), kHalfPi / 2.0f, 1e-5f);
    EXPECT_NEAR(tool.getPitch(), 0.0f, 1e-5f);

    targetOffset = Vector3(-100.0f, 0.0f, 100.0f);
    ToolCameraReflection left(nullptr, nullptr, Vector3(0.0f, 0.0f, 0.0f), &eyeOffset, Vector3(0.0f, 0.0f, 0.0f),
                              &targetOffset, 2);
    left.begin();
    EXPECT_NEAR(left.getYaw(), -kHalfPi / 2.0f, 1e-5f) << "a target to -x gives a negative yaw";

    // Eye and target coincide, so there is no direction to take angles from. Distance, yaw and
    // pitch must come out as plain zeros.
    targetOffset = eyeOffset;
    ToolCameraReflection same(nullptr, nullptr, Vector3(0.0f, 0.0f, 0.0f), &eyeOffset, Vector3(0.0f, 0.0f, 0.0f),
                              &targetOffset, 2);
    same.begin();
    EXPECT_EQ(same.getDistance(), 0.0f);
    EXPECT_EQ(same.getYaw(), 0.0f);
    EXPECT_EQ(same.getPitch(), 0.0f);
}

TEST_F(ToolOffsetTest, CameraSpeedKeysActOnThePressFrameOffsetToolKeysWhileHeld) {
    Vector3 eyeOffset(0.0f, 0.0f, 0.0f), targetOffset(0.0f, 0.0f, 100.0f);
    ToolCameraReflection camera(nullptr, nullptr, Vector3(0.0f, 0.0f, 0.0f), &eyeOffset, Vector3(0.0f, 0.0f, 0.0f),
                                &targetOffset, 1);
    frame({kR1, kTriangle});
    ASSERT_TRUE(camera.update(kToolFrame));
    const float pressed = camera.getDistanceSpeed();
    frame({kR1, kTriangle});
    ASSERT_TRUE(camera.update(kToolFrame));
    // The distance 100 times 0.1 times 1/60 times 8 is about 1.333, and the press of Triangle
    // multiplies it by 5 to about 6.667.
    EXPECT_NEAR(pressed, 100.0f * 0.1f * kToolFrame * 8.0f * 5.0f, 1e-4f);
    // The factor applies to that one frame and is not kept: with Triangle still down the speed is
    // back at 1.333.
    EXPECT_NEAR(camera.getDistanceSpeed(), pressed / 5.0f, 1e-4f) << "held, the key no longer scales";
    frame({kR1, kSquare});
    ASSERT_TRUE(camera.update(kToolFrame));
    // Square is newly pressed in this frame and divides the plain speed by 5: 1.333 / 5 is about
    // 0.267, which is pressed / 25.
    EXPECT_NEAR(camera.getDistanceSpeed(), pressed / 25.0f, 1e-4f);
    // The orbit moves the target offset when applied (mode 1).
    const float before = camera.getDistance();
    ASSERT_TRUE(camera.apply(1.0f));
    EXPECT_NEAR(camera.getDistance(), before + camera.getDistanceSpeed(), 1e-4f);

    Vector3 offset(0.0f, 0.0f, 0.0f);
    ToolUIOffsetPos tool(&scene, nullptr, 0, Vector3(0.0f, 0.0f, 0.0f), &offset);
    frame({kStickRight});
    ASSERT_TRUE(tool.update(kToolFrame));
    // The offset started at 0, so its x after one frame is the length of one plain step.
    const float plain = tool.getOffset().getX();
    // Triangle is newly pressed in the first round and only held in the second. Both must move
    // five plain steps, unlike the camera tool above.
    for (int i = 0; i < 2; ++i) {
        const float x = tool.getOffset().getX();
        frame({kStickRight, kTriangle});
        ASSERT_TRUE(tool.update(kToolFrame));
        EXPECT_NEAR(tool.getOffset().getX() - x, 5.0f * plain, 1e-6f) << "frame " << i;
    }
    // L2 raises the offset and the height reference alike, so the grounded point stays put.
    const float y = tool.getOffset().getY();
    frame({kL2});
    ASSERT_TRUE(tool.update(kToolFrame));
    EXPECT_GT(tool.getOffset().getY(), y);
    EXPECT_NEAR(tool.getGrounded().getY(), 0.0f, 1e-6f);
}

// Ground that slopes up along x.
struct SlopedGround final : IGameMode {
    // The height depends on x, so a tool that looked up the ground before moving, or at the wrong
    // point, would miss the expected value. At x = 4 it is 15.
    float getGroundHeight(const Vector3& position) const override { return 2.0f * position.getX() + 7.0f; }
};

TEST_F(ToolOffsetTest, AHeightSourcePutsTheMovedPointsOnItsGround) {
    SlopedGround ground;
    Vector3 offset(3.0f, 50.0f, 0.0f);
    ToolUIOffsetPos tool(&scene, &ground, 0, Vector3(1.0f, 0.0f, 0.0f), &offset);
    frame({kStickRight});
    ASSERT_TRUE(tool.update(kToolFrame));
    const float x = tool.getShown().getX();
    // The shown point is position plus offset, so it starts at 1 + 3 = 4 and one step to the right
    // takes it past that.
    EXPECT_GT(x, 4.0f);
    EXPECT_NEAR(tool.getShown().getY(), 50.0f, 1e-6f) << "the shown point keeps its height";
    EXPECT_NEAR(tool.getGrounded().getY(), 2.0f * x + 7.0f, 1e-4f);

    // In mode 0 the stick moves the eye. The edit point shares its x with the look point but takes
    // its height from the ground, while the look point keeps the 30 it was given.
    Vector3 eyeOffset(5.0f, 0.0f, 0.0f), targetOffset(0.0f, 0.0f, 100.0f);
    ToolCameraReflection camera(nullptr, &ground, Vector3(0.0f, 30.0f, 0.0f), &eyeOffset, Vector3(0.0f, 0.0f, 0.0f),
                                &targetOffset, 0);
    frame({kStickRight});
    ASSERT_TRUE(camera.update(kToolFrame));
    const Vector3& edit = camera.getEditPoint();
    EXPECT_NEAR(edit.getX(), camera.getLookPoint().getX(), 1e-6f);
    EXPECT_NEAR(edit.getY(), 2.0f * edit.getX() + 7.0f, 1e-4f);
    EXPECT_NEAR(camera.getLookPoint().getY(), 30.0f, 1e-6f) << "the eye itself stays at its height";
}

TEST_F(ToolOffsetTest, ToolsOwnTheirTextNodes) {
    Vector3 offset(1.0f, -2.0f, 0.5f);
    {
        ToolUIOffsetPos tool(&scene, nullptr, 0, Vector3(0.0f, 0.0f, 0.0f), &offset);
        UIText* text = tool.getTextNode();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(child("DemoText"), text);
        // Until the first apply the node holds a fixed starting text, not the real offset.
        EXPECT_EQ(text->getString(), "0, 0, 0");
        EXPECT_EQ(text->getColor(), ColorRGBA8(255, 240, 128, 255));
        ASSERT_TRUE(tool.apply(kToolFrame));
        // The text shows the offset with its sign reversed and two decimals, so (1, -2, 0.5) reads
        // as -1.00, 2.00, -0.50.
        EXPECT_EQ(text->getString(), "-1.00, 2.00, -0.50");
    }
    EXPECT_EQ(child("DemoText"), nullptr) << "the tool removes its node";
    {
        TwBase tweak(&scene, 0);
        // The node is looked up only while the tool exists, because leaving the scope removes it
        // from the scene.
        ASSERT_NE(tweak.getTextNode(), nullptr);
        EXPECT_EQ(child("renderNode"), tweak.getTextNode());
        EXPECT_EQ(tweak.getTextNode()->getString(), "DataText");
        EXPECT_EQ(tweak.getTextNode()->getColor(), ColorRGBA8(0, 0, 0, 255));
    }
    EXPECT_EQ(child("renderNode"), nullptr);
    TwBase orphan(nullptr, 0);
    EXPECT_EQ(orphan.getTextNode(), nullptr) << "no owner scene, no node";
}

TEST(ToolRecords, HundredthsRoundHalfAwayFromZero) {
    // 2.996 becomes 299.6 and rounds to 300, where cutting off would give 299. The halves 0.005
    // and -0.005 go to 1 and -1, so positive and negative values mirror each other.
    const std::pair<float, int32_t> cases[] = {{1.234f, 123}, {-1.234f, -123}, {0.005f, 1}, {-0.005f, -1},
                                               {0.0f, 0},     {2.996f, 300},   {-2.996f, -300}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(toHundredths(x), expected) << x;
}

TEST(ToolRecords, PlacementCommandsAreListedOncePerFirstArgument) {
    EventCommandList list;
    // Word 0 is the command code and word 1 the first argument, which serves as the key. The next
    // command repeats the 7 and is refused, although its code and last word differ.
    EXPECT_TRUE(list.addUnique(EventCmdArgList({0x75000005u, 7u, 1u})));
    EXPECT_FALSE(list.addUnique(EventCmdArgList({0x75000006u, 7u, 2u}))) << "same first argument, any listed code";
    EXPECT_TRUE(list.addUnique(EventCmdArgList({0x7500004Au, 8u})));
    // This code is not one the list keeps, so the answer is true even though 7 is taken. Nothing
    // is added and the size stays 2, so true does not mean that the command was stored.
    EXPECT_TRUE(list.addUnique(EventCmdArgList({0x75000001u, 7u}))) << "other commands answer true";
    ASSERT_EQ(list.getCommands().size(), 2u);
    EXPECT_EQ(list.getCommands()[1].getWord(1), 8u);

    ActorTargetRecord record;
    record.actorIsParty = true;
    record.actor = 99;
    record.target = 5;
    record.value = 42;
    // Refresh copies the value and looks up both ids by index. A failed lookup gives -1 and does
    // not stop the copy.
    record.refresh();
    EXPECT_EQ(record.valueCopy, 42);
    EXPECT_EQ(record.actorId, -1) << "no table holds the index";
    EXPECT_EQ(record.targetId, -1);

    IndexPair pair{5, 6, 7};
    // The third field goes back to -1, not to 0 like the other two.
    resetPair(pair);
    EXPECT_EQ(pair.first, 0);
    EXPECT_EQ(pair.second, 0);
    EXPECT_EQ(pair.third, -1);
}

} // namespace
