// The event speech balloon as the save screens, the save-point menu and the in-mode dialogs use
// it: a list of message records, a range of them to page through, and the state word the callers
// watch (0 idle or closed, 1 typing, 2 waiting for the player, 6 closing). Decide pages to the
// next message of the range and closes after the last one; a balloon in advance mode 0 leaves
// paging to its owner (a choice under the message). The frame, the typing and the voices arrive
// with the event system's drawing; draw counts the frames it would draw so tests can see it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One balloon message (fields in record order). Text ids of 0x7FFF0000 and above are not looked
// up: the record carries its own text.
struct BalloonMessageRecord {
    static constexpr int32_t kInlineTextMark = 0x7FFF0000;
    static constexpr int32_t kResetMode = -1;
    static constexpr int32_t kResetFrameKind = -1;

    int32_t mode = kResetMode;
    int32_t character = -1;
    int32_t secondWord = -1;
    int32_t thirdWord = -1;
    int32_t speakerName = -1;
    int32_t fifthWord = -1;
    int32_t sixthWord = -1;
    int32_t voiceNumber = -1;
    int32_t frameKind = kResetFrameKind;
    int32_t textId = -1;
    std::string text;
    // The message's place in the shown-message history; written only when shown messages are
    // copied out of a balloon.
    int32_t historyIndex = -1;

    void reset() { *this = BalloonMessageRecord(); }
};

class Balloon {
public:
    enum State : int32_t { STATE_IDLE = 0, STATE_TYPING = 1, STATE_WAITING = 2, STATE_CLOSING = 6 };
    // How long the closing state lasts before the balloon is idle again.
    static constexpr float kCloseSeconds = 0.2f;

    Balloon() { reset(false); }

    // Index -1, state 0, no messages, advance mode 1.
    void reset(bool locked);
    void addMessage(const BalloonMessageRecord& record, bool clear);
    void setMessages(const std::vector<BalloonMessageRecord>& list);
    // Clamped to the list; an empty list sets all three to -1.
    void setMessageRange(int32_t first, int32_t last);
    // Shows the message at index (clamped to the range) and starts typing it.
    void showMessage(int32_t index, bool flag);
    void setMessageBase(int32_t base) { m_messageBase = base; }
    void setVoiceBase(int32_t base) { m_voiceBase = base; }
    void setAdvanceMode(int32_t mode) { m_advanceMode = mode; }

    // Reads decide: pages on or starts closing (advance mode 1 only). Answers whether it acted.
    bool checkAdvance();
    void update(float dt);
    // True when a frame would be drawn (not locked, not idle).
    bool draw();

    int32_t getState() const { return m_state; }
    void setState(int32_t state);
    int32_t getAdvanceMode() const { return m_advanceMode; }
    int32_t getCurrentIndex() const { return m_current; }
    int32_t getFirst() const { return m_first; }
    int32_t getLast() const { return m_last; }
    int32_t getVoiceBase() const { return m_voiceBase; }
    const std::vector<BalloonMessageRecord>& getMessages() const { return m_messages; }
    // The text of the message shown, "" when none.
    const std::string& getShownText() const;
    uint32_t getDrawCount() const { return m_drawCount; }

private:
    static void resolveText(BalloonMessageRecord& record);

    std::vector<BalloonMessageRecord> m_messages;
    int32_t m_first = -1;
    int32_t m_last = -1;
    int32_t m_current = -1;
    int32_t m_state = STATE_IDLE;
    int32_t m_advanceMode = 1;
    int32_t m_messageBase = 0;
    int32_t m_voiceBase = -1;
    bool m_locked = false;
    float m_closeTimer = 0.0f;
    uint32_t m_drawCount = 0;
};
