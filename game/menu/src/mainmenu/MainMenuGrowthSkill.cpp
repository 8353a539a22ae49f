// The growth screen's skill lists, status preview and skill detail.
#include "menu/mainmenu/MainMenuGrowthSkill.h"

#include <algorithm>
#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadCaptions.h"
#include "data/battle/SkillData.h"
#include "data/text/TextTable.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "save/party/PartyDataManager.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;

namespace {

// Drives the skill side of the growth screen: scrolling skill lists, a before-and-after status
// preview and a detail pane. GrowthSkillPanel::setValues hands the slot and levels to both list
// views and the status panel, then rebuilds them. A rebuild collects level skills followed by
// growth entries and refills the rows at once, while the item count and row visibility wait for a
// later update. The get view can also be browsed with a cursor, which moves a window of indexes
// over fixed rows instead of scrolling the list. Load must come before the slot animators, and
// resetCursor before the cursor window is used.
constexpr const char* kSkillIconSheet = "x0_cmn_skl_icon";
constexpr const char* kSkillIconName = "skill_icon";
constexpr int32_t kScrollCaption = 0x400067;
constexpr float kStickDeadZone = 0.15f;
// Scroll distance for one stickScroll call at a stick value of 1, not a distance per second.
constexpr float kStickScrollSpeed = 8.0f;
constexpr int32_t kSkillTypeText = 0x520012;
// Indexed by a skill record's type, so check the type with isCategory first.
constexpr const char* kCategoryPictures[growthmenu::kStatCount] = {"29_grw_skill_atk", "29_grw_skill_def",
                                                                   "29_grw_skill_spt", "29_grw_skill_tec"};

// A negative id gives null without asking the data, so the -1 that skillAt returns for no skill
// can be passed straight in.
const SkillRecord* skillRecord(int32_t skill) {
    const SkillData* skills = skill >= 0 ? SkillData::getInstance() : nullptr;
    return skills != nullptr ? skills->getSkill(skill) : nullptr;
}

const char* skillIconPath(const SkillRecord& skill) {
    const LayoutList* lists = LayoutList::getInstance();
    return lists != nullptr ? lists->findPath(kSkillIconName, skill.icon) : nullptr;
}

bool isCategory(int32_t category) {
    return category >= 0 && category < growthmenu::kStatCount;
}

// The row's animator of that name, made only when the row has none yet: the cursor animators are
// taken again at every browse, and making them anew would pile copies onto the row layouts.
vxgl::scl::CAnimatorBase* rowAnimator(ambrix::AXLayout* row, const char* name) {
    vxgl::scl::CAnimatorBase* found = row != nullptr ? row->findAnimator(name) : nullptr;
    return found != nullptr ? found : mainmenu::createAnimator(row, name);
}

// An id that is not valid leaves the string empty and so blanks the pane; callers that want to
// keep the old text must test the id themselves.
void setTextOfId(vxgl::scl::CPaneBase* pane, int32_t textId) {
    std::string text;
    if (TextTable::validTextId(textId) != -1)
        TextTable::copyText(textId, text);
    ambrix::setPaneText(pane, text.c_str());
}

} // namespace

// Starts at level 1 and adds one level for each point above the slot's starting distribution. With
// starts of 5, 5, 5, 5 and levels of 7, 5, 6, 5 the result is 1 + 2 + 0 + 1 + 0 = 4. A negative
// starting value counts as 0, so it cannot raise the level.
int32_t growthmenu::levelOf(int32_t slot, const GrowthLevels& levels) {
    int32_t level = 1;
    for (int32_t stat = 0; stat < kStatCount; ++stat)
        level += levels[size_t(stat)] - std::max(PartyDataManager::getStartDistributionValue(slot, stat), 0);
    return level;
}

// ---- the list base ----

MainMenuWinGrowthSkill::MainMenuWinGrowthSkill(ambrix::AXLayout* growthLayout) : m_growthLayout(growthLayout) {
    m_itemLayout = ambrix::AXLayout::create();
    m_listLayout = ambrix::AXLayout::create();
}

