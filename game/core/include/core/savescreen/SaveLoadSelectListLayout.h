// The choice list of the save menu: a frame layout ("25_saveload_SL") and a row layout
// ("25_saveload_VL") made into a layout list, whose copies of the row stand one under another in
// the frame and show the items (text ids) behind them, five rows at a time; a cursor moved with
// the pad whose row plays its cursor-in, cursor-out and looping animations, and the list's in and
// out animations on a mode machine: 0 open, 1 opening, 2 idle, 3 close after a decision,
// 4 closing, 5 close after cancel, 6 closing. It is the save/load select screen's list part
// (SaveLoadMenuParts.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/savescreen/SaveLoadMenuParts.h"
#include "core/gamemode/UtilMode.h"

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
}
class PadConStrID;

class SaveLoadSelectListLayout : public SaveLoadSelectList {
public:
    static constexpr const char* kFrameLayout = "25_saveload_SL";
    static constexpr const char* kRowLayout = "25_saveload_VL";
    static constexpr const char* kRowTextPane = "Txt_saveload_sel";
    static constexpr int32_t kRowCount = 5;
    // The captions every other menu gives its decide and back buttons ("Decide", "Back"): the
    // other way round, the decide button would read "Back" and the back button "Decide".
    static constexpr int32_t kTextDecide = 0x40003F;
    static constexpr int32_t kTextBack = 0x400040;
    static constexpr int32_t kTextDirection = 0x40003E;
    // Cursor jumps longer than this (or to a row index above it) skip the old row's out animation.
    static constexpr int32_t kLongJump = 4;
    enum Mode : int32_t {
        MODE_OPEN = 0,
        MODE_OPENING = 1,
        MODE_IDLE = 2,
        MODE_CLOSE_DECIDED = 3,
        MODE_CLOSING_DECIDED = 4,
        MODE_CLOSE_CANCELLED = 5,
        MODE_CLOSING_CANCELLED = 6,
    };
    enum Animation : int32_t { ANIM_IN = 0, ANIM_OUT, ANIM_CURSOR_IN, ANIM_CURSOR_OUT, ANIM_CURSOR_LOOP, kAnimationCount };

    SaveLoadSelectListLayout();
    ~SaveLoadSelectListLayout() override;

    void create();
    void setItems(const std::vector<int32_t>& textIds);
    // -1 nothing, 0 decided, 1 cancelled, 2 moved.
    int32_t updateInput(float dt);
    void update(float dt) override;
    void draw() override;
    // Plays the closing animations after a decision (a cancel closes by itself).
    void closeAfterDecision() { m_machine->changeMode(MODE_CLOSE_DECIDED); }
    // The text id under the cursor, -1 with no items.
    int32_t getSelectedId() const;
    int32_t getCursor() const { return m_itemIndex; }
    void setCursorEnabled(bool enabled);

    // ---- as the select screen's list part ----
    void start() override { create(); }
    void setEntries(const std::vector<int32_t>& textIds) override { setItems(textIds); }
    void animate(float dt) override { updateInput(dt); }
    int32_t getResult() const override { return m_lastResult; }
    int32_t getChosenIndex() const override { return m_itemIndex; }
    void setEnabled(bool enabled) override { setCursorEnabled(enabled); }

    int32_t getMode() const { return m_machine != nullptr ? m_machine->currentMode() : -1; }
    bool isShown() const { return m_shown; }
    bool isClosing() const { return m_closing; }
    bool isClosed() const { return m_closed; }
    int32_t getLastResult() const { return m_lastResult; }
    int32_t getTopIndex() const { return m_topIndex; }
    ambrix::AXLayoutList* getList() const { return m_list.get(); }
    // The row layout shown at a display row (0 the topmost); null outside the list's rows.
    ambrix::AXLayout* getRowLayout(int32_t row) const;
    // The animator of the row layout shown at a display row.
    vxgl::scl::CAnimatorBase* getAnimator(int32_t animation, int32_t row) const;
    PadConStrID* getPad() const { return m_pad.get(); }

private:
    void refreshRows();
    void refreshPad();
    void moveCursor(int32_t from, int32_t to);
    // The animator of a row layout by its index among the list's row layouts.
    vxgl::scl::CAnimatorBase* slotAnimator(int32_t animation, int32_t slot) const;
    int32_t slotOfRow(int32_t row) const;
    bool anyPlaying(int32_t animation) const;
    void playAll(int32_t animation);

    void enterOpen();
    int32_t updateOpen(float);
    int32_t updateOpening(float);
    void enterClose();
    int32_t updateCloseDecided(float);
    int32_t updateClosingDecided(float);
    int32_t updateCloseCancelled(float);
    int32_t updateClosingCancelled(float);

    std::unique_ptr<ambrix::AXLayout> m_frame;
    std::unique_ptr<ambrix::AXLayout> m_row;
    // Made from the two layouts above, so it goes before them.
    std::unique_ptr<ambrix::AXLayoutList> m_list;
    // [animation][row layout], by the row layouts' index in the list (they move between display
    // rows as the list scrolls).
    std::array<std::vector<vxgl::scl::CAnimatorBase*>, kAnimationCount> m_animators{};
    std::vector<int32_t> m_items;
    std::unique_ptr<PadConStrID> m_pad;
    std::unique_ptr<UtilMode<SaveLoadSelectListLayout>> m_machine;
    int32_t m_cursorSlot = 0; // the row layout (list index) the cursor stands on
    int32_t m_itemIndex = 0;
    int32_t m_topIndex = 0;
    bool m_shown = false;
    bool m_loopRunning = false;
    bool m_closing = false;
    bool m_closed = false;
    int32_t m_lastResult = -1;
    bool m_inputEnabled = true;
};
