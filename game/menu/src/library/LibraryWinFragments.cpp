// The library's fragment-episode and fragment-effect pages.
#include "menu/library/LibraryWinFragEff.h"
#include "menu/library/LibraryWinFragEpi.h"

#include "LibraryPageSteps.h"
#include "ambrix/layout/AXLayout.h"
#include "data/items/FragmentData.h"
#include "data/screens/LayoutList.h"
#include "data/battle/SupportMember.h"
#include "data/text/TextTable.h"
#include "menu/MenuLayoutSteps.h"
#include "menu/library/LibraryData.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "screenlayout/AnimatorSteps.h"

using menu_steps::Name;
namespace steps = vxgl::scl::steps;

namespace {

// Fills two pages of a shared layout from the fragment data, one for an episode and its owner and
// one for a fragment effect. The constructors look the panes up by name, and showEntry later turns
// an entry number into a game id, finds the records and either fills the panes or hides them. Both
// pages reach the base record through this function, which checks the index and returns null for
// one outside the table. A missing id or an absent data object therefore ends in hidden panes and
// not in a bad read.
const FragmentBaseRecord* fragmentBase(int32_t base) {
    const FragmentData* data = FragmentData::getInstance();
    if (data == nullptr || base < 0 || size_t(base) >= data->getFragmentBases().size())
        return nullptr;
    return &data->getFragmentBases()[size_t(base)];
}

// The fragment's type icon "listchange_%02d" (type + 1) and picture "fragment_%02d" (type).
void showFragmentType(ambrix::AXLayout* layout, vxgl::scl::CPaneBase* icon, vxgl::scl::CPaneBase* picture,
                      int32_t type) {
    // Type 0 gives the icon "listchange_01" but the picture "fragment_00".
    menu_steps::setPaneTexture(layout, icon, Name("listchange_%02d", type + 1));
    menu_steps::setPaneTexture(layout, picture, Name("fragment_%02d", type));
}

} // namespace

// ---- fragment episodes ----

LibraryWinFragEpi::LibraryWinFragEpi(ambrix::AXLayout* layout)
    : LibraryLayoutPage(layout, "page_00_IN", LibraryTabStrip::kPageFragEpi) {
    m_detail = menu_steps::findPane(layout, "detail_00");
    m_typeIcon = menu_steps::findPane(layout, "icn_fragment_type_00");
    m_picture = menu_steps::findPane(layout, "fragment_00");
    m_number = menu_steps::findPane(layout, "txt_frag_num_00");
    m_name = menu_steps::findPane(layout, "txt_frag_name");
    m_ownerName = menu_steps::findPane(layout, "txt_frag_owner_name");
    m_ownerPicture = menu_steps::findPane(layout, "dammy_f");
    m_episode = menu_steps::findPane(layout, "txt_frag_episode");
}

// showEntry sets the visibility of the same pane, so the later of the two calls decides.
void LibraryWinFragEpi::setVisible(bool visible) { steps::setVisible(m_detail, visible); }

void LibraryWinFragEpi::showEntry(int32_t entry) {
    const FragmentData* data = FragmentData::getInstance();
    const int32_t id = library::getFragEpiId(entry);
    // An id of -1 stands for no fragment. Each lookup passes a null on to the next, so testing
    // base alone covers a missing data object, id, fragment or base record.
    const FragmentRecord* fragment = data != nullptr && id != -1 ? data->getFragment(id) : nullptr;
    const FragmentBaseRecord* base = fragment != nullptr ? fragmentBase(fragment->baseIndex) : nullptr;
    vxgl::scl::CPaneBase* const detail[] = {m_detail, m_number, m_name, m_ownerName, m_ownerPicture, m_episode};
    // Done before the early return, so that an entry without data does not leave the previous
    // entry's texts on screen.
    for (vxgl::scl::CPaneBase* pane : detail)
        steps::setVisible(pane, base != nullptr);
    if (base == nullptr)
        return;
    const LayoutList* lists = LayoutList::getInstance();
    // fragment needs no test of its own here, since a base record could be found only through it.
    const char* owner = lists != nullptr ? lists->findPath("frag_owner", fragment->supportIndex) : nullptr;
    if (owner != nullptr)
        menu_steps::setPaneTexture(m_layout, m_ownerPicture, owner);
    showFragmentType(m_layout, m_typeIcon, m_picture, base->type);
    library_page::setEntryNumber(m_number, library::getFragEpiNumber(entry));
    menu_steps::setPaneTextId(m_name, fragment->nameTextId);
    library_page::setText(m_ownerName, SupportMember::getFullName(fragment->supportIndex));
    // The long text comes from the library table through getFragEpiName, while the title above
    // comes from the fragment's own nameTextId.
    library_page::setText(m_episode, library::getFragEpiName(entry));
}

// ---- fragment effects ----

LibraryWinFragEff::LibraryWinFragEff(ambrix::AXLayout* layout)
    : LibraryLayoutPage(layout, "page_01_IN", LibraryTabStrip::kPageFragEff) {
    m_body = menu_steps::findPane(layout, "detail_01");
    m_typeIcon = menu_steps::findPane(layout, "icn_fragment_type_01");
    m_picture = menu_steps::findPane(layout, "fragment_01");
    m_number = menu_steps::findPane(layout, "txt_frag_num_01");
    m_name = menu_steps::findPane(layout, "txt_frag_eff_name");
    m_description = menu_steps::findPane(layout, "txt_frag_exp");
}

void LibraryWinFragEff::setVisible(bool visible) { steps::setVisible(m_body, visible); }

bool LibraryWinFragEff::update(float dt) {
    const bool result = LibraryLayoutPage::update(dt);
    // Comparing with the last noted tab writes one log note per change and not one per frame.
    if (getTab() != m_shownTab) {
        m_shownTab = getTab();
        MainMenuRunLog::noteFragmentEffectTab(m_shownTab);
    }
    return result;
}

// Only m_active follows the argument: the tab strip is switched off for both values, if there is
// one.
void LibraryWinFragEff::setActive(bool active) {
    m_active = active;
    if (m_tabStrip != nullptr)
        m_tabStrip->setActive(false);
}

void LibraryWinFragEff::showEntry(int32_t entry) {
    // The id needs no test for -1, because fragmentBase refuses negative indices as well as those
    // past the table.
    const FragmentBaseRecord* effect = fragmentBase(library::getFragEffId(entry));
    // m_body is in this list, so an entry without a record hides the page body along with its
    // texts.
    for (vxgl::scl::CPaneBase* pane : {m_body, m_number, m_name, m_description})
        steps::setVisible(pane, effect != nullptr);
    if (effect == nullptr)
        return;
    showFragmentType(m_layout, m_typeIcon, m_picture, effect->type);
    library_page::setEntryNumber(m_number, library::getFragEffNumber(entry));
    menu_steps::setPaneTextId(m_name, effect->nameTextId);
    menu_steps::setPaneTextId(m_description, effect->noteTextId);
    // Reached only for an entry with a record, so empty entries leave no note in the log.
    MainMenuRunLog::noteFragmentEffectShown(library::getFragEffNumber(entry), effect->type);
}