MainMenuWinGrowthSkill::~MainMenuWinGrowthSkill() {
    // The list goes before the two layouts it was made from.
    ambrix::deleteLayoutList(m_list);
    ambrix::deleteLayout(m_itemLayout);
    ambrix::deleteLayout(m_listLayout);
}

// Builds m_list from the two layouts and returns early if either is null. A non-null m_list
// therefore means both layouts exist, which update relies on when it tests only the list.
void MainMenuWinGrowthSkill::load(const char* itemName, const char* listName) {
    if (m_itemLayout == nullptr || m_listLayout == nullptr)
        return;
    m_itemLayout->load(itemName);
    m_itemLayout->loadExternal(itemName);
    // The item layout serves as the template for the rows, so its own root pane is hidden and does
    // not show beside them.
    steps::setVisible(m_itemLayout->getPane(0), false);
    m_listLayout->load(listName);
    m_list = ambrix::AXLayoutList::create(m_listLayout, m_itemLayout);
}

// Makes one in and one out animator per slot, in row order. It does nothing when both vectors are
// already filled, so repeated calls add no further animators, and it needs the list that load
// creates.
void MainMenuWinGrowthSkill::createSlotAnims() {
    if (!m_slotInAnims.empty() && !m_slotOutAnims.empty())
        return;
    m_slotInAnims.clear();
    m_slotOutAnims.clear();
    if (m_list == nullptr)
        return;
    m_list->loadTextureList(kSkillIconSheet);
    for (int32_t row = 0; row < m_list->getSlotCount(); ++row) {
        ambrix::AXLayout* item = m_list->getItemLayout(row);
        m_slotInAnims.push_back(mainmenu::createAnimator(item, "Tag_growth_slot2_in"));
        m_slotOutAnims.push_back(mainmenu::createAnimator(item, "Tag_growth_slot2_out"));
    }
}

void MainMenuWinGrowthSkill::collectLevelSkills() {
    m_levelSkills.clear();
    PartyDataManager::collectSkillsLearntBetween(m_slot, m_newLevel, m_levelSkills);
}

// Refreshes both halves of the list from m_slot, m_newLevel and m_levels, so those must be set
// beforehand. Without growth data the entries stay empty and only the level skills are listed.
void MainMenuWinGrowthSkill::collect() {
    collectLevelSkills();
    m_entries.clear();
    if (const GrowthSkillXml* growth = GrowthSkillXml::getInstance())
        growth->collectEntries(m_entries, m_slot, m_levels, false);
}

// List indexes run through the level skills first and then the growth entries. With 2 level skills
// and 3 entries, index 1 is a level skill and index 3 is entry 1. Returns -1 when no skill stands
// at the index.
int32_t MainMenuWinGrowthSkill::skillAt(int32_t index) const {
    if (index < 0)
        return -1;
    if (size_t(index) < m_levelSkills.size())
        return m_levelSkills[size_t(index)];
    const GrowthSkillEntry* entry = entryAt(index);
    return entry != nullptr ? entry->skill : -1;
}

// Null means that the index belongs to a level skill, is negative, or that there are no entries;
// fillExtras uses this to tell the two kinds of row apart.
const GrowthSkillEntry* MainMenuWinGrowthSkill::entryAt(int32_t index) const {
    if (index < 0 || size_t(index) < m_levelSkills.size() || m_entries.empty())
        return nullptr;
    // An index past the end is held at the last entry: with 2 level skills and 3 entries, index 9
    // gives min(7, 2) = 2. The empty test above keeps size() - 1 from wrapping round.
    const size_t entry = std::min(size_t(index) - m_levelSkills.size(), m_entries.size() - 1);
    return m_entries[entry];
}

// Fills the row with the item the list itself assigns to it at its present scroll, whereas
// refillRows passes fillRow an index from the cursor window.
void MainMenuWinGrowthSkill::fillSlot(int32_t row) {
    if (m_list != nullptr)
        fillRow(row, m_list->getItemIndex(row));
}

