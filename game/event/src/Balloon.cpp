// The speech balloon: its commands, its line-by-line state machine, voices and the frame.
#include "event/Balloon.h"

#include <algorithm>

#include "ambrix/input/Input.h"
#include "ambrix/layout/PaneText.h"
#include "data/sound/SoundUtil.h"
#include "data/text/TextTable.h"
#include "event/EventFiles.h"
#include "event/EventMessageLogManager.h"
#include "event/EventTables.h"
#include "event/chara/CharaAliases.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UINode.h"
#include "ui/text/JText.h"
#include "ui/text/UIText.h"

namespace {

// Hooks into the rest of the game, shared by all balloons; setServices replaces the whole set at
// once. A hook may be null, so each use here tests it first and falls back: a missing position
// hook gives the origin, a missing condition hook counts as condition 0.
BalloonServices g_services;

constexpr uint32_t kShowRange = 0x75000010;
constexpr uint32_t kWaitQueue = 0x75000011;
constexpr uint32_t kShowRangeWait = 0x75000012;
constexpr uint32_t kSetKinds = 0x75000019;
constexpr uint32_t kSetPosition = 0x75000027;
constexpr uint32_t kInputLock = 0x75000043;
constexpr uint32_t kResetBalloon = 0x75000044;
constexpr uint32_t kShowByCondition = 0x75000095;
constexpr uint32_t kCoSpeaker = 0x75000096;
constexpr uint32_t kLoadMessages = 0x78000009;
constexpr uint32_t kResetQuestion = 0x75f00006;
// Where the window-style kinds point.
const Vector3 kWindowPoint(325.0f, 370.0f, 0.0f);
constexpr int32_t kJointHead = 2;
constexpr int32_t kJointRoot = 0;
constexpr int32_t kJointCallOut = 4;
// Input kinds of isDirectionInput: decide, cancel.
constexpr int kInputDecide = 4;
constexpr int kInputCancel = 5;

// The commands updateCommand holds until their range is done. kShowRange is among them although
// isMyWaitCommand answers false for it.
bool isShowCommand(uint32_t code) { return code == kShowRange || code == kShowRangeWait || code == kShowByCondition; }

Vector3 fieldPosition(int32_t npc, int32_t joint, const Vector3& offset) {
    return g_services.fieldCharaScreenPosition != nullptr ? g_services.fieldCharaScreenPosition(npc, joint, offset)
                                                           : Vector3(0.0f, 0.0f, 0.0f);
}
Vector3 eventPosition(int32_t chara, int32_t joint, const Vector3& offset) {
    return g_services.eventCharaScreenPosition != nullptr ? g_services.eventCharaScreenPosition(chara, joint, offset)
                                                           : Vector3(0.0f, 0.0f, 0.0f);
}

// The speaker's event actor may answer under any of the character's alternative ids.
Vector3 aliasedEventPosition(int32_t chara, int32_t joint, const Vector3& offset) {
    // With the list hook set, all the alternative ids go to it in one call. Without it just the
    // first id is tried, which relies on getCharaIdAlternates having put at least one id in the
    // list.
    std::vector<int32_t> ids;
    getCharaIdAlternates(chara, ids);
    if (g_services.eventCharasScreenPosition != nullptr)
        return g_services.eventCharasScreenPosition(ids, joint, offset);
    return eventPosition(ids.front(), joint, offset);
}

} // namespace

void Balloon::setServices(const BalloonServices& services) { g_services = services; }
const BalloonServices& Balloon::getServices() { return g_services; }

// The node kept in m_frameNode is the owner handed to each BalloonFrame that prepareFrame makes,
// so a frame can be replaced while its node stays in the scene.
Balloon::Balloon() {
    m_scene.reset(true);
    if (UINode* root = m_scene.getRoot()) {
        m_frameNode = m_scene.createNodeOfKind(0);
        if (m_frameNode != nullptr) {
            m_frameNode->setName("BalloonFrame");
            m_frameNode->attachTo(root, true);
        }
        if (UINode* text = m_scene.createNodeOfKind(0)) {
            text->setName("BalloonText");
            text->attachTo(root, true);
        }
    }
    m_messages.reserve(16);
}

