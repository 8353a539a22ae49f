// The caption mode: which node a caption number shows, moves and fades driven by dt, the instant
// line controllers and the waits that hold the caption executor's queue.
#include "../EventTestSupport.h"
#include "core/eventmode/EventModeCreators.h"
#include "core/event/EventRunLog.h"
#include "core/eventmode/EventTelopGameMode.h"
#include "core/gamemode/GameModeType.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UINode.h"

namespace {

using eventtest::Words;

// Two lines per caption, each with the four controllers a caption line carries.
std::string telopCaptionXml(const std::string& name) {
    std::string xml = "<node name='" + name + "' visible='false'>";
    for (const char* line : {"l0", "l1"}) {
        xml += std::string("<node name='") + line + "'>";
        for (const char* ctrl : {"fadeIn", "fadeOut", "a255", "a0"})
            xml += std::string("<anim_ctrl name='") + ctrl + "'><bind_node node='" + line + "' anim='fade'/></anim_ctrl>";
        xml += "</node>";
    }
    return xml + "</node>";
}

class EventTelopTest : public eventtest::EventTest {
protected:
    void SetUp() override {
        eventtest::EventTest::SetUp();
        write("Saves/ui/uia_common.xml", "<root><anim name='fade'><curve attr='color'>"
                                         "<key time='0.5' value='255,255,255,0'/></curve></anim></root>");
        write(EventTelop::kScenePath,
              "<root>" + telopCaptionXml("name05") + telopCaptionXml("telop04") + "</root>");
        registerEventModeCreators();
        manager->requestPush(2, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_EVENT_TELOP));
        manager->processRequests();
        mode = dynamic_cast<EventTelopGameMode*>(manager->findMode(GAME_MODE_TYPE_EVENT_TELOP, 2));
        ASSERT_NE(mode, nullptr);
        telop = &mode->getTelop();
    }
    void write(const std::string& relative, const std::string& text) {
        const auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Offers a command as the manager does within a frame.
    bool send(Words words) { return mode->acceptEventCommandTimed(kDt, EventCmdArgList(std::move(words))); }
    void step(float dt = kDt) {
        mode->updateEventCommands(dt);
        mode->update(dt);
    }
    UINode* node(const char* name) { return UINode::findNode(telop->getScene().getRoot(), name); }
    UIAnimCtrl* ctrl(const char* caption, const char* line, const char* name) {
        return UINode::findNode(node(caption), (std::string(line) + "/" + name).c_str())->asAnimCtrl();
    }

    static constexpr float kDt = 0.25f;
    EventTelopGameMode* mode = nullptr;
    EventTelop* telop = nullptr;
};

TEST_F(EventTelopTest, CaptionNumbersNameTheirNodes) {
    const std::vector<std::pair<int32_t, std::string>> names = {
        {0, "name00"}, {5, "name05"}, {35, "name35"}, {36, "telop00"}, {40, "telop04"},
        {109, "telop73"}, {110, ""}, {-1, ""}};
    for (const auto& [number, name] : names)
        EXPECT_EQ(EventTelop::captionNodeName(number), name) << number;
    EXPECT_EQ(mode->getRenderPriority(), 1000);
    EXPECT_EQ(EventTelopGameMode::getRegistry(), std::vector<EventTelopGameMode*>{mode});
}

TEST_F(EventTelopTest, ShowSwitchesHidesAndKeepsTheSameCaption) {
    send({EventTelop::kShow, 40, ECT_END});
    ASSERT_EQ(telop->getCaption(), node("telop04"));
    EXPECT_TRUE(node("telop04")->isVisible());
    send({EventTelop::kShow, 5, ECT_END});
    EXPECT_EQ(telop->getCaption(), node("name05"));
    EXPECT_FALSE(node("telop04")->isVisible());

    // The same caption again is not placed anew.
    node("name05")->setPosition(Vector3(7.0f, 0.0f, 0.0f));
    send({EventTelop::kShow, 5, ECT_END});
    EXPECT_EQ(node("name05")->getPosition().getX(), 7.0f);

    for (int32_t hidden : {110, -1, 6 /* a number whose node the scene lacks */}) {
        send({EventTelop::kShow, 5, ECT_END});
        send({EventTelop::kShow, uint32_t(hidden), ECT_END});
        EXPECT_EQ(telop->getCaption(), nullptr) << hidden;
        EXPECT_FALSE(node("name05")->isVisible()) << hidden;
    }
    send({EventTelop::kShow, ECT_END}); // no argument: -1
    EXPECT_EQ(telop->getCaption(), nullptr);
}

TEST_F(EventTelopTest, TheRunsEventRecordNamesTheLastCaptionShown) {
    EventRunLog::recordStart();
    send({EventTelop::kShow, 40, ECT_END});
    send({EventTelop::kShow, 6, ECT_END});  // no such node: nothing shown, the record keeps 40
    Event* event = modetest::makeEvent(events, 1, {});
    EventRunLog::recordEnd(event->getEventIndex(), event->getStartFrame(), event->getPagesEntered());
    destroyGameObject(event);
    ASSERT_EQ(EventRunLog::getCount(), 1);
    const std::string line = EventRunLog::describe(*EventRunLog::get(0));
    EXPECT_NE(line.find("; caption 40 shown"), std::string::npos) << line;

    // An event without captions says nothing of them.
    EventRunLog::recordStart();
    event = modetest::makeEvent(events, 1, {});
    EventRunLog::recordEnd(event->getEventIndex(), event->getStartFrame(), event->getPagesEntered());
    destroyGameObject(event);
    EXPECT_EQ(EventRunLog::describe(*EventRunLog::get(1)).find("caption"), std::string::npos);
}

TEST_F(EventTelopTest, MovesAndFadesReachTheCaptionAndPersistAcrossCaptions) {
    send({EventTelop::kShow, 40, ECT_END});
    // A move of time 0 lands on the next update.
    send({EventTelop::kMove, 0, 0, 0, 1000, 2000, 0, 0, ECT_END});
    EXPECT_EQ(node("telop04")->getPosition().getX(), 0.0f);
    step();
    EXPECT_EQ(node("telop04")->getPosition().getX(), 10.0f);
    EXPECT_EQ(node("telop04")->getPosition().getY(), 20.0f);

    // A one-second fade to 0.5; the wait on it holds what follows.
    send({EventTelop::kFade, 100, 50, 100, ECT_END});
    send({EventTelop::kWaitFade, ECT_END});
    send({EventTelop::kShow, 5, ECT_END});
    step();
    step();
    EXPECT_EQ(node("telop04/l0")->getColour(), 0xFFFFFF00u | uint32_t(int32_t(255 * 0.75f)));
    EXPECT_EQ(telop->getCaption(), node("telop04"));
    step();
    step(); // the fade arrives; the wait finishes and the next caption shows
    EXPECT_EQ(node("telop04/l1")->getColour(), 0xFFFFFF00u | uint32_t(int32_t(255 * 0.5f)));
    step();
    ASSERT_EQ(telop->getCaption(), node("name05"));
    EXPECT_EQ(node("name05")->getPosition().getX(), 10.0f);
    EXPECT_EQ(node("name05/l0")->getColour(), 0xFFFFFF00u | uint32_t(int32_t(255 * 0.5f)));
}

TEST_F(EventTelopTest, InstantFadePlaysTheLinesAlphaControllersAndKeepsTheMover) {
    send({EventTelop::kFade, 100, 0, 0, ECT_END}); // no caption: nothing to play
    send({EventTelop::kShow, 40, ECT_END});
    send({EventTelop::kFade, 100, 0, 0, ECT_END});
    EXPECT_TRUE(ctrl("telop04", "l0", "a0")->isPlaying());
    EXPECT_TRUE(ctrl("telop04", "l1", "a0")->isPlaying());
    EXPECT_FALSE(ctrl("telop04", "l0", "a255")->isPlaying());
    EXPECT_EQ(telop->getAlphaMover().getValue(), 1.0f);
    send({EventTelop::kFade, 0, 100, 0, ECT_END});
    EXPECT_TRUE(ctrl("telop04", "l1", "a255")->isPlaying());
}

TEST_F(EventTelopTest, LineFadesAndTheirWait) {
    // Without a caption the wait on line fades is over at once.
    send({EventTelop::kWaitLineFade, ECT_END});
    EXPECT_FALSE(telop->isBusy());

    send({EventTelop::kShow, 40, ECT_END});
    send({EventTelop::kLineFade, 1, 1, 100, ECT_END}); // line 1 fades in over one second
    UIAnimCtrl* fadeIn = ctrl("telop04", "l1", "fadeIn");
    EXPECT_TRUE(fadeIn->isPlaying());
    EXPECT_FLOAT_EQ(fadeIn->getSpeed(), 1.0f);
    send({EventTelop::kWaitLineFade, ECT_END});
    // The scene clamps long frames, so the half-second animation is stepped in sixtieths.
    for (int i = 0; i < 29; ++i)
        step(1.0f / 60.0f);
    EXPECT_TRUE(telop->isBusy());
    EXPECT_TRUE(fadeIn->isPlaying());
    step(1.0f / 60.0f);
    step(1.0f / 60.0f);
    EXPECT_FALSE(fadeIn->isPlaying());
    step(1.0f / 60.0f);
    EXPECT_FALSE(telop->isBusy());

    // Time 0: shown at the end of the fade, over on the next step.
    send({EventTelop::kLineFade, 0, 0, 0, ECT_END});
    UIAnimCtrl* fadeOut = ctrl("telop04", "l0", "fadeOut");
    EXPECT_TRUE(fadeOut->isPlaying());
    EXPECT_FLOAT_EQ(fadeOut->getTime(), fadeOut->getDuration());
    step(0.0f);
    EXPECT_FALSE(fadeOut->isPlaying());
    // Missing lines and negative indices are ignored.
    send({EventTelop::kLineFade, 5, 1, 0, ECT_END});
    send({EventTelop::kLineFade, uint32_t(-1), 1, 0, ECT_END});
    EXPECT_FALSE(ctrl("telop04", "l0", "fadeIn")->isPlaying());
}

TEST_F(EventTelopTest, HoldKeepsTheQueueForItsTimeAndTheWaitEndsWhenTheQueueIsEmpty) {
    send({EventTelop::kHold, 150, ECT_END});
    send({EventTelop::kShow, 40, ECT_END});
    bool done = false;
    EXPECT_FALSE(mode->isEventCommandWaitDone(EventCmdArgList({EventTelop::kWait, ECT_END}), done));
    EXPECT_FALSE(done);
    // The frame that starts the hold counts: 0.25 s there and four steps leave 0.25 s.
    for (int i = 0; i < 4; ++i) {
        step();
        ASSERT_EQ(telop->getCaption(), nullptr) << "held at step " << i;
    }
    step(); // 1.5 s
    EXPECT_EQ(telop->getCaption(), node("telop04"));
    mode->isEventCommandWaitDone(EventCmdArgList({EventTelop::kWait, ECT_END}), done);
    EXPECT_TRUE(done);
    // Commands of other executors are not claimed.
    EXPECT_FALSE(send({0x75000036, ECT_END}));
    EXPECT_FALSE(send({0x75000063, ECT_END}));
}

} // namespace
