// The event information overlay: hidden until L1, and a label that follows newly started
// numbered events only.
#include "../SmallModeTestSupport.h"
#include "core/event/Event.h"
#include "core/devtools/EventInformationMode.h"
#include "core/devtools/EventDebugModeCreators.h"
#include "core/gamemode/GameModeFactory.h"
#include "event/EventTables.h"
#include "ui/text/UIText.h"

using namespace modetest;

namespace {

// Drives the overlay by hand through animate, update and render, and starts hand-built events in
// the manager's own queue so that each check sees the label after one whole overlay step. The
// label test never presses L1, so it checks the text while the overlay is still hidden; the second
// test covers the toggle and the third the creation by type. The fixture ends whatever event is
// left before it destroys the overlay.
constexpr float kInfoDt = 1.0f / 60.0f;

class EventInformationModeTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        overlay = createGameObject<EventInformationMode>(manager);
        ASSERT_NE(overlay, nullptr);
        events = manager->getEventManager();
        ASSERT_NE(events, nullptr);
    }
    void TearDown() override {
        // Repeats until nothing runs, so a queue holding more than one event is emptied as well.
        while (events->isEventRunning())
            events->endEvent();
        destroyGameObject(overlay);
        SmallModeTest::TearDown();
    }
    void step() {
        overlay->animate(kInfoDt);
        overlay->update(kInfoDt);
        overlay->render();
    }
    // Replaces the running event by one with this number and condition group.
    void run(int32_t number, int32_t condition) {
        while (events->isEventRunning())
            events->endEvent();
        Event* event = createGameObject<Event>(EventStartRecord{number, condition, 1, 0}, events);
        ASSERT_NE(event, nullptr);
        // A page 0 with nothing but the end code gives the event no work. That is enough here,
        // since the overlay reads only the event's number and condition.
        const uint32_t words[] = {ECT_END};
        event->setPageSequence(0, words);
        event->selectPage(0);
        ASSERT_TRUE(events->startLoadedEvent(event, 1));
        // step moves only the overlay, not the event manager, so the event just started is still
        // the running one when the overlay looks.
        step();
    }

    EventInformationMode* overlay = nullptr;
    EventManager* events = nullptr;
};

} // namespace

TEST_F(EventInformationModeTest, LabelFollowsNewNumberedEventsAndStaysAfterwards) {
    step();
    EXPECT_EQ(overlay->getLabel(), nullptr);
    EXPECT_EQ(overlay->getScene().getUpdateCount(), 0u) << "no event: the scene is not advanced";

    run(5, 3);
    ASSERT_NE(overlay->getLabel(), nullptr);
    const std::string first = std::string(getEventIdName(5)) + " CondNo:3";
    EXPECT_EQ(overlay->getText(), first);
    EXPECT_EQ(overlay->getLabel()->getString(), first);
    EXPECT_EQ(overlay->getLabel()->getName(), "parent");
    EXPECT_EQ(overlay->getLabel()->getPosition().getX(), 20.0f);
    EXPECT_EQ(overlay->getLabel()->getPosition().getY(), 50.0f);
    EXPECT_EQ(overlay->getLabel()->getColour(), 0xFFF080FFu);

    // Kept so that a rebuilt label would show up as a different object, even if its text were the
    // same.
    const UIText* label = overlay->getLabel();
    run(5, 4);  // the same number: nothing is rebuilt
    EXPECT_EQ(overlay->getLabel(), label);
    // The condition changed from 3 to 4 but the text still ends in CondNo:3, because only a new
    // number triggers an update.
    EXPECT_EQ(overlay->getText(), first);

    run(-1, 1);  // unnumbered: the label stays
    EXPECT_EQ(overlay->getText(), first);

    run(7, 2);
    EXPECT_EQ(overlay->getText(), std::string(getEventIdName(7)) + " CondNo:2");

    while (events->isEventRunning())
        events->endEvent();
    step();
    EXPECT_EQ(overlay->getText(), std::string(getEventIdName(7)) + " CondNo:2");
}

TEST_F(EventInformationModeTest, HiddenUntilL1AndToggledByIt) {
    // A running event gives the scene something to show, so a render count of 0 can only come from
    // the overlay being hidden.
    run(5, 1);
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(overlay->getScene().getRenderCount(), 0u);
    holdKeys({"Q"});  // L1
    step();
    // The key is let go before the next press so that the second one counts as new. The overlay
    // staying shown after the release proves that L1 toggles it and need not be held.
    holdKeys({});
    step();
    EXPECT_TRUE(overlay->isShown());
    EXPECT_GT(overlay->getScene().getRenderCount(), 0u);
    holdKeys({"Q"});
    step();
    holdKeys({});
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(overlay->getRenderPriority(), 32766);
}

TEST_F(EventInformationModeTest, TheFactoryBuildsItFromItsType) {
    // The creators have to be registered before createMode can turn the type into an object.
    registerEventDebugModeCreators();
    IGameMode* built = createMode(*manager, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_EVENT_INFORMATION));
    ASSERT_NE(dynamic_cast<EventInformationMode*>(built), nullptr);
    EXPECT_EQ(built->getTypeId(), GAME_MODE_TYPE_EVENT_INFORMATION);
    EXPECT_EQ(built->getRenderPriority(), EventInformationMode::kRenderPriority);
    // The built mode is a second overlay beside the fixture's, and TearDown does not know of it,
    // so the test destroys it itself.
    destroyGameObject(built);
}
