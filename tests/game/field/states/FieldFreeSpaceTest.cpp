// The phone's free-time apps on a running field: the take-out event with the phone of the story
// so far, the apps' mode over the field, the put-away event once it has closed; and the phone put
// away at once when the apps cannot be opened.
#include "../FieldStateFixture.h"

#include <algorithm>

#include "core/event/EventManager.h"
#include "event/EventCmdArgList.h"

#include "core/gamemode/GameModeFactory.h"
#include "field/states/FMStateFreeSpace.h"
#include "data/sound/JukeboxDataTable.h"
#include "data/screens/LayoutList.h"
#include "freespace/music/BgmListMgr.h"
#include "freespace/phone/FreeSpaceIntro.h"
#include "freespace/phone/FreeSpaceTop.h"
#include "freespace/phone/GameModeFreeSpace.h"

namespace {

class FieldFreeSpaceTest : public fieldstate::FieldStateTest {
protected:
    void SetUp() override {
        FieldStateTest::SetUp();
        startField();
    }
    EventManager& events() { return *manager->getEventManager(); }
    // The canned event the state started: it runs, then is ended as if it had played out.
    bool playStartedEvent() {
        frames(1);
        const bool running = events().isEventRunning();
        while (events().isEventRunning())
            events().endEvent();
        frames(1);
        return running;
    }
    const FMStateFreeSpace* freeSpace() { return dynamic_cast<FMStateFreeSpace*>(states().getFrontState()); }
};

} // namespace

TEST_F(FieldFreeSpaceTest, ThePhoneComesOutTheAppsRunAndThePhoneGoesAway) {
    ASSERT_TRUE(states().requestFreeSpace());
    ASSERT_NE(freeSpace(), nullptr);
    EXPECT_EQ(freeSpace()->getPhone(), FMStateFreeSpace::kPhone);
    EXPECT_TRUE(playStartedEvent()) << "the take-out event";
    frames(1);
    IGameMode* apps = manager->findMode(GAME_MODE_TYPE_FREE_SPACE, 0);
    ASSERT_NE(apps, nullptr) << "the apps opened after the take-out event";
    frames(3);
    ASSERT_NE(freeSpace(), nullptr) << "waits while the apps are open";
    EXPECT_EQ(freeSpace()->getSubMode(), 1);
    manager->destroyMode(0, apps);
    frames(1);
    EXPECT_TRUE(playStartedEvent()) << "the put-away event";
    frames(1);
    EXPECT_FALSE(states().isStateQueued(FMStateFreeSpace::kStateId));
}

// The real phone: built in its field variant, it closes itself once its home screen has closed,
// and the field puts the phone away.
TEST_F(FieldFreeSpaceTest, TheRealPhoneOpensOverTheFieldAndClosesItself) {
    freespace::GameModeFreeSpace::registerCreator();
    ASSERT_TRUE(states().requestFreeSpace());
    EXPECT_TRUE(playStartedEvent());
    frames(1);
    auto* phone = dynamic_cast<freespace::GameModeFreeSpace*>(manager->findMode(GAME_MODE_TYPE_FREE_SPACE, 0));
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->getVariant(), 1);
    freespace::FreeSpaceTop* top = nullptr;
    for (int i = 0; i < 60 && (top == nullptr || !top->getIntro()->isReady()); ++i) {
        phone->animate(fieldstate::kFrame);
        phone->update(fieldstate::kFrame);
        top = phone->getTopScreen();
    }
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->getIntro()->isReady());
    // As cancel does: the home screen finishes and the intro plays its closing steps.
    top->finish();
    top->getIntro()->playStep(freespace::FreeSpaceIntro::kPhaseOut0);
    for (int i = 0; i < 60 && phone->getStackSize() > 0; ++i)
        phone->update(fieldstate::kFrame);
    EXPECT_EQ(phone->getStackSize(), 0u);
    manager->processRequests();
    EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_FREE_SPACE, 0), nullptr) << "the phone popped itself";
    frames(1);
    EXPECT_TRUE(playStartedEvent()) << "the put-away event";
    frames(1);
    EXPECT_FALSE(states().isStateQueued(FMStateFreeSpace::kStateId));
    freespace::GameModeFreeSpace::registerCreator(false);
    // Made on first use by the phone in the test heaps.
    BgmListMgr::release();
    JukeboxDataTable::releaseInstance();
    LayoutList::releaseInstance();
}

TEST_F(FieldFreeSpaceTest, TheCasedPhoneAfterItsEventAndNoAppsMeansThePhoneGoesAwayAtOnce) {
    registerGameModeCreator(GAME_MODE_TYPE_FREE_SPACE, nullptr);
    UserDataEvent::setExecuted(FMStateFreeSpace::kCaseEvent, true, 0);
    ASSERT_TRUE(states().requestFreeSpace());
    ASSERT_NE(freeSpace(), nullptr);
    EXPECT_EQ(freeSpace()->getPhone(), FMStateFreeSpace::kCasedPhone);
    EXPECT_TRUE(playStartedEvent());
    frames(1);
    EXPECT_EQ(freeSpace()->getSubMode(), 2) << "no apps: straight to putting the phone away";
    EXPECT_TRUE(playStartedEvent());
    frames(1);
    EXPECT_FALSE(states().isStateQueued(FMStateFreeSpace::kStateId));
}

TEST(FreeSpaceEventsTest, TheCannedEventsNameThePlayerAndThePhone) {
    const std::vector<uint32_t> out = FMStateFreeSpace::buildTakeOutEvent(7, 588);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0], 0x71000004u) << "the phone joins the field first";
    EXPECT_EQ(out[1], 588u);
    EXPECT_EQ(out[3], 7u) << "attached to the player";
    EXPECT_EQ(out.back(), ECT_END);
    const std::vector<uint32_t> away = FMStateFreeSpace::buildPutAwayEvent(7, 588);
    ASSERT_GE(away.size(), 3u);
    EXPECT_EQ(away[away.size() - 3], 0x71000005u) << "the phone leaves the field last";
    EXPECT_EQ(away[away.size() - 2], 588u);
    EXPECT_EQ(away.back(), ECT_END);
}
