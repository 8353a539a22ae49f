// The speech balloon: it holds a list of message records, shows a range of them one line at a
// time in a balloon frame near the speaker, plays each line's voice, waits for the player (or the
// voice, the auto-forward time or a fast-forward pulse) and closes the frame after the last line.
// It is an event-command executor: scripts show message ranges, change kinds and positions and
// lock the player's input through commands, and a show command keeps running until its range is
// done, which is how a script waits for the player to read. Save screens, the title loader and
// the in-mode dialogs own plain balloons and drive them through the same operations.
//
// States: 0 idle, 1 opening (new frame fading in), 2 shown (voice not started yet), 3 settling
// (one frame), 4 waiting for the next line, 5 waiting to close (last line), 6 closing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "event/BalloonFrame.h"
#include "event/BalloonMessageRecord.h"
#include "event/EventExec.h"
#include "ui/scene/UIDataBase.h"
#include "vxgl/math/Vector.h"

class JText;

enum BalloonMode : int32_t {
    BALLOON_MODE_CHARA = 0,
    BALLOON_MODE_CHARA_COMPELLATION = 1,
    BALLOON_MODE_BUC = 2,
    BALLOON_MODE_SYSTEM = 3,
    BALLOON_MODE_CHASYS = 4,
    BALLOON_MODE_BUCSYS = 5,
    BALLOON_MODE_FUC = 6,
    BALLOON_MODE_MOTION_ONLY = 7,
    BALLOON_MODE_SBUC = 8,
    BALLOON_MODE_CENTER = 9,
};

// What the balloon asks of the layers above it (the field, the event manager, the conversation
// mode); each left null answers as nobody would.
struct BalloonServices {
    // Screen pixels of a field character's joint plus an offset; (0, 0, 0) when none.
    Vector3 (*fieldCharaScreenPosition)(int32_t npc, int32_t joint, const Vector3& offset) = nullptr;
    // Screen pixels of an event character's joint (query 0x76000013); (0, 0, 0) when nobody answers.
    Vector3 (*eventCharaScreenPosition)(int32_t chara, int32_t joint, const Vector3& offset) = nullptr;
    // The same asked for each id of a list in order; the first answer wins, (0, 0, 0) when none.
    Vector3 (*eventCharasScreenPosition)(const std::vector<int32_t>& charas, int32_t joint,
                                         const Vector3& offset) = nullptr;
    // The condition number the running conversation event was started under (0 when none).
    int32_t (*runningConditionNo)() = nullptr;
    // The field's conversation camera exists and frames no shot (frames are then centred).
    bool (*noConversationShot)() = nullptr;
    // The player's position when the field holds a player character.
    bool (*playerPosition)(Vector3& out) = nullptr;
    // The co-speakers of the conversation mode; null without one.
    std::vector<int32_t>* (*coSpeakers)() = nullptr;
};

class Balloon : public EventExec {
public:
    enum State : int32_t {
        STATE_IDLE = 0,
        STATE_OPENING = 1,
        STATE_SHOWN = 2,
        STATE_SETTLING = 3,
        STATE_WAITING_NEXT = 4,
        STATE_WAITING_CLOSE = 5,
        STATE_CLOSING = 6,
    };
    static constexpr float kFadeSeconds = 0.25f;
    // Auto-forward time per byte of a line without voice.
    static constexpr float kAutoSecondsPerByte = 0.1f;
    static constexpr int32_t kFastForwardFrames = 5;
    static constexpr int32_t kSeMessage = 259;
    static constexpr int32_t kVoiceFoldFrom = 20000;
    static constexpr int32_t kVoiceFold = 10000;
    // The voice a line's id (message base + voice index) plays: ids from 20000 on play 10000 lower.
    static constexpr int32_t playedVoiceId(int32_t id) { return id >= kVoiceFoldFrom ? id - kVoiceFold : id; }
    // What a frame adds to the text laid out in it: conversation and centred frames a margin on
    // each axis; call-outs a margin across and a line's height (a font of 24 units at the text's
    // scale, plus its line spacing) down for each line.
    static constexpr float kTextPadWidth = 70.0f;
    static constexpr float kTextPadHeight = 23.0f;
    static constexpr float kCallOutPadWidth = 31.0f;
    static constexpr float kCallOutLineUnits = 24.0f;
    // The size a frame is given for its laid-out text (null: no text laid out, an empty one).
    static Vector3 laidOutExtent(JText* text, int32_t mode);

    static void setServices(const BalloonServices& services);
    static const BalloonServices& getServices();

    Balloon();
    ~Balloon() override;

