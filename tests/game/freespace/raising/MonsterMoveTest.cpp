// Tests of the monster picture's movement: which behaviour a monster gets, and frame-by-frame
// trajectories on a pane that records what it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "freespace/raising/FreeSpaceGrowWinMonsterMove.h"
#include "platform/system/Crt.h"
#include "vxgl/math/Random.h"

namespace {

using freespace::FreeSpaceGrowWinMonsterMove;
using freespace::FreeSpaceGrowWinMonsterMove_Fast;
using freespace::FreeSpaceGrowWinMonsterMove_Normal;
using freespace::FreeSpaceGrowWinMonsterMove_Slow;
using freespace::FreeSpaceGrowWinMonsterMove_Special;
using freespace::FreeSpaceGrowWinMonsterMove_Stop;
using freespace::FreeSpaceGrowWinMonsterMoveImpl;
using freespace::GrowMovePane;

// Keeps the last values it was given and counts position calls. The rotation is read back by the
// behaviour, so a test can begin a turn from any angle by setting rotationY first.
struct FakePane : GrowMovePane {
    float x = 0, y = 0, z = 0, rotationY = 0, scale = 1;
    int32_t positions = 0;
    void setPosition(float px, float py, float pz) override {
        x = px;
        y = py;
        z = pz;
        ++positions;
    }
    float getRotationY() const override { return rotationY; }
    void setRotationY(float degrees) override { rotationY = degrees; }
    void setScale(float s) override { scale = s; }
};

// Lets a test place the monster and start a turn.
template <class B> struct Placed : B {
    using B::B;
    // Changes the behaviour's own position and not the pane's. The members come from a base that
    // depends on the template parameter, hence this-> to make them visible.
    void place(float x, float y) {
        this->m_x = x;
        this->m_y = y;
    }
    // Facing 1 turns towards 180 degrees, 0 back towards 0. Setting the flag directly avoids
    // waiting for a randomly drawn move.
    void startTurn(int32_t facing) {
        this->m_facing = facing;
        this->m_turning = true;
    }
};

TEST(MonsterMoveTest, EachTagGetsItsBehaviourAndOthersNone) {
    struct Case {
        int32_t tag;
        const std::type_info* type;
        int32_t amplitude, turnSpeed, stepX, stepY;
    } cases[] = {
        {0, &typeid(FreeSpaceGrowWinMonsterMove_Normal), 10, 10, 175, 37},
        {1, &typeid(FreeSpaceGrowWinMonsterMove_Slow), 5, 5, 175, 37},
        {2, &typeid(FreeSpaceGrowWinMonsterMove_Normal), 10, 10, 175, 37},
        {3, &typeid(FreeSpaceGrowWinMonsterMove_Slow), 5, 5, 175, 37},
        {4, &typeid(FreeSpaceGrowWinMonsterMove_Fast), 10, 15, 175, 37},
        {5, &typeid(FreeSpaceGrowWinMonsterMove_Fast), 10, 15, 175, 37},
        {6, &typeid(FreeSpaceGrowWinMonsterMove_Normal), 10, 10, 175, 37},
        {7, &typeid(FreeSpaceGrowWinMonsterMove_Slow), 5, 5, 175, 37},
        {8, &typeid(FreeSpaceGrowWinMonsterMove_Stop), 0, 30, 15, 15},
        {9, &typeid(FreeSpaceGrowWinMonsterMove_Special), 5, 5, 175, 37},
    };
    for (const Case& c : cases) {
        FakePane pane;
        FreeSpaceGrowWinMonsterMove holder(&pane, c.tag);
        // The holder has no behaviour until this call, which also makes the random draws for the
        // first wait.
        holder.createBehaviour();
        FreeSpaceGrowWinMonsterMoveImpl* b = holder.getBehaviour();
        ASSERT_NE(b, nullptr) << c.tag;
        // typeid on the dereferenced pointer compares the exact class, so a behaviour derived from
        // the expected one would not pass.
        EXPECT_EQ(typeid(*b), *c.type) << c.tag;
        EXPECT_EQ(b->getBobAmplitude(), c.amplitude) << c.tag;
        EXPECT_EQ(b->getTurnSpeed(), c.turnSpeed) << c.tag;
        EXPECT_EQ(b->getMaxStepX(), c.stepX) << c.tag;
        EXPECT_EQ(b->getMaxStepY(), c.stepY) << c.tag;
    }
    for (int32_t tag : {-1, 10, 255}) {
        FakePane pane;
        // A value the movement would overwrite, so that an untouched pane can be told from one set
        // to 0.
        pane.x = 12;
        FreeSpaceGrowWinMonsterMove holder(&pane, tag);
        holder.createBehaviour();
        EXPECT_EQ(holder.getBehaviour(), nullptr) << tag;
        holder.animate(1.0f);
        holder.update(1.0f);
        EXPECT_EQ(pane.positions, 0) << tag;
        EXPECT_EQ(pane.x, 12) << tag;
    }
}

TEST(MonsterMoveTest, FirstStartsFollowTheirWaits) {
    // Waits in frames, both ends included. The normal monster's is fixed at 240, which the bobbing
    // test below relies on.
    struct Case {
        int32_t tag, low, high;
    } cases[] = {{4, 30, 45}, {0, 240, 240}, {1, 600, 810}, {8, 36000, 54000}};
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        for (const Case& c : cases) {
            // Seeded before the behaviour is created, because that is when the first wait is
            // drawn.
            platform::srand(seed);
            FakePane pane;
            FreeSpaceGrowWinMonsterMove holder(&pane, c.tag);
            holder.createBehaviour();
            EXPECT_GE(holder.getBehaviour()->getStartFrame(), c.low) << c.tag;
            EXPECT_LE(holder.getBehaviour()->getStartFrame(), c.high) << c.tag;
        }
    }
}

