// The game-over and closing-picture modes: their phase timelines driven by dt, the hold edges
// (timer tested before it is decreased), the title request and what happens once covered.
#include <vector>

#include "../SmallModeTestSupport.h"
#include "core/smallmode/GameModeGameOver.h"
#include "core/smallmode/GameModeZozIpu.h"
#include "core/picture/IpuManager.h"
#include "event/Contrast.h"
#include "save/systemdata/SystemDataOption.h"
#include "ui/scene/UIDataBase.h"
#include "core/CoreProbe.h"

using namespace modetest;

namespace {

// Binary-exact, so that fades of whole seconds end on a frame.
constexpr float kGameOverDt = 0.25f;

class GameOverTest : public SmallModeTest {
protected:
    GameModeGameOver* open() {
        manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_GAMEOVER));
        frame(kGameOverDt);
        return top<GameModeGameOver>(0);
    }
};

} // namespace

TEST_F(GameOverTest, StartsWhiteThenFadesInHoldsFadesOutAndPushesTitle) {
    GameModeGameOver* mode = open();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(sound.stopFades(1), (std::vector<int32_t>{1000}));
    EXPECT_EQ(mode->getFader()->getMode(), CONTRAST_MODE_WHITE_IN);
    // Frame by frame from the second: the fade-in ends at frame 4, its hold frame is 5.
    const std::vector<int32_t> phases = {0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 2};
    for (size_t i = 0; i < phases.size(); ++i) {
        frame(kGameOverDt);
        ASSERT_EQ(mode->getPhase(), phases[i]) << "frame " << i + 2;
    }
    EXPECT_EQ(mode->getFader()->getMode(), CONTRAST_MODE_BLACK_OUT);
    EXPECT_FALSE(mode->isFinished());
    const uint32_t renders = mode->getScene()->getRenderCount();
    frame(kGameOverDt);
    EXPECT_TRUE(mode->isFinished());
    // The manager's base group, the game over's, the title's.
    EXPECT_EQ(manager->getGroupCount(0), 3);
    EXPECT_EQ(manager->getTopMode(0)->getTypeId(), GAME_MODE_TYPE_TITLE);
    EXPECT_EQ(mode->getScene()->getRenderCount(), renders) << "covered before the frame's render";
}

TEST_F(GameOverTest, MusicLongerThanTwentySecondsHoldsUntilTheTimerIsNegative) {
    sound.startMusic(0); // the mode fades channel 1 only
    GameModeGameOver* mode = open();
    for (int i = 0; i < 200 && mode->getPhase() != GameModeGameOver::PHASE_LEAVE; ++i)
        frame(kGameOverDt);
    // 20 s of 0.25 s frames bring the timer to 0, which is not below 0: the next update tests
    // -0.25, leaves and still decreases it. A decrement before the test would stop at -0.25.
    EXPECT_EQ(mode->getPhase(), GameModeGameOver::PHASE_LEAVE);
    EXPECT_FLOAT_EQ(mode->getHoldTimer(), -0.5f);
}

TEST_F(GameOverTest, CoveredModeRequestsNothingUntilTopAgainThenPopsItsGroup) {
    GameModeGameOver* mode = open();
    for (int i = 0; i < 20 && !mode->isFinished(); ++i)
        frame(kGameOverDt);
    ASSERT_TRUE(mode->isFinished());
    frame(kGameOverDt);
    frame(kGameOverDt);
    EXPECT_EQ(manager->getGroupCount(0), 3);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 0u);
    manager->requestPop(0);
    frame(kGameOverDt); // the title's group goes; uncovered, the mode asks for no second title
    EXPECT_EQ(manager->getTopMode(0), mode);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 0u);
    frame(kGameOverDt); // animate asks for the pop, the update's request processing does it
    EXPECT_EQ(manager->getGroupCount(0), 1);
    EXPECT_EQ(manager->getTopMode(0), nullptr);
}

TEST_F(SmallModeTest, ClosingPictureHoldsTheWallUntilFiveSecondsAndTheMusicHaveEnded) {
    SystemDataOption::setBgmVolume(10);
    SystemDataOption::setGameOptionLevel(2);
    sound.startMusic(SoundUtil::kMusicListChannel); // the mode fades channels 0 and 1 only
    auto* mode = createGameObject<GameModeZozIpu>(manager);
    ASSERT_NE(mode, nullptr);
    // The factory builds nothing for type 31: the mode is put in place by hand.
    mode->setLayer(0);
    mode->start();
    EXPECT_EQ(sound.stopFades(0), (std::vector<int32_t>{1000}));
    EXPECT_EQ(sound.stopFades(1), (std::vector<int32_t>{1000}));
    mode->update(kGameOverDt);
    EXPECT_EQ(mode->getPictures()->getNewestId(), IPU_BLACK_BG);
    EXPECT_EQ(mode->getPhase(), GameModeZozIpu::PHASE_WALL) << "black is shown at once";
    for (int i = 0; i < 60; ++i)
        mode->update(kGameOverDt);
    EXPECT_EQ(mode->getPhase(), GameModeZozIpu::PHASE_WALL) << "music still plays";
    EXPECT_EQ(mode->getPictures()->getNewestId(), IPU_ZOZ_WALL);
    EXPECT_EQ(mode->getPictures()->getPictureCount(), 1u) << "the black cover went once the wall was opaque";
    SoundUtil::stopBgm(SoundUtil::kMusicListChannel);
    mode->update(kGameOverDt);
    EXPECT_EQ(mode->getPhase(), GameModeZozIpu::PHASE_BLACK_OUT);
    for (int i = 0; i < 4; ++i)
        mode->update(kGameOverDt);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 0u);
    mode->update(kGameOverDt);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 2u) << "clear, then push TITLE";
    // The option settings are back at their defaults for the title.
    EXPECT_EQ(SystemDataOption::getBgmVolume(), 60);
    EXPECT_EQ(SystemDataOption::getGameOptionLevel(), 1);
    destroyGameObject(mode);
}

TEST_F(SmallModeTest, ClosingPictureWithoutMusicLeavesTheWallOnceTheTimerIsNegative) {
    auto* mode = createGameObject<GameModeZozIpu>(manager);
    mode->setLayer(0);
    mode->start();
    mode->update(kGameOverDt); // black shown, wall next
    int wallUpdates = 0;
    while (mode->getPhase() == GameModeZozIpu::PHASE_WALL && wallUpdates < 100) {
        mode->update(kGameOverDt);
        ++wallUpdates;
    }
    // 5.0 s in 0.25 s steps: the 21st update sees 0 (not below), the 22nd sees -0.25.
    EXPECT_EQ(wallUpdates, 22);
    destroyGameObject(mode);
}