    // ---- executor ----
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override;
    bool execImmediate(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

    virtual void nextMessage();
    virtual void onMessageShown(int32_t index);
    virtual void onVoiceStopped() {}
    virtual void onVoiceEnded() {}
    virtual bool startVoiceOrTimer();
    virtual bool stopVoice();
    virtual bool checkVoiceEnd();
    virtual bool isMyExtraCommand(const EventCmdArgList&) { return false; }
    virtual bool execExtraCommand(const EventCmdArgList&) { return false; }

    // ---- per frame ----
    bool checkAdvance();
    bool update(float dt);
    bool render();
    // render, answering whether a frame was drawn.
    bool draw();

    // ---- messages ----
    void reset(bool keepFrame);
    void addMessage(const BalloonMessageRecord& record, bool clearFirst);
    void setMessages(const std::vector<BalloonMessageRecord>& list);
    void setMessageAt(int32_t index, const BalloonMessageRecord& record);
    void copyMessage(int32_t index, BalloonMessageRecord& out) const;
    void copyShownMessages(std::vector<BalloonMessageRecord>& out) const;
    void setMessageKinds(int32_t from, int32_t to, int32_t kind);
    bool setMessagePosition(int32_t index, const Vector3& position);
    void setMessageRange(int32_t first, int32_t last);
    void showMessage(int32_t index, bool newFrame);
    void showRange(int32_t first, int32_t last, bool rangeStarted);
    bool takeRangeStarted();
    bool isRangeDone() const;
    // Closing or closed again after a line was shown: what the screens that own a balloon watch.
    bool isClosed() const { return m_state == STATE_CLOSING || m_state == STATE_IDLE; }
    bool isWaitingForInput() const { return m_state == STATE_WAITING_NEXT || m_state == STATE_WAITING_CLOSE; }
    void startClose();
    void loadEventMessages(int32_t eventIndex);
    void loadEventMessagesIfNeeded(int32_t eventIndex);

    // ---- settings ----
    // A balloon whose press does not advance it (a question waiting on its choice) shows no page
    // arrow: the arrow would point at a press that does nothing there.
    void setAdvanceMode(bool enabled);
    int32_t getAdvanceMode() const { return m_advanceEnabled ? 1 : 0; }
    bool isAdvanceRequested() const { return m_advanceRequested; }
    void setInputLock(bool on) { m_inputLock = on; }
    bool isInputLocked() const { return m_inputLock; }
    void setSkipAllowed(bool on);
    bool isSkipAllowed() const { return m_skipAllowed; }
    void setFastForward(bool on);
    bool isFastForward() const { return m_fastForward; }
    void setAutoForward(bool on);
    bool isAutoForward() const { return m_autoForward; }
    void setNextMarkerEnabled(bool on) { m_nextMarker = on; }
    void setFrameOption(bool on) { m_frameOption = on; }
    bool getFrameOption() const { return m_frameOption; }
    void setHidden(bool on) { m_hidden = on; }
    bool isHidden() const { return m_hidden; }
    void setMessageBase(int32_t id) { m_messageBase = id; }
    int32_t getMessageBase() const { return m_messageBase; }
    // The older name of the message base.
    void setVoiceBase(int32_t id) { m_messageBase = id; }
    int32_t getVoiceBase() const { return m_messageBase; }
    void setVoiceIndicator(bool on);
    bool isVoiceIndicatorOn() const { return m_voiceIndicator; }
    bool isFrameAnimating() const { return m_frame != nullptr && m_frame->isAnimating(); }

    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    int32_t getCurrentIndex() const { return m_current; }
    int32_t getFirstIndex() const { return m_first; }
    int32_t getLastIndex() const { return m_last; }
    int32_t getFirst() const { return m_first; }
    int32_t getLast() const { return m_last; }
    int32_t getVoiceId() const { return m_voiceId; }
    void setVoiceId(int32_t id) { m_voiceId = id; }
    float getAutoTime() const { return m_autoTime; }
    int32_t getMessageCount() const { return int32_t(m_messages.size()); }
    const std::vector<BalloonMessageRecord>& getMessages() const { return m_messages; }
    const BalloonMessageRecord* getMessage(int32_t i) const;
    const BalloonMessageRecord* getCurrentMessage() const { return getMessage(m_current); }
    const BalloonMessageRecord* getNextMessage() const { return getMessage(m_current + 1); }
    const std::vector<int32_t>& getHistory() const { return m_history; }
    BalloonFrame* getFrame() const { return m_frame.get(); }
    uint32_t getDrawCount() const { return m_drawCount; }

    // The frame set-up of a message.
    static BalloonFrameSetup buildFrameSetup(const BalloonMessageRecord& message);

protected:
    std::vector<BalloonMessageRecord> m_messages;
    int32_t m_current = -1;
    int32_t m_first = -1;
    int32_t m_last = -1;
    int32_t m_voiceId = -1;
    int32_t m_messageBase = -1;

private:
    static void resolveText(BalloonMessageRecord& record);
    void prepareFrame(int32_t previous, int32_t current, bool newFrame);
    void applyMessageText(const BalloonMessageRecord& message);
    Vector3 speakerPosition(const BalloonMessageRecord& message) const;
    void followSpeaker(const BalloonMessageRecord& message);

    UIDataBase m_scene;
    UINode* m_frameNode = nullptr;
    std::unique_ptr<BalloonFrame> m_frame;
    std::map<int32_t, Vector3> m_positions;
    std::vector<int32_t> m_history;
    int32_t m_state = STATE_IDLE;
    int32_t m_voiceChannel = 0;
    int32_t m_fastForwardCountdown = 0;
    bool m_advanceEnabled = true;
    bool m_advanceRequested = false;
    bool m_rangeStarted = false;
    bool m_inputLock = false;
    bool m_skipAllowed = false;
    bool m_nextMarker = true;
    bool m_keepFrame = false;
    bool m_fastForward = false;
    bool m_frameOption = false;
    bool m_autoForward = false;
    bool m_hidden = false;
    bool m_voiceIndicator = false;
    int32_t m_lastLoadedEvent = -1;
    float m_autoTime = 0.0f;
    uint32_t m_drawCount = 0;
};
