// The speech balloon driven as an event drives it: show commands, frame times and scripted decide
// presses through a short conversation; auto-forward and fast-forward; voices and their log ids;
// input lock, motion-only lines, kept frames and the reset question.
#include <gtest/gtest.h>

#include "../ui/UiSceneFixtures.h"
#include "event/Balloon.h"
#include "event/BalloonFrame.h"
#include "event/EventMessageLogManager.h"
#include "event/chara/CharaAliases.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/JText.h"
#include "ui/text/UIText.h"

namespace {

// The text of the message the balloon shows (its current message record), "" when none.
std::string shownText(const Balloon& balloon) {
    const BalloonMessageRecord* message = balloon.getCurrentMessage();
    return message != nullptr ? message->text : std::string();
}

constexpr float kDt = 1.0f / 60.0f;
// The first word of the show command; the first and last line index of the range follow it.
constexpr uint32_t kShowRange = 0x75000010;

EventCmdArgList command(std::vector<uint32_t> words) { return EventCmdArgList(std::move(words)); }

// Builds one message. Character lines get frame kind 0 and the others kind 3, so going from one to
// the other also changes the frame. Speaker name 7 is the value the log is checked for, and voice
// -1 means no voice.
BalloonMessageRecord line(const std::string& text, int32_t kind = BALLOON_MODE_CHARA, int32_t speaker = 5,
                          int32_t voice = -1) {
    BalloonMessageRecord m;
    m.mode = kind;
    m.character = speaker;
    m.frameKind = kind == BALLOON_MODE_CHARA ? 0 : 3;
    m.voiceNumber = voice;
    m.speakerName = 7;
    m.textId = BalloonMessageRecord::kInlineTextMark;
    m.text = text;
    return m;
}

class BalloonTest : public uitest::UiSceneTest {
protected:
    // The layout and animation files are written before a test makes a balloon, because a frame
    // loads them when it gets its message. The log is created and set to record here, as several
    // tests read its entries.
    void SetUp() override {
        uitest::UiSceneTest::SetUp();
        // A talk frame whose opening animation lasts 0.25 s.
        writeText("Saves/ui/q27_balloon_frame/uia_balloon_frame.xml",
                  "<root><anim name='enter'><curve attr='color'><key time='0.25' value='255,255,255,255'/>"
                  "</curve></anim></root>");
        writeText("Saves/ui/q27_balloon_frame/uil_q27_balloon_frame_npc_talk.xml",
                  "<root><command load_anim='Saves/ui/q27_balloon_frame/uia_balloon_frame.xml'/>"
                  "<image name='panel'/><node name='name_base'/><text name='name_text'/>"
                  "<node name='skip_icon'/><text name='msg_text'/>"
                  "<anim_ctrl name='anim_enter'><bind_node node='panel' anim='enter'/></anim_ctrl></root>");
        EventMessageLogManager::create();
        EventMessageLogManager::getInstance()->setRecording(1);
    }
    void TearDown() override {
        EventMessageLogManager::destroy();
        uitest::UiSceneTest::TearDown();
    }
    // One frame as the balloon mode runs it: input, then the update.
    void frame(Balloon& balloon, std::initializer_list<const char*> keys = {}, float dt = kDt) {
        // The keys are set before checkAdvance reads them, and update then acts on what it
        // requested, so a press passed here shows its effect when the call returns. An empty list
        // holds no key.
        holdKeys(keys);
        balloon.checkAdvance();
        balloon.update(dt);
    }
    // Frames until the balloon waits for a press (at most limit); the frames taken.
    int untilWaiting(Balloon& balloon, int limit = 120) {
        // Counts from 1, so a positive result is the number of frames run. Running out of frames
        // gives -1, which is why callers assert a result above 0 rather than loop for ever.
        for (int i = 1; i <= limit; ++i) {
            frame(balloon);
            if (balloon.isWaitingForInput())
                return i;
        }
        return -1;
    }
    static size_t logged() { return EventMessageLogManager::getInstance()->getEntries().size(); }
};

TEST_F(BalloonTest, AConversationFadesInPagesOnDecideAndClosesAfterItsLastLine) {
    Balloon balloon;
    // Two character lines of one speaker and then a system line, so the range covers both a reused
    // frame and a rebuilt one.
    balloon.setMessages({line("Hello."), line("How are you?"), line("Bye.", BALLOON_MODE_SYSTEM)});
    const EventCmdArgList show = command({kShowRange, 0, 2});
    ASSERT_TRUE(balloon.isMyCommand(show));
    balloon.execCommand(show);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_OPENING);
    EXPECT_TRUE(balloon.takeRangeStarted());
    // The script stays on the show command while this returns false. It turns true further down,
    // once the last line has closed.
    EXPECT_FALSE(balloon.updateCommand(kDt, show));

