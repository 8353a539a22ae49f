// The top menu's list window (layout "04x_mainmenu_top"): six items (items, missions, status,
// save, database, options), each locked, available or disabled by the release conditions, with
// its "new" mark and a highlight that opens, loops and closes with the cursor; the growth alert;
// and the opening, closing, re-entry and close-for-a-sub-screen animations of the whole list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "menu/mainmenu/MainMenuWinBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
namespace prvt {
struct S_LAYOUT_TEXELEM;
}
} // namespace vxgl::scl
class PadConStrID;

class MainMenuTopItem {
public:
    enum State : int32_t { kUnset = 0, kLocked = 1, kAvailable = 2, kDisabled = 3 };
    enum Phase : int32_t { kPhaseNone = -1, kPhaseOpening = 0, kPhaseLooping = 1, kPhaseClosing = 2 };

    MainMenuTopItem(ambrix::AXLayout* layout, int32_t index);

    // Shows the icons and marks of a state; textures the layout does not hold leave the pane as
    // it was.
    void applyState(int32_t state);
    void refreshNew();
    void disableNewMarks();
    void select();
    void deselect();
    // Each frame: an available item whose highlight has opened starts its loop.
    void advance();

    int32_t getIndex() const { return m_index; }
    int32_t getState() const { return m_state; }
    int32_t getPhase() const { return m_phase; }
    bool hasNew() const { return m_hasNew; }
    bool isSelected() const { return m_selected; }
    bool areNewMarksEnabled() const { return m_newEnabled; }

private:
    enum Pane { kNew, kTrue1, kIcon, kTrue0, kBoxFalse, kBoxTrue, kPaneCount };

    int32_t m_index;
    int32_t m_state = kUnset;
    int32_t m_phase = kPhaseNone;
    bool m_hasNew = false;
    bool m_selected = false;
    bool m_newEnabled = true;
    ambrix::AXLayout* m_layout;
    std::array<vxgl::scl::CPaneBase*, kPaneCount> m_panes{};
    // The layout's own textures of the icon, true-0, box-false (stage 0) and box-true (stage 1).
    std::array<vxgl::scl::prvt::S_LAYOUT_TEXELEM*, 4> m_textures{};
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CAnimatorBase* m_loop = nullptr;
};

class MainMenuTopItemList {
public:
    static constexpr int32_t kItemCount = 6;
    static constexpr int32_t kItemSave = 3;
    static constexpr int32_t kItemStatus = 2;

    explicit MainMenuTopItemList(ambrix::AXLayout* layout);
    ~MainMenuTopItemList();

    // The item's state from the release conditions and the field map.
    static int32_t stateOf(int32_t item);
    // Whether deciding the item does anything.
    static bool isDecidable(int32_t item);
    // The rule of the item's "new" mark.
    static bool itemHasNew(int32_t item);

    void refreshNew();
    void refreshGrowthAlert();
    // A result read before the list was closed is not acted on again when it comes back.
    void clearResult() { m_lastResult = -1; }
    // The pad's result (-1 none, 0 decide, 1 cancel, 2 moved); a move moves the highlight.
    int32_t updateInput(float dt);
    void advance();

    MainMenuTopItem& getItem(int32_t i) { return *m_items[size_t(i)]; }
    const MainMenuTopItem& getItem(int32_t i) const { return *m_items[size_t(i)]; }
    PadConStrID* getPad() const { return m_pad.get(); }
    int32_t getLastResult() const { return m_lastResult; }
    int32_t getRow() const { return m_row; }
    bool getGrowthAlert() const { return m_growthAlert; }

private:
    std::array<std::unique_ptr<MainMenuTopItem>, kItemCount> m_items;
    ambrix::AXLayout* m_layout;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    int32_t m_row = 0;
    bool m_growthAlert = false;
};

class MainMenuWinMenu final : public MainMenuWinBase {
public:
    static constexpr const char* kLayout = "04x_mainmenu_top";
    enum Kind : int32_t { kKindOpen = 0, kKindClose = 1, kKindReEnter = 2, kKindSubScreen = 3 };

    MainMenuWinMenu();
    ~MainMenuWinMenu() override;

    void create(MainMenuWindowRegistry& registry) override { m_registry = &registry; }
    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void open() override;
    void close(bool finishedRequest) override;
    // Also waits for the headline and the party panel, which show panes of this layout.
    bool isFinished() const override;

    void reEnter();
    void closeForSubScreen(bool finishedRequest);
    void updateInput(float dt);
    bool isBusy() const;
    void setRootVisible(bool visible);

    int32_t getLastResult() const { return m_items ? m_items->getLastResult() : -1; }
    int32_t getDecidedItem() const { return m_items ? m_items->getRow() : -1; }
    MainMenuTopItemList* getItems() const { return m_items.get(); }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    int32_t getKind() const { return m_kind; }
    int32_t getPhase() const { return m_phase; }
    bool isInputActive() const { return m_inputActive; }

private:
    void enter(vxgl::scl::CAnimatorBase* animation, int32_t kind, bool skip);
    void leave(int32_t kind, int32_t phase, bool finishedRequest);
    void stopAlert();

    int32_t m_kind = kKindOpen;
    int32_t m_phase = 0;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CAnimatorBase* m_reIn = nullptr;
    vxgl::scl::CPaneBase* m_root = nullptr;
    std::unique_ptr<MainMenuTopItemList> m_items;
    bool m_inputActive = false;
    bool m_alertLoopStarted = false;
    vxgl::scl::CAnimatorBase* m_alertIn = nullptr;
    vxgl::scl::CAnimatorBase* m_alertOut = nullptr;
    vxgl::scl::CAnimatorBase* m_alertLoop = nullptr;
    ambrix::AXLayout* m_layout = nullptr;
    MainMenuWindowRegistry* m_registry = nullptr;
};
