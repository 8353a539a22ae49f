// The status screen's select window and member pages.
#include "menu/mainmenu/MainMenuWinStatus.h"

#include <algorithm>
#include <cstdio>

#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/rules/PartySkillQueries.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SeRequest.h"
#include "data/screens/StatusPanelPanes.h"
#include "menu/FragmentUtil.h"
#include "menu/MenuConstants.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "menu/mainmenu/MenuReleaseConditions.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;

namespace {

constexpr int32_t kButtonL1 = 4;
constexpr int32_t kButtonR1 = 7;
constexpr int32_t kFigureCount = 6;
// The figures leave out the equipment parts (parameters 25 to 30) and show them beside.
const std::vector<int32_t> kFigureSources = {PartyMember::kBaseOffset, PartyMember::kBranchBonusOffset,
                                             PartyMember::kPermanentOffset};
// Figure k has its equipment part at parameter 25 + k: HP at 25, MP at 26, attack at 27, and so on
// to luck at 30.
constexpr int32_t kEquipmentOffset = 25;

// The "grw" mark: a member in the party with a party number has new growth points.
bool growthIsNew() {
    std::vector<PartyMember*> members;
    UserDataParty::collectJoinedMembers(members);
    for (const PartyMember* member : members)
        if (member->getSlot() >= 0 && member->getGPGainFlag())
            return true;
    return false;
}

} // namespace

// ---- select entries ----

StatusSelectEntry::StatusSelectEntry(ambrix::AXLayout* layout, int32_t key) : m_key(key) {
    // The key indexes kTags without a range check, so it has to come from a loop over the list's
    // own entries, as in StatusSelectList.
    const char* tag = StatusSelectList::kTags[key];
    m_newPane = mainmenu::findPane(layout, PaneName("new_%s", tag));
    // Needs m_newPane, so it follows the lookup.
    refreshNew();
    m_in = mainmenu::createAnimator(layout, PaneName("Tag_mm_%s_in", tag));
    m_out = mainmenu::createAnimator(layout, PaneName("Tag_mm_%s_out", tag));
    m_loop = mainmenu::createAnimator(layout, PaneName("Tag_mm_%s_loop", tag));
    m_enter = mainmenu::createAnimator(layout, PaneName("Tag_mm_%s_enter", tag));
}

// Key 0 takes its mark from growth points, any other key from new fragments. Nothing updates the
// mark by itself, so the list asks again through refreshNewMarks when the window opens.
void StatusSelectEntry::refreshNew() {
    m_isNew = m_key == 0 ? growthIsNew() : FragmentUtil::hasNewFragment();
    steps::setVisible(m_newPane, m_isNew);
}

// The guard keeps a second call from restarting the in animation of an entry that is already lit.
// The loop, out and in animations are stopped first so that no leftover runs against the new one;
// animate takes over from kIn.
void StatusSelectEntry::select() {
    if (m_selected)
        return;
    m_selected = true;
    for (vxgl::scl::CAnimatorBase* animation : {m_loop, m_out, m_in})
        steps::stopIfPlaying(animation);
    mainmenu::replay(m_in);
    m_animState = kIn;
}

void StatusSelectEntry::deselect() {
    if (!m_selected)
        return;
    m_selected = false;
    for (vxgl::scl::CAnimatorBase* animation : {m_loop, m_out, m_in})
        steps::stopIfPlaying(animation);
    mainmenu::replay(m_out);
    // Leaving kIn here keeps animate from starting the loop on an entry that was left before its
    // in animation had ended.
    m_animState = kOut;
}

// Waits in kIn until the in animation has run out, then starts the loop. Moving to kLoop closes
// the branch, so the loop is not restarted on the next frame.
void StatusSelectEntry::animate(float) {
    if (m_animState == kIn && !steps::isPlaying(m_in)) {
        m_animState = kLoop;
        steps::stopIfPlaying(m_in);
        steps::stop(m_loop);
        steps::playLooped(m_loop);
    }
}

// ---- the selector ----