    // The first line fades in for 0.25 s, then settles one frame and waits.
    for (int i = 0; i < 12; ++i)
        frame(balloon);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_OPENING) << "still fading after 0.2 s";
    // The fade of 0.25 s is 15 frames of 1/60 s, and 12 have run. The settling frame comes on top,
    // so 20 in all leaves a little room for rounding.
    const int more = untilWaiting(balloon);
    EXPECT_GT(more, 0);
    EXPECT_LE(12 + more, 20);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_WAITING_NEXT);
    EXPECT_EQ(shownText(balloon), "Hello.");

    // A press requests the next line; the following update shows it in the same frame (same kind
    // and speaker: the frame is reused, no fade).
    const BalloonFrame* first = balloon.getFrame();
    frame(balloon, {"ENTER"});
    EXPECT_EQ(shownText(balloon), "How are you?");
    EXPECT_EQ(balloon.getFrame(), first);
    // With no fade to run, a single frame brings the reused frame to waiting.
    frame(balloon);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_WAITING_NEXT);

    // A change of kind rebuilds the frame without a fade.
    frame(balloon, {"ENTER"});
    EXPECT_EQ(shownText(balloon), "Bye.");
    EXPECT_NE(balloon.getFrame(), first);
    EXPECT_EQ(untilWaiting(balloon), 2) << "a new frame opens, then the line settles";
    EXPECT_EQ(balloon.getState(), Balloon::STATE_WAITING_CLOSE);
    EXPECT_FALSE(balloon.updateCommand(kDt, show));

    frame(balloon, {"ENTER"});
    EXPECT_EQ(balloon.getState(), Balloon::STATE_CLOSING);
    // The closing has 30 frames, half a second, for its 0.25 s. If it never ended, the loop would
    // still stop and the next check would fail.
    for (int i = 0; i < 30 && balloon.getState() != Balloon::STATE_IDLE; ++i)
        frame(balloon);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE);
    EXPECT_TRUE(balloon.updateCommand(kDt, show));
    // The history holds the line indices in the order shown, and the log gained one entry per
    // line; its name entry is the 7 given by line().
    EXPECT_EQ(balloon.getHistory(), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(logged(), 3u);
    EXPECT_EQ(EventMessageLogManager::getInstance()->getEntries()[0].nameEntry, 7);
}

