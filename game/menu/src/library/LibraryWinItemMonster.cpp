// The library's item and monster pages.
#include "menu/library/LibraryWinItem.h"
#include "menu/library/LibraryWinMonster.h"

#include "LibraryPageSteps.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/rules/MonsterDataManager.h"
#include "data/items/ItemStatusData.h"
#include "data/screens/LayoutList.h"
#include "menu/MenuLayoutSteps.h"
#include "menu/library/LibraryData.h"
#include "menu/library/LibraryPageContents.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "save/systemdata/SystemDataOption.h"
#include "screenlayout/AnimatorSteps.h"

using menu_steps::Name;
namespace steps = vxgl::scl::steps;

namespace {

// A picture registered in a layout list ("item_icon", "extra_mob_icon") on a pane.
void setListPicture(ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, const char* list, int32_t n) {
    const LayoutList* lists = LayoutList::getInstance();
    const char* name = lists != nullptr ? lists->findPath(list, n) : nullptr;
    // Without a list or a registered name the pane keeps the texture it has.
    if (name != nullptr)
        menu_steps::setPaneTexture(layout, pane, name);
}

// Four rows of lines: the rows past the lines are hidden.
template <size_t N>
void fillRows(const std::array<vxgl::scl::CPaneBase*, N>& rows, const std::array<vxgl::scl::CPaneBase*, N>& texts,
              const std::vector<library::PageLine>& lines) {
    // rows and texts run in parallel, and N gives them the same length. With four rows, two lines
    // fill rows 0 and 1 and hide rows 2 and 3, while six lines fill all four and the last two are
    // dropped. Callers show the mark for further lines themselves.
    for (size_t r = 0; r < N; ++r) {
        const bool shown = r < lines.size();
        steps::setVisible(rows[r], shown);
        steps::setVisible(texts[r], shown);
        if (shown)
            library_page::setLineText(texts[r], lines[r]);
    }
}

} // namespace

// ---- items ----

LibraryWinItem::LibraryWinItem(ambrix::AXLayout* layout)
    : LibraryLayoutPage(layout, "page_03_IN", LibraryTabStrip::kPageItem) {
    m_body = menu_steps::findPane(layout, "detail_03_00");
    m_number = menu_steps::findPane(layout, "txt_itm_num");
    m_name = menu_steps::findPane(layout, "txt_itm_name");
    m_typeIcon = menu_steps::findPane(layout, "icn_itm_type_00");
    m_icon = menu_steps::findPane(layout, "itm_icn_dammy");
    m_description = menu_steps::findPane(layout, "txt_itm_exp");
}

int32_t LibraryWinItem::initialize() {
    LibraryLayoutPage::initialize();
    // Sections count from 0 here but from 1 in the pane names, while rows count from 0 in both.
    // Section 0 uses "detail_03_01" and "subject_06", and its row 0 is "name_03_01_00".
    for (int32_t s = 0; s < kSectionCount; ++s) {
        Section& section = m_sections[size_t(s)];
        section.body = menu_steps::findPane(m_layout, Name("detail_03_%02d", s + 1));
        section.heading = menu_steps::findPane(m_layout, Name("subject_%02d", s + 6));
        section.more = menu_steps::findPane(m_layout, Name("txt_other_03_%02d", s + 1));
        for (int32_t r = 0; r < kRowCount; ++r) {
            section.rows[size_t(r)] = menu_steps::findPane(m_layout, Name("name_03_%02d_%02d", s + 1, r));
            section.rowTexts[size_t(r)] = menu_steps::findPane(m_layout, Name("txt_name_03_%02d_%02d", s + 1, r));
        }
    }
    return 0;
}

int32_t LibraryWinItem::finalize() {
    // Forgets the panes found in initialize, so they must be looked up again before the sections
    // can be filled. Those found in the constructor are kept.
    m_sections = {};
    return LibraryLayoutPage::finalize();
}

void LibraryWinItem::setVisible(bool visible) { steps::setVisible(m_body, visible); }

