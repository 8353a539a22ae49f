// The conversation modes run by an event: the balloon mode shows the event's lines and pages on
// decide, the choice mode asks a choice group and answers the event's query, the contrast fades,
// the message log records lines and the choice; and the skip rule of the balloon mode.
#include <gtest/gtest.h>

#include <fstream>

#include "../EventTestSupport.h"
#include "ambrix/input/Input.h"
#include "ambrix/system/AppProfile.h"
#include "core/eventmode/BalloonBucMode.h"
#include "core/eventmode/BalloonSelectMode.h"
#include "core/eventmode/EventItemSelectGameMode.h"
#include "core/eventmode/EventModeCreators.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/RunningBattles.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextDataXml.h"
#include "event/BalloonSelectData.h"
#include "event/EventMessageLogManager.h"
#include "platform/input/Input.h"
#include "save/systemdata/SystemDataOption.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/widgets/CommonDialogWindow.h"

using namespace eventtest;
using modetest::shownText;

namespace {

constexpr uint32_t kOpenModes = 0x75000002u;
constexpr uint32_t kShowWait = 0x75000012u;
constexpr uint32_t kChoose = 0x7500001au;

class ConversationModesTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        registerEventModeCreators();
        platform::resetScriptedInput();
        ambrix::setInputProfile(&m_profile);
        ambrix::initInput();
        for (int i = 0; i < ambrix::kDevicePollInterval; ++i)
            ambrix::updateInput();
        BalloonSelectData::parse(eventfiles::writeBalloonSelectData({{"Stay", "Go", "Wait"}}));
    }
    void TearDown() override {
        BalloonSelectData::release();
        ambrix::shutdownInput();
        ambrix::setInputProfile(nullptr);
        platform::resetScriptedInput();
        // The dialog's captions create the text table on first use, in the test heaps.
        TextDataXml::releaseInstance();
        EventTest::TearDown();
    }
    void writeMessages(int32_t eventIndex, const std::vector<std::string>& lines) {
        std::vector<eventfiles::EventMessage> messages;
        for (const std::string& text : lines) {
            eventfiles::EventMessage message;
            message.kind = 3;
            message.text = text;
            messages.push_back(message);
        }
        std::string path = std::string("Event/") + getEventMessagePath(eventIndex);
        path.replace(path.find("/event/"), 7, "/event_EN/");
        const auto file = m_root / path;
        std::filesystem::create_directories(file.parent_path());
        const std::vector<uint8_t> bytes = eventfiles::writeEventMessages(messages);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void holdKeys(std::initializer_list<const char*> names) {
        for (const platform::KeyName& key : platform::kKeyNames)
            platform::setScriptedKey(key.code, false);
        for (const char* name : names)
            platform::setScriptedKey(platform::kKeyNames[platform::findKeyName(name)].code, true);
        ambrix::updateInput();
    }
    void step(std::initializer_list<const char*> keys = {}) {
        holdKeys(keys);
        manager->animate(kDt);
        frame(kDt);
    }
    BalloonBucMode* conversation() {
        return dynamic_cast<BalloonBucMode*>(manager->findMode(GAME_MODE_TYPE_BALLOON_BUC, 2));
    }
    BalloonSelectMode* choice() {
        return dynamic_cast<BalloonSelectMode*>(manager->findMode(GAME_MODE_TYPE_BALLOON_SELECT, 2));
    }

    static constexpr float kDt = 1.0f / 60.0f;
    ambrix::AppProfile m_profile{nullptr};
};

TEST_F(ConversationModesTest, AConversationRequestWithMessagesHandsThemToItsBalloon) {
    BalloonMessageRecord line;
    line.character = 3;
    line.text = "Hello.";
    line.textId = BalloonMessageRecord::kInlineTextMark;
    GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_BALLOON_BUC);
    data.setBalloonMessages({line, line}, 120);
    auto* mode = dynamic_cast<BalloonBucMode*>(createMode(*manager, data));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getBalloon().getMessageCount(), 2);
    ASSERT_NE(mode->getBalloon().getMessage(1), nullptr);
    EXPECT_EQ(mode->getBalloon().getMessage(1)->character, 3);
    EXPECT_EQ(mode->getBalloon().getMessageBase(), 120);
    destroyGameObject(mode);

    // Without messages the balloon keeps what it starts with.
    auto* plain = dynamic_cast<BalloonBucMode*>(createMode(*manager, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_BALLOON_BUC)));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getBalloon().getMessageCount(), 0);
    destroyGameObject(plain);
}