// A conversation frame takes the size of the text laid out in it, with a margin on each axis,
// and never less than its minimum: a long line widens it, a short one keeps the minimum.
TEST_F(BalloonTest, AConversationFrameIsSizedToItsLaidOutText) {
    const std::string longLine(60, 'w');
    Balloon balloon;
    balloon.setMessages({line(longLine), line("Hi.")});
    balloon.execCommand(command({kShowRange, 0, 1}));
    const BalloonFrame* frame = balloon.getFrame();
    ASSERT_NE(frame, nullptr);
    UIText* text = const_cast<BalloonFrame*>(frame)->getMessageTextNode();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getJText(), nullptr);
    const float w = text->getJText()->getWidth();
    const float h = text->getJText()->getHeight();
    // 95 is the two margins of 70 and 25 together. Without this guard a narrow text would fall to
    // the minimum of 350 and the width check below would prove nothing about the text.
    ASSERT_GT(w + 95.0f, 350.0f) << "the line is wider than the frame's minimum";
    EXPECT_FLOAT_EQ(frame->getSize().getX(), w + 70.0f + 25.0f);
    // The height adds 23 and is at least 85: a text 40 high needs 63 and gets 85, one 70 high gets
    // 93.
    EXPECT_FLOAT_EQ(frame->getSize().getY(), std::max(h + 23.0f, 85.0f));
    // Looks the panel up afresh from the frame's scene on each use, since showing another line may
    // change the frame or its scene. Gives null when there is no such node or it is not an image.
    const auto panelOf = [](const BalloonFrame* f) {
        UINode* node = UINode::findNode(const_cast<BalloonFrame*>(f)->getScene().getRoot(), "panel");
        return node != nullptr ? node->asImage() : nullptr;
    };
    const UIImage* panel = panelOf(frame);
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->getWidth(), frame->getSize().getX()) << "the drawn balloon takes the frame's size";
    EXPECT_FLOAT_EQ(panel->getHeight(), frame->getSize().getY());

    // Shows the second line directly, without a press. The width must come down again, so a size
    // left from the long line would fail here.
    balloon.showMessage(1, false);
    EXPECT_FLOAT_EQ(balloon.getFrame()->getSize().getX(), 350.0f);
    EXPECT_FLOAT_EQ(balloon.getFrame()->getSize().getY(), 85.0f);
    panel = panelOf(balloon.getFrame());
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->getWidth(), 350.0f) << "a short line shrinks the drawn balloon to the minimum";
    EXPECT_FLOAT_EQ(panel->getHeight(), 85.0f);
}

// A talk frame opens by playing its opening forwards, closes by playing it backwards to the
// closed pose, and shown opened part-way it takes the opened pose on its next update.
TEST_F(BalloonTest, ATalkFrameOpensForwardsClosesBackwardsAndShowsOpenedAtItsEnd) {
    // The panel slides from 0 to 100 over 0.25 s, so its x offset tells how far the opening has
    // run. Both files must be written before the frame loads them, and the layout replaces the one
    // from SetUp.
    writeText("Saves/ui/q27_balloon_frame/uia_balloon_slide.xml",
              "<root><anim name='enter'><curve attr='pos'><key time='0' value='0,0,0'/>"
              "<key time='0.25' value='100,0,0'/></curve></anim></root>");
    writeText("Saves/ui/q27_balloon_frame/uil_q27_balloon_frame_npc_talk.xml",
              "<root><command load_anim='Saves/ui/q27_balloon_frame/uia_balloon_slide.xml'/>"
              "<image name='panel'/><text name='msg_text'/>"
              "<anim_ctrl name='anim_enter'><bind_node node='panel' anim='enter'/></anim_ctrl></root>");
    BalloonFrameSetup setup;
    setup.frameType = 0;
    BalloonFrame frame(nullptr);
    frame.setMessage(setup, Vector3(0, 0, 0), Vector3(0, 0, 0), "Hi", false, false);
    UINode* panel = frame.getScene().getRoot() != nullptr ? UINode::findNode(frame.getScene().getRoot(), "panel") : nullptr;
    ASSERT_NE(panel, nullptr);
    // Runs up to 60 updates, a full second for an animation of 0.25 s. The bound keeps a frame
    // that never stops animating from hanging the test; the offset checks after it then fail.
    const auto settle = [&] {
        for (int i = 0; i < 60 && frame.isAnimating(); ++i)
            frame.update(kDt);
    };
    // The time passed is 0, yet the frame still animates: with an opening of its own, the length
    // comes from the layout's animation.
    frame.open(0.0f);
    settle();
    EXPECT_FLOAT_EQ(panel->getAnimOffset().getX(), 100.0f) << "opened";
    frame.close(0.0f);
    ASSERT_TRUE(frame.isAnimating());
    // One update covers a fifteenth of the slide, about 7 of its 100 units. Closing therefore
    // stands near 93 and opening near 7, and the limit of 50 tells the two directions apart. A
    // closing that jumped to the start would fail.
    frame.update(kDt);
    EXPECT_LT(panel->getAnimOffset().getX(), 100.0f) << "closing runs back from the opened pose";
    EXPECT_GT(panel->getAnimOffset().getX(), 50.0f);
    settle();
    EXPECT_FLOAT_EQ(panel->getAnimOffset().getX(), 0.0f) << "closed";
    frame.open(0.0f);
    frame.update(kDt);
    EXPECT_GT(panel->getAnimOffset().getX(), 0.0f);
    EXPECT_LT(panel->getAnimOffset().getX(), 50.0f) << "opening again runs forwards";
    // The frame is one update into its opening here, near 7. The pose is taken by the next update,
    // so the offset is read after one.
    frame.showOpened();
    frame.update(kDt);
    EXPECT_FLOAT_EQ(panel->getAnimOffset().getX(), 100.0f);
    EXPECT_FALSE(frame.isAnimating());
}