// Writes icon, name and then the subclass's extras into one row. When the index has no skill
// record the row keeps its old contents, so hiding surplus rows is left to update.
void MainMenuWinGrowthSkill::fillRow(int32_t row, int32_t index) {
    if (m_list == nullptr || (m_levelSkills.empty() && m_entries.empty()))
        return;
    ambrix::AXLayout* item = m_list->getItemLayout(row);
    const SkillRecord* skill = skillRecord(skillAt(index));
    if (item == nullptr || skill == nullptr)
        return;
    if (const char* path = skillIconPath(*skill)) {
        // The texture element is looked up before the change so that the pane is given a new
        // handle only when setItemTexture returns a different, non-null element.
        vxgl::scl::prvt::S_LAYOUT_TEXELEM* before = item->findTexture(kSkillIconName);
        vxgl::scl::prvt::S_LAYOUT_TEXELEM* icon = m_list->setItemTexture(row, path, kSkillIconName, true);
        if (icon != nullptr && icon != before)
            mainmenu::setPaneTextureHandle(mainmenu::findPane(item, "Tex_icn_skill_00"), icon);
    }
    setTextOfId(mainmenu::findPane(item, "Txt_skill_name_00"), skill->nameId);
    fillExtras(item, index);
}

void MainMenuWinGrowthSkill::showCategory(ambrix::AXLayout* row, int32_t skill) {
    const SkillRecord* record = skillRecord(skill);
    if (record != nullptr && isCategory(record->type))
        mainmenu::setPaneTexture(row, mainmenu::findPane(row, "Tex_grw_skill_00"), kCategoryPictures[record->type]);
}

// Refills the existing rows straight away but only marks the count, scroll and visibility as
// waiting, so rows do not appear or vanish while an out animation still plays.
void MainMenuWinGrowthSkill::rebuild() {
    collect();
    const int32_t rows = m_list != nullptr ? std::min(m_list->getSlotCount(), getCount()) : 0;
    for (int32_t row = 0; row < rows; ++row)
        fillSlot(row);
    m_refreshState = kRefreshWaiting;
}

// Applies a waiting refresh, refills changed rows and then advances the list and its layouts. The
// refresh is held back until no slot's out animation is playing.
void MainMenuWinGrowthSkill::update(float dt) {
    if (m_list == nullptr)
        return;
    if (m_refreshState == kRefreshWaiting &&
        std::none_of(m_slotOutAnims.begin(), m_slotOutAnims.end(), [](auto* a) { return steps::isPlaying(a); })) {
        // The scroll is read before the count changes and put back within the new limit. A list at
        // 300 whose new maximum is 120 ends at 120.
        const float scroll = m_list->getScroll();
        const int32_t count = getCount();
        m_list->setItemCount(count);
        m_list->setScroll(std::clamp(scroll, 0.0f, float(m_list->getScrollMax())));
        // Slots beyond the item count are hidden: with 6 slots and 3 items, rows 3 to 5 disappear.
        for (int32_t row = 0; row < m_list->getSlotCount(); ++row) {
            ambrix::AXLayout* item = m_list->getItemLayout(row);
            steps::setVisible(item != nullptr ? item->getPane(0) : nullptr, row < count);
        }
        m_refreshState = kRefreshIdle;
    }
    // Takes changed rows one at a time until a negative value says there are none left, refilling
    // each with the item it now stands for.
    for (int32_t row = m_list->popChangedRow(); row >= 0; row = m_list->popChangedRow())
        fillSlot(row);
    m_list->updateItems(dt);
    m_itemLayout->update(dt);
    m_listLayout->update(dt);
}

void MainMenuWinGrowthSkill::draw() {
    if (m_list != nullptr)
        m_list->drawItems();
    if (m_itemLayout != nullptr)
        m_itemLayout->draw();
    if (m_listLayout != nullptr)
        m_listLayout->draw();
}

// Calling this while already shown does nothing, so the in animations are not restarted. It also
// turns stick scrolling on, which showOut turns off again.
void MainMenuWinGrowthSkill::showIn() {
    if (m_shown)
        return;
    for (vxgl::scl::CAnimatorBase* in : m_slotInAnims)
        mainmenu::replay(in);
    m_shown = true;
    m_scrollEnabled = true;
}