TEST_F(ConversationModesTest, AnEventShowsItsLinesAsksAChoiceAndFades) {
    EventMessageLogManager::getInstance()->clear();
    setProcessLists({{}, {{kOpenModes, 2, ECT_END}, {ECT_END}}});
    writeMessages(1, {"One.", "Two.", "Which way?"});
    writeScript(1, {{kShowWait, 0, 2, kChoose, 0, 0, 0, 2, ECT_EVENT_CONTRAST_SET_MIX, 1, CONTRAST_MODE_BLACK_OUT, 10,
                     ECT_END}});
    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    step();
    ASSERT_NE(conversation(), nullptr);
    ASSERT_NE(choice(), nullptr);
    EXPECT_EQ(conversation()->getBalloon().getMessageCount(), 3) << "the running event's messages";
    EXPECT_TRUE(EventMessageLogManager::getInstance()->isRecording());

    // Decide on every line once it waits, until the choice opens.
    std::vector<std::string> seen;
    for (int frame = 0; frame < 300 && !choice()->isSelecting(); ++frame) {
        Balloon& balloon = conversation()->getBalloon();
        if (seen.empty() || seen.back() != shownText(balloon))
            if (!shownText(balloon).empty())
                seen.push_back(shownText(balloon));
        step(balloon.isWaitingForInput() ? std::initializer_list<const char*>{"ENTER"}
                                         : std::initializer_list<const char*>{});
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"One.", "Two.", "Which way?"}));
    ASSERT_TRUE(choice()->isSelecting());
    EXPECT_EQ(choice()->getShownChoices(), (std::vector<std::string>{"Stay", "Go", "Wait"}));
    EXPECT_EQ(choice()->getQuestion(), "Which way?");

    // The choice offers no cancel and holds decide back until a first up or down: the decide that
    // read the question on takes nothing, the first DOWN only wakes the cursor, the second moves it.
    for (int frame = 0; frame < 30 && choice()->getDialog().isAnimating(); ++frame)
        step();
    const PadConStrID* pad = choice()->getDialog().getPadController();
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->hasOption(ambrix::AXPadController::kOptionCancel));
    EXPECT_TRUE(pad->hasOption(ambrix::AXPadController::kOptionWaiting));
    // Caption slots 6 and 1 are those of buttons 29 and 2.
    EXPECT_EQ(pad->getSlotTextId(6), 0x400042);
    EXPECT_EQ(pad->getSlotTextId(1), 0x400040);
    step({"ENTER"});
    step();
    EXPECT_TRUE(choice()->isSelecting()) << "no decide before a move";
    step({"DOWN_ARROW"});
    step();
    EXPECT_EQ(choice()->getDialog().getCursor(), 0) << "the first press only wakes the cursor";
    step({"DOWN_ARROW"});
    step();
    step({"ENTER"});
    for (int frame = 0; frame < 120 && events->isEventRunning(); ++frame)
        step();
    EXPECT_FALSE(events->isEventRunning());
    const auto& log = EventMessageLogManager::getInstance()->getEntries();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back().choices, (std::vector<std::string>{"Stay", "Go", "Wait"}));
    EXPECT_EQ(log.back().chosen, 1);
    ASSERT_EQ(EventRunLog::getCount(), 1);
    EXPECT_EQ(EventRunLog::describeConversation(*EventRunLog::get(0)),
              "event EVENT_CE01_010: 3 lines shown, choice 1 taken; message log 3 lines");
}