// A call-out's panel takes its text's size with no minimum; a window frame resized without being
// centred reads its size back from its scene's panel.
TEST_F(BalloonTest, CallOutPanelsFollowTheirTextAndWindowFramesReadTheirPanelBack) {
    writeText("Saves/ui/q27_balloon_frame/uil_q27_balloon_frame_npc_compellation.xml",
              "<root><image name='panel'/><text name='msg_text'/></root>");
    writeText("Saves/ui/q27_balloon_frame/uil_q27_balloon_frame_20x03.xml",
              "<root><image name='panel' size='640,200'/><text name='msg_text'/></root>");
    BalloonFrameSetup setup;
    setup.frameType = 1;
    // The call-out adds 25 to the text's width and nothing to its height: 100 x 20 becomes 125 x
    // 20, far below a talk frame's 350 x 85.
    BalloonFrame callOut(nullptr);
    callOut.setMessage(setup, Vector3(640, 360, 0), Vector3(100, 20, 0), "Hey", false, false);
    UINode* node = UINode::findNode(callOut.getScene().getRoot(), "panel");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->asImage(), nullptr);
    EXPECT_FLOAT_EQ(node->asImage()->getWidth(), 125.0f);
    EXPECT_FLOAT_EQ(node->asImage()->getHeight(), 20.0f);

    setup.frameType = 3;
    BalloonFrame window(nullptr);
    window.setMessage(setup, Vector3(325, 370, 0), Vector3(0, 0, 0), "A line.", false, false);
    ASSERT_TRUE(window.isWindowFrame());
    // The size passed is deliberately far from the panel's 640 x 200, so the checks below can pass
    // only if the frame took its size from the panel and ignored this one.
    window.resize(Vector3(10, 10, 0), "A line.");
    EXPECT_FLOAT_EQ(window.getSize().getX(), 640.0f);
    EXPECT_FLOAT_EQ(window.getSize().getY(), 200.0f);
}

TEST(CharaAliasesTest, AnIdStandsForItsAliasRowOrForItself) {
    // A row has four places and -1 marks an unfilled one, at the front, in the middle or at the
    // end.
    setCharaAliasRows({{40, -1, 140, 240}, {7, 8, -1, -1}});
    const struct {
        int32_t id;
        bool row;
        std::vector<int32_t> ids;
    } cases[] = {
        {140, true, {40, 140, 240}}, // any member gives the whole row, in row order, without -1
        {8, true, {7, 8}},
        {9, false, {9}},
        {-1, false, {-1}}, // an empty place is no character
    };
    // Starts with a stray 99 and is reused by all the cases, so a lookup that appended instead of
    // replacing the list would be caught.
    std::vector<int32_t> out{99};
    for (const auto& c : cases) {
        EXPECT_EQ(getCharaIdAlternates(c.id, out), c.row) << c.id;
        EXPECT_EQ(out, c.ids) << c.id;
    }
    // The rows are shared by the whole program. Emptying them keeps them from later tests, and
    // shows that an id known before now stands for itself.
    setCharaAliasRows({});
    EXPECT_FALSE(getCharaIdAlternates(140, out));
    EXPECT_EQ(out, std::vector<int32_t>{140});
}

