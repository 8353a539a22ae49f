// Event movers from command words: defaults of each kind, raw against hundredths values, the
// facing mode of the commands that carry one, unknown kinds, and the facing computed from a
// movement.
#include "camera/EventMoverFactory.h"

#include <gtest/gtest.h>

#include <memory>

#include "HeapTestSupport.h"
#include "camera/Movers.h"

namespace {

constexpr uint32_t kPlainMove = 0x73000001;
constexpr uint32_t kFacingMove = 0x73000012;

// The command word, a target reference (three integers, offset words in field units), then the rest.
EventCmdArgList command(uint32_t code, std::vector<uint32_t> rest) {
    std::vector<uint32_t> words = {code, 0, 0, 0, 100, 200, 300};
    words.insert(words.end(), rest.begin(), rest.end());
    return EventCmdArgList(std::move(words));
}

std::unique_ptr<MoveData> build(const EventCmdArgList& cmd) {
    size_t cursor = 1;
    MoveData* mover = nullptr;
    EXPECT_TRUE(createMoveData(cmd, cursor, Vector3(1.0f, 2.0f, 3.0f), mover));
    return std::unique_ptr<MoveData>(mover);
}

TEST(EventMoverFactoryTest, KindsBuildTheirMoversWithTheirDefaults) {
    auto normal = build(command(kPlainMove, {MOVE_NORMAL, 0x7F000000}));
    auto* n = dynamic_cast<MdNormal*>(normal.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getPathSpeed(), 100.0f);
    EXPECT_EQ(n->getAcceleration().getX(), 0.0f);
    EXPECT_EQ(n->getTarget().getX(), 100.0f); // the target's offset words are field units
    EXPECT_EQ(n->getTarget().getZ(), 300.0f);
    EXPECT_EQ(n->getPosition().getY(), 2.0f);

    auto circle = build(command(kPlainMove, {MOVE_CIRCLE}));
    auto* c = dynamic_cast<MdCircle*>(circle.get());
    ASSERT_NE(c, nullptr);
    const float defaults[7] = {10000.0f, 10000.0f, 0.0f, 0.0f, 360.0f, 5.0f, 5.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(c->getParam(i), defaults[i]) << i;
    // The p6 word 500 reads as 5 too.
    auto circle6 = build(command(kPlainMove, {MOVE_CIRCLE, 0, 0, 0, 100, 100, 0, 0, 360, 500}));
    EXPECT_EQ(dynamic_cast<MdCircle*>(circle6.get())->getParam(5), 5.0f);

    auto absh = build(command(kPlainMove, {MOVE_ABSH}));
    ASSERT_NE(dynamic_cast<MdAbsh*>(absh.get()), nullptr);
    EXPECT_EQ(dynamic_cast<MdAbsh*>(absh.get())->getPeakHeight(), 100.0f);
}

TEST(EventMoverFactoryTest, RawValuesKeepTheWordAndHundredthsValuesDivideIt) {
    auto accel = build(command(kPlainMove, {MOVE_ACCEL, 250, 40}));
    ASSERT_NE(dynamic_cast<MdAccel*>(accel.get()), nullptr);
    EXPECT_EQ(dynamic_cast<MdAccel*>(accel.get())->getSpeed(), 250.0f);
    EXPECT_EQ(dynamic_cast<MdAccel*>(accel.get())->getEndSpeed(), 40.0f);
    auto fixed = build(command(kPlainMove, {MOVE_FIX_ACCEL, 250, 30}));
    ASSERT_NE(dynamic_cast<MdFixAccel*>(fixed.get()), nullptr);
    EXPECT_FLOAT_EQ(dynamic_cast<MdFixAccel*>(fixed.get())->getDuration(), 2.5f);
    EXPECT_EQ(dynamic_cast<MdFixAccel*>(fixed.get())->getPercent(), 30);
}

TEST(EventMoverFactoryTest, FacingModeOnlyFromTheCommandsThatCarryIt) {
    auto facing = build(command(kFacingMove, {2, MOVE_NORMAL}));
    ASSERT_NE(facing, nullptr);
    EXPECT_EQ(facing->getFacingMode(), 2);
    // Any other command reads the same words as the kind and its values.
    auto plain = build(command(kPlainMove, {MOVE_ABSH, MOVE_NORMAL}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getKind(), MOVE_ABSH);
    EXPECT_EQ(plain->getFacingMode(), 0);
}

TEST(EventMoverFactoryTest, AnUnknownKindBuildsNothingAndTheControllerKeepsItsMover) {
    EXPECT_EQ(build(command(kFacingMove, {1, 7})), nullptr);
    MoveCtrl controller;
    size_t cursor = 1;
    ASSERT_TRUE(setMoveDataFromCommand(controller, command(kPlainMove, {MOVE_ACCEL}), cursor, Vector3()));
    MoveData* first = controller.getMoveData();
    ASSERT_NE(first, nullptr);
    cursor = 1;
    EXPECT_TRUE(setMoveDataFromCommand(controller, command(kPlainMove, {9}), cursor, Vector3()));
    EXPECT_EQ(controller.getMoveData(), first);
    controller.setNearEndThreshold(0.5f);
    EXPECT_TRUE(first->isNearEndPending());
}

TEST(EventMoverFactoryTest, FacingFollowsTheHorizontalMovement) {
    MdAccel mover(Vector3(), Vector3(), 0.0f, 0.0f, 0);
    Vector3 rotation(9.0f, 9.0f, 9.0f);
    mover.setFacingMode(kMoveFacingYaw);
    mover.computeFacing(Vector3(0.005f, 3.0f, -0.009f), rotation);
    EXPECT_EQ(rotation.getX(), 9.0f);
    EXPECT_FALSE(mover.getFacing(rotation));

    mover.computeFacing(Vector3(-1.0f, 0.0f, 0.0f), rotation);
    EXPECT_NEAR(rotation.getY(), -1.5707964f, 1e-6f);
    EXPECT_EQ(rotation.getX(), 0.0f);
    EXPECT_TRUE(mover.getFacing(rotation));

    mover.setFacingMode(kMoveFacingYawPitch);
    mover.computeFacing(Vector3(0.0f, 1.0f, 1.0f), rotation);
    EXPECT_NEAR(rotation.getX(), -0.7853982f, 1e-6f); // rising: negative pitch
    EXPECT_NEAR(rotation.getY(), 0.0f, 1e-6f);

    float angle = 7.0f;
    wrapAngle(angle);
    EXPECT_NEAR(angle, 7.0f - 6.2831855f, 1e-6f);
    mover.setRemainingTime(0.0f);
    EXPECT_EQ(mover.getSpeedTo(Vector3(100.0f, 0.0f, 0.0f), true), 0.0f);
    mover.setRemainingTime(2.0f);
    EXPECT_FLOAT_EQ(mover.getSpeedTo(Vector3(100.0f, 0.0f, 0.0f), true), 0.5f);
    EXPECT_FLOAT_EQ(mover.getSpeedTo(Vector3(100.0f, 0.0f, 0.0f), false), 0.25f);
}

// In the game the User heap is operator new's heap: a mover is an object there (category 47), not
// a raw block (category 46), and deleting it gives the block back.
TEST(EventMoverFactoryTest, MoversAreObjectsOfTheUserHeap) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    auto* user = static_cast<ambrix::AXHeap*>(getHeapByKind(ambrix::HEAP_KIND_USER));
    setDefaultHeap(user, user->getMemory(), user->getMemorySize());
    const uint64_t objects = user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT);
    const uint64_t raw = user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_RAW);
    MoveData* mover = nullptr;
    size_t cursor = 1;
    ASSERT_TRUE(createMoveData(command(kPlainMove, {MOVE_CIRCLE}), cursor, Vector3(), mover));
    ASSERT_NE(mover, nullptr);
    EXPECT_TRUE(isInDefaultHeap(mover));
    EXPECT_GE(user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT), objects + sizeof(MdCircle));
    EXPECT_EQ(user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_RAW), raw);
    delete mover;
    EXPECT_EQ(user->getUsedSizeOfCategory(vxgl::ALLOC_CATEGORY_OBJECT), objects);
    setDefaultHeap(nullptr, nullptr, 0);

    // Without it, movers come from operator new as any object.
    std::unique_ptr<MoveData> host(createNormalMover(Vector3(), Vector3(), 1.0f, Vector3()));
    EXPECT_FALSE(isInDefaultHeap(host.get()));
}

} // namespace