TEST(MonsterMoveTest, ANormalMonsterBobsForItsFirstWaitThenTurnsInPlace) {
    platform::srand(3);
    FakePane pane;
    FreeSpaceGrowWinMonsterMove holder(&pane, 0);
    holder.createBehaviour();
    FreeSpaceGrowWinMonsterMoveImpl& b = *holder.getBehaviour();
    // Movement goes by calls and not by elapsed time: 240 updates of a sixtieth of a second bring
    // the move of frame 240, and the later updates of 1.0f still turn 10 degrees each.
    for (int32_t frame = 0; frame < 240; ++frame) {
        holder.update(1.0f / 60.0f);
        ASSERT_EQ(pane.x, 0.0f) << frame;
        ASSERT_EQ(pane.y, 10.0f * sinFloat(float(frame) / 30.0f)) << frame;
        ASSERT_EQ(pane.rotationY, 0.0f) << frame;
        ASSERT_EQ(pane.scale, 1.0f) << frame;
    }
    // Frame 240: the first move starts; it has no velocity, only a turn to the mirrored side.
    EXPECT_TRUE(b.isMoving());
    EXPECT_TRUE(b.isTurning());
    EXPECT_EQ(b.getFacing(), 1);
    // The next frame ends it and draws the real first move, which waits.
    holder.update(1.0f);
    EXPECT_FALSE(b.isMoving());
    EXPECT_EQ(pane.rotationY, 10.0f);
    // The counter stands at 241 after this update, and the new wait of 120 to 240 frames is
    // counted from there.
    EXPECT_GE(b.getStartFrame(), 241 + 120);
    EXPECT_LE(b.getStartFrame(), 241 + 240);
    EXPECT_GE(b.getDuration(), 120);
    EXPECT_LE(b.getDuration(), 240);
    // 10 degrees a frame up to 180; the turn ends one frame later, when it would pass 180.
    for (int32_t step = 2; step <= 18; ++step) {
        holder.update(1.0f);
        ASSERT_EQ(pane.rotationY, 10.0f * float(step));
        ASSERT_TRUE(b.isTurning());
    }
    holder.update(1.0f);
    EXPECT_EQ(pane.rotationY, 180.0f);
    EXPECT_FALSE(b.isTurning());
    EXPECT_EQ(b.getX(), 0.0f);
    EXPECT_EQ(b.getY(), 0.0f);

    // Then it walks the drawn step in exactly the drawn number of frames, shrinking as it goes up.
    const float vx = b.getVelocityX(), vy = b.getVelocityY();
    const int32_t duration = b.getDuration();
    while (!b.isMoving())
        holder.update(1.0f);
    float x = 0, y = 0;
    for (int32_t f = 0; f < duration; ++f) {
        holder.update(1.0f);
        // Adds up frame by frame as the behaviour does. Multiplying by the frame number would
        // round differently and break the exact comparison.
        x += vx;
        y += vy;
        ASSERT_EQ(b.getX(), x);
        // Full size at the bottom of the area and half size at the top: y 0 gives 1, y 75 gives
        // 0.75, y 150 gives 0.5.
        ASSERT_EQ(pane.scale, 0.5f + 0.5f * (150.0f - y) / 150.0f);
    }
    EXPECT_FALSE(b.isMoving());
    // The summed steps may fall a rounding error below 0, hence the small margin.
    EXPECT_GE(b.getY(), -0.01f);
}

