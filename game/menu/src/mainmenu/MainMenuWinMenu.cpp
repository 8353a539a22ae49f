// The top menu's list window and its items.
#include "menu/mainmenu/MainMenuWinMenu.h"

#include "ambrix/input/AXPadController.h"
#include "ambrix/layout/AXLayout.h"
#include "data/text/PadConStrID.h"
#include "menu/FragmentUtil.h"
#include "menu/MissionManager.h"
#include "menu/library/LibraryData.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuTopQueries.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "menu/mainmenu/MenuReleaseConditions.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;

namespace {

// Shared by all the functions here and replaced as a whole by setMainMenuTopQueries(). A query in
// it may be unset, so onNoSaveMap() tests the pointer before calling it.
MainMenuTopQueries g_topQueries;

// Indexed by item number, so the order must agree with the item constants: "msn" stands at 1
// (kItemMission) and "db" at 4 (kItemDatabase). The tag goes into pane, animator and texture
// names, so changing one breaks those lookups.
constexpr const char* kItemTags[MainMenuTopItemList::kItemCount] = {"itm", "msn", "stt", "sav", "db", "cfg"};
// Items whose screens have a "new" mark rule.
constexpr int32_t kItemMission = 1;
constexpr int32_t kItemDatabase = 4;
// Field map types on which the game cannot be saved.
constexpr int32_t kFirstNoSaveMapType = 3;
constexpr int32_t kLastNoSaveMapType = 11;

constexpr int32_t kCaptionDirections = 0x40003E;
constexpr int32_t kCaptionDecide = 0x40003F;
constexpr int32_t kCaptionCancel = 0x400040;

// Stops at the first missing link (pane, stage or property) and gives null, which
// setStageTexture() later takes as "leave the pane alone".
vxgl::scl::prvt::S_LAYOUT_TEXELEM* stageTexture(const vxgl::scl::CPaneBase* pane, uint32_t stage) {
    const vxgl::scl::S_TEXTURE_STAGE* s = pane != nullptr ? pane->getTextureStage(stage, 0) : nullptr;
    return s != nullptr && s->property != nullptr ? s->property->getTextureHandle() : nullptr;
}

// A null texture is turned away along with a null pane, so putting back a picture that was not
// found in the first place changes nothing.
void setStageTexture(vxgl::scl::CPaneBase* pane, uint32_t stage, vxgl::scl::prvt::S_LAYOUT_TEXELEM* texture) {
    vxgl::scl::S_TEXTURE_STAGE* s =
        pane != nullptr && texture != nullptr ? pane->getTextureStage(stage, 0) : nullptr;
    if (s != nullptr && s->property != nullptr)
        s->property->setTextureHandle(texture);
}

// A texture name the layout does not hold leaves the pane as it was.
void showTexture(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, uint32_t stage,
                 const char* name) {
    if (layout != nullptr)
        setStageTexture(pane, stage, layout->findTexture(name));
}

// Both ends of the range count: types 3 and 11 forbid saving, 12 does not. Without a query the
// type is -1, below the range, so saving stays allowed.
bool onNoSaveMap() {
    const int32_t type = g_topQueries.fieldMapType != nullptr ? g_topQueries.fieldMapType() : -1;
    return type >= kFirstNoSaveMapType && type <= kLastNoSaveMapType;
}

// Inactive slots are passed over without a getMember() call, and the search ends at the first
// match. The test takes a reference, so null members are filtered out before it. With no active
// member the result is false.
template <class Test> bool anyPresentMember(Test test) {
    for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot) {
        const PartyMember* member =
            UserDataParty::isMemberActive(slot) ? UserDataParty::getMember(slot) : nullptr;
        if (member != nullptr && test(*member))
            return true;
    }
    return false;
}

void replayListAnimation(vxgl::scl::CAnimatorBase* animator) {
    steps::stop(animator);
    steps::playOnce(animator);
}

} // namespace

