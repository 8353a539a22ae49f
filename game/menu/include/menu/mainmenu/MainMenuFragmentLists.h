// The fragment screen's three scrolling lists (registry slots 5, 6 and 10), each a row list over a
// list area and a row template with its own cursor and seven per-row animation sets:
// - the skill list: the member's skills that take fragments, in skill-table order, with each
//   skill's icon, name, slot count and the kinds of the fragments in its slots; seven rows a page;
// - the slot list: the slots of one skill (at most three) with the fragment in each;
// - the fragment list: the owned fragments, ascending, filtered by a four-tab bar (all, attack,
//   help, common), with new marks, kinds, names (or their effects' names after SQUARE), a warning
//   for fragments that do not fit the skill and the member a fragment is attached to.
// A list reads input only while open and active, and while its open, close or cursor animations
// run after a state change it is busy. A list without rows selects nothing: the steps that
// address the cursor's row then do nothing, decide has no cell and cancel still works.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "menu/mainmenu/MainMenuWinBase.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXLayout;
class AXLayoutList;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl
class PadConStrID;
class PartyMember;

class FragmentRowList : public MainMenuWinBase {
public:
    enum RowAnim : int32_t {
        kAnimOpen,
        kAnimClose,
        kAnimReopen,
        kAnimCursorIn,
        kAnimCursorOut,
        kAnimCursorEnter,
        kAnimCursorEnterEffect,
        kAnimCursorLoop,
        kRowAnimCount
    };

    ~FragmentRowList() override;

    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void close(bool finishedRequest) override;
    bool isFinished() const override;
    // The registry may delete the list (its close leaves the finished request alone).
    void requestFinish() { m_finishedRequest = true; }

    void activate();
    void deactivate();
    void confirm();
    bool isBusy() const;
    // One input pass; the pad result is kept as the last result (-1 when the pass read nothing).
    void input(float dt);
    int32_t getLastResult() const { return m_lastResult; }
    // Rows from the content, the cursor kept (clamped) and shown.
    void refresh();

    int32_t getCursorIndex() const { return m_cursorIndex; }
    int32_t getCursorRow() const { return m_cursorRow; }
    int32_t getRowCount() const;
    bool isActive() const { return m_active; }
    bool isVisible() const { return m_visible; }
    const std::vector<int32_t>& getContent() const { return m_content; }
    ambrix::AXLayoutList* getRows() const { return m_rows; }
    ambrix::AXLayout* getItemLayout() const { return m_itemLayout; }
    PadConStrID* getPad() const { return m_pad.get(); }
    // The animation of a role at a row slot; null outside the slots or for a role the list lacks.
    vxgl::scl::CAnimatorBase* getRowAnimator(int32_t slot, RowAnim role) const;

    // What makes one list kind: its layouts, page, row animations, cursor pane and arrows.
    struct Design {
        const char* itemLayout = nullptr;
        const char* listLayout = nullptr;
        const char* itemExternal = nullptr;
        int32_t pageSize = 5;
        std::array<const char*, kRowAnimCount> animations{};
        // The close animation starts at its end frame, so the rows do not show closed.
        bool closeAtEnd = false;
        // The row pane activate shows and open hides; null: none.
        const char* cursorPane = nullptr;
        // The scroll arrows on the first menu's layout: up, down, the frame, and the up and down
        // animations; null names: no arrows.
        std::array<const char*, 5> arrows{};
        // The list is deleted only after its animations ended (else at once once finished).
        bool finishWaitsForAnimations = false;
    };

protected:

    FragmentRowList(const Design& design, ambrix::AXLayout* menuLayout);

    // The number of rows the content gives.
    virtual int32_t rowsOfContent() const { return int32_t(m_content.size()); }
    // Fills a row slot's layout for a content index.
    virtual void drawRow(ambrix::AXLayout* row, int32_t index) = 0;
    // Steps of the list kinds.
    virtual void filterContent() {}
    virtual bool movesCursorOnRefresh() const { return m_active; }
    virtual int32_t refreshScrollTop() const;
    virtual bool cursorNeedsActive() const { return false; }
    virtual bool jumpsOnScroll() const { return true; }
    virtual void onCursorIndex(int32_t) {}
    // Runs before the list's pad; true ends the pass.
    virtual bool inputBeforePad(float) { return false; }
    virtual void inputAfterPad() {}

    void openRows();
    void scrollTo(int32_t top);
    void redrawRows();
    // Moves the highlight to a content index; jumped ends the old row's fade at once.
    void moveCursor(int32_t index, bool jumped, bool animate = true);
    // The row slot showing a content index, -1 when no row shows it.
    int32_t slotShowing(int32_t index) const;
    void playOnEverySlot(RowAnim role);
    void setCursorPaneOnEverySlot(bool visible);
    void updateArrows();
    void updateCursorLoop();
    void animateLayouts(float dt);
    void drawLayouts();