StatusSelectList::StatusSelectList(ambrix::AXLayout* layout) {
    // All keys get an entry, released or not, so that pad row, entry index and key stay the same
    // number.
    for (int32_t key = 0; key < kEntryCount; ++key)
        m_entries.push_back(std::make_unique<StatusSelectEntry>(layout, key));
    bool released[kEntryCount] = {};
    for (int32_t key = 0; key < kEntryCount; ++key) {
        released[key] = isStatusItemReleased(key);
        for (const char* format : {"Null_mm_%s_cursor", "Null_mm_%s", "mm_box_true_%s"})
            steps::setVisible(mainmenu::findPane(layout, PaneName(format, kTags[key])), released[key]);
    }
    if (!released[0] && !released[1])
        steps::setVisible(mainmenu::findPane(layout, "Null_mm_emp"), false);

    m_pad = std::make_unique<PadConStrID>();
    m_pad->setButtonText(ambrix::AXPadController::kOptionCancel, true, mainmenu::kCaptionCancel);
    m_pad->setRows(kEntryCount, mainmenu::kCaptionDirections);
    // All rows start enabled and decidable; the loop further down disables the unreleased ones.
    for (int32_t row = 0; row < kEntryCount; ++row) {
        m_pad->enableCell(0, row);
        m_pad->setCellDecidable(0, row);
    }
    m_pad->setCursor(m_cursor);
    // The start row is pushed past unreleased rows. From 0, with rows 0 and 1 unreleased and row 2
    // released, it goes to 1 at p = 0, to 2 at p = 1, and stays at 2.
    int32_t start = m_cursor;
    int32_t count = 0;
    for (int32_t p = 0; p < kEntryCount; ++p) {
        if (released[p]) {
            m_anyReleased = true;
            ++count;
        } else {
            m_pad->disableCell(0, p);
            if (p <= start)
                ++start;
        }
    }
    // With one released row at most there is nowhere to move to.
    if (count <= 1)
        m_pad->setOption(ambrix::AXPadController::kOptionVertical, false);
    // When nothing is released, start may have run past the last row, so neither the pad nor
    // m_cursor takes it and the decide caption is left unset.
    if (m_anyReleased) {
        m_pad->setCursor(start);
        m_pad->setButtonText(ambrix::AXPadController::kOptionDecide, true, mainmenu::kCaptionDecide);
        m_cursor = start;
    }
}

StatusSelectList::~StatusSelectList() = default;

// Gives -1 when the cursor lies outside the entries.
int32_t StatusSelectList::getSelectedKey() const {
    return m_cursor >= 0 && m_cursor < int32_t(m_entries.size()) ? m_entries[size_t(m_cursor)]->getKey() : -1;
}

// The pad moves its own row first; the highlight follows when the result says so. The result is
// kept for getLastResult, which lets a caller read it again without updating the pad twice.
int32_t StatusSelectList::input(float dt) {
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == ambrix::AXPadController::kResultMoved)
        moveHighlight(m_pad->getRow());
    return m_lastResult;
}

// An index out of range leaves the old entry lit. Both entries are changed before m_cursor,
// because the old value is needed to find the one to deselect.
void StatusSelectList::moveHighlight(int32_t index) {
    if (index < 0 || index >= int32_t(m_entries.size()))
        return;
    if (m_cursor >= 0 && m_cursor < int32_t(m_entries.size()))
        m_entries[size_t(m_cursor)]->deselect();
    m_entries[size_t(index)]->select();
    m_cursor = index;
}

void StatusSelectList::highlightCursor() {
    if (m_cursor >= 0 && m_cursor < int32_t(m_entries.size()))
        m_entries[size_t(m_cursor)]->select();
}

void StatusSelectList::unhighlightCursor() {
    if (m_cursor >= 0 && m_cursor < int32_t(m_entries.size()))
        m_entries[size_t(m_cursor)]->deselect();
}

void StatusSelectList::refreshNewMarks() {
    for (const auto& entry : m_entries)
        entry->refreshNew();
}

void StatusSelectList::animate(float dt) {
    for (const auto& entry : m_entries)
        entry->animate(dt);
}