// Call this before the list is built: the list's constructor works out the item states and the
// decidable cells from these queries, and changing the queries does not update them.
void setMainMenuTopQueries(const MainMenuTopQueries& queries) {
    g_topQueries = queries;
}
const MainMenuTopQueries& getMainMenuTopQueries() {
    return g_topQueries;
}

// ---- one item ----

MainMenuTopItem::MainMenuTopItem(ambrix::AXLayout* layout, int32_t index) : m_index(index), m_layout(layout) {
    const char* tag = kItemTags[index];
    m_panes[kNew] = mainmenu::findPane(layout, PaneName("new_%s", tag));
    m_panes[kTrue1] = mainmenu::findPane(layout, PaneName("mn_icn_%s_true_1", tag));
    m_panes[kIcon] = mainmenu::findPane(layout, PaneName("mn_icn_%s", tag));
    m_panes[kTrue0] = mainmenu::findPane(layout, PaneName("mn_icn_%s_true_0", tag));
    m_panes[kBoxFalse] = mainmenu::findPane(layout, PaneName("mm_box_false_%s", tag));
    m_panes[kBoxTrue] = mainmenu::findPane(layout, PaneName("mm_box_true_%s", tag));
    // Keeps the pictures the layout came with, before applyState() can replace them. applyState()
    // reads them back in this order: icon, true icon, false box, true box, with the true box on
    // stage 1 and the others on stage 0.
    m_textures = {stageTexture(m_panes[kIcon], 0), stageTexture(m_panes[kTrue0], 0),
                  stageTexture(m_panes[kBoxFalse], 0), stageTexture(m_panes[kBoxTrue], 1)};
    m_in = mainmenu::createAnimator(layout, PaneName("Tag_mm_%s_in", tag));
    m_out = mainmenu::createAnimator(layout, PaneName("Tag_mm_%s_out", tag));
    m_loop = mainmenu::createAnimator(layout, PaneName("Tag_mm_%s_loop", tag));
    refreshNew();
}

// Can be called again to change state, because the available branch puts back all four pictures
// that the other branches replace. The stored state also decides in advance() whether the loop
// animation may start.
void MainMenuTopItem::applyState(int32_t state) {
    m_state = state;
    const char* tag = kItemTags[m_index];
    if (state == kAvailable) {
        setStageTexture(m_panes[kIcon], 0, m_textures[0]);
        setStageTexture(m_panes[kTrue0], 0, m_textures[1]);
        setStageTexture(m_panes[kBoxFalse], 0, m_textures[2]);
        setStageTexture(m_panes[kBoxTrue], 1, m_textures[3]);
        // Relies on the flag from the last refreshNew(), which has to run first, as it does in the
        // constructor.
        steps::setVisible(m_panes[kNew], m_hasNew);
        steps::setVisible(m_panes[kTrue1], true);
        return;
    }
    // Locked items share the same "unknown" pictures, so the icon does not tell them apart. A
    // disabled item has its own: for the tag "sav" the names are mm_icn_sav_no and
    // mm_icn_sav_no_true.
    if (state == kLocked) {
        showTexture(m_layout, m_panes[kIcon], 0, "mm_icn_unknown");
        showTexture(m_layout, m_panes[kTrue0], 0, "mm_icn_unknown_true");
    } else {
        showTexture(m_layout, m_panes[kIcon], 0, PaneName("mm_icn_%s_no", tag));
        showTexture(m_layout, m_panes[kTrue0], 0, PaneName("mm_icn_%s_no_true", tag));
    }
    showTexture(m_layout, m_panes[kBoxFalse], 0, "btl_1st_box_false_no");
    showTexture(m_layout, m_panes[kBoxTrue], 1, "mm_icn_col1");
    steps::setVisible(m_panes[kNew], false);
    steps::setVisible(m_panes[kTrue1], false);
}