void MainMenuWinGrowthSkill::showOut() {
    if (!m_shown)
        return;
    for (vxgl::scl::CAnimatorBase* out : m_slotOutAnims)
        mainmenu::replay(out);
    m_shown = false;
    m_scrollEnabled = false;
}

// Looks only at the set belonging to the latest change: the in animators after showIn, the out
// animators after showOut.
bool MainMenuWinGrowthSkill::isAnimating() const {
    const auto& anims = m_shown ? m_slotInAnims : m_slotOutAnims;
    return std::any_of(anims.begin(), anims.end(), [](auto* a) { return steps::isPlaying(a); });
}

// Ignores the frame time, so the step depends on the number of calls. From a scroll of 100, a y of
// 0.5 gives 100 - 8 * 0.5 = 96, and a negative y moves further down the list. The result is kept
// between 0 and the list's maximum.
void MainMenuWinGrowthSkill::stickScroll(float) {
    if (!m_scrollEnabled || m_list == nullptr)
        return;
    // The list holds more entries than its rows show exactly when it can scroll (its slots count
    // one row more than the area shows, for the row coming in).
    const int32_t caption = m_list->getScrollMax() > 0 ? kScrollCaption : -1;
    float x = 0.0f;
    float y = 0.0f;
    readLeftStick(x, y, caption, kStickDeadZone);
    if (y == 0.0f)
        return;
    m_list->setScroll(std::clamp(m_list->getScroll() - kStickScrollSpeed * y, 0.0f, float(m_list->getScrollMax())));
}

void MainMenuWinGrowthSkill::resetScroll() {
    if (m_list != nullptr)
        m_list->setScroll(0.0f);
}

// Drops the waiting count, scroll and visibility change, since update acts only on
// kRefreshWaiting. The next rebuild sets that state again.
void MainMenuWinGrowthSkill::cancelRefresh() {
    m_refreshState = kRefreshCancelled;
}

// ---- the three lists ----

MainMenuWinGrowthLearnSkill::MainMenuWinGrowthLearnSkill(ambrix::AXLayout* growthLayout)
    : MainMenuWinGrowthSkill(growthLayout) {
    // The list must be loaded first, because createSlotAnims returns with nothing made when m_list
    // is null.
    load(kItemLayout, kListLayout);
    createSlotAnims();
}

void MainMenuWinGrowthLearnSkill::fillExtras(ambrix::AXLayout* row, int32_t index) {
    showCategory(row, skillAt(index));
}

// Loads its layouts here, when the list is opened; the learn list does the same work in its
// constructor.
void MainMenuWinGrowthResultSkillList::open() {
    load(kItemLayout, kListLayout);
    createSlotAnims();
    if (m_list != nullptr)
        m_list->setVisible(true);
}

void MainMenuWinGrowthResultSkillList::fillExtras(ambrix::AXLayout* row, int32_t index) {
    showCategory(row, skillAt(index));
}

MainMenuWinGrowthGetSkill::MainMenuWinGrowthGetSkill(ambrix::AXLayout* growthLayout)
    : MainMenuWinGrowthSkill(growthLayout) {
    // Only the layouts are loaded here; the slot animators are made by
    // GrowthSkillPanel::resetGetView.
    load(kItemLayout, kListLayout);
}

// Differs from the base version in the flag passed to collectEntries and in keeping m_entryCount
// up to date. The cursor and its window are left alone until resetCursor runs.
void MainMenuWinGrowthGetSkill::collect() {
    collectLevelSkills();
    m_entries.clear();
    if (const GrowthSkillXml* growth = GrowthSkillXml::getInstance())
        growth->collectEntries(m_entries, m_slot, m_levels, true);
    m_entryCount = getCount();
}