// The choice among the choices whose events have run: only those rows show, the answer is the
// choice's own number, and the message log marks that choice within the whole group (marking the
// row would point at a choice that was not taken). A choice of a group takes no cancel.
TEST_F(ConversationModesTest, AFilteredChoiceAnswersAndLogsTheChoiceTakenAndAChoiceTakesNoCancel) {
    EventMessageLogManager::getInstance()->clear();
    const uint32_t none = uint32_t(-1);
    setProcessLists({{},
                     {{kOpenModes, 2, ECT_END}, {ECT_END}},
                     {{kOpenModes, 2, ECT_END}, {ECT_END}}});
    writeMessages(1, {"Where to?"});
    writeScript(1, {{kShowWait, 0, 0, BalloonSelectMode::kChooseByEvents, 0, 0, 7, none, 9, none, none, ECT_END}});
    writeMessages(2, {"Stay or go?"});
    writeScript(2, {{kShowWait, 0, 0, kChoose, 0, 0, 5, 0, ECT_END}});
    UserDataEvent::setExecuted(7, true, 0);
    UserDataEvent::setExecuted(9, true, 0);
    const auto runToChoice = [&] {
        for (int frame = 0; frame < 300 && (choice() == nullptr || !choice()->isSelecting()); ++frame)
            step(conversation() != nullptr && conversation()->getBalloon().isWaitingForInput()
                     ? std::initializer_list<const char*>{"ENTER"}
                     : std::initializer_list<const char*>{});
        for (int frame = 0; frame < 30 && choice() != nullptr && choice()->getDialog().isAnimating(); ++frame)
            step();
    };
    const auto runToEnd = [&] {
        for (int frame = 0; frame < 120 && events->isEventRunning(); ++frame)
            step();
    };

    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    runToChoice();
    ASSERT_NE(choice(), nullptr);
    ASSERT_TRUE(choice()->isSelecting());
    EXPECT_EQ(choice()->getShownChoices(), (std::vector<std::string>{"Stay", "Wait"}));
    step({"DOWN_ARROW"});
    step();
    step({"ENTER"});
    for (int frame = 0; frame < 30 && choice() != nullptr && choice()->isSelecting(); ++frame)
        step();
    ASSERT_NE(choice(), nullptr);
    EXPECT_EQ(choice()->getLastAnswer(), 2) << "the second row is choice 2";
    runToEnd();
    ASSERT_FALSE(events->isEventRunning());
    const auto& log = EventMessageLogManager::getInstance()->getEntries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().choices, (std::vector<std::string>{"Stay", "Go", "Wait"}));
    EXPECT_EQ(log.back().chosen, 2);

    ASSERT_TRUE(events->startEventByIndex(2, EVENT_QUEUE_BACK));
    runToChoice();
    ASSERT_NE(choice(), nullptr);
    ASSERT_TRUE(choice()->isSelecting());
    step({"ESC"});
    for (int frame = 0; frame < 30; ++frame)
        step();
    ASSERT_NE(choice(), nullptr);
    EXPECT_TRUE(choice()->isSelecting()) << "a choice takes no cancel";
    step({"UP_ARROW"});
    step();
    step({"ENTER"});
    for (int frame = 0; frame < 30 && choice() != nullptr && choice()->isSelecting(); ++frame)
        step();
    ASSERT_NE(choice(), nullptr);
    EXPECT_FALSE(choice()->isSelecting());
    EXPECT_EQ(choice()->getLastAnswer(), 0);
    runToEnd();
    EXPECT_FALSE(events->isEventRunning());
}