    ambrix::AXLayout* m_menuLayout;
    int32_t m_pageSize;
    int32_t m_cursorIndex = 0;
    int32_t m_cursorRow = -1;
    int32_t m_lastResult = -1;
    bool m_visible = true;
    bool m_active = false;
    mutable bool m_checkPending = false;
    bool m_loopPlaying = false;
    bool m_finishWaits;
    const char* m_cursorPane;
    ambrix::AXLayout* m_itemLayout = nullptr;
    ambrix::AXLayout* m_listLayout = nullptr;
    ambrix::AXLayoutList* m_rows = nullptr;
    std::array<std::vector<vxgl::scl::CAnimatorBase*>, kRowAnimCount> m_animations;
    std::unique_ptr<PadConStrID> m_pad;
    std::vector<int32_t> m_content;
    vxgl::scl::CPaneBase* m_arrowUp = nullptr;
    vxgl::scl::CPaneBase* m_arrowDown = nullptr;
    vxgl::scl::CPaneBase* m_arrowFrame = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowUpAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowDownAnim = nullptr;
};

class MainMenuFragmentSkillList final : public FragmentRowList {
public:
    static constexpr int32_t kPageRows = 7;

    explicit MainMenuFragmentSkillList(ambrix::AXLayout* menuLayout);

    void open() override;
    void setMember(PartyMember* member);
    // The skill under the cursor; -1 when the list is empty.
    int32_t getSelectedSkill() const;
    // Opens the rows again with their second opening, the content as it was.
    void reopen();
    PartyMember* getMember() const { return m_member; }

private:
    void drawRow(ambrix::AXLayout* row, int32_t index) override;

    PartyMember* m_member = nullptr;
};

class MainMenuFragmentSkillAttachList final : public FragmentRowList {
public:
    static constexpr int32_t kSlotEntries = 3;

    MainMenuFragmentSkillAttachList();

    void open() override;
    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    // The slots of a member's skill, cursor on the first; nothing for a missing member or skill.
    void setTarget(PartyMember* member, int32_t skill);
    // Reads the slots again, the cursor kept, without cursor animation.
    void rebuild();
    // The fragment in the slot under the cursor; -1 for an empty slot or when no slot is listed.
    int32_t getFragmentAtCursor() const;
    int32_t getCursor() const { return m_cursorIndex; }
    int32_t getSlotCount() const { return m_slotCount; }
    // Where the menu's effects play for the cursor's slot, in window pixels.
    Vector3 getCursorEffectPosition() const;

private:
    int32_t rowsOfContent() const override { return m_slotCount; }
    void drawRow(ambrix::AXLayout* row, int32_t index) override;
    int32_t refreshScrollTop() const override { return 0; }
    bool jumpsOnScroll() const override { return false; }
    void fill();

    PartyMember* m_member = nullptr;
    int32_t m_skill = -1;
    int32_t m_slotCount = 0;
};

// The fragment list's tab bar: all, attack, help and common fragments, switched with L1 and R1.
class FragmentListTab {
public:
    static constexpr const char* kLayout = "99_cmn_listchange";
    static constexpr int32_t kTabCount = 4;

    explicit FragmentListTab(ambrix::AXLayout* menuLayout);
    ~FragmentListTab();
    FragmentListTab(const FragmentListTab&) = delete;
    FragmentListTab& operator=(const FragmentListTab&) = delete;

    void input(float dt);
    // Plays the tab's highlight when it differs from the current one; other numbers are ignored.
    void select(int32_t tab);
    // Back on the first tab without any animation.
    void resetToFirst();
    void open();
    void close();
    void animate(float dt);
    void draw();

    int32_t getLastResult() const { return m_lastResult; }
    int32_t getCurrent() const { return m_current; }
    bool isOpen() const { return m_open; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    PadConStrID* getPad() const { return m_pad.get(); }

private:
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_root = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, kTabCount> m_on{};
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    int32_t m_current = 0;
    bool m_open = false;
};

class MainMenuFragmentList final : public FragmentRowList {
public:
    static constexpr int32_t kPageRows = 5;
    static constexpr int32_t kNameSwitchSound = 262;

    explicit MainMenuFragmentList(ambrix::AXLayout* menuLayout);
    ~MainMenuFragmentList() override;

    void open() override;
    void close(bool finishedRequest) override;
    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    // Shows the owned fragments for a skill on the first tab, the cursor on a fragment (the first
    // row when it is not listed).
    void setup(int32_t skill, int32_t fragment);
    // The fragment under the cursor; -1 when the list is empty.
    int32_t getSelectedFragment() const;
    FragmentListTab* getTab() const { return m_tab.get(); }
    bool isShowingEffectNames() const { return m_effectNames; }
    int32_t getSkill() const { return m_skill; }

    // Whether a fragment of a kind belongs under a tab.
    static bool isOnTab(int32_t tab, int32_t kind);

private:
    void drawRow(ambrix::AXLayout* row, int32_t index) override;
    void filterContent() override;
    bool movesCursorOnRefresh() const override { return true; }
    bool cursorNeedsActive() const override { return true; }
    void onCursorIndex(int32_t index) override;
    bool inputBeforePad(float dt) override;
    void inputAfterPad() override;

    int32_t m_skill = -1;
    bool m_effectNames = false;
    std::unique_ptr<FragmentListTab> m_tab;
};