// The unclamped frame time is a static setting that outlives the balloon. One destroyed during
// fast-forward would leave it on for the rest of the UI, so it is switched off here.
Balloon::~Balloon() {
    UIDataBase::setUnclampedFrameTime(false);
    SoundUtil::stopVoice(0);
}

// ---- executor ----

bool Balloon::isMyCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kShowRange:
    case kShowRangeWait:
    case kSetKinds:
    case kSetPosition:
    case kInputLock:
    case kResetBalloon:
    case kShowByCondition:
    case kCoSpeaker:
    case kLoadMessages:
        return true;
    default:
        return isMyExtraCommand(cmd);
    }
}

// Asking about kResetQuestion has a side effect: the balloon is reset on the spot and the answer
// is still false. Do not call this as a pure query or twice for one command.
bool Balloon::isMyWaitCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == kResetQuestion) {
        reset(false);
        return false;
    }
    return code == kWaitQueue || code == kShowRangeWait || code == kShowByCondition;
}

bool Balloon::execImmediate(const EventCmdArgList& cmd) {
    if (cmd.getCode() != kLoadMessages)
        return false;
    loadEventMessagesIfNeeded(cmd.getInt(1));
    return true;
}

bool Balloon::execCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == kShowRange || code == kShowRangeWait) {
        // The old line's state is dropped before the new range is set up, so a range that shows
        // nothing (an empty message list) leaves the balloon idle rather than in the middle of the
        // previous line.
        setState(STATE_IDLE);
        showRange(cmd.getIntOr(1, 0), cmd.getIntOr(2, 0), true);
    } else if (code == kShowByCondition) {
        setState(STATE_IDLE);
        // Arguments 1 and 2 are the range for condition 1, arguments 3 and 4 the range for
        // condition 2. Any other condition shows nothing and leaves the state idle.
        const int32_t condition = g_services.runningConditionNo != nullptr ? g_services.runningConditionNo() : 0;
        if (condition == 1)
            showRange(cmd.getIntOr(1, 0), cmd.getIntOr(2, 0), true);
        else if (condition == 2)
            showRange(cmd.getIntOr(3, 0), cmd.getIntOr(4, 0), true);
    } else if (code == kSetKinds) {
        setMessageKinds(cmd.getIntOr(1, 0), cmd.getIntOr(2, 0), cmd.getIntOr(3, 0));
    } else if (code == kSetPosition) {
        // The three coordinates arrive as fixed-point integers and count only together: if one of
        // the arguments 2 to 4 is missing, the position is the origin.
        Vector3 position(0.0f, 0.0f, 0.0f);
        if (cmd.hasArgument(2) && cmd.hasArgument(3) && cmd.hasArgument(4))
            position = Vector3(float(cmd.getInt(2)) / kEventCmdFixedScale, float(cmd.getInt(3)) / kEventCmdFixedScale,
                               float(cmd.getInt(4)) / kEventCmdFixedScale);
        setMessagePosition(cmd.getIntOr(1, -1), position);
    } else if (code == kInputLock) {
        m_inputLock = cmd.getIntOr(1, 0) != 0;
    } else if (code == kResetBalloon) {
        reset(false);
        stopVoice();
    } else if (code == kCoSpeaker) {
        if (g_services.coSpeakers != nullptr)
            if (std::vector<int32_t>* list = g_services.coSpeakers())
                list->push_back(cmd.getIntOr(1, -1));
    } else {
        execExtraCommand(cmd);
    }
    return true;
}

bool Balloon::updateCommand(float, const EventCmdArgList& cmd) {
    return isShowCommand(cmd.getCode()) ? isRangeDone() : true;
}

// ---- messages ----