namespace followed {
// The balloon gets the two functions below by address, so what they were asked is kept in these
// variables for the test to read. They hold the latest call's values, while singleAsks adds up
// until it is reset.
std::vector<int32_t> ids;
int32_t joint = -1;
Vector3 offset;
int singleAsks = 0;
// Answers with a fixed point whatever the ids are. Its z of 9 lets the test see that placing the
// frame drops the depth.
Vector3 answer(const std::vector<int32_t>& charas, int32_t j, const Vector3& o) {
    ids = charas;
    joint = j;
    offset = o;
    return Vector3(400.0f, 300.0f, 9.0f);
}
// Stands for the lookup by one id. The follow should not use it, so it just counts its calls.
Vector3 single(int32_t, int32_t, const Vector3&) {
    ++singleAsks;
    return Vector3(0.0f, 0.0f, 0.0f);
}
} // namespace followed

// A speaker is followed under every id of its character: its event actor may answer under an alias.
TEST_F(BalloonTest, TheFrameFollowsItsSpeakerUnderEachOfItsAlternativeIds) {
    // The services are static and serve every balloon, so they are copied here, changed in two
    // places and put back at the end.
    const BalloonServices saved = Balloon::getServices();
    BalloonServices services = saved;
    services.eventCharasScreenPosition = &followed::answer;
    services.eventCharaScreenPosition = &followed::single;
    Balloon::setServices(services);
    // Puts the default speaker 5 in a row with 105. The row's order has 105 first, so the list
    // asked for is {105, 5} although the line names 5.
    setCharaAliasRows({{105, -1, 5, -1}});

    Balloon balloon;
    balloon.setMessages({line("Hello."), line("Hey!", BALLOON_MODE_CHARA_COMPELLATION)});
    balloon.showRange(0, 1, true);
    // Reset after showRange, so that the count covers the follow in the next frame and not what
    // showing the line may have asked.
    followed::singleAsks = 0;
    frame(balloon);
    ASSERT_NE(balloon.getFrame(), nullptr);
    EXPECT_EQ(followed::ids, (std::vector<int32_t>{105, 5}));
    EXPECT_EQ(followed::joint, 2) << "a talk frame drawn as a scene hangs from the head";
    // The offset's y is the frame's own height, so it changes with the size of the text.
    EXPECT_FLOAT_EQ(followed::offset.getY(), balloon.getFrame()->getSize().getY());
    EXPECT_EQ(followed::singleAsks, 0) << "the follow asks the list, not the id alone";
    const Vector3 at = balloon.getFrame()->getPosition();
    // Moves the frame away first and then places it at the answer by hand. Getting the same
    // position back proves where the follow put it, without repeating the anchor and clamp sums
    // here.
    balloon.getFrame()->place(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_NE(balloon.getFrame()->getPosition().getX(), at.getX()) << "the answer moved the frame";
    balloon.getFrame()->place(Vector3(400.0f, 300.0f, 0.0f));
    EXPECT_FLOAT_EQ(balloon.getFrame()->getPosition().getX(), at.getX()) << "placed at the answer, z dropped";
    EXPECT_FLOAT_EQ(balloon.getFrame()->getPosition().getY(), at.getY());

    // A call-out asks the same ids for its own joint and offset.
    ASSERT_GT(untilWaiting(balloon), 0);
    // The press shows the call-out. The frame after it gives the new line a follow of its own, so
    // the recorded joint and offset are no longer those of the talk frame.
    frame(balloon, {"ENTER"});
    frame(balloon);
    ASSERT_EQ(balloon.getCurrentIndex(), 1);
    EXPECT_EQ(followed::ids, (std::vector<int32_t>{105, 5}));
    EXPECT_EQ(followed::joint, 4);
    EXPECT_FLOAT_EQ(followed::offset.getY(), -25.0f);

    setCharaAliasRows({});
    Balloon::setServices(saved);
}

TEST_F(BalloonTest, AutoForwardWaitsATenthOfASecondPerByteOfALineWithoutVoice) {
    Balloon balloon;
    // Thirty one-byte characters at a tenth of a second each make 3.0 s. The rule counts bytes, so
    // a character of three bytes in UTF-8 would add 0.3 s.
    balloon.setMessages({line(std::string(30, 'a')), line("next")});
    balloon.setAutoForward(true);
    balloon.showRange(0, 1, true);
    ASSERT_GT(untilWaiting(balloon), 0);
    EXPECT_NEAR(balloon.getAutoTime(), 3.0f, 0.05f);
    int frames = 0;
    // 3.0 s is 180 frames, and the tolerance of 0.1 s below allows about six either way. The limit
    // of 400 ends the loop if the line never advances.
    while (shownText(balloon) != "next" && frames < 400) {
        frame(balloon);
        ++frames;
    }
    EXPECT_NEAR(frames * kDt, 3.0f, 0.1f);
}

TEST_F(BalloonTest, FastForwardAdvancesEverySixthFrameAndStartsNoVoice) {
    Balloon balloon;
    std::vector<BalloonMessageRecord> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(line("line " + std::to_string(i), BALLOON_MODE_CHARA, 5, i));
    // Every line has a voice number, so the voice id of -1 checked in each frame comes from
    // fast-forward and not from silent lines.
    balloon.setMessages(lines);
    balloon.setMessageBase(100);
    balloon.showRange(0, 5, true);
    balloon.setFastForward(true);
    // Switching fast-forward on also sets the UI's unclamped frame time, which is read through a
    // static call and so reaches beyond this balloon.
    EXPECT_TRUE(UIDataBase::isUnclampedFrameTime());
    std::vector<int> advancedAt;
    int32_t shown = balloon.getCurrentIndex();
    // Notes the frame number of each change of line. Just the gaps between them are checked,
    // because the first change also depends on how long the opening takes; 40 frames leave room
    // for three changes at one every six.
    for (int f = 1; f <= 40; ++f) {
        frame(balloon);
        EXPECT_EQ(balloon.getVoiceId(), -1) << "frame " << f;
        if (balloon.getCurrentIndex() != shown) {
            shown = balloon.getCurrentIndex();
            advancedAt.push_back(f);
        }
    }
    ASSERT_GE(advancedAt.size(), 3u);
    EXPECT_EQ(advancedAt[1] - advancedAt[0], 6);
    EXPECT_EQ(advancedAt[2] - advancedAt[1], 6);

    // The input lock keeps fast-forward from being switched.
    balloon.setFastForward(false);
    balloon.setInputLock(true);
    balloon.setFastForward(true);
    EXPECT_FALSE(balloon.isFastForward());
}

TEST_F(BalloonTest, VoicesFromTwentyThousandPlayTenThousandLowerAndAreLoggedUnfolded) {
    Balloon balloon;
    balloon.setMessages({line("a", BALLOON_MODE_CHARA, 5, 5), line("b", BALLOON_MODE_CHARA, 5, -1)});
    // A line's voice id is this base plus its voice number: 20000 + 5 is 20005. From 20000 up,
    // 10000 is taken off for playing, giving 10005, while 19999 stays as it is.
    balloon.setMessageBase(20000);
    balloon.showRange(0, 1, true);
    ASSERT_GT(untilWaiting(balloon), 0);
    EXPECT_EQ(balloon.getVoiceId(), 10005);
    EXPECT_EQ(EventMessageLogManager::getInstance()->getEntries()[0].voiceId, 20005)
        << "the log keeps the line's own id";
    EXPECT_EQ(Balloon::playedVoiceId(20005), 10005) << "its replay folds it as the balloon did";
    EXPECT_EQ(Balloon::playedVoiceId(19999), 19999);
    frame(balloon, {"ENTER"});
    EXPECT_EQ(balloon.getVoiceId(), -1) << "a press stops the voice";
    EXPECT_EQ(EventMessageLogManager::getInstance()->getEntries()[1].voiceId, -1);
}

TEST_F(BalloonTest, TheInputLockFinishesTheShowCommandOnTheLastLineWhichStaysUp) {
    Balloon balloon;
    balloon.setMessages({line("locked")});
    const EventCmdArgList show = command({kShowRange, 0, 0});
    // The lock is switched on by a command before the range is shown, so it holds from the first
    // line.
    balloon.execCommand(command({0x75000043, 1}));
    EXPECT_TRUE(balloon.isInputLocked());
    balloon.execCommand(show);
    ASSERT_GT(untilWaiting(balloon), 0);
    frame(balloon, {"ENTER"});
    EXPECT_EQ(balloon.getState(), Balloon::STATE_WAITING_CLOSE) << "presses do nothing";
    // Without the lock this is false while the last line waits and turns true after the closing.
    // With it the command ends here, in the waiting state, so a script can go on while the line is
    // up.
    EXPECT_TRUE(balloon.updateCommand(kDt, show));
    EXPECT_TRUE(balloon.draw()) << "the line stays on screen";
}

TEST_F(BalloonTest, MotionOnlyLinesAreNeverWaitedOn) {
    Balloon balloon;
    balloon.setMessages({line("", BALLOON_MODE_MOTION_ONLY), line("spoken"), line("", BALLOON_MODE_MOTION_ONLY)});
    // The first line is motion-only and the second spoken: one frame is enough to pass over the
    // first without a press.
    balloon.showRange(0, 1, true);
    frame(balloon);
    EXPECT_EQ(shownText(balloon), "spoken");
    // Here the motion-only line is the last of its range, so there is no line to pass on to.
    balloon.showRange(2, 2, true);
    frame(balloon);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_CLOSING) << "a motion-only last line closes the balloon";
}