// ---- the select window ----

MainMenuWinStatusSelect::MainMenuWinStatusSelect() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load(kLayout);
    m_in = mainmenu::createAnimator(m_layout, "Tag_statusmenu_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_statusmenu_out");
    m_list = std::make_unique<StatusSelectList>(m_layout);
}

MainMenuWinStatusSelect::~MainMenuWinStatusSelect() {
    // The list holds panes and animators that come from the layout, so it goes before the layout
    // is deleted.
    m_list.reset();
    ambrix::deleteLayout(m_layout);
}

// Step 1 tells animate to light the cursor's entry once the in animation is over, and phase 0
// makes isBusy watch that animation. On a window that is already open, the call does no more than
// withdraw a finish request.
void MainMenuWinStatusSelect::open() {
    if (!m_open) {
        steps::stopIfPlaying(m_out);
        mainmenu::replay(m_in);
        m_list->refreshNewMarks();
        m_open = true;
        m_entryShown = false;
        m_phase = 0;
        m_step = 1;
    }
    m_finishedRequest = false;
}

// With true, the window reports isFinished after its out animation and the registry then destroys
// it; with false it stays and can be opened again. The request is stored even when the window is
// already closed, so a later close(true) still lets it go.
void MainMenuWinStatusSelect::close(bool finishedRequest) {
    if (m_open) {
        steps::stopIfPlaying(m_in);
        m_list->unhighlightCursor();
        mainmenu::replay(m_out);
        m_open = false;
        m_phase = 1;
        // Takes animate out of step 1. Otherwise, closing during the in animation would light the
        // entry while the window is going out, as m_in has just been stopped.
        m_step = 2;
    }
    m_finishedRequest = finishedRequest;
}

bool MainMenuWinStatusSelect::isBusy() const {
    if (m_phase == 0)
        return steps::isPlaying(m_in);
    return (m_phase == 1 || m_phase == 2) && steps::isPlaying(m_out);
}

bool MainMenuWinStatusSelect::isFinished() const { return !isBusy() && m_finishedRequest; }

void MainMenuWinStatusSelect::animate(float dt) {
    // m_entryShown limits this to one time per opening; later highlights come from moveHighlight.
    if (m_step == 1 && !steps::isPlaying(m_in) && !m_entryShown) {
        m_list->highlightCursor();
        m_entryShown = true;
    }
    if (m_layout != nullptr)
        m_layout->update(dt);
    m_list->animate(dt);
}

void MainMenuWinStatusSelect::draw(MainMenuWindowRegistry&) {
    if (m_layout != nullptr)
        m_layout->draw();
}

int32_t MainMenuWinStatusSelect::input(float dt) { return m_list->input(dt); }
int32_t MainMenuWinStatusSelect::getLastResult() const { return m_list->getLastResult(); }
int32_t MainMenuWinStatusSelect::getSelectedKey() const { return m_list->getSelectedKey(); }

// ---- the member pages ----

MainMenuWinStatus::MainMenuWinStatus(ambrix::AXLayout* layout, MainMenuWindowRegistry* registry)
    : m_layout(layout) {
    // The layout is borrowed: the registry passes in the one that MainMenuWinStatusSelect owns and
    // deletes, so there is no delete in this class.
    if (m_layout != nullptr)
        m_layout->loadExternal(MainMenuWinStatusSelect::kLayout);
    std::vector<PartyMember*> members;
    UserDataParty::collectJoinedMembers(members);
    // m_partyNumbers and m_pages run in parallel: page i shows the member with number
    // m_partyNumbers[i]. Without a layout the numbers are collected but no pages are made.
    for (const PartyMember* member : members)
        m_partyNumbers.push_back(member->getSlot());
    if (m_layout != nullptr)
        for (int32_t number : m_partyNumbers)
            m_pages.push_back(std::make_unique<StatusPanelPanes>(*m_layout, number));
    if (!m_pages.empty()) {
        const int32_t shown = m_partyNumbers[size_t(m_currentPage)];
        // Runs over all party numbers, not just those with a page, so the roots of members who
        // have not joined are hidden too. With numbers 0 and 2 and page 0 current, root 00 is the
        // one left alone.
        for (int32_t n = 0; n < UserDataParty::kSlotCount; ++n)
            if (n != shown)
                steps::setVisible(mainmenu::findPane(m_layout, PaneName("Root_status_pc_%02d", n)), false);
        for (int32_t i = 0; i < getPageCount(); ++i)
            fillPage(i);
    }
    m_background = registry != nullptr ? registry->getStatusBackGround() : nullptr;
    // createTabs builds a new tab bar, which has no position from the old one, so the anchoring
    // has to come second.
    if (m_background != nullptr) {
        m_background->createTabs(m_partyNumbers);
        m_background->anchorTabs(m_layout);
    }
}