// Shows the four requirements and marks the row as gettable only if none is unmet. For
// requirements 10, -1, 5, -1 and levels 12, 0, 4, 0 the row reads 10, dash, 5 in the short colour,
// dash, and the icon is hidden. A level equal to the requirement is enough, and a level skill is
// gettable throughout.
void MainMenuWinGrowthGetSkill::fillExtras(ambrix::AXLayout* row, int32_t index) {
    const GrowthSkillEntry* entry = entryAt(index);
    bool gettable = true;
    for (int32_t stat = 0; stat < growthmenu::kStatCount; ++stat) {
        vxgl::scl::CPaneBase* pane = mainmenu::findPane(row, PaneName("Num_grw_point_%02d_00", stat));
        // A level skill, and a stat the entry asks nothing of (its requirement is -1), show a dash.
        const int32_t required = entry != nullptr ? entry->requirements[size_t(stat)] : -1;
        if (required < 0) {
            ambrix::setPaneText(pane, "-");
            ambrix::setPaneTextColor(pane, growthmenu::kPlainColour);
            continue;
        }
        const bool shortOf = m_levels[size_t(stat)] < required;
        ambrix::setPaneNumber(pane, required);
        ambrix::setPaneTextColor(pane, shortOf ? growthmenu::kShortColour : growthmenu::kPlainColour);
        gettable = gettable && !shortOf;
    }
    steps::setVisible(mainmenu::findPane(row, "grw_icon_get_00"), gettable);
}

// Puts the cursor at the top of a window of at most kWindowRows. The window runs from m_topIndex
// to m_bottomIndex inclusive and spans m_visibleRows entries. With no entries the bottom is -1, so
// refillRows has nothing to loop over.
void MainMenuWinGrowthGetSkill::resetCursor() {
    m_entryCount = getCount();
    m_visibleRows = std::min(m_entryCount, kWindowRows);
    m_topIndex = 0;
    m_bottomIndex = m_visibleRows - 1;
    m_cursor = 0;
}

// Takes a window row, not a list index, and gives null for a row that has no animators, for
// instance before the first beginBrowse.
vxgl::scl::CAnimatorBase* MainMenuWinGrowthGetSkill::cursorAnim(int32_t row, CursorAnim which) const {
    return row >= 0 && size_t(row) < m_cursorAnims.size() ? m_cursorAnims[size_t(row)][which] : nullptr;
}

void MainMenuWinGrowthGetSkill::stopCursorAnims(int32_t row) {
    for (int32_t a = 0; a < kCursorAnimCount; ++a)
        steps::stop(cursorAnim(row, CursorAnim(a)));
}

// Resets the window, gathers animators for its rows and starts the cursor on row 0. resetCursor
// has to come first because it sets m_visibleRows, the number of rows gathered.
void MainMenuWinGrowthGetSkill::beginBrowse() {
    if (m_entryCount == 0)
        return;
    resetCursor();
    m_cursorAnims.clear();
    for (int32_t row = 0; row < m_visibleRows; ++row) {
        ambrix::AXLayout* item = m_list != nullptr ? m_list->getItemLayout(row) : nullptr;
        m_cursorAnims.push_back({rowAnimator(item, "Tag_cursor_in"), rowAnimator(item, "Tag_cursor_out"),
                                 rowAnimator(item, "Tag_cursor_loop")});
    }
    resetScroll();
    refillRows();
    // While browsing, the cursor decides what the rows show, so the stick must not scroll the list
    // as well; endBrowse gives scrolling back.
    m_scrollEnabled = false;
    steps::stop(cursorAnim(0, kCursorOut));
    steps::stop(cursorAnim(0, kCursorLoop));
    mainmenu::replay(cursorAnim(0, kCursorIn));
    m_cursorLoopStarted = false;
}

// Called on each animate. It waits for the cursor's in animation to end, then starts the loop
// once; m_cursorLoopStarted keeps later calls from starting it again.
void MainMenuWinGrowthGetSkill::restartCursorLoop() {
    if (m_cursorAnims.empty() || m_cursorLoopStarted)
        return;
    const int32_t row = m_cursor - m_topIndex;
    if (steps::isPlaying(cursorAnim(row, kCursorIn)))
        return;
    steps::playLooped(cursorAnim(row, kCursorLoop));
    m_cursorLoopStarted = true;
}