void Balloon::resolveText(BalloonMessageRecord& record) {
    // An id from 0 up to, but not including, kInlineTextMark is looked up in the text table. With
    // other ids the record keeps the text it came with.
    if (record.textId >= 0 && record.textId < BalloonMessageRecord::kInlineTextMark)
        TextTable::copyText(record.textId, record.text);
}

// Setting both m_current and m_last to -1 makes isRangeDone true while idle, so a command waiting
// on the range ends. The messages, the history and the frame itself stay; just the frame's texts
// are emptied.
void Balloon::reset(bool keepFrame) {
    m_current = m_last = -1;
    m_advanceRequested = false;
    m_advanceEnabled = true;
    m_inputLock = false;
    m_state = STATE_IDLE;
    m_keepFrame = keepFrame;
    if (m_frame != nullptr) {
        m_frame->setPageArrowShown(true);
        ambrix::setPaneText(m_frame->getMessagePane(), "");
        ambrix::setPaneText(m_frame->getNamePane(), "");
    }
}

void Balloon::addMessage(const BalloonMessageRecord& record, bool clearFirst) {
    if (clearFirst) {
        m_messages.clear();
        m_history.clear();
    }
    m_messages.push_back(record);
    resolveText(m_messages.back());
}

void Balloon::setMessages(const std::vector<BalloonMessageRecord>& list) {
    m_history.clear();
    m_messages = list;
    for (BalloonMessageRecord& record : m_messages)
        resolveText(record);
}

// An index outside the list appends instead of failing, so the record may end up at another index
// than the one asked for. The history is left alone.
void Balloon::setMessageAt(int32_t index, const BalloonMessageRecord& record) {
    BalloonMessageRecord copy = record;
    resolveText(copy);
    if (index >= 0 && index < getMessageCount())
        m_messages[size_t(index)] = std::move(copy);
    else
        m_messages.push_back(std::move(copy));
}

void Balloon::copyMessage(int32_t index, BalloonMessageRecord& out) const {
    if (const BalloonMessageRecord* message = getMessage(index))
        out = *message;
}

// The history holds indices, not copies, so a line changed since it was shown comes out in its
// present form, a line shown twice comes out twice, and an index no longer in the list is skipped.
void Balloon::copyShownMessages(std::vector<BalloonMessageRecord>& out) const {
    out.clear();
    for (int32_t index : m_history) {
        if (const BalloonMessageRecord* message = getMessage(index)) {
            out.push_back(*message);
            out.back().historyIndex = index;
        }
    }
}

const BalloonMessageRecord* Balloon::getMessage(int32_t i) const {
    return i >= 0 && i < getMessageCount() ? &m_messages[size_t(i)] : nullptr;
}

// Both ends are inclusive, and the range is cut to the list. Motion-only lines keep their mode,
// because update relies on it to pass over them without showing a frame. A kind without a case
// below, such as 7, changes the mode but not the frame kind.
void Balloon::setMessageKinds(int32_t from, int32_t to, int32_t kind) {
    for (int32_t i = std::max(from, 0); i < getMessageCount() && i <= to; ++i) {
        BalloonMessageRecord& message = m_messages[size_t(i)];
        if (message.mode == BALLOON_MODE_MOTION_ONLY)
            continue;
        message.mode = kind;
        switch (kind) {
        case 0:
        case 4:
            message.frameKind = 0;
            break;
        case 1:
            message.frameKind = 1;
            break;
        case 2:
        case 5:
        case 6:
        case 9:
            message.frameKind = 2;
            break;
        case 3:
            message.frameKind = 3;
            break;
        case 8:
            message.frameKind = 4;
            break;
        default:
            break;
        }
    }
}

bool Balloon::setMessagePosition(int32_t index, const Vector3& position) {
    if (index < 0 || index >= getMessageCount())
        return false;
    // Stored by line index, and looked up by speakerPosition when that line is shown. Modes that
    // compute their own point there ignore it.
    m_positions[index] = position;
    return true;
}

