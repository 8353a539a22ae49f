// The item-select mode: which commands it claims, the choice command that finishes at once while
// the panel is closed and waits for decide or cancel while it is open, and the chosen-item query.
#include <fstream>

#include "../EventTestSupport.h"
#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "core/eventmode/EventItemSelectGameMode.h"
#include "core/eventmode/EventModeCreators.h"
#include "core/gamemode/GameModeType.h"
#include "platform/input/Input.h"
#include "ui/overlays/ItemInfo.h"

namespace {

using eventtest::Words;

// Fixture that pushes the item-select mode through the manager and then drives it directly: send
// offers one command to the mode, and step runs one frame in which the queued commands are worked.
class EventItemSelectTest : public eventtest::EventTest {
protected:
    void SetUp() override {
        eventtest::EventTest::SetUp();
        registerEventModeCreators();
        // The panel scene has to be on disk under m_root before the push further down creates the
        // mode.
        const auto panel = m_root / EventItemSelectGameMode::kPanelPath;
        std::filesystem::create_directories(panel.parent_path());
        std::ofstream(panel) << "<root><node name='item_info'/></root>";
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        manager->requestPush(2, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_EVENT_ITEM_SELECT));
        manager->processRequests();
        // The mode can be looked up only after processRequests has carried out the push. If the
        // cast yields null, the fatal assertion keeps the test body from running, so the tests use
        // mode unchecked.
        mode = dynamic_cast<EventItemSelectGameMode*>(manager->findMode(GAME_MODE_TYPE_EVENT_ITEM_SELECT, 2));
        ASSERT_NE(mode, nullptr);
    }
    void TearDown() override {
        ambrix::shutdownInput();
        // The profile is a member of this fixture and dies with it, so the input code must not
        // keep the pointer.
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        eventtest::EventTest::TearDown();
    }
    bool send(Words words) { return mode->acceptEventCommandTimed(kDt, EventCmdArgList(std::move(words))); }
    // One frame of the mode with exactly the named keys held.
    void step(std::initializer_list<const char*> keys = {}) {
        // Releasing the whole table first makes the list exact: a key held in the previous step is
        // up again unless it is named once more.
        for (const platform::KeyName& key : platform::kKeyNames)
            platform::setScriptedKey(key.code, false);
        // The result of findKeyName is used as an index unchecked, so pass only names that are in
        // kKeyNames.
        for (const char* name : keys)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(name)].code, true);
        // Input is updated before the mode runs, so a key counts in its own step: one step with
        // ENTER both decides and empties the queue.
        ambrix::updateInput();
        mode->animate(kDt);
        mode->updateEventCommands(kDt);
        mode->update(kDt);
        mode->render();
    }
    int32_t chosenItem() {
        EventQueryResult result;
        EXPECT_TRUE(mode->queryEventCommand(EventCmdArgList({EventItemSelectGameMode::kChosenQuery, ECT_END}), result));
        return result.words[1];
    }

    static constexpr float kDt = 1.0f / 60.0f;
    ambrix::AppProfile m_profile{nullptr};
    EventItemSelectGameMode* mode = nullptr;
};

TEST_F(EventItemSelectTest, ClaimsItsRangeAndFinishesAtOnceWhileClosed) {
    EXPECT_EQ(mode->getRenderPriority(), 200);
    EXPECT_EQ(EventItemSelectGameMode::getRegistry(), std::vector<EventItemSelectGameMode*>{mode});
    for (uint32_t code : {0x75400000u, 0x75400001u, 0x75400002u, 0x75400003u, 0x75400008u})
        EXPECT_FALSE(send({code, ECT_END})) << std::hex << code;
    EXPECT_EQ(chosenItem(), 0);
    // These codes go out without arguments. Each must leave the queue within one step, and the
    // panel must still be closed at the end.
    for (uint32_t code : {0x75400004u, 0x75400006u, 0x75400007u}) {
        EXPECT_TRUE(send({code, ECT_END})) << std::hex << code;
        step();
        EXPECT_EQ(mode->getQueuedCount(), 0u) << std::hex << code;
    }
    EXPECT_FALSE(mode->isOpen());
    EXPECT_EQ(mode->getItemInfo().getScene().getRenderCount(), 0u);
}

TEST_F(EventItemSelectTest, OpenPanelHoldsTheChoiceUntilDecideOrCancel) {
    send({EventItemSelectGameMode::kSetItem, 42, ECT_END});
    send({EventItemSelectGameMode::kSetOpen, 1, ECT_END});
    send({EventItemSelectGameMode::kChoose, ECT_END});
    step();
    // The item and open commands have left the queue by now, so the count of 1 is the choice
    // alone.
    step();
    EXPECT_TRUE(mode->isOpen());
    EXPECT_EQ(mode->getQueuedCount(), 1u) << "the choice waits";
    bool done = false;
    mode->isEventCommandWaitDone(EventCmdArgList({EventItemSelectGameMode::kWait, ECT_END}), done);
    EXPECT_FALSE(done);
    EXPECT_GT(mode->getItemInfo().getScene().getRenderCount(), 0u) << "an open panel with an item draws";
    step({"ENTER"});
    EXPECT_TRUE(mode->isChosen());
    EXPECT_EQ(mode->getQueuedCount(), 0u);
    EXPECT_EQ(chosenItem(), 42);

    // Opening again asks again; cancel chooses no item.
    send({EventItemSelectGameMode::kSetOpen, 1, ECT_END});
    send({EventItemSelectGameMode::kChoose, ECT_END});
    // A step without keys lets the reopening run and clear the earlier decision before ESC is
    // pressed.
    step();
    EXPECT_FALSE(mode->isChosen());
    step({"ESC"});
    EXPECT_EQ(mode->getQueuedCount(), 0u);
    EXPECT_EQ(chosenItem(), -1);
    send({EventItemSelectGameMode::kSetOpen, 0, ECT_END});
    // The answer is still -1 from the cancel, so a decision wrongly taken here would show as a
    // changed value.
    step({"ENTER"});
    EXPECT_EQ(chosenItem(), -1) << "a closed panel takes no decision";
}

} // namespace
