// The item screen's state.
#include "menu/mainmenu/MainMenuStateItem.h"

#include "ambrix/input/AXPadController.h"
#include "ambrix/input/Input.h"
#include "data/items/ItemStatusData.h"
#include "data/sound/SeRequest.h"
#include "menu/mainmenu/MainMenu.h"
#include "menu/mainmenu/MainMenuItemTabs.h"
#include "menu/mainmenu/MainMenuRunLog.h"
#include "menu/mainmenu/MainMenuItemWindows.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataItem.h"
#include "save/party/UserDataParty.h"

using Pad = ambrix::AXPadController;

namespace {

// The logical decide button, whose caption the list blanks for items that cannot be used.
constexpr int kItemDecideButton = 1;

} // namespace

// Lets the player choose an item, choose whom it is for, and use it. The list and target modes run
// pass by pass; the use mode does its work in its enter function and picks the next mode itself.
// The order of the addMode calls has to agree with the kMode constants.
MainMenuStateItem::MainMenuStateItem(MainMenu* owner, int32_t index)
    : MainMenuStateBase(owner, index), m_modes(this) {
    m_modes.addMode(nullptr, &MainMenuStateItem::updateList, nullptr);
    m_modes.addMode(&MainMenuStateItem::enterTarget, &MainMenuStateItem::updateTarget, nullptr);
    m_modes.addMode(&MainMenuStateItem::useItem, nullptr, nullptr);
}

MainMenuStateItem::~MainMenuStateItem() = default;

bool MainMenuStateItem::canUseFromList(int32_t item) {
    // The value -1, which means no item, is ruled out before the number is used in the lookups.
    return item != -1 && UserDataItem::getCount(item) > 0 && getItemKind(item) == kKindHeal;
}

void MainMenuStateItem::enter() {
    MainMenuRunLog::noteScreenOpened(MainMenuRunLog::kScreenItems, itemmenu::countHeldItems());
    if (MainMenuWindowRegistry* windows = getWindowRegistry()) {
        // The info window comes first because the list and the target window are created with its
        // layout. Without it they get null.
        m_info = windows->getOrCreate<MainMenuWinItemInfo>(MainMenuWindowRegistry::kSlotItemInfo);
        ambrix::AXLayout* layout = m_info != nullptr ? m_info->getLayout() : nullptr;
        m_list = windows->getOrCreate<MainMenuWinItemList>(MainMenuWindowRegistry::kSlotItemList, layout);
        m_target = windows->getOrCreate<MainMenuWinItemTarget>(MainMenuWindowRegistry::kSlotItemTarget, layout);
    }
    for (MainMenuWinBase* window : {static_cast<MainMenuWinBase*>(m_info), static_cast<MainMenuWinBase*>(m_list),
                                    static_cast<MainMenuWinBase*>(m_target)})
        if (window != nullptr)
            window->resetFinished();
    m_modes.changeMode(kModeList);
}

void MainMenuStateItem::leave() {
    for (MainMenuWinBase* window : {static_cast<MainMenuWinBase*>(m_info), static_cast<MainMenuWinBase*>(m_list),
                                    static_cast<MainMenuWinBase*>(m_target)})
        if (window != nullptr)
            window->close(true);
    MainMenuRunLog::noteScreenClosed(MainMenuRunLog::kScreenItems);
}

// The target window stays shut here; enterTarget opens it once an item has been chosen.
void MainMenuStateItem::afterEnter() {
    if (m_info != nullptr)
        m_info->open();
    if (m_list != nullptr)
        m_list->open();
}

void MainMenuStateItem::suspend() {
    // After a cancel the manager calls leave next, which closes the windows with true, so the
    // plain close is left out.
    if (m_cancelled)
        return;
    if (m_info != nullptr)
        m_info->close(false);
    if (m_list != nullptr)
        m_list->close(false);
}

void MainMenuStateItem::animate(float dt) {
    // The modes' update runs in the animate pass, so input and mode changes of this screen happen
    // there.
    m_modes.update(dt);
}