MainMenuWinStatus::~MainMenuWinStatus() = default;

// Turns a party number into a page index, or -1. Negative numbers are refused even if listed,
// since a joined member may have no party number and must not be matched by it.
int32_t MainMenuWinStatus::findPage(int32_t number) const {
    const auto found = std::find(m_partyNumbers.begin(), m_partyNumbers.end(), number);
    return number >= 0 && found != m_partyNumbers.end() ? int32_t(found - m_partyNumbers.begin()) : -1;
}

// Pads to three digits so that the figures line up: 5 gives "+  5" and 120 gives "+120". Zero and
// negative values give an empty text, which blanks the pane.
std::string MainMenuWinStatus::bonusText(int32_t value) {
    char text[32] = "";
    if (value > 0)
        std::snprintf(text, sizeof text, "+%3d", value);
    return text;
}

// Turns skill effect codes into one texture name for each of four slots. The codes first set
// single slots, then the two lifts raise whole rows, and what is still empty becomes plain. The
// lifts wait until all codes are read, so their place in the list does not matter.
std::array<std::string, 4> MainMenuWinStatus::gradeNames(const std::vector<int32_t>& codes) {
    constexpr const char* kResist = "stt_eval_00";
    constexpr const char* kWeak = "stt_eval_01";
    constexpr const char* kSuperWeak = "stt_eval_02";
    constexpr const char* kPlain = "stt_eval_03";
    constexpr const char* kSuperResist = "stt_eval_04";
    constexpr const char* kImmune = "stt_eval_05";
    std::array<std::string, 4> slots;
    bool liftA = false;
    bool liftB = false;
    for (int32_t code : codes) {
        if (code == 8) {
            liftA = true;
        } else if (code == 9) {
            liftB = true;
        } else if (code >= 18 && code <= 33) {
            // Four codes per weapon kind: resist, super-resist, weak, super-weak.
            static constexpr const char* kByKind[4] = {kResist, kSuperResist, kWeak, kSuperWeak};
            // Code 23 is 5 past 18: 5 / 4 picks slot 1 and 5 % 4 picks super-resist. A later code
            // for the same slot replaces an earlier one.
            slots[size_t((code - 18) / 4)] = kByKind[(code - 18) % 4];
        } else if (code >= 34 && code <= 37) {
            slots[size_t(code - 34)] = kImmune;
        }
    }
    // liftA turns weak, super-weak and empty slots into resist; liftB runs after it and raises all
    // but immune to super-resist. So weak, empty, immune, super-weak becomes resist, resist,
    // immune, resist with liftA, and super-resist in place of each resist with both.
    for (std::string& slot : slots) {
        if (liftA && slot != kSuperResist && slot != kImmune)
            slot = kResist;
        if (liftB && slot != kImmune)
            slot = kSuperResist;
        if (slot.empty())
            slot = kPlain;
    }
    return slots;
}

float MainMenuWinStatus::graphFactor(int32_t level) {
    return menu_constants::statusEvaluationRamp(float(level));
}