// Cuts the range to the list and keeps m_first at or below m_last, as the clamps here and in
// showMessage need. With 10 messages, 3 to 20 becomes 3 to 9, and 12 to 15 becomes 9 to 9. An
// empty list gives -1 throughout.
void Balloon::setMessageRange(int32_t first, int32_t last) {
    if (m_messages.empty()) {
        m_current = m_first = m_last = -1;
        return;
    }
    m_first = std::max(first, 0);
    m_last = std::min(last, getMessageCount() - 1);
    m_first = std::min(m_first, m_last);
    if (m_current >= 0)
        m_current = std::clamp(m_current, m_first, m_last);
}

void Balloon::showRange(int32_t first, int32_t last, bool rangeStarted) {
    setMessageRange(first, last);
    showMessage(m_first, true);
    m_rangeStarted = rangeStarted;
}

// Reads and clears the mark in one step, so the start of a range is reported once.
bool Balloon::takeRangeStarted() {
    const bool started = m_rangeStarted;
    m_rangeStarted = false;
    return started;
}

// Tells a waiting show command whether it may end. Under the input lock no press can close the
// last line, so waiting for the close already counts as done; without this the command would hang
// until the lock is lifted.
bool Balloon::isRangeDone() const {
    switch (m_state) {
    case STATE_IDLE:
        return m_current >= m_last;
    case STATE_WAITING_CLOSE:
        return m_inputLock;
    case STATE_CLOSING:
        return m_current >= m_last && !isFrameAnimating();
    default:
        return false;
    }
}

// With m_keepFrame the frame stays open, yet the state still moves to closing, where isRangeDone
// can report the end. checkAdvance then does not go on to idle, so render keeps drawing the frame.
void Balloon::startClose() {
    if (m_frame != nullptr && !m_keepFrame)
        m_frame->close(kFadeSeconds);
    m_state = STATE_CLOSING;
}

void Balloon::loadEventMessages(int32_t eventIndex) {
    m_messages.clear();
    m_history.clear();
    std::vector<BalloonMessageRecord> list;
    loadEventMessagesOf(eventIndex, list);
    m_messages = std::move(list);
    m_messageBase = getEventMessageBase(eventIndex);
}

// Loading again would also clear the history, so the same event is loaded anew only when its list
// is empty.
void Balloon::loadEventMessagesIfNeeded(int32_t eventIndex) {
    if (eventIndex != m_lastLoadedEvent || m_messages.empty())
        loadEventMessages(eventIndex);
    m_lastLoadedEvent = eventIndex;
}

// ---- showing a line ----

BalloonFrameSetup Balloon::buildFrameSetup(const BalloonMessageRecord& message) {
    // option2 ends up as the placement and option1 as the anchor code in
    // BalloonFrame::computePosition. Conversation lines thus get placement 1, at an anchor beside
    // the speaker, and centred lines placement 3, the middle of the area.
    BalloonFrameSetup setup;
    setup.nameEntry = message.speakerName;
    setup.frameType = message.frameKind;
    if (message.frameKind == 0 && message.mode == BALLOON_MODE_BUC)
        setup.frameType = 2;
    switch (message.mode) {
    case BALLOON_MODE_CHARA:
        setup.option2 = 1;
        break;
    case BALLOON_MODE_BUC:
    case BALLOON_MODE_SBUC:
        setup.option1 = 0;
        break;
    case BALLOON_MODE_SYSTEM:
        setup.frameType = 3;
        setup.option1 = 1;
        break;
    case BALLOON_MODE_CENTER:
        setup.frameType = 5;
        setup.option2 = 3;
        break;
    default:
        break;
    }
    return setup;
}

// The index is clamped into the range, so stepping past the end shows the last line again.
// m_current must be set before prepareFrame, because speakerPosition looks up the stored position
// by it, and the frame must exist before applyMessageText fills it.
void Balloon::showMessage(int32_t index, bool newFrame) {
    const int32_t previous = m_current;
    m_current = std::max(std::min(index, m_last), m_first);
    if (m_messages.empty())
        return;
    m_current = std::clamp(m_current, 0, getMessageCount() - 1);
    prepareFrame(previous, m_current, newFrame);
    applyMessageText(m_messages[size_t(m_current)]);
    onMessageShown(m_current);
}

