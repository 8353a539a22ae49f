// The table chat's group select: the table chats the player can see, four rows at a time in an
// endless carousel, each with its icon, name, description and a new mark. The cursor row and the
// first shown row are shared by every group select, so a reopened list returns to the row last
// used; a group select closed by a cancel resets them.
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

struct TableChatGroupRecord;

class TableChatGroupSelect {
public:
    static constexpr const char* kLayoutName = "17_tablechat_01";
    static constexpr const char* kIconResources = "x0_cmn_chr_icon";
    static constexpr int32_t kSlotCount = 8;
    static constexpr int32_t kVisibleRows = 4;
    static constexpr int32_t kNeutralPhase = 2;
    // Slot of the row (top - phase + j) for j = 0..7.
    static constexpr std::array<int32_t, kSlotCount> kSlotOrder = {5, 4, 0, 1, 2, 3, 6, 7};
    static constexpr int32_t kTextMove = 0x40003E;
    static constexpr int32_t kTextDecide = 0x40003F;
    static constexpr int32_t kTextCancel = 0x400040;
    static constexpr int32_t kTextTopic = 0x40005F;
    static constexpr int32_t kTopicButton = 3;
    enum Mode : int32_t { kIn = 0, kIdle = 1, kScroll = 2, kOut = 3 };
    enum Role : int32_t { kSlot, kName, kIcon, kInfo, kNewMark, kHighlight, kRoleCount };
    enum Animator : int32_t {
        kSelectIn,
        kHighlightLoop,
        kUp1,
        kUp2,
        kDown1,
        kDown2,
        kOut1,
        kOut2,
        kAnimatorCount,
    };

    TableChatGroupSelect();
    // After a cancel the shared cursor and top go back to the first row.
    ~TableChatGroupSelect();
    TableChatGroupSelect(const TableChatGroupSelect&) = delete;
    TableChatGroupSelect& operator=(const TableChatGroupSelect&) = delete;

    void open();
    void animate(float dt);
    void update(float dt);
    void draw();

    // The table-chat id of the cursor row; -1 when the cursor is outside the rows.
    int32_t getSelectedId() const;
    bool isClosing() const { return m_modes.currentMode() == kOut; }
    void close() { m_modes.changeMode(kOut); }
    bool isFinished() const { return m_finished; }
    bool isCancelled() const { return m_cancelled; }
    bool isTopicRequested() const { return m_topicRequested; }
    void clearTopicRequest() { m_topicRequested = false; }

    static int32_t getSharedCursor();
    static int32_t getSharedTop();
    static void resetShared();

    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getPhase() const { return m_phase; }
    bool areTopicsAvailable() const { return m_topicsAvailable; }
    const std::vector<const TableChatGroupRecord*>& getRows() const { return m_rows; }
    const std::vector<int32_t>& getNews() const { return m_news; }
    FSPadConStrID& getPad() { return m_pad; }
    ambrix::AXLayout& getLayout() { return m_layout; }
    vxgl::scl::CPaneBase* getSlotPane(int32_t slot, int32_t role) const {
        return slot >= 0 && slot < kSlotCount && role >= 0 && role < kRoleCount ? m_panes[slot][role]
                                                                                : nullptr;
    }
    vxgl::scl::CPaneBase* getScrollPane(int32_t i) const {
        return i >= 0 && i < 4 ? m_scrollPanes[i] : nullptr;
    }

private:
    void enterIn();
    int32_t updateIn(float);
    void enterIdle();
    int32_t updateIdle(float) { return 0; }
    void enterNothing() {}
    int32_t updateScroll(float);
    void enterOut();
    int32_t updateOut(float);

    void findPanes();
    void buildRows();
    int32_t wrap(int32_t row) const;
    void drawRows();
    void fillSlot(int32_t slot, int32_t row);
    void hideSlot(int32_t slot);
    void updateHighlights();
    void updateScrollBar();
    void moveCursor(bool up);
    void carouselStep(bool up);
    void settle();
    void play(int32_t animator, float speed, bool looped);

    UtilMode<TableChatGroupSelect> m_modes{this};
    ambrix::AXLayout m_layout;
    vxgl::scl::CPaneBase* m_panes[kSlotCount][kRoleCount] = {};
    // "Null_scroll", "scroll_base", "scroll_slider01", "scroll_slider02".
    vxgl::scl::CPaneBase* m_scrollPanes[4] = {};
    std::array<vxgl::scl::CAnimatorBase*, kAnimatorCount> m_animators{};
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_topicRequested = false;
    std::vector<const TableChatGroupRecord*> m_rows;
    std::vector<int32_t> m_news;
    int32_t m_phase = kNeutralPhase;
    bool m_topicsAvailable = false;
    FSPadConStrID m_pad;
};

} // namespace freespace