// Moves the cursor and, if needed, the window. With 10 entries and 4 visible rows at 0 to 3, index
// 4 moves the window to 1 to 4 and the cursor stays on row 3. Going from 0 to 9 counts as a wrap
// and gives the window 6 to 9.
void MainMenuWinGrowthGetSkill::setBrowseCursor(int32_t index) {
    if (m_entryCount == 0)
        return;
    // Indexes are clamped, not wrapped: with 10 entries, 10 becomes 9. To wrap, the caller passes
    // the index of the other end.
    index = std::clamp(index, 0, m_entryCount - 1);
    const int32_t old = m_cursor;
    const int32_t oldRow = old - m_topIndex;
    // With two entries each move between them also counts as a wrap, and with one entry so does
    // staying put. The window then comes out unchanged.
    const bool wrapped = (index == 0 && old == m_entryCount - 1) || (index == m_entryCount - 1 && old == 0);
    const bool scrolled = !wrapped && (index < m_topIndex || index > m_bottomIndex);
    m_cursor = index;
    if (wrapped || scrolled) {
        if (index < m_topIndex || (wrapped && index == 0)) {
            m_topIndex = index;
            m_bottomIndex = index + m_visibleRows - 1;
        } else {
            m_bottomIndex = index;
            m_topIndex = index - m_visibleRows + 1;
        }
        refillRows();
    }
    const int32_t row = m_cursor - m_topIndex;
    stopCursorAnims(row);
    mainmenu::replay(cursorAnim(row, kCursorIn));
    m_cursorLoopStarted = false;
    // After a scroll by one step the cursor sits on the same row as before, so an out animation
    // there would fight the in animation just started.
    if (scrolled || row == oldRow)
        return;
    // After a wrap the old row is the window's other end.
    const int32_t previous = wrapped ? (row == 0 ? m_visibleRows - 1 : 0) : oldRow;
    stopCursorAnims(previous);
    mainmenu::replay(cursorAnim(previous, kCursorOut));
}

// Row numbers are offsets from the window's top: with a window of 6 to 9, index 6 goes to row 0
// and index 9 to row 3. The list's own scroll does not follow the window, hence the explicit
// indexes.
void MainMenuWinGrowthGetSkill::refillRows() {
    for (int32_t index = m_topIndex; index <= m_bottomIndex; ++index)
        fillRow(index - m_topIndex, index);
}

void MainMenuWinGrowthGetSkill::endBrowse() {
    if (m_entryCount == 0)
        return;
    // Browsing filled the rows from the cursor window, so they are filled again from the list's
    // own row mapping before scrolling is allowed.
    const int32_t rows = m_list != nullptr ? std::min(m_entryCount, m_list->getSlotCount()) : 0;
    for (int32_t row = 0; row < rows; ++row)
        fillSlot(row);
    m_scrollEnabled = true;
    const int32_t row = m_cursor - m_topIndex;
    steps::stop(cursorAnim(row, kCursorIn));
    steps::stop(cursorAnim(row, kCursorLoop));
    mainmenu::replay(cursorAnim(row, kCursorOut));
    // Marked as started although no loop plays, so that restartCursorLoop does not bring the
    // cursor back after its out animation.
    m_cursorLoopStarted = true;
}

// ---- the status preview ----

GrowthStatusPanel::GrowthStatusPanel(ambrix::AXLayout* growthLayout) : m_layout(growthLayout) {
    // Index 0 of both pane arrays is the level; preview figure k sits at index k + 1.
    for (int32_t f = 0; f < kFigureCount; ++f) {
        m_beforePanes[size_t(f)] = mainmenu::findPane(m_layout, PaneName("Num_grw_stt_bk_%s", kFigureTags[f]));
        m_afterPanes[size_t(f)] = mainmenu::findPane(m_layout, PaneName("Num_grw_stt_b_%s", kFigureTags[f]));
    }
    m_arrowPane = mainmenu::findPane(m_layout, "grw_stt_txt_arw");
}

