// One open table chat: its history in the style of a phone messenger, five rows visible, newest at
// the bottom; other characters on the left with their face, the player and speaker-less messages
// on the right; text bubbles or stamps, a spacer row around every stamp. The completed chat lists
// show along the branch the player took, the pending one up to where it waits for the player;
// decide plays it forward one message at a time with the delays of the data, and reaching its end
// completes it. Rows on screen are stored read after two idle seconds, on scrolls, steps and
// cancel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/UtilMode.h"
#include "freespace/screen/FSPadConStrID.h"

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace freespace {

struct ChatRecord;
struct ChatListRecord;

class TableChatGroupChat {
public:
    static constexpr const char* kLayoutName = "17_tablechat_02";
    static constexpr int32_t kSlotCount = 6;
    static constexpr int32_t kVisibleRows = 5;
    // Slot of the row (top - phase + j) for j = 0..5.
    static constexpr std::array<int32_t, kSlotCount> kSlotOrder = {4, 3, 2, 1, 0, 5};
    static constexpr uint8_t kMarkRead = 0x01;
    static constexpr uint8_t kMarkUnread = 0xFF;
    static constexpr float kReadDelay = 2.0f;
    static constexpr float kScrollSpeed = 2.0f;
    static constexpr int32_t kTextMove = 0x40003E;
    static constexpr int32_t kTextCancel = 0x400040;
    static constexpr int32_t kTextPlay = 0x40005D;
    static constexpr int32_t kTextNext = 0x40000B;
    enum Mode : int32_t { kIn = 0, kIdle = 1, kScroll = 2, kAdvance = 3, kTalkTopic = 4, kOut = 5 };
    enum Side : int32_t { kLeft = 0, kRight = 1 };
    enum Role : int32_t {
        kRow,
        kFaceFrame,
        kFace,
        kEmotion,
        kNewMark,
        kBubble,
        kText,
        kBubbleAccessory,
        kStampFrame,
        kStamp,
        kStampAccessory,
        kRoleCount,
    };
    enum Animator : int32_t {
        kLeftIn1,
        kLeftIn2,
        kLeftOut2,
        kLeftOut1,
        kRightIn1,
        kRightIn2,
        kRightOut2,
        kRightOut1,
        kStampScrollUp,
        kStampScrollDown,
        kListScrollUp,
        kListScrollDown,
        kAnimatorCount,
    };

    // Loads the layout and its external resources.
    TableChatGroupChat();
    TableChatGroupChat(const TableChatGroupChat&) = delete;
    TableChatGroupChat& operator=(const TableChatGroupChat&) = delete;

    // Shows the table chat; with a talk topic (not -1) starts that topic's conversation instead of
    // the in animations.
    void open(int32_t tableChatId, int32_t talkTopicId);
    bool animate(float dt);
    bool update(float dt);
    bool draw();
    bool isFinished() const { return m_finished; }

    // Rebuilds the rows from the save state (a spacer is a null record).
    void buildRows();

    int32_t getMode() const { return m_modes.currentMode(); }
    const std::vector<const ChatRecord*>& getRows() const { return m_rows; }
    const std::vector<uint8_t>& getMarks() const { return m_marks; }
    int32_t getScrollTop() const { return m_top; }
    int32_t getPhase() const { return m_phase; }
    int32_t getTableChat() const { return m_tableChat; }
    FSPadConStrID& getPad() { return m_pad; }
    ambrix::AXLayout& getLayout() { return m_layout; }
    vxgl::scl::CPaneBase* getSlotPane(int32_t slot, int32_t side, int32_t role) const;
    vxgl::scl::CAnimatorBase* getAnimator(int32_t index) const {
        return index >= 0 && index < kAnimatorCount ? m_animators[size_t(index)] : nullptr;
    }

private:
    // Mode steps.
    void enterIn();
    int32_t updateIn(float);
    void enterIdle();
    int32_t updateIdle(float dt);
    void enterNothing() {}
    int32_t updateScroll(float);
    void enterAdvance();
    int32_t updateAdvance(float dt);
    void enterTalkTopic();
    int32_t updateTalkTopic(float dt);
    void enterOut();
    int32_t updateOut(float);

    void findPanes();
    void walkHistory(const ChatListRecord& list);
    void walkPending(const ChatListRecord& list);
    // A spacer unless the rows are empty or already end with one; answers whether one was added.
    bool appendSpacer();
    void append(const ChatRecord* chat, uint8_t mark);
    // The chat between stamp spacers; answers the spacers added.
    int32_t appendBetweenSpacers(const ChatRecord* chat, uint8_t mark);

    void drawRows();
    void redraw();
    void paintRows();
    void hideAllSlots();
    void paint(int32_t row, int32_t slot);
    void updateScrollBar();
    void markVisibleRead();
    void markRowRead(size_t row);
    void hideNewMarks(int32_t slot);
    void scroll(bool older);
    // The step towards newer rows: phase 1, the up animations from their start.
    void stepNewer();
    void rewind(int32_t a, int32_t b);
    void playPair(int32_t a, int32_t b);
    bool isScrollingIn() const;
    // What follows the last shown message, in the advance and talk-topic modes.
    void decideNext();
    void setPlayingPad(bool decideOn);
    bool allStopped(std::initializer_list<int32_t> animators) const;

    UtilMode<TableChatGroupChat> m_modes{this};
    ambrix::AXLayout m_layout;
    vxgl::scl::CPaneBase* m_panes[kSlotCount][2][kRoleCount] = {};
    vxgl::scl::CPaneBase* m_scroll = nullptr;
    vxgl::scl::CPaneBase* m_scrollBase = nullptr;
    vxgl::scl::CPaneBase* m_scrollSlider = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, kAnimatorCount> m_animators{};
    bool m_finished = false;
    int32_t m_tableChat = -1;
    std::vector<const ChatRecord*> m_rows;
    std::vector<uint8_t> m_marks;
    int32_t m_top = -1;
    int32_t m_phase = 0;
    float m_readTimer = 0.0f;
    float m_advanceTimer = 0.0f;
    int32_t m_talkTopic = -1;
    FSPadConStrID m_pad;
    bool m_skip = false;
};

} // namespace freespace