// The help bar offers the choice's buttons while it waits and goes in the frame the choice goes:
// it once stayed for the frames after, offering Move and Decide over a screen with nothing left
// to move or decide, and hid only once nothing had polled a button for two updates.
TEST_F(ConversationModesTest, TheHelpBarGoesInTheFrameTheChoiceGoes) {
    ButtonHelp bar;
    // The test's text table holds no captions, so the choice's poll of its buttons leaves empty
    // ones: a frame that begins with the choice open leaves the captions its poll would, Move and
    // Decide, or Decide alone in the frame of the decide (the poll stops at the decide).
    const auto frameWithBar = [&](std::initializer_list<const char*> keys) {
        const bool polled = choice() != nullptr && choice()->isSelecting();
        ambrix::clearInputCaptions();
        step(keys);
        if (polled) {
            ambrix::setButtonCaption(ambrix::INPUT_CIRCLE, "Decide");
            if (std::string(keys.size() != 0 ? *keys.begin() : "") != "ENTER") {
                ambrix::setButtonCaption(ambrix::INPUT_UP, "Move");
                ambrix::setButtonCaption(ambrix::INPUT_DOWN, "Move");
            }
        }
        bar.update(kDt);
    };
    setProcessLists({{}, {{kOpenModes, 2, ECT_END}, {ECT_END}}});
    writeMessages(1, {"Which way?"});
    writeScript(1, {{kShowWait, 0, 0, kChoose, 0, 0, 0, 0, ECT_EVENT_CONTRAST_SET_MIX, 1, CONTRAST_MODE_BLACK_OUT, 10,
                     ECT_END}});
    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    for (int frame = 0; frame < 300 && (choice() == nullptr || !choice()->isSelecting()); ++frame)
        frameWithBar(conversation() != nullptr && conversation()->getBalloon().isWaitingForInput()
                         ? std::initializer_list<const char*>{"ENTER"}
                         : std::initializer_list<const char*>{});
    ASSERT_NE(choice(), nullptr);
    for (int frame = 0; frame < 30 && choice()->getDialog().isAnimating(); ++frame)
        frameWithBar({});
    frameWithBar({"DOWN_ARROW"});
    for (int frame = 0; frame < 3; ++frame)
        frameWithBar({});
    ASSERT_TRUE(choice()->isSelecting());
    EXPECT_TRUE(bar.isShown());

    frameWithBar({"ENTER"});
    for (int frame = 0; frame < 30 && choice()->isSelecting(); ++frame) {
        EXPECT_TRUE(bar.isShown()) << "the bar went before the choice, frame " << frame;
        frameWithBar({});
    }
    ASSERT_FALSE(choice()->isSelecting());
    EXPECT_FALSE(bar.isShown()) << "the bar stands alone in the frame the choice went";
}

namespace {

// A battle on layer 0 whose balloon talks through a message event of its own.
class ConversationBattleStandIn : public GameModeBase {
public:
    ConversationBattleStandIn(GameModeManager* manager, int32_t messageEvent)
        : GameModeBase(manager, GAME_MODE_TYPE_BATTLE), messageEvent(messageEvent) {}
    int32_t messageEvent;
};

} // namespace

TEST_F(ConversationModesTest, ABattleWithAMessageEventHasTheConversationShowItsLinesInTheBattleFrame) {
    setBattleMessageEventQuery(
        [](IGameMode* mode) { return static_cast<ConversationBattleStandIn*>(mode)->messageEvent; });
    writeMessages(1, {"Field one.", "Field two.", "Field three."});
    writeMessages(2, {"Battle one.", "Battle two."});
    setProcessLists({{}, {{kOpenModes, 2, ECT_END}, {ECT_END}}});
    writeScript(1, {{kShowWait, 0, 1, ECT_END}});
    struct Case {
        int32_t battleEvent;
        int32_t lines;
        bool frameOption;
    };
    for (const Case& c : {Case{-1, 3, false}, Case{2, 2, true}}) {
        SCOPED_TRACE(c.battleEvent);
        auto* battle = createGameObject<ConversationBattleStandIn>(manager, c.battleEvent);
        manager->attachMode(0, battle);
        ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
        step();
        ASSERT_NE(conversation(), nullptr);
        EXPECT_EQ(conversation()->getBalloon().getMessageCount(), c.lines);
        EXPECT_EQ(conversation()->getBalloon().getFrameOption(), c.frameOption);
        for (int frame = 0; frame < 300 && events->isEventRunning(); ++frame)
            step(conversation() != nullptr && conversation()->getBalloon().isWaitingForInput()
                     ? std::initializer_list<const char*>{"ENTER"}
                     : std::initializer_list<const char*>{});
        EXPECT_FALSE(events->isEventRunning());
        manager->destroyMode(0, battle);
    }
    setBattleMessageEventQuery(nullptr);
}