void LibraryWinItem::showEntry(int32_t entry) {
    // An id of -1 stands for no item: the body and the sections are then hidden and nothing is
    // filled in.
    const int32_t item = library::getItemId(entry);
    steps::setVisible(m_body, item != -1);
    if (item != -1) {
        const ItemDataRecord* record = ItemStatusData::find(item);
        // An item without a status record asks for picture -1, so the missing record is not read.
        setListPicture(m_layout, m_icon, "item_icon", record != nullptr ? record->imageNumber : -1);
        menu_steps::setPaneTexture(m_layout, m_typeIcon,
                                   Name("listchange_%02d", library::itemTypeIcon(getItemCategory(item))));
        library_page::setEntryNumber(m_number, library::getItemNumber(entry));
        menu_steps::setPaneTextId(m_name, getItemNameTextId(item));
        // The description comes from the library table through getItemName, while the title above
        // comes from the item's own name text.
        library_page::setText(m_description, library::getItemName(entry));
    }
    // Hides the sections first, because an item with fewer sections than the one before would
    // otherwise keep the old ones on screen.
    for (Section& section : m_sections)
        steps::setVisible(section.body, false);
    const std::vector<library::ItemSection> sections = item != -1 ? library::buildItemSections(item)
                                                                   : std::vector<library::ItemSection>{};
    // Bounded by both lists, so sections beyond the panes of the layout are not shown.
    for (size_t s = 0; s < sections.size() && s < m_sections.size(); ++s) {
        Section& section = m_sections[s];
        const std::vector<library::PageLine>& lines = sections[s].lines;
        fillRows(section.rows, section.rowTexts, lines);
        steps::setVisible(section.body, true);
        // Sections fill the panes from the first one on, so a pane's position does not tell its
        // subject. The heading is chosen by kind instead: kind 2 gives "subject_08", whichever
        // pane it lands in.
        menu_steps::setPaneTexture(m_layout, section.heading, Name("subject_%02d", 6 + sections[s].kind));
        // fillRows stops at the last row, so this mark tells the player that lines are left over.
        // Exactly kRowCount lines do not show it.
        steps::setVisible(section.more, lines.size() > size_t(kRowCount));
    }
}

// ---- monsters ----

LibraryWinMonster::LibraryWinMonster(ambrix::AXLayout* layout) : LibraryLayoutPage(layout, "page_02_IN", kNoTabs) {
    m_body = menu_steps::findPane(layout, "right_02");
    m_pageNumber = menu_steps::findPane(layout, "page_num_02");
    m_icon = menu_steps::findPane(layout, "extra_mob_00_0");
    m_number = menu_steps::findPane(layout, "txt_enemy_num");
    m_name = menu_steps::findPane(layout, "txt_enemy_name");
    // The order must match the shown array in showEntry, which pairs values and panes by index:
    // health, attack, defence, speed, luck.
    const char* const values[] = {"txt_enemy_hp", "txt_enemy_atk", "txt_enemy_def", "txt_enemy_spd", "txt_enemy_luk"};
    for (size_t i = 0; i < m_values.size(); ++i)
        m_values[i] = menu_steps::findPane(layout, values[i]);
    m_statusSection = menu_steps::findPane(layout, "detail_02_01");
    m_description = menu_steps::findPane(layout, "txt_enemy_exp");
    m_areaSection = menu_steps::findPane(layout, "detail_02_02");
    m_areaMore = menu_steps::findPane(layout, "txt_other_02_02");
    m_dropSection = menu_steps::findPane(layout, "detail_02_03");
    m_dropMore = menu_steps::findPane(layout, "txt_other_02_03");
    m_pageChange = menu_steps::createAnimator(layout, "PAGEchange_page_02");
}

int32_t LibraryWinMonster::initialize() {
    for (int32_t k = 0; k < kAttributeCount; ++k)
        m_attributes[size_t(k)] = menu_steps::findPane(m_layout, Name("enemy_data_att_%02d", k));
    for (int32_t r = 0; r < kRowCount; ++r) {
        m_areaRows[size_t(r)] = menu_steps::findPane(m_layout, Name("name_02_02_%02d", r));
        m_areaRowTexts[size_t(r)] = menu_steps::findPane(m_layout, Name("txt_name_02_02_%02d", r));
        m_dropRows[size_t(r)] = menu_steps::findPane(m_layout, Name("name_02_03_%02d", r));
        m_dropRowTexts[size_t(r)] = menu_steps::findPane(m_layout, Name("txt_name_02_03_%02d", r));
    }
    // A monster has three drop slots: the fourth row and the more mark never show.
    steps::setVisible(m_dropRows[3], false);
    // Hiding these once is enough, since showEntry touches only the first three drop rows and does
    // not touch the mark.
    steps::setVisible(m_dropRowTexts[3], false);
    steps::setVisible(m_dropMore, false);
    return 0;
}

void LibraryWinMonster::setVisible(bool visible) { steps::setVisible(m_body, visible); }