// Shows the member's level and figures without the fragment bonus, and beside them what the chosen
// levels would bring. The second column and its arrow appear only when the previewed level differs
// from the present one.
void GrowthStatusPanel::refresh() {
    const PartyMember* member = UserDataParty::getMember(m_slot);
    if (member == nullptr)
        return;
    int32_t before[PartyMember::kPreviewFigures];
    ambrix::setPaneNumber(m_beforePanes[0], member->getLevel());
    for (int32_t k = 0; k < PartyMember::kPreviewFigures; ++k) {
        before[k] = member->getParam(PartyMember::kDerivedOffset + k) - member->getParam(PartyMember::kFragmentBonusOffset + k);
        ambrix::setPaneNumber(m_beforePanes[size_t(k + 1)], before[k]);
    }
    int32_t after[PartyMember::kPreviewFigures];
    const int32_t level = member->previewGrowth(m_currentLevels.data(), after);
    const bool changed = level != member->getLevel();
    steps::setVisible(m_arrowPane, changed);
    for (vxgl::scl::CPaneBase* pane : m_afterPanes)
        steps::setVisible(pane, changed);
    if (!changed)
        return;
    ambrix::setPaneNumber(m_afterPanes[0], level);
    for (int32_t k = 0; k < PartyMember::kPreviewFigures; ++k) {
        const int32_t newFigure = after[k] - member->getParam(PartyMember::kFragmentBonusOffset + k);
        // The level pane shows the new level itself, but these panes show the difference. A
        // derived value of 150 with a bonus of 30 gives 120 before; a preview of 165 gives 135, so
        // 15 is shown.
        ambrix::setPaneNumber(m_afterPanes[size_t(k + 1)], newFigure - before[k], true);
    }
}

// ---- the panel ----

GrowthSkillPanel::GrowthSkillPanel(ambrix::AXLayout* growthLayout)
    : m_statusPanel(std::make_unique<GrowthStatusPanel>(growthLayout)),
      m_getView(std::make_unique<MainMenuWinGrowthGetSkill>(growthLayout)),
      m_learnView(std::make_unique<MainMenuWinGrowthLearnSkill>(growthLayout)) {
    // A plain pointer to one of the two owned views. It has to agree with m_viewIndex, so
    // switchView changes both together.
    m_shownView = m_learnView.get();
}

GrowthSkillPanel::~GrowthSkillPanel() = default;

// Run this once the get view's entries are collected, since the cursor window is sized from their
// count.
void GrowthSkillPanel::resetGetView() {
    m_getView->resetCursor();
    m_getView->createSlotAnims();
}

// Both views are updated, not just the shown one, so that the outgoing view can finish its out
// animation and then apply its waiting refresh.
void GrowthSkillPanel::animate(float dt) {
    m_getView->restartCursorLoop();
    m_getView->update(dt);
    m_learnView->update(dt);
}

void GrowthSkillPanel::stickScroll(float dt) {
    m_shownView->stickScroll(dt);
}

void GrowthSkillPanel::draw() {
    m_getView->draw();
    m_learnView->draw();
}

void GrowthSkillPanel::showIn() {
    m_shownView->showIn();
}

void GrowthSkillPanel::showOut() {
    m_shownView->showOut();
}

// Browsing exists only in the get view; with the learn view showing, this and the other browse
// calls do nothing, and currentSkill and entryCount give -1.
void GrowthSkillPanel::beginBrowse() {
    if (m_viewIndex == kGetView)
        m_getView->beginBrowse();
}

void GrowthSkillPanel::endBrowse() {
    if (m_viewIndex == kGetView)
        m_getView->endBrowse();
}

void GrowthSkillPanel::setBrowseCursor(int32_t index) {
    if (m_viewIndex == kGetView)
        m_getView->setBrowseCursor(index);
}

int32_t GrowthSkillPanel::currentSkill() const {
    return m_viewIndex == kGetView ? m_getView->currentSkill() : -1;
}

int32_t GrowthSkillPanel::entryCount() const {
    return m_viewIndex == kGetView ? m_getView->getEntryCount() : -1;
}

bool GrowthSkillPanel::isAnimating() const {
    return m_shownView->isAnimating();
}

// The old view is sent out before m_shownView changes, as the pointer is the only link to it here.
// Without animate the new view stays out until showIn is called.
void GrowthSkillPanel::switchView(bool animate) {
    m_viewIndex = (m_viewIndex + 1) % 2;
    m_shownView->showOut();
    m_shownView = m_viewIndex == kGetView ? static_cast<MainMenuWinGrowthSkill*>(m_getView.get()) : m_learnView.get();
    if (animate)
        m_shownView->showIn();
}