// Writes the member's current data into the panes of one page. It runs for all pages at
// construction and again in showPage, so a page shows changes made since it was last seen.
void MainMenuWinStatus::fillPage(int32_t index) {
    if (index < 0 || index >= getPageCount())
        return;
    const StatusPanelPanes& page = *m_pages[size_t(index)];
    PartyMember* member = UserDataParty::getMember(page.getPanel());
    if (page.getPanel() < 0 || member == nullptr) {
        steps::setVisible(page.getValue(StatusPanelPanes::VALUE_PANEL_ROOT), false);
        steps::setVisible(page.getEvaluation(StatusPanelPanes::kEvaluationAttributeRoot), false);
        steps::setVisible(page.getGraph(0), false);
        return;
    }
    fillValues(page, *member);
    fillGrades(page, *member);
    fillGraph(page, *member);
}

void MainMenuWinStatus::fillValues(const StatusPanelPanes& page, PartyMember& member) {
    using P = StatusPanelPanes;
    // Has to come before the reads below, so that the totals and equipment parts are taken from
    // recalculated parameters. This is why the member is not const here.
    member.recalcParams();
    int32_t figures[kFigureCount];
    for (int32_t k = 0; k < kFigureCount; ++k)
        figures[k] = member.getStatTotal(k, kFigureSources);
    auto bonus = [&](int32_t k) { return bonusText(member.getParam(kEquipmentOffset + k)); };
    ambrix::setPaneNumber(page.getValue(P::VALUE_HP), figures[0]);
    // The HP_MAX and MP_MAX panes take the equipment bonus text, while the totals go to the HP and
    // MP panes.
    ambrix::setPaneText(page.getValue(P::VALUE_HP_MAX), bonus(0).c_str());
    ambrix::setPaneNumber(page.getValue(P::VALUE_MP), figures[1]);
    ambrix::setPaneText(page.getValue(P::VALUE_MP_MAX), bonus(1).c_str());
    ambrix::setPaneNumber(page.getValue(P::VALUE_LEVEL), member.getLevel());
    static constexpr int32_t kFigurePanes[4][2] = {{P::VALUE_ATTACK, P::VALUE_ATTACK_BONUS},
                                                   {P::VALUE_DEFENCE, P::VALUE_DEFENCE_BONUS},
                                                   {P::VALUE_SPEED, P::VALUE_SPEED_BONUS},
                                                   {P::VALUE_LUCK, P::VALUE_LUCK_BONUS}};
    // Figures 0 and 1 are HP and MP, already written, so row i stands for figure i + 2: attack is
    // figure 2 with its bonus from parameter 27.
    for (int32_t i = 0; i < 4; ++i) {
        ambrix::setPaneNumber(page.getValue(kFigurePanes[i][0]), figures[i + 2]);
        ambrix::setPaneText(page.getValue(kFigurePanes[i][1]), bonus(i + 2).c_str());
    }
}

void MainMenuWinStatus::fillGrades(const StatusPanelPanes& page, const PartyMember& member) {
    std::vector<int32_t> codes;
    PartySkillQueries::collectSkillEffects(member, codes);
    const std::array<std::string, 4> names = gradeNames(codes);
    // gradeNames returns four names, so kEvaluationTextureCount must not go above 4.
    for (int32_t slot = 0; slot < StatusPanelPanes::kEvaluationTextureCount; ++slot)
        mainmenu::setPaneTexture(m_layout, page.getEvaluation(slot), names[size_t(slot)].c_str());
}

void MainMenuWinStatus::fillGraph(const StatusPanelPanes& page, const PartyMember& member) {
    std::vector<int32_t> levels;
    member.getDistribution(levels);
    // Guarantees the four entries read below; missing levels count as 0.
    levels.resize(4, 0);
    const float x[4] = {graphFactor(levels[0]), graphFactor(levels[1]), graphFactor(levels[2]),
                        graphFactor(levels[3])};
    // Up "atk" (0), down "def" (1), right "spt" (2), left "tec" (3).
    const float sizes[4][2] = {{x[3], x[0]}, {x[2], x[0]}, {x[2], x[1]}, {x[3], x[1]}};
    // A quarter's width comes from its left or right level and its height from its up or down
    // level: quarter 0 is left by up, quarter 2 right by down. Graph pane 0 is the root that
    // fillPage hides, hence q + 1.
    for (int32_t q = 0; q < 4; ++q)
        if (vxgl::scl::CPaneBase* gauge = page.getGraph(q + 1))
            gauge->setScale(sizes[q][0], sizes[q][1]);
}