TEST(MonsterMoveTest, AStepThatWouldLeaveTheAreaIsMirrored) {
    FakePane pane;
    Placed<FreeSpaceGrowWinMonsterMove_Normal> b(&pane);
    b.initialize();
    int32_t mirroredX = 0, mirroredY = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // One start near the right and upper edges, one near the left and lower, so that steps can
        // leave the area on each side.
        for (auto [x, y] : {std::pair{300.0f, 140.0f}, std::pair{-340.0f, 5.0f}}) {
            // The step the generator will give: a = randRangeF(-175, 175), b = randRangeF(-37, 37).
            platform::srand(seed);
            const float a = randRangeF(-175.0f, 175.0f);
            const float bStep = randRangeF(-37.0f, 37.0f);
            // Seeding again makes chooseMove draw the same numbers as above. This holds as long as
            // it draws the x step first and the y step second, ahead of any other random value.
            platform::srand(seed);
            b.place(x, y);
            b.chooseMove();
            const float d = float(b.getDuration());
            // The area is -350 to 350 across and 0 to 150 up. From x 300 a step of 100 would end
            // at 400, so it is turned into -100 and ends at 200.
            const bool outX = x + a < -350.0f || x + a > 350.0f;
            const bool outY = y + bStep < 0.0f || y + bStep > 150.0f;
            ASSERT_FLOAT_EQ(b.getVelocityX() * d, outX ? -a : a) << seed;
            ASSERT_FLOAT_EQ(b.getVelocityY() * d, outY ? -bStep : bStep) << seed;
            EXPECT_EQ(b.getVelocityX(), (outX ? -a : a) / d);
            mirroredX += outX;
            mirroredY += outY;
        }
    }
    // Without these counts the test could pass on seeds that never needed a mirrored step.
    EXPECT_GT(mirroredX, 0);
    EXPECT_GT(mirroredY, 0);
}

TEST(MonsterMoveTest, ATurnBackFrom180EndsTheFrameAfterItReaches0) {
    platform::srand(1);
    FakePane pane;
    pane.rotationY = 180.0f;
    Placed<FreeSpaceGrowWinMonsterMove_Fast> b(&pane);
    b.initialize();
    b.startTurn(0);
    // Twelve steps of 15 degrees make 180. With the one after them that is 13 updates, fewer than
    // the fast monster's shortest first wait of 30, so no drawn move can interfere.
    for (int32_t step = 1; step <= 12; ++step) {
        b.update(1.0f);
        ASSERT_EQ(pane.rotationY, 180.0f - 15.0f * float(step));
        ASSERT_TRUE(b.isTurning()) << step;
    }
    b.update(1.0f);
    EXPECT_EQ(pane.rotationY, 0.0f);
    EXPECT_FALSE(b.isTurning());
}