// Values go to the views before either rebuild, because collect reads the slot, levels and new
// level. The old level comes from the stored distribution and the new one from the current
// distribution.
void GrowthSkillPanel::setValues(int32_t slot, const GrowthLevels& stored, const GrowthLevels& current) {
    const int32_t oldLevel = growthmenu::levelOf(slot, stored);
    const int32_t newLevel = growthmenu::levelOf(slot, current);
    for (MainMenuWinGrowthSkill* view : {static_cast<MainMenuWinGrowthSkill*>(m_getView.get()),
                                         static_cast<MainMenuWinGrowthSkill*>(m_learnView.get())}) {
        view->setSlot(slot);
        view->setLevels(current);
        view->setLevelRange(oldLevel, newLevel);
    }
    m_statusPanel->setSlot(slot);
    m_statusPanel->setLevels(stored, current);
    m_getView->rebuild();
    m_learnView->rebuild();
    m_statusPanel->refresh();
}

// Affects only the shown view; a refresh waiting in the other view still goes ahead.
void GrowthSkillPanel::cancelRefresh() {
    m_shownView->cancelRefresh();
}

void GrowthSkillPanel::resetScroll() {
    m_getView->resetScroll();
    m_learnView->resetScroll();
}

// ---- the detail pane ----

GrowthSkillDetail::~GrowthSkillDetail() {
    ambrix::deleteLayout(m_layout);
}

// If the layout cannot be loaded, no pane or animator is looked up, and update and draw then skip
// their work.
void GrowthSkillDetail::load() {
    m_layout = mainmenu::loadLayout(kLayout);
    if (m_layout == nullptr)
        return;
    m_nameBase = mainmenu::findPane(m_layout, "Tex_skillname_base");
    m_icon = mainmenu::findPane(m_layout, "Tex_skill_icon_00");
    m_type = mainmenu::findPane(m_layout, "Txt_skill_type_00");
    m_name = mainmenu::findPane(m_layout, "Txt_skill_name_00");
    m_explanation = mainmenu::findPane(m_layout, "Txt_skill_exp_00");
    m_in = mainmenu::createAnimator(m_layout, "Tag_skill_exp_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_skill_exp_out");
    m_layout->loadExternal(kSkillIconSheet);
}

// Fills the pane from the skill's record. Without a record only the name and explanation are
// cleared; the icon, type and colour base keep what they showed.
void GrowthSkillDetail::show(int32_t skill) {
    const SkillRecord* record = skillRecord(skill);
    if (record == nullptr) {
        ambrix::setPaneText(m_name, "");
        ambrix::setPaneText(m_explanation, "");
        return;
    }
    if (const char* path = skillIconPath(*record))
        mainmenu::setPaneTexture(m_layout, m_icon, path);
    if (isCategory(record->type)) {
        // The type texts lie in sequence from kSkillTypeText: type 2 uses 0x520014 and the picture
        // colorbase_skill_02.
        setTextOfId(m_type, kSkillTypeText + record->type);
        mainmenu::setPaneTexture(m_layout, m_nameBase, PaneName("colorbase_skill_%02d", record->type));
    }
    // The id is tested here as well because setTextOfId would blank the pane for one that is not
    // valid; this way the earlier text stays.
    if (TextTable::validTextId(record->nameId) != -1)
        setTextOfId(m_name, record->nameId);
    if (TextTable::validTextId(record->comment) != -1)
        setTextOfId(m_explanation, record->comment);
}

// The opposite animator is stopped first so that the two do not drive the same layout at once;
// showOut mirrors this.
void GrowthSkillDetail::showIn() {
    steps::stopIfPlaying(m_out);
    mainmenu::replay(m_in);
}

void GrowthSkillDetail::showOut() {
    steps::stopIfPlaying(m_in);
    mainmenu::replay(m_out);
}

bool GrowthSkillDetail::isOutPlaying() const {
    return steps::isPlaying(m_out);
}

void GrowthSkillDetail::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void GrowthSkillDetail::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}
