// Screen-effect scripts from small XML files driven frame by frame: when entries are emitted
// (delays, frame boundaries), where and how (screen y turned up, scales, colour, moves, emission
// scaled by the play), when instances end, ids, window positions and scripts that do not load.
#include "camera/effect/ScreenEffectPlayer.h"

#include <gtest/gtest.h>

#include <string>

#include "EffectTestSupport.h"
#include "camera/Movers.h"
#include "camera/effect/EffectManager.h"

namespace {

using namespace effecttest;

// Scripts written by loadScript become groups in the player; play opens an instance of one group
// and returns its id, and update turns the entries that come due into effects in the attached
// EffectManager. The checks read the result from the manager's live effects, or from the player's
// own groups, instances and finish queries. Player and manager are tied by a raw pointer, so the
// manager has to be attached before update can emit and detached before it is destroyed. The zero
// vector below stands in wherever a test needs no position or no offset.
const Vector3 kScreenOrigin(0.0f, 0.0f, 0.0f);

class ScreenEffectPlayerTest : public EffectServiceTest {
protected:
    void TearDown() override {
        // The player outlives this reset, so it is detached first; otherwise it would keep a
        // pointer to a destroyed manager. The base fixture is torn down last, after the effects
        // are gone.
        m_player.setEffectManager(nullptr);
        m_effects.reset();
        EffectServiceTest::TearDown();
    }
    // Wraps the given groups in a root element, builds a fresh manager and attaches it before
    // loading. A test that wants to run without a manager detaches it afterwards.
    void loadScript(const std::string& body) {
        writeFile("Saves/ez_eff_player/test.xml", restest::bytesOf("<root>" + body + "</root>"));
        m_effects = std::make_unique<EffectManager>();
        m_player.setEffectManager(m_effects.get());
        m_player.load("Saves/ez_eff_player/test.xml");
    }
    // The effects alive in the manager, by creation.
    std::vector<EffectObject*> liveEffects() const {
        // The pointers are borrowed: the manager keeps ownership, so they must not be deleted or
        // used after it is reset. Free slots give null and are skipped, which makes the result as
        // long as the number of occupied slots.
        std::vector<EffectObject*> out;
        for (int32_t slot = 0; slot < EffectManager::kSlots; ++slot)
            if (EffectObject* effect = m_effects->getSlotEffect(slot))
                out.push_back(effect);
        return out;
    }