// Sub-page 0 holds the status and sub-page 1 the areas and drops together. It changes visibility
// alone, so the contents must already have been filled by showEntry.
void LibraryWinMonster::showSubPage() {
    steps::setVisible(m_statusSection, m_subPage == 0);
    steps::setVisible(m_areaSection, m_subPage == 1);
    steps::setVisible(m_dropSection, m_subPage == 1);
}

void LibraryWinMonster::updateInput(float) {
    // A press during the turning animation is dropped and not queued, so the sections cannot
    // change halfway through a turn.
    if (!library_page::pageTurnPressed() || steps::isPlaying(m_pageChange))
        return;
    // Flips between 0 and 1, which relies on m_subPage holding no other value.
    m_subPage = 1 - m_subPage;
    showSubPage();
    // Rewound first, because the previous turn left the animation at its end.
    menu_steps::stopAndRewind(m_pageChange);
    menu_steps::playForwards(m_pageChange);
    library_page::playPageTurnSound();
    ambrix::setPaneNumber(m_pageNumber, m_subPage + 1);
    MainMenuRunLog::noteMonsterSubPageTurn();
}

void LibraryWinMonster::showEntry(int32_t entry) {
    const int32_t monster = library::getMonsterId(entry);
    // m_subPage is not reset here, so moving on to another monster stays on the sub-page the
    // player chose.
    ambrix::setPaneNumber(m_pageNumber, m_subPage + 1);
    library_page::setText(m_description, library::getMonsterName(entry));

    library::MonsterValues values;
    // The result depends on the game option level, so the same monster can show other numbers
    // after that option changes. The values are read only if this succeeds; otherwise the body is
    // hidden.
    const bool known = library::computeMonsterValues(monster, SystemDataOption::getGameOptionLevel(), values);
    steps::setVisible(m_body, known);
    if (known) {
        library_page::setEntryNumber(m_number, library::getMonsterNumber(entry));
        menu_steps::setPaneTextId(m_name, MonsterDataManager::getNameId(monster));
        setListPicture(m_layout, m_icon, "extra_mob_icon", MonsterDataManager::getIcon(monster));
        const EnemyModeRecord* set = MonsterDataManager::getMode(monster, 0);
        // There are four evaluations, so m_attributes must not grow past four panes without them.
        // An evaluation of 3 gives the texture "stt_eval_03".
        const std::array<int32_t, 4> evaluations = library::evaluateAttributes(set->attributes);
        for (size_t k = 0; k < m_attributes.size(); ++k)
            menu_steps::setPaneTexture(m_layout, m_attributes[k], Name("stt_eval_%02d", evaluations[k]));
        const int32_t shown[] = {values.hp, values.attack, values.defense, values.speed, values.luck};
        for (size_t i = 0; i < m_values.size(); ++i)
            ambrix::setPaneNumber(m_values[i], shown[i]);
        MainMenuRunLog::noteMonsterShown(library::getMonsterNumber(entry), values.hp);
    }

    std::vector<library::PageLine> areas;
    library::collectMonsterAreaLines(monster, areas);
    fillRows(m_areaRows, m_areaRowTexts, areas);
    // fillRows has just hidden every row for an empty list, so the first row is shown again to
    // carry the text for none. This has to come after fillRows.
    if (areas.empty()) {
        steps::setVisible(m_areaRows[0], true);
        steps::setVisible(m_areaRowTexts[0], true);
        library_page::setNoneText(m_areaRowTexts[0]);
    }
    // Exactly kRowCount areas fit without the mark; one more brings it up.
    steps::setVisible(m_areaMore, areas.size() > size_t(kRowCount));

    const std::array<library::PageLine, 3> drops = library::monsterDropLines(monster);
    bool anyDrop = false;
    for (size_t j = 0; j < drops.size(); ++j) {
        // Each slot keeps its own row, unlike the packed area lines: drops in slots 0 and 2 fill
        // rows 0 and 2 and leave row 1 hidden.
        const bool shown = MonsterDataManager::getDropItem(monster, int32_t(j)) != -1;
        steps::setVisible(m_dropRows[j], shown);
        steps::setVisible(m_dropRowTexts[j], shown);
        if (shown)
            library_page::setLineText(m_dropRowTexts[j], drops[j]);
        anyDrop = anyDrop || shown;
    }
    // With no drop in the three slots the loop has hidden all their rows, so the first is brought
    // back for the text for none, as with the areas.
    if (!anyDrop) {
        steps::setVisible(m_dropRows[0], true);
        steps::setVisible(m_dropRowTexts[0], true);
        library_page::setNoneText(m_dropRowTexts[0]);
    }
    // Filling the rows does not touch the sections around them, so this decides which ones are
    // visible for the current sub-page.
    showSubPage();
}