Vector3 Balloon::speakerPosition(const BalloonMessageRecord& message) const {
    const auto found = m_positions.find(m_current);
    Vector3 p = found != m_positions.end() ? found->second : Vector3(0.0f, 0.0f, 0.0f);
    switch (message.mode) {
    case BALLOON_MODE_CHARA:
    case BALLOON_MODE_CHARA_COMPELLATION:
        // A thirdWord of 0 or more names a field character; a negative one means the speaker is an
        // event character.
        p = message.thirdWord >= 0 ? fieldPosition(message.thirdWord, kJointHead, Vector3(0.0f, 0.0f, 0.0f))
                                   : eventPosition(message.character, kJointHead, Vector3(0.0f, 0.0f, 0.0f));
        p.z() = 0.0f;
        break;
    case BALLOON_MODE_BUC:
    case BALLOON_MODE_SYSTEM:
    case BALLOON_MODE_CHASYS:
    case BALLOON_MODE_BUCSYS:
    case BALLOON_MODE_SBUC:
        p = kWindowPoint;
        break;
    default:
        break;
    }
    return p;
}

void Balloon::prepareFrame(int32_t previous, int32_t current, bool newFrame) {
    const BalloonMessageRecord& m = m_messages[size_t(current)];
    const BalloonFrameSetup setup = buildFrameSetup(m);
    // The first line of a range always fades in; later lines only change the frame they need.
    const bool fadeIn = newFrame;
    // A frame is kept from line to line while it still fits. It is replaced at the start of a
    // range, on a change of mode and, in the two modes that follow a character, on a change of
    // speaker.
    bool makeNew = newFrame || previous < 0 || previous >= getMessageCount() || m_frame == nullptr;
    if (!makeNew) {
        const BalloonMessageRecord& before = m_messages[size_t(previous)];
        makeNew = m.mode != before.mode ||
                  ((m.mode == BALLOON_MODE_CHARA || m.mode == BALLOON_MODE_CHARA_COMPELLATION) &&
                   m.character != before.character);
    }
    const Vector3 point = speakerPosition(m);
    const Vector3 noExtent(0.0f, 0.0f, 0.0f);
    if (makeNew) {
        m_frame = std::make_unique<BalloonFrame>(m_frameNode);
        // Set before setMessage, because the layout's arrow pane is not bound yet: bindWindowParts
        // reads the flag and hides the arrow as soon as it finds the pane.
        m_frame->setPageArrowShown(m_advanceEnabled);
        const bool centred = (g_services.noConversationShot != nullptr && g_services.noConversationShot()) ||
                             m.mode == BALLOON_MODE_CENTER;
        m_frame->setMessage(setup, point, noExtent, m.text, centred, m_frameOption);
        // A new frame passes through the opening state even when it is shown opened at once;
        // update moves it on as soon as nothing is animating.
        m_state = STATE_OPENING;
        if (fadeIn)
            m_frame->open(kFadeSeconds);
        else
            m_frame->showOpened();
        return;
    }
    m_frame->setMessageKeepCentred(setup, point, noExtent, m.text, m_frameOption);
    m_frame->showOpened();
    m_state = STATE_SHOWN;
}

void Balloon::applyMessageText(const BalloonMessageRecord& message) {
    if (m_frame != nullptr) {
        UIText* text = m_frame->getMessageTextNode();
        if (text != nullptr)
            text->setText(message.textId, message.text.c_str());
        if (m_frame->getMessagePane() != nullptr)
            ambrix::setPaneText(m_frame->getMessagePane(), message.text.c_str(), true);
        // Conversation, call-out and centred frames take the size of the text laid out in them.
        if (message.mode == BALLOON_MODE_CHARA || message.mode == BALLOON_MODE_CENTER ||
            message.mode == BALLOON_MODE_CHARA_COMPELLATION)
            m_frame->resize(laidOutExtent(text != nullptr ? text->getJText() : nullptr, message.mode),
                            message.text);
    }
    EventMessageLogManager* log = EventMessageLogManager::getInstance();
    if (log != nullptr && log->isRecording()) {
        // The log keeps the line's own voice id; its viewer folds it as the balloon does on replay.
        const int32_t voice =
            m_messageBase == -1 || message.voiceNumber == -1 ? -1 : m_messageBase + message.voiceNumber;
        log->addMessage(message.speakerName, message.character, message.text.c_str(), voice);
    }
}