// m_hasNew records the rule's answer even while marks are disabled; just the pane is held back.
void MainMenuTopItem::refreshNew() {
    m_hasNew = MainMenuTopItemList::itemHasNew(m_index);
    steps::setVisible(m_panes[kNew], m_hasNew && m_newEnabled);
}

// Later refreshNew() calls keep the mark hidden, since they test m_newEnabled.
void MainMenuTopItem::disableNewMarks() {
    m_newEnabled = false;
    steps::setVisible(m_panes[kNew], false);
}

// The guard keeps a second call from restarting the entrance. The loop and the exit are stopped
// first so that they do not run alongside it. The opening phase is what makes advance() wait for
// the entrance to end.
void MainMenuTopItem::select() {
    if (m_selected)
        return;
    m_selected = true;
    steps::stopIfPlaying(m_loop);
    steps::stopIfPlaying(m_out);
    steps::playOnce(m_in);
    m_phase = kPhaseOpening;
}

void MainMenuTopItem::deselect() {
    if (!m_selected)
        return;
    m_selected = false;
    steps::stopIfPlaying(m_loop);
    steps::stopIfPlaying(m_in);
    steps::playOnce(m_out);
    // Leaving the opening phase matters: otherwise advance() would take the stopped entrance for a
    // finished one and start the loop on an item that is no longer selected.
    m_phase = kPhaseClosing;
}

// Polls for the end of the entrance, so it must be called regularly. Moving to the looping phase
// makes the loop start once. Disabled and locked items play the entrance too but stay in the
// opening phase, without a loop.
void MainMenuTopItem::advance() {
    if (m_state == kAvailable && m_phase == kPhaseOpening && !steps::isPlaying(m_in)) {
        m_phase = kPhaseLooping;
        steps::playLooped(m_loop);
    }
}

// ---- the list ----

int32_t MainMenuTopItemList::stateOf(int32_t item) {
    if (isTopItemReleased(item))
        return item == kItemSave && onNoSaveMap() ? MainMenuTopItem::kDisabled : MainMenuTopItem::kAvailable;
    return isTopItemSeen(item) ? MainMenuTopItem::kDisabled : MainMenuTopItem::kLocked;
}

// True in exactly the cases where stateOf() gives kAvailable. Keep the two rules in step, or an
// item could look available and still refuse the decide button.
bool MainMenuTopItemList::isDecidable(int32_t item) {
    return isTopItemReleased(item) && !(item == kItemSave && onNoSaveMap());
}

// Needs no list object, so an item can call it from its own constructor while the list is still
// being built.
bool MainMenuTopItemList::itemHasNew(int32_t item) {
    switch (item) {
    case kItemMission: {
        const MissionManager* missions = MissionManager::peekInstance();
        return missions != nullptr && missions->hasNewMission();
    }
    case kItemStatus:
        // Fragments and growth are separate causes, and each counts only while its own status
        // entry is released, so news behind an unreleased entry raises no mark.
        return (isStatusItemReleased(kStatusItemFragment) && FragmentUtil::hasNewFragment()) ||
               (isStatusItemReleased(kStatusItemGrowth) &&
                anyPresentMember([](const PartyMember& m) { return m.getGPGainFlag(); }));
    case kItemDatabase:
        return library::hasAnyNew();
    default:
        return false;
    }
}