// Brings in one page and sends out the current one. From page 0 to page 1 of three, page 1 plays
// in, page 0 plays out and page 2 is hidden.
void MainMenuWinStatus::showPage(int32_t index) {
    if (m_pages.empty() || index < 0 || index >= getPageCount())
        return;
    fillPage(index);
    const StatusPanelPanes& shown = *m_pages[size_t(index)];
    steps::setVisible(shown.getValue(StatusPanelPanes::VALUE_PANEL_ROOT), true);
    if (index != m_currentPage && m_currentPage >= 0 && m_currentPage < getPageCount())
        mainmenu::replay(m_pages[size_t(m_currentPage)]->getOutAnimation());
    mainmenu::replay(shown.getInAnimation());
    // The outgoing page is left visible, or its out animation could not be seen. It is hidden by a
    // later call, once it is neither the old nor the new page.
    for (int32_t i = 0; i < getPageCount(); ++i)
        if (i != index && i != m_currentPage)
            steps::setVisible(m_pages[size_t(i)]->getValue(StatusPanelPanes::VALUE_PANEL_ROOT), false);
    // Set last, because the steps above still need the old page.
    m_currentPage = index;
}

void MainMenuWinStatus::switchPage(float) {
    if (getPageCount() < 2 || m_currentPage < 0 || m_currentPage >= getPageCount())
        return;
    // The background drops a switchCharacter call while a change is running, so turning the page
    // then would leave page and picture on different members.
    if (m_pages[size_t(m_currentPage)]->isAnimating() || (m_background != nullptr && m_background->isBusy()))
        return;
    int32_t next = m_currentPage;
    bool backwards = false;
    // Both directions wrap: with three pages, R1 goes from 2 to 0 and L1 from 0 to 2. R1 is tested
    // first and wins if both are pressed.
    if (checkPadButton(kButtonR1, 1, kPageCaption)) {
        next = m_currentPage + 1 < getPageCount() ? m_currentPage + 1 : 0;
    } else if (checkPadButton(kButtonL1, 1, kPageCaption)) {
        next = m_currentPage > 0 ? m_currentPage - 1 : getPageCount() - 1;
        backwards = true;
    }
    if (next == m_currentPage)
        return;
    // The direction is passed on by button, not by comparing numbers, so a wrap from the last page
    // to the first still moves forwards.
    showPage(next);
    if (m_background != nullptr)
        m_background->switchCharacter(m_partyNumbers[size_t(next)], backwards);
    SoundUtil::playSe(kPageSound);
}

void MainMenuWinStatus::open() {
    if (!m_open) {
        // The background shows a party number: its page. When no page shows it (that member has not
        // joined), the first page, and the background moves to that page's member.
        const int32_t page = m_background != nullptr ? findPage(m_background->getCharacterIndex()) : 0;
        // Set before showPage, which then sees no change of page and plays no out animation.
        m_currentPage = page >= 0 ? page : 0;
        showPage(m_currentPage);
        // For example, the background stands at 2 but the pages are for 0 and 1: page 0 is shown
        // and the background is sent to 0.
        if (page < 0 && m_background != nullptr && !m_partyNumbers.empty() && m_partyNumbers[0] >= 0)
            m_background->switchCharacter(m_partyNumbers[0], false);
        if (m_background != nullptr)
            m_background->anchorTabs(m_layout);
        m_open = true;
    }
    m_finishedRequest = false;
}

// The finish request is stored even when the pages are already closed, as in the select window.
void MainMenuWinStatus::close(bool finishedRequest) {
    if (m_open) {
        if (m_currentPage >= 0 && m_currentPage < getPageCount())
            mainmenu::replay(m_pages[size_t(m_currentPage)]->getOutAnimation());
        m_open = false;
    }
    m_finishedRequest = finishedRequest;
}