// A call-out gets extra height per line: two lines at text scale 1 with a line space of 4 add 2 *
// (kCallOutLineUnits + 4). The other modes get a fixed border. With no text laid out, what remains
// is the padding.
Vector3 Balloon::laidOutExtent(JText* text, int32_t mode) {
    const float w = text != nullptr ? text->getWidth() : 0.0f;
    const float h = text != nullptr ? text->getHeight() : 0.0f;
    if (mode != BALLOON_MODE_CHARA_COMPELLATION)
        return Vector3(w + kTextPadWidth, h + kTextPadHeight, 0.0f);
    const float lines = text != nullptr ? float(text->getLastLine() + 1) : 0.0f;
    const float scale = text != nullptr ? text->getScale() : 1.0f;
    const float spacing = text != nullptr ? text->getLineSpace() : 0.0f;
    return Vector3(w + kCallOutPadWidth, h + lines * (kCallOutLineUnits * scale + spacing), 0.0f);
}

void Balloon::onMessageShown(int32_t index) {
    if (m_frame != nullptr) {
        m_frame->setSkipIcon(m_skipAllowed);
        m_frame->update(0.0f);
    }
    m_history.push_back(index);
}

void Balloon::nextMessage() {
    showMessage(m_current + 1, false);
    m_advanceRequested = false;
}

// ---- voices ----

bool Balloon::startVoiceOrTimer() {
    // Without a voice the line gets a time for auto-forward instead, proportional to its length in
    // bytes. A character stored in three bytes therefore counts three times as much as an ASCII
    // letter.
    const BalloonMessageRecord* message = getCurrentMessage();
    if (message == nullptr || m_messageBase == -1 || message->voiceNumber == -1) {
        const float bytes = message != nullptr ? float(message->text.size()) : 0.0f;
        m_autoTime = bytes * kAutoSecondsPerByte;
        return false;
    }
    const int32_t id = playedVoiceId(m_messageBase + message->voiceNumber);
    Vector3 player(0.0f, 0.0f, 0.0f);
    if (message->mode == BALLOON_MODE_CHARA_COMPELLATION && g_services.playerPosition != nullptr &&
        g_services.playerPosition(player)) {
        Voice3dRequest request;
        request.id = id;
        request.position = Vector4(player.getX(), player.getY(), player.getZ(), 1.0f);
        request.maxDistance = 2000.0f;
        request.minDistance = 400.0f;
        request.play(m_voiceChannel);
    } else {
        SoundUtil::playVoice(id, m_voiceChannel);
    }
    m_voiceId = id;
    return true;
}

bool Balloon::stopVoice() {
    if (m_voiceId < 0)
        return false;
    SoundUtil::stopVoice(0);
    m_voiceId = -1;
    setVoiceIndicator(false);
    return true;
}

// A voice counts as ended only after it has been heard: update turns the indicator on once the
// voice reports playing. A voice requested but not yet playing is therefore not taken for a
// finished one.
bool Balloon::checkVoiceEnd() {
    if (m_voiceId < 0 || SoundUtil::isVoicePlaying(m_voiceId) || !m_voiceIndicator)
        return false;
    m_voiceId = -1;
    setVoiceIndicator(false);
    onVoiceEnded();
    return true;
}