    std::unique_ptr<EffectManager> m_effects;
    ScreenEffectPlayer m_player;
};

// An entry is due when its timing lies in the half-open window from the time before the frame to
// the time after it. Steps of 0.25 are exact in binary, so the clock meets 0.5 without rounding
// and the boundary checks are reliable.
TEST_F(ScreenEffectPlayerTest, EntriesAreEmittedOnceInTheFrameWhoseWindowHoldsTheirTiming) {
    loadScript("<grp><eff timing=\"0\" eff_no=\"10\" emit_life=\"5\"/>"
               "<eff timing=\"0.5\" eff_no=\"10\" emit_life=\"5\"/></grp>"
               "<grp><eff timing=\"0\" eff_no=\"10\" emit_life=\"5\"/></grp>");
    ASSERT_EQ(m_player.getGroups().size(), 2u);

    m_player.play(0, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin);
    // A step of 0 gives the empty window [0, 0), which emits nothing and must not use up the entry
    // with timing 0 either.
    m_player.update(0.0f);
    EXPECT_EQ(m_effects->getLiveCount(), 0) << "no time passed";
    m_player.update(0.25f);
    EXPECT_EQ(m_effects->getLiveCount(), 1) << "timing 0 on the first frame with time";
    m_player.update(0.25f);
    EXPECT_EQ(m_effects->getLiveCount(), 1) << "0.5 lies at the end of [0.25, 0.5): next frame";
    // This window is [0.5, 0.75), so the second entry falls in at its very start; the next one,
    // [0.75, 1.0), no longer holds it.
    m_player.update(0.25f);
    EXPECT_EQ(m_effects->getLiveCount(), 2);
    m_player.update(0.25f);
    EXPECT_EQ(m_effects->getLiveCount(), 2) << "a boundary entry is emitted once";

    ScreenEffectPlayer& player = m_player;
    // Group 1 waits 0.5 before its own clock starts. After 0.3 it is still waiting; at 0.6 the
    // delay is passed by 0.1, and its entry with timing 0 comes out in that same frame, on top of
    // the two effects of group 0.
    const int32_t delayed = player.play(1, kScreenOrigin, 1.0f, 0.5f, kScreenOrigin);
    player.update(0.3f);
    EXPECT_EQ(m_effects->getLiveCount(), 2);
    player.update(0.3f);
    EXPECT_EQ(m_effects->getLiveCount(), 3) << "the frame that crosses the delay";
    EXPECT_TRUE(player.isPlaying(delayed));
    EXPECT_FALSE(player.isFinished(delayed));
}

TEST_F(ScreenEffectPlayerTest, TheEffectSitsAtItsScreenPlaceWithItsScaleColourAndEmission) {
    loadScript("<grp pos_x=\"100\" pos_y=\"20\">"
               "<eff eff_no=\"10\" pos_x=\"10\" pos_y=\"0\" scale_x=\"0\" scale_y=\"50\" rot_z=\"90\""
               " emit_life=\"1.5\" p_life=\"2\" r=\"255\" a=\"0\"/></grp>");
    // Positions of play, group and entry add up: x = 5 + 100 + 10 = 115. The scale 2 stretches the
    // emission time, 1.5 * 2 = 3, but leaves the position, the p_life of 2 and the effect's own
    // scale (50 / 100 = 0.5) alone.
    m_player.play(0, Vector3(5.0f, 0.0f, 0.0f), 2.0f, 0.0f, kScreenOrigin);
    m_player.update(0.1f);
    const std::vector<EffectObject*> effects = liveEffects();
    ASSERT_EQ(effects.size(), 1u);
    const EffectObject& effect = *effects[0];
    EXPECT_FLOAT_EQ(effect.getPosition().getX(), 115.0f);
    EXPECT_FLOAT_EQ(effect.getPosition().getY(), 700.0f) << "y = 720 - (0 + 20 + 0)";
    EXPECT_FLOAT_EQ(effect.getScale().getX(), 1.0f) << "a scale of 0 counts as 100";
    EXPECT_FLOAT_EQ(effect.getScale().getY(), 0.5f);
    EXPECT_FLOAT_EQ(effect.getScale().getZ(), 1.0f) << "absent: 100";
    EXPECT_FLOAT_EQ(effect.getPlayRecord().lifeTime, 3.0f) << "emission times the play's scale";
    EXPECT_FLOAT_EQ(effect.getPlayRecord().effectParam, 2.0f);
    // Colours are given from 0 to 255, so 255 becomes 1. The missing g falls back to 128, while
    // the written a of 0 stays 0: unlike a scale, a zero here is not replaced by the default.
    EXPECT_FLOAT_EQ(effect.getPlayRecord().colour.getX(), 1.0f);
    EXPECT_NEAR(effect.getPlayRecord().colour.getY(), 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(effect.getPlayRecord().colour.w(), 0.0f);
    // Script rotations are in degrees and the effect holds radians: 90 becomes half of pi.
    EXPECT_NEAR(effect.getBaseRotation().getZ(), 1.5707963f, 1e-6f);
}

TEST_F(ScreenEffectPlayerTest, AMovingEntryHeadsForItsEndPointPlusTheOffset) {
    loadScript("<grp><eff eff_no=\"11\" pos_y=\"0\" move_time=\"1\" pos_end_x=\"200\" pos_end_y=\"100\"/></grp>");
    // The last argument is the offset that joins the end point: x = 200 + 10 = 210. In y it is
    // added before the axis is turned up, so a larger offset lowers the target.
    m_player.play(0, kScreenOrigin, 1.0f, 0.0f, Vector3(10.0f, 20.0f, 0.0f));
    m_player.update(0.1f);
    const std::vector<EffectObject*> effects = liveEffects();
    ASSERT_EQ(effects.size(), 1u);
    const MoveData* move = effects[0]->positionMove().getMoveData();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->getKind(), MOVE_FIX_ACCEL);
    EXPECT_FLOAT_EQ(move->getTarget().getX(), 210.0f);
    EXPECT_FLOAT_EQ(move->getTarget().getY(), 600.0f) << "720 - (100 + 20)";
}

TEST_F(ScreenEffectPlayerTest, InstancesEndWhenEveryEntryHasRunItsCourse) {
    // The first entry ends at 0 + 0.5 = 0.5. The second starts at 0.25, but its negative emit_life
    // sets no end time to wait for, so 0.5 decides for the whole instance.
    loadScript("<grp><eff timing=\"0\" emit_life=\"0.5\"/><eff timing=\"0.25\" emit_life=\"-1\"/></grp><grp/>");
    const int32_t id = m_player.play(0, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin);
    m_player.update(0.25f);
    EXPECT_TRUE(m_player.isPlaying(id));
    m_player.update(0.125f);
    EXPECT_TRUE(m_player.isPlaying(id)) << "timing 0 + emit_life 0.5 not reached";
    // The clock is now exactly 0.25 + 0.125 + 0.125 = 0.5: reaching the end time is enough, it
    // need not be exceeded.
    m_player.update(0.125f);
    EXPECT_FALSE(m_player.isPlaying(id)) << "the entry with emit_life -1 keeps nothing alive";
    EXPECT_TRUE(m_player.isFinished(id));

    // With no entry to wait for, the instance counts as finished straight after play, before any
    // update has run.
    const int32_t empty = m_player.play(1, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin);
    EXPECT_TRUE(m_player.isFinished(empty)) << "a group without entries";
    m_player.update(0.01f);
    EXPECT_FALSE(m_player.isPlaying(empty));
}

TEST_F(ScreenEffectPlayerTest, IdsTakeTheSmallestFreeNumberAndSaturate) {
    loadScript("<grp><eff timing=\"100\"/></grp>");
    // The script has one group, so indices 1 and -1 are refused. A refused play uses up no id: the
    // loop below still starts at 0.
    EXPECT_EQ(m_player.play(1, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin), -1);
    EXPECT_EQ(m_player.play(-1, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin), -1);
    // No update runs in this test, so no instance ends and gives its number back.
    for (int32_t i = 0; i <= ScreenEffectPlayer::kLastInstanceId; ++i)
        ASSERT_EQ(m_player.play(0, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin), i);
    // With the numbers up to kLastInstanceId taken, further plays share 10001, so that id no
    // longer identifies a single instance.
    EXPECT_EQ(m_player.play(0, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin), 10001);
    EXPECT_EQ(m_player.play(0, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin), 10001);
    m_player.clear();
    EXPECT_TRUE(m_player.getGroups().empty());
    EXPECT_FALSE(m_player.isPlaying(0));
}

TEST_F(ScreenEffectPlayerTest, ScriptsThatDoNotLoadLeaveThePlayerEmpty) {
    loadScript("<grp><eff/></grp>");
    ASSERT_EQ(m_player.getGroups().size(), 1u);
    // A failed load drops the groups of the script before it instead of keeping them, so group 0
    // can no longer be played.
    m_player.load("Saves/ez_eff_player/missing.xml");
    EXPECT_TRUE(m_player.getGroups().empty());
    EXPECT_EQ(m_player.play(0, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin), -1);

    std::vector<ScreenEffectGroup> groups;
    // The length is passed separately: 11 covers both opening tags, and the elements left unclosed
    // make the parse fail.
    EXPECT_FALSE(parseScreenEffectScript("<root><grp>", 11, groups));
    // Elements with other names are skipped both inside a group and beside it, leaving one group
    // with one entry. Numbers that cannot be read do not fail the load.
    const std::string text = "<r><grp pos_x=\"x1\"><eff eff_no=\"abc\" vol=\"\"/><other/></grp><skip/></r>";
    ASSERT_TRUE(parseScreenEffectScript(text.data(), text.size(), groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FLOAT_EQ(groups[0].pos_x, 0.0f);
    ASSERT_EQ(groups[0].entries.size(), 1u);
    EXPECT_EQ(groups[0].entries[0].eff_no, 0) << "malformed text reads as 0";
    EXPECT_FLOAT_EQ(groups[0].entries[0].vol, 0.0f);
}

TEST_F(ScreenEffectPlayerTest, WindowPositionsMapOntoTheScriptScreen) {
    // Both axes are scaled to 1280 x 720: 960 * 1280 / 1920 = 640 and 540 * 720 / 1080 = 360. The
    // depth passes through unchanged.
    const Vector3 mapped = ScreenEffectPlayer::windowToScript(Vector3(960.0f, 540.0f, 3.0f), 1920, 1080);
    EXPECT_FLOAT_EQ(mapped.getX(), 640.0f);
    EXPECT_FLOAT_EQ(mapped.getY(), 360.0f);
    EXPECT_FLOAT_EQ(mapped.getZ(), 3.0f);
    // A window size that is zero or negative cannot be divided by, so the position comes back
    // unscaled.
    EXPECT_FLOAT_EQ(ScreenEffectPlayer::windowToScript(Vector3(10.0f, 10.0f, 0.0f), 0, -5).getX(), 10.0f);

    loadScript("<grp pos_x=\"1\"/>");
    // The play position and the group's position are stored apart in the instance, which is why x
    // reads 640 here and not 641.
    m_player.playAtWindowPosition(0, Vector3(640.0f, 360.0f, 0.0f), 1.0f, 0.0f, kScreenOrigin);
    ASSERT_EQ(m_player.getInstances().size(), 1u);
    EXPECT_FLOAT_EQ(m_player.getInstances()[0].position.getX(), 640.0f) << "the default 1280 x 720 window";
    EXPECT_FLOAT_EQ(m_player.getInstances()[0].groupPosition.getX(), 1.0f);
}

TEST_F(ScreenEffectPlayerTest, WithoutAnEffectManagerInstancesNeitherStepNorEnd) {
    loadScript("<grp><eff eff_no=\"10\"/></grp>");
    // Detaching leaves the loaded groups in place, so play still hands out an id. The fixture
    // still owns the manager, which lets the checks below count its effects.
    m_player.setEffectManager(nullptr);
    const int32_t id = m_player.play(0, kScreenOrigin, 1.0f, 0.0f, kScreenOrigin);
    m_player.update(1.0f);
    EXPECT_TRUE(m_player.isPlaying(id));
    EXPECT_EQ(m_effects->getLiveCount(), 0);
    EXPECT_EQ(m_effects->getGroupMode(), EffectManager::kGroupModeFree) << "taken when the manager was set";
}

} // namespace
