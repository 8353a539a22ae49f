// The tab row of the library content pages.
#include "menu/library/LibraryTabStrip.h"

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "menu/MenuLayoutSteps.h"
#include "screenlayout/AnimatorSteps.h"

using menu_steps::Name;
namespace steps = vxgl::scl::steps;
using Pad = ambrix::AXPadController;

namespace {

// Runs the tab row of a library page: a table gives the number of tabs and their icons, the
// constructor finds the panes, and a pad controller moves the cursor. Input and display are
// separate steps: updateInput moves the pad's column, then update compares it with the current
// tab, swaps the highlighted pane and restarts the change animation. A page without a table row
// gets a strip with no tabs.
struct StripKind {
    int32_t page;
    int32_t tabs;
    // Icon numbers of the tabs ("listchange_%02d"), or null for tabs without icons.
    const int32_t* icons;
    // The normal tab panes are shown (else left as the layout has them).
    bool showTabs;
};

// Needs at least as many numbers as the page has tabs, since the constructor reads one per tab: 5
// here, 6 for help.
constexpr int32_t kWordIcons[] = {7, 9, 10, 11, 15};
constexpr int32_t kHelpIcons[] = {12, 13, 11, 14, 15, 17};
constexpr StripKind kKinds[] = {
    {LibraryTabStrip::kPageFragEpi, 4, nullptr, false}, {LibraryTabStrip::kPageFragEff, 4, nullptr, false},
    {LibraryTabStrip::kPageItem, 4, nullptr, false},    {LibraryTabStrip::kPageWord, 5, kWordIcons, false},
    {LibraryTabStrip::kPageHelp, 6, kHelpIcons, true},
};

const StripKind* findKind(int32_t page) {
    for (const StripKind& kind : kKinds)
        if (kind.page == page)
            return &kind;
    return nullptr;
}

} // namespace

// 0 for an unknown page. The constructor's loop then does not run, which is why it can use kind
// without a null test.
int32_t LibraryTabStrip::tabCountOf(int32_t page) {
    const StripKind* kind = findKind(page);
    return kind != nullptr ? kind->tabs : 0;
}

LibraryTabStrip::LibraryTabStrip(ambrix::AXLayout* layout, int32_t page) : m_layout(layout) {
    const StripKind* kind = findKind(page);
    const int32_t tabs = tabCountOf(page);
    m_tabPanes.assign(size_t(tabs), nullptr);
    m_selectedPanes.assign(size_t(tabs), nullptr);
    for (int32_t i = 0; i < tabs; ++i) {
        // The page number is part of the pane names: page 3, tab 2 looks for "listchange_03_02"
        // and, for the highlighted form, "listchange_03_02_s".
        vxgl::scl::CPaneBase* tab = menu_steps::findPane(layout, Name("listchange_%02d_%02d", page, i));
        vxgl::scl::CPaneBase* selected = menu_steps::findPane(layout, Name("listchange_%02d_%02d_s", page, i));
        if (kind->icons != nullptr) {
            // For the second word tab, i is 1 and the icon number 9, so the textures are
            // "listchange_09" and "listchange_09_s".
            menu_steps::setPaneTexture(layout, tab, Name("listchange_%02d", kind->icons[i]));
            menu_steps::setPaneTexture(layout, selected, Name("listchange_%02d_s", kind->icons[i]));
        }
        if (kind->showTabs)
            steps::setVisible(tab, true);
        // All highlights start hidden; the one under the pad's cursor is shown at the end of the
        // constructor.
        steps::setVisible(selected, false);
        m_tabPanes[size_t(i)] = tab;
        m_selectedPanes[size_t(i)] = selected;
    }
    if (kind != nullptr)
        m_changeAnimation = menu_steps::createAnimator(layout, Name("LRchange_page_%02d", page));
    m_pad = createGameObject<PadConStrID>();
    if (m_pad != nullptr) {
        // One row with a column per tab, so the pad's column is the tab index.
        m_pad->setGrid(tabs, 1, TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->setButtonString(Pad::kOptionDecide, false, "");
        m_pad->setButtonString(Pad::kOptionCancel, false, "");
        m_pad->setButtonString(3, false, "");
        m_pad->setButtonText(Pad::kOptionShouldersOnly, true, TextTable::nameToId("STR_MENU_DEFINE_009"));
    }
    steps::setVisible(getSelectedPane(m_pad != nullptr ? m_pad->getColumn() : 0), true);
}

// Only the pad was created here. The layout came from the caller and is left alone.
LibraryTabStrip::~LibraryTabStrip() { destroyGameObject(m_pad); }

int32_t LibraryTabStrip::updateInput(float dt) { return m_pad != nullptr ? m_pad->update(dt) : Pad::kResultNone; }

void LibraryTabStrip::update(float) {
    // Without a pad the cursor equals m_current, so the early return is taken and the tab never
    // changes.
    const int32_t cursor = m_pad != nullptr ? m_pad->getColumn() : m_current;
    if (cursor == m_current || cursor < 0 || cursor >= getTabCount())
        return;
    // Must run before m_current is overwritten, as that still names the pane to hide.
    steps::setVisible(getSelectedPane(m_current), false);
    steps::setVisible(getSelectedPane(cursor), true);
    // Rewound first, so a second change during the animation starts it again from the beginning.
    menu_steps::stopAndRewind(m_changeAnimation);
    menu_steps::playForwards(m_changeAnimation);
    m_current = cursor;
}

void LibraryTabStrip::setActive(bool on) {
    if (m_pad != nullptr)
        m_pad->setButtonText(Pad::kOptionShouldersOnly, on, TextTable::nameToId("STR_MENU_DEFINE_061"));
}

// Changes only in update, so between updateInput and update it still gives the old tab.
int32_t LibraryTabStrip::getTab() const { return m_current; }

bool LibraryTabStrip::isAnimating() const { return steps::isPlaying(m_changeAnimation); }

// Gives null outside the tab range, so a strip without tabs does not index the empty vector.
vxgl::scl::CPaneBase* LibraryTabStrip::getSelectedPane(int32_t tab) const {
    return tab >= 0 && tab < getTabCount() ? m_selectedPanes[size_t(tab)] : nullptr;
}