// The animations are switched on a change and when the frame's scene is loaded, but the flag is
// stored regardless, since the auto-forward timer and checkVoiceEnd depend on it.
void Balloon::setVoiceIndicator(bool on) {
    if (m_frame != nullptr && m_frame->getScene().isLoaded() && on != m_voiceIndicator) {
        UIAnimCtrl* play = m_frame->getScene().findAnimCtrl("eq_play");
        UIAnimCtrl* stop = m_frame->getScene().findAnimCtrl("eq_stop");
        if (play != nullptr)
            on ? play->play() : play->stop();
        if (stop != nullptr)
            on ? stop->stop() : stop->play();
    }
    m_voiceIndicator = on;
}

// ---- settings ----

void Balloon::setAdvanceMode(bool enabled) {
    m_advanceEnabled = enabled;
    if (m_frame != nullptr)
        m_frame->setPageArrowShown(enabled);
}

void Balloon::setSkipAllowed(bool on) {
    if (m_frame != nullptr)
        m_frame->setSkipIcon(on);
    m_skipAllowed = on;
}

// Switching off is refused just like switching on while advancing is disabled or the input is
// locked, so the mode stays as it was through such a stretch.
void Balloon::setFastForward(bool on) {
    if (!m_advanceEnabled || m_inputLock)
        return;
    m_fastForward = on;
    UIDataBase::setUnclampedFrameTime(on);
}

void Balloon::setAutoForward(bool on) {
    if (!m_advanceEnabled || m_inputLock)
        return;
    m_autoForward = on;
}

// ---- per frame ----

void Balloon::followSpeaker(const BalloonMessageRecord& message) {
    // Called by update for the two character modes, so the frame tracks a moving speaker. A
    // balloon frame passes its own height as the joint's offset; a window frame uses the root
    // joint of an event character instead. Depth is dropped, since the frame is placed on the
    // screen plane.
    if (m_frame == nullptr)
        return;
    const float height = m_frame->getSize().getY();
    const bool window = m_frame->isWindowFrame();
    Vector3 p(0.0f, 0.0f, 0.0f);
    if (message.mode == BALLOON_MODE_CHARA) {
        if (message.thirdWord >= 0)
            p = fieldPosition(message.thirdWord, kJointHead, window ? Vector3(0.0f, 0.0f, 0.0f) : Vector3(0.0f, height, 0.0f));
        else
            p = window ? aliasedEventPosition(message.character, kJointRoot, Vector3(2.0f, 2.0f, 2.0f))
                       : aliasedEventPosition(message.character, kJointHead, Vector3(0.0f, height, 0.0f));
    } else {
        p = aliasedEventPosition(message.character, kJointCallOut, Vector3(0.0f, -25.0f, 0.0f));
    }
    p.z() = 0.0f;
    m_frame->place(p);
}

bool Balloon::update(float dt) {
    // Runs first so that a voice that has just ended lowers the indicator, and the timer below can
    // already run in the same frame.
    checkVoiceEnd();
    if (!m_voiceIndicator) {
        if (m_voiceId >= 0 && SoundUtil::isVoicePlaying(m_voiceId))
            setVoiceIndicator(true);
        if (m_autoTime > 0.0f)
            m_autoTime -= dt;
    }
    const BalloonMessageRecord* current = getCurrentMessage();
    // A motion-only line is passed over without waiting for a press, one such line per update. If
    // it is the last of the range, the balloon closes.
    if (current != nullptr && current->mode == BALLOON_MODE_MOTION_ONLY) {
        if (m_current + 1 > m_last) {
            m_state = STATE_CLOSING;
            startClose();
        } else {
            nextMessage();
        }
    } else if (m_advanceRequested) {
        nextMessage();
    }
    if (m_current >= 0 && m_state != STATE_IDLE) {
        // One step per update: opening, then shown, then settling. checkAdvance takes it from
        // settling to one of the waiting states, so both methods must be called for a line to
        // become ready for a press.
        if (m_state == STATE_OPENING) {
            if (m_frame == nullptr || !m_frame->isAnimating())
                m_state = STATE_SHOWN;
        } else if (m_state == STATE_SHOWN) {
            // A line passed in fast-forward starts no voice and sets no timer.
            if (!m_fastForward)
                startVoiceOrTimer();
            m_state = STATE_SETTLING;
        }
        if (const BalloonMessageRecord* shown = getCurrentMessage()) {
            if (shown->mode == BALLOON_MODE_CHARA || shown->mode == BALLOON_MODE_CHARA_COMPELLATION)
                followSpeaker(*shown);
        }
        if (m_frame != nullptr)
            m_frame->update(dt);
    }
    m_scene.update(dt);
    return true;
}