TEST_F(BalloonTest, RangesAreClampedAndCommandsCheckTheirIndices) {
    Balloon balloon;
    balloon.execCommand(command({kShowRange, 0, 3}));
    EXPECT_EQ(balloon.getCurrentIndex(), -1) << "an empty list shows nothing";
    // With no lines the command counts as finished at once; otherwise a script would wait for a
    // balloon that never opens.
    EXPECT_TRUE(balloon.updateCommand(kDt, command({kShowRange, 0, 3})));

    balloon.setMessages({line("0"), line("1"), line("2")});
    balloon.showRange(1, 9, true);
    EXPECT_EQ(balloon.getLastIndex(), 2);
    // Both ends are clamped to the range being shown, not to the whole list: 7 becomes 2, and -4
    // becomes 1, the range's first line, rather than 0.
    balloon.showMessage(7, false);
    EXPECT_EQ(balloon.getCurrentIndex(), 2);
    balloon.showMessage(-4, false);
    EXPECT_EQ(balloon.getCurrentIndex(), 1);
    // Index 3 is one past the last of the three lines. The call refuses it and returns false
    // instead of clamping.
    EXPECT_FALSE(balloon.setMessagePosition(3, Vector3(1, 2, 3)));
    balloon.execCommand(command({0x75000027, 1}));

    // The range 0 to 9 reaches past the list and still changes its last line. Setting the mode
    // also sets the frame kind that goes with it, here 4.
    balloon.execCommand(command({0x75000019, 0, 9, BALLOON_MODE_SBUC}));
    EXPECT_EQ(balloon.getMessage(2)->mode, BALLOON_MODE_SBUC);
    EXPECT_EQ(balloon.getMessage(2)->frameKind, 4);

    // The answer is false, yet the call has an effect: state and current line are cleared. It
    // can't be used as a plain query while a line is showing.
    EXPECT_FALSE(balloon.isMyWaitCommand(command({0x75f00006})));
    EXPECT_EQ(balloon.getState(), Balloon::STATE_IDLE) << "asking the reset question resets the balloon";
    EXPECT_EQ(balloon.getCurrentIndex(), -1);
}

TEST_F(BalloonTest, AKeptFrameStaysDrawnAfterTheLastLine) {
    Balloon balloon;
    balloon.setMessages({line("kept")});
    const EventCmdArgList show = command({kShowRange, 0, 0});
    balloon.execCommand(show);
    ASSERT_GT(untilWaiting(balloon), 0);
    frame(balloon, {"ENTER"});
    // Keeps the frame through the reset, then shows the line again and sets the closing state by
    // hand, as if its press had come.
    balloon.reset(true);
    balloon.setState(Balloon::STATE_CLOSING);
    balloon.showMessage(0, false);
    balloon.setState(Balloon::STATE_CLOSING);
    // The same 30 frames bring the conversation above to idle. A kept frame must still be in the
    // closing state and drawn after them.
    for (int i = 0; i < 30; ++i)
        frame(balloon);
    EXPECT_EQ(balloon.getState(), Balloon::STATE_CLOSING);
    EXPECT_TRUE(balloon.draw());
}

} // namespace