int32_t MainMenuStateItem::updateList(float dt) {
    // The list takes no input while the target or info window is busy, for example just after the
    // target window was told to close.
    if (m_list == nullptr || (m_target != nullptr && m_target->isBusy()) || (m_info != nullptr && m_info->isBusy()))
        return -1;
    m_list->input(dt);
    // Judged after the input, so that it applies to the row the cursor is on now. The same flag
    // blanks the caption and makes decide do nothing.
    const bool usable = canUseFromList(m_list->getSelectedItem());
    if (!usable)
        ambrix::setButtonCaption(kItemDecideButton, "");
    const int32_t result = m_list->getLastResult();
    if (result == Pad::kResultCancel) {
        if (MainMenu* menu = getMenu())
            menu->setPictureLayerActive(true);
        m_cancelled = true;
        popState();
    } else if (result == Pad::kResultDecide && usable) {
        m_modes.changeMode(kModeTarget);
    }
    return -1;
}

void MainMenuStateItem::enterTarget() {
    if (m_target == nullptr || m_list == nullptr)
        return;
    m_target->open();
    m_target->setAllTargets(getItemRange(m_list->getSelectedItem()) == kRangeAll);
}

int32_t MainMenuStateItem::updateTarget(float dt) {
    if (m_target == nullptr || m_list == nullptr || m_target->isBusy())
        return -1;
    m_target->input(dt);
    const int32_t result = m_target->getLastResult();
    if (result == Pad::kResultCancel) {
        m_target->close(false);
        m_modes.changeMode(kModeList);
    } else if (result == Pad::kResultDecide) {
        // An item that would do nothing for its target is not spent: the refusal is logged and the
        // target mode goes on.
        if (isUseful(m_list->getSelectedItem()))
            m_modes.changeMode(kModeUse);
        else
            MainMenuRunLog::noteScreenRefusal(MainMenuRunLog::kScreenItems);
    }
    return -1;
}

// Besides judging, this fills m_drawn and notes in m_drawnItem which item it belongs to. useItem
// hands the same draw on, so the item is applied with the result it was judged by.
bool MainMenuStateItem::isUseful(int32_t item) {
    m_drawn.clear();
    m_drawnItem = item;
    if (m_target == nullptr)
        return false;
    // Members are tested in order; the test of the first useful one judges the item.
    if (getItemRange(item) != kRangeSingle) {
        for (const PartyMember* member : m_target->getMembers())
            if (itemmenu::judgeItemFor(item, member, &m_drawn))
                return true;
        return false;
    }
    const std::vector<PartyMember*>& members = m_target->getMembers();
    // The cursor is checked against the number of members: with three of them 0 to 2 are valid,
    // and a value outside counts as not useful.
    const int32_t cursor = m_target->getCursorMember();
    return cursor >= 0 && cursor < int32_t(members.size()) &&
           itemmenu::judgeItemFor(item, members[size_t(cursor)], &m_drawn);
}

// Entered from updateTarget after isUseful has returned true. Applies the item to the collected
// targets, takes one from the stock and goes back to the target or the list.
void MainMenuStateItem::useItem() {
    if (m_target == nullptr || m_list == nullptr)
        return;
    const int32_t item = m_list->getSelectedItem();
    // A draw belongs to the item it was made for and is emptied if another item is selected.
    if (item != m_drawnItem)
        m_drawn.clear();
    std::vector<PartyMember*> targets;
    m_target->collectTargets(targets);
    MainMenu* menu = getMenu();
    // Called back from applyItemActions with an effect group and a target number, which is turned
    // into a screen position. Without a menu nothing is played.
    const auto effect = [this, menu](int32_t group, int32_t number) {
        if (menu != nullptr)
            menu->playEffectAtScreen(group, m_target->getEffectPosition(number));
    };
    for (PartyMember* member : targets)
        if (member != nullptr)
            itemmenu::applyItemActions(itemmenu::drawForTarget(item, m_drawn), *member, effect);
    // The draw is used up here. The next decide runs isUseful again, which makes a new one.
    m_drawnItem = -1;
    // One item is taken however many targets it was applied to.
    UserDataItem::addCount(item, -1);
    MainMenuRunLog::noteScreenUse(MainMenuRunLog::kScreenItems);
    m_target->refresh();
    // With two in stock one is left, so the rows are filled again and the player can use it at
    // once. With one in stock none is left, so the target window closes and the list takes over.
    if (UserDataItem::getCount(item) > 0) {
        m_list->fillRows();
        m_modes.changeMode(kModeTarget);
    } else {
        m_list->refreshAfterUse();
        m_target->close(false);
        m_modes.changeMode(kModeList);
    }
    SoundUtil::playSe(itemmenu::kUseSound);
}