bool Balloon::checkAdvance() {
    if (m_current < 0)
        return true;
    bool press = false;
    bool quiet = false;
    if (m_state >= STATE_OPENING && m_state <= STATE_WAITING_CLOSE) {
        press = ambrix::isDirectionInput(kInputDecide, 1, "");
        // The call stands before the || so that the cancel input is queried even when decide was
        // pressed.
        press = ambrix::isDirectionInput(kInputCancel, 1, "") || press;
    }
    // Auto-forward acts as a press once no voice is sounding and the line's time has run out. It
    // is marked quiet so that no button sound is played.
    if (m_autoForward && !m_voiceIndicator && m_autoTime <= 0.0f) {
        press = true;
        quiet = true;
    }
    if (m_fastForward) {
        // A press comes every kFastForwardFrames + 1 calls: with a value of 3, three calls count
        // down to 0 and the fourth presses.
        if (m_fastForwardCountdown > 0) {
            --m_fastForwardCountdown;
        } else {
            m_fastForwardCountdown = kFastForwardFrames;
            press = true;
        }
    }
    // Checked after all the sources of a press, so the lock also stops auto-forward and
    // fast-forward. The skip icon hidden here comes back in the branch below once the lock is
    // gone.
    if (m_inputLock) {
        press = false;
        if (m_skipAllowed && m_frame != nullptr && m_frame->isSkipIconShown())
            m_frame->setSkipIcon(false);
        ambrix::setButtonCaption(ambrix::INPUT_CIRCLE, nullptr);
        ambrix::setButtonCaption(ambrix::INPUT_CROSS, nullptr);
    } else if (m_skipAllowed && m_frame != nullptr && !m_frame->isSkipIconShown()) {
        m_frame->setSkipIcon(true);
    }
    switch (m_state) {
    case STATE_OPENING:
        // The first press just completes the opening; it takes another one to leave the line.
        if (press) {
            if (m_frame != nullptr)
                m_frame->showOpened();
            m_state = STATE_SHOWN;
        }
        break;
    case STATE_SETTLING:
        m_state = m_current + 1 > m_last ? STATE_WAITING_CLOSE : STATE_WAITING_NEXT;
        break;
    case STATE_WAITING_NEXT:
        if (press && m_advanceEnabled) {
            stopVoice();
            if (!quiet)
                SoundUtil::playSe(kSeMessage);
            // The step itself is left to the next update, which shows the next line and clears the
            // request.
            m_advanceRequested = true;
        }
        break;
    case STATE_WAITING_CLOSE:
        if (press && m_advanceEnabled) {
            stopVoice();
            if (!quiet)
                SoundUtil::playSe(kSeMessage);
            startClose();
        }
        break;
    case STATE_CLOSING:
        if (m_frame == nullptr || (!m_frame->isAnimating() && !m_keepFrame))
            m_state = STATE_IDLE;
        break;
    default:
        break;
    }
    return true;
}

bool Balloon::render() {
    if (!m_hidden && m_state != STATE_IDLE && m_current >= 0) {
        if (m_frame != nullptr)
            m_frame->render();
        m_scene.render(0, 0);
        ++m_drawCount;
    }
    return true;
}

// render returns true even when it draws nothing, so the draw count is compared to learn whether
// something was drawn.
bool Balloon::draw() {
    const uint32_t before = m_drawCount;
    render();
    return m_drawCount != before;
}