MainMenuTopItemList::MainMenuTopItemList(ambrix::AXLayout* layout) : m_layout(layout) {
    for (int32_t i = 0; i < kItemCount; ++i)
        m_items[size_t(i)] = std::make_unique<MainMenuTopItem>(layout, i);
    for (int32_t i = 0; i < kItemCount; ++i)
        m_items[size_t(i)]->applyState(stateOf(i));
    m_pad = std::make_unique<PadConStrID>(1, kItemCount, kCaptionDirections);
    m_pad->setButtonText(ambrix::AXPadController::kOptionCancel, true, kCaptionCancel);
    // Wrapping from the last row to the first and back, on a fresh press only.
    m_pad->setOption(ambrix::AXPadController::kOptionWrapVertical, true);
    m_pad->setOption(ambrix::AXPadController::kOptionWrapOnPressOnly, true);
    for (int32_t i = 0; i < kItemCount; ++i) {
        // The cursor may rest on every item; deciding works only on those that can be chosen.
        m_pad->enableCell(0, i);
        if (isDecidable(i)) {
            m_pad->setCellDecidable(0, i);
        } else {
            m_pad->setCellUndecidable(0, i);
            // An item that cannot be chosen shows no new mark, whatever itemHasNew() says.
            m_items[size_t(i)]->disableNewMarks();
        }
    }
    // Has to follow the loop above, which may have disabled the marks of the status item, one of
    // the alert's conditions.
    refreshGrowthAlert();
    m_pad->setCursor(m_row);
    m_pad->setButtonText(ambrix::AXPadController::kOptionDecide, true, kCaptionDecide);
}

MainMenuTopItemList::~MainMenuTopItemList() = default;

void MainMenuTopItemList::refreshNew() {
    for (const std::unique_ptr<MainMenuTopItem>& item : m_items)
        item->refreshNew();
}

// Three things must hold: marks enabled on the status item, the growth entry released, and an
// active member with more than 0 points. enter() asks again when the window opens, so points spent
// in between are taken into account.
void MainMenuTopItemList::refreshGrowthAlert() {
    m_growthAlert = m_items[kItemStatus]->areNewMarksEnabled() && isStatusItemReleased(kStatusItemGrowth) &&
                    anyPresentMember([](const PartyMember& m) { return m.getGrowthPoints() > 0; });
}

int32_t MainMenuTopItemList::updateInput(float dt) {
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == ambrix::AXPadController::kResultMoved) {
        // Works on the old m_row, so it must come before the new row is read from the pad.
        m_items[size_t(m_row)]->deselect();
        m_row = m_pad->getRow();
        if (m_row >= 0 && m_row < kItemCount)
            m_items[size_t(m_row)]->select();
    }
    return m_lastResult;
}

void MainMenuTopItemList::advance() {
    for (const std::unique_ptr<MainMenuTopItem>& item : m_items)
        item->advance();
}

// ---- the window ----

MainMenuWinMenu::MainMenuWinMenu() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr) {
        m_layout->load(kLayout);
        m_layout->loadExternal(kLayout);
    }
    m_in = mainmenu::createAnimator(m_layout, "Tag_mm_menu_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_mm_menu_out");
    m_reIn = mainmenu::createAnimator(m_layout, "Tag_mm_menu_re_in");
    m_root = mainmenu::findPane(m_layout, "Root_mainmenu_top");
    // The items look up their panes and pictures while being constructed, so the layout must be
    // loaded by now.
    m_items = std::make_unique<MainMenuTopItemList>(m_layout);
    m_alertIn = mainmenu::createAnimator(m_layout, "Tag_alert_grw_in");
    m_alertOut = mainmenu::createAnimator(m_layout, "Tag_alert_grw_out");
    m_alertLoop = mainmenu::createAnimator(m_layout, "Tag_alert_grw_loop");
}

MainMenuWinMenu::~MainMenuWinMenu() {
    // The items hold pointers to parts of the layout, so they go before it does.
    m_items.reset();
    ambrix::deleteLayout(m_layout);
}

void MainMenuWinMenu::stopAlert() {
    steps::stopIfPlaying(m_alertIn);
    steps::stopIfPlaying(m_alertOut);
    steps::stopIfPlaying(m_alertLoop);
}