TEST(MonsterMoveTest, TheStopMonsterStandsStillAndSeldomTakesASmallStep) {
    platform::srand(11);
    FakePane pane;
    FreeSpaceGrowWinMonsterMove holder(&pane, 8);
    holder.createBehaviour();
    FreeSpaceGrowWinMonsterMoveImpl& b = *holder.getBehaviour();
    const int32_t firstStart = b.getStartFrame();
    // With a bob amplitude of 0 both coordinates must stay exactly 0 for the whole wait, which is
    // at least 36000 frames.
    for (int32_t frame = 0; frame < firstStart; ++frame) {
        holder.update(1.0f);
        ASSERT_EQ(pane.x, 0.0f);
        ASSERT_EQ(pane.y, 0.0f);
    }
    // The turn-only first move, then the wait before the first step.
    holder.update(1.0f);
    const int32_t secondStart = b.getStartFrame();
    EXPECT_GE(secondStart - b.getFrame(), 36000);
    EXPECT_LE(secondStart - b.getFrame(), 54000);
    EXPECT_GE(b.getDuration(), 5);
    EXPECT_LE(b.getDuration(), 10);
    while (b.getFrame() < secondStart) {
        holder.update(1.0f);
        ASSERT_EQ(pane.x, 0.0f);
    }
    const int32_t duration = b.getDuration();
    for (int32_t f = 0; f < duration + 1; ++f)
        holder.update(1.0f);
    EXPECT_FALSE(b.isMoving());
    // It started from the origin and has taken one step, so its distance on each axis can't exceed
    // the largest step of 15.
    EXPECT_LE(std::fabs(b.getX()), 15.0f + 0.01f);
    EXPECT_LE(std::fabs(b.getY()), 15.0f + 0.01f);
    EXPECT_GE(b.getY(), -0.01f);
    EXPECT_EQ(pane.x, b.getX());
}

TEST(MonsterMoveTest, TheSpecialMonsterJumpsOnlyWhileEdgeOn) {
    platform::srand(5);
    FakePane pane;
    FreeSpaceGrowWinMonsterMove holder(&pane, 9);
    holder.createBehaviour();
    // The cast is unchecked and relies on tag 9 getting the special behaviour, which the first
    // test establishes.
    auto& b = static_cast<FreeSpaceGrowWinMonsterMove_Special&>(*holder.getBehaviour());
    const int32_t firstJump = b.getNextJump();
    ASSERT_GE(firstJump, 180);
    ASSERT_LE(firstJump, 900);
    // The target is already drawn while the monster waits. It is read now because a later draw may
    // replace it.
    const float targetX = b.getTargetX(), targetY = b.getTargetY();
    while (b.getFrame() < firstJump) {
        holder.update(1.0f);
        ASSERT_EQ(pane.x, 0.0f);
        ASSERT_EQ(pane.rotationY, 0.0f);
    }
    EXPECT_EQ(b.getPhase(), 0);
    EXPECT_EQ(b.getFacing(), 1);
    // 5 degrees a frame up to 90; the place changes on the frame the picture is edge-on.
    for (int32_t step = 1; step <= 18; ++step) {
        holder.update(1.0f);
        ASSERT_EQ(pane.rotationY, 5.0f * float(step));
        // Up to 85 degrees the old place must hold; a jump any earlier would be seen, as the
        // picture still has some width.
        if (step < 18) {
            ASSERT_EQ(b.getX(), 0.0f) << step;
        }
    }
    EXPECT_EQ(b.getPhase(), 1);
    EXPECT_EQ(b.getX(), targetX);
    EXPECT_EQ(b.getY(), targetY);
    EXPECT_EQ(pane.scale, 0.5f + 0.5f * (150.0f - targetY) / 150.0f);
    // Another 18 steps of 5 degrees finish the half turn. The phase goes from 0 before the jump to
    // 1 after it, and to -1 when the monster is idle again.
    for (int32_t step = 19; step <= 36; ++step)
        holder.update(1.0f);
    EXPECT_EQ(pane.rotationY, 180.0f);
    EXPECT_EQ(b.getPhase(), -1);
    EXPECT_FALSE(b.isMoving());
    EXPECT_GE(b.getNextJump() - b.getFrame(), 180);
    EXPECT_LE(b.getNextJump() - b.getFrame(), 900);
    EXPECT_EQ(b.getX(), targetX);
}

} // namespace