TEST_F(ConversationModesTest, SkippingIsOfferedOnlyForSeenEventsWithTheSkipOptionAtZero) {
    struct Case {
        int32_t skipMode;
        int32_t event;
        int32_t runsBefore;
        bool skippable;
    };
    const Case cases[] = {
        {1, 5, 2, false},   // the default skip option offers nothing
        {0, 5, 0, false},   // not seen yet
        {0, 5, 1, true},    // run once before: its second run may be skipped
        {0, 683, 3, false}, // a date invitation never
        {0, 703, 3, false},
    };
    for (const Case& c : cases) {
        UserDataEvent::reset();
        SystemDataOption::setEventSkipMode(c.skipMode);
        for (int32_t run = 0; run <= c.runsBefore; ++run)
            UserDataEvent::setExecuted(c.event, true, 0);
        EXPECT_EQ(BalloonBucMode::isSkippableEvent(c.event), c.skippable) << c.event << "/" << c.skipMode;
    }
    SystemDataOption::setEventSkipMode(1);
}

} // namespace

namespace {

TEST_F(ConversationModesTest, FastForwardWaitsForAnOpenItemChoice) {
    const auto panel = m_root / EventItemSelectGameMode::kPanelPath;
    std::filesystem::create_directories(panel.parent_path());
    std::ofstream(panel) << "<root><node name='item_info'/></root>";
    // Mode list 8: the conversation and the item-select mode.
    setProcessLists({{}, {{kOpenModes, 8, ECT_END}, {ECT_END}}});
    writeMessages(1, {"Pick one.", "Thanks."});
    writeScript(1, {{kShowWait, 0, 1, ECT_END}});
    // Seen before, with the skip option on: fast-forward is offered.
    SystemDataOption::setEventSkipMode(0);
    UserDataEvent::setExecuted(1, true, 0);
    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    step();
    auto* items = dynamic_cast<EventItemSelectGameMode*>(manager->findMode(GAME_MODE_TYPE_EVENT_ITEM_SELECT, 2));
    ASSERT_NE(items, nullptr);
    for (int frame = 0; frame < 120 && !conversation()->getBalloon().isWaitingForInput(); ++frame)
        step();
    step({"SPACE"});
    step();
    EXPECT_FALSE(conversation()->isFastForward()) << "no item chosen yet";
    items->acceptEventCommand(EventCmdArgList({EventItemSelectGameMode::kSetOpen, 1, ECT_END}));
    step();
    step({"ESC"});
    ASSERT_TRUE(items->isChosen());
    step();
    step({"SPACE"});
    EXPECT_TRUE(conversation()->isFastForward());
    SystemDataOption::setEventSkipMode(1);
}

// The skip rule is worked out anew at each event start, in both directions: an unseen event that
// starts while the conversation of a seen one is open is not offered for skipping.
TEST_F(ConversationModesTest, AnEventStartDecidesTheSkipAnewForTheEventNowRunning) {
    setProcessLists({{}, {{kOpenModes, 1, ECT_END}, {ECT_END}}});
    writeMessages(1, {"Again."});
    writeScript(1, {{kShowWait, 0, 1, ECT_END}});
    SystemDataOption::setEventSkipMode(0);
    UserDataEvent::setExecuted(1, true, 0);
    ASSERT_TRUE(events->startEventByIndex(1, EVENT_QUEUE_BACK));
    step();
    ASSERT_NE(conversation(), nullptr);
    EXPECT_TRUE(conversation()->isSkipAllowed());
    EXPECT_TRUE(conversation()->getBalloon().isSkipAllowed()) << "the frame shows the skip icon";
    // A never-seen event takes the front and starts.
    ASSERT_TRUE(events->startEventByIndex(2, EVENT_QUEUE_FRONT));
    ASSERT_EQ(events->getRunningEventIndex(), 2);
    conversation()->onEventStart();
    EXPECT_FALSE(conversation()->isSkipAllowed());
    EXPECT_FALSE(conversation()->getBalloon().isSkipAllowed());
    SystemDataOption::setEventSkipMode(1);
}

} // namespace