// Common part of open() and reEnter(). If the window is already open nothing restarts; the call
// then just withdraws a finish request.
void MainMenuWinMenu::enter(vxgl::scl::CAnimatorBase* animation, int32_t kind, bool skip) {
    if (!m_open) {
        replayListAnimation(animation);
        if (skip)
            steps::setEndNow(animation);
        m_items->refreshNew();
        m_items->clearResult();
        m_open = true;
        // Input stays off until animate() finds phase 1 with the entrance over, selects the item
        // under the cursor and turns input on.
        m_inputActive = false;
        m_kind = kind;
        m_phase = 1;
        m_alertLoopStarted = false;
        stopAlert();
        steps::setStartNow(m_alertIn);
        m_items->refreshGrowthAlert();
    }
    m_finishedRequest = false;
}

void MainMenuWinMenu::open() {
    enter(m_in, kKindOpen, m_skipIntro);
}
void MainMenuWinMenu::reEnter() {
    enter(m_reIn, kKindReEnter, false);
}

// The new phase, 2 or 3, keeps animate() from selecting the item again, since that waits for phase
// 1. The finish request is stored even when the window is already closed, so a later close(true)
// still takes effect.
void MainMenuWinMenu::leave(int32_t kind, int32_t phase, bool finishedRequest) {
    if (m_open) {
        m_items->getItem(m_items->getRow()).deselect();
        replayListAnimation(m_out);
        m_open = false;
        m_kind = kind;
        m_phase = phase;
        stopAlert();
    }
    m_finishedRequest = finishedRequest;
}

void MainMenuWinMenu::close(bool finishedRequest) {
    leave(kKindClose, 2, finishedRequest);
}
void MainMenuWinMenu::closeForSubScreen(bool finishedRequest) {
    leave(kKindSubScreen, 3, finishedRequest);
}

// m_kind tells which animation was started last. Both ways of leaving play m_out, so they share
// the default case.
bool MainMenuWinMenu::isBusy() const {
    switch (m_kind) {
    case kKindOpen:
        return steps::isPlaying(m_in);
    case kKindReEnter:
        return steps::isPlaying(m_reIn);
    default:
        return steps::isPlaying(m_out);
    }
}

// After the exit animation, a dialog or status window still in the registry holds the finish back.
// Without a registry that condition counts as met.
bool MainMenuWinMenu::isFinished() const {
    if (isBusy() || !m_finishedRequest)
        return false;
    return m_registry == nullptr || (!m_registry->hasWindow(MainMenuWindowRegistry::kSlotMenuDialog) &&
                                     !m_registry->hasWindow(MainMenuWindowRegistry::kSlotMenuStatus));
}

void MainMenuWinMenu::setRootVisible(bool visible) {
    steps::setVisible(m_root, visible);
}

void MainMenuWinMenu::updateInput(float dt) {
    if (isBusy() || !m_inputActive)
        return;
    m_items->updateInput(dt);
}

void MainMenuWinMenu::animate(float dt) {
    // Hands over from the alert's entrance to its loop, once per opening. m_inputActive is set
    // further down, where the entrance is started, so the loop cannot begin before that.
    if (m_open && m_inputActive && m_items->getGrowthAlert() && !m_alertLoopStarted &&
        !steps::isPlaying(m_alertIn)) {
        m_alertLoopStarted = true;
        steps::playLooped(m_alertLoop);
    }
    // Runs once per opening, because it sets the m_inputActive it tests. The animation watched
    // here is m_in; during a re-entry updateInput() is still held back by isBusy(), which watches
    // m_reIn.
    if (m_phase == 1 && !steps::isPlaying(m_in) && !m_inputActive) {
        m_items->getItem(m_items->getRow()).select();
        m_inputActive = true;
        if (m_items->getGrowthAlert())
            steps::playOnce(m_alertIn);
    }
    if (m_layout != nullptr)
        m_layout->update(dt);
    // Comes after the layout's update, so the items test their entrances as that update left them.
    m_items->advance();
}

void MainMenuWinMenu::draw(MainMenuWindowRegistry&) {
    if (m_layout != nullptr)
        m_layout->draw();
}
