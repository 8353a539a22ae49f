// The select-item state.
#include "field/item/FMStateSelectItem.h"

#include <algorithm>

#include "core/savescreen/SaveMessageBalloon.h"
#include "data/items/ItemStatusData.h"
#include "event/Balloon.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "ui/overlays/ItemInfo.h"
#include "ui/widgets/SimpleMenuCtrl.h"

namespace {

// Runs the item selection over the field as four modes: a message for an empty list, the item
// display, a yes/no confirmation and the finish. The constructor builds the widgets and registers
// the modes, and initialize readies the choice menu and picks the first mode. After that update
// and render only pass through the mode runner, whose mode number also tells drawSelect which
// widgets to draw. Enemies are kept waiting from construction to destruction.
constexpr int32_t kSelectYesText = 0x2E0020;
constexpr int32_t kSelectNoText = 0x2E0021;
constexpr int32_t kSelectCaptionText = 0x40003E;
constexpr int32_t kSelectMenuPlacement = 2;

// The first category of the item's record; -1 for an item without one.
int32_t selectCategoryOf(int32_t itemId) {
    const ItemDataRecord* record = ItemStatusData::find(itemId);
    return record != nullptr ? record->categories[0] : -1;
}

} // namespace

// Filters the list in place. A filter of -1 means no filter, yet items of kHiddenCategory still
// go. With a filter of 3, an item of category 5 is removed, and so is one without a record, since
// its category reads as -1.
void FMStateSelectItem::filterCandidates(std::vector<int32_t>& items, int32_t categoryFilter) {
    std::erase_if(items, [categoryFilter](int32_t item) {
        const int32_t category = selectCategoryOf(item);
        return category == kHiddenCategory || (categoryFilter != -1 && category != categoryFilter);
    });
}

FMStateSelectItem::FMStateSelectItem(std::vector<int32_t>* result, const FMSelectItemRequest& request)
    : m_runner(std::make_unique<UtilMode<FMStateSelectItem>>(this)),
      m_itemPanel(std::make_unique<ItemInfo>(-1, true, kItemPanelPath)),
      m_message(std::make_unique<SaveMessageBalloon>()), m_result(result), m_request(request),
      m_balloon(std::make_unique<Balloon>()), m_choice(std::make_unique<SimpleMenuCtrl>(kSelectMenuPlacement)) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateSelectItem::drawSelect);
    // The modes are reached by number through the MODE_ constants, so they must be added in the
    // order of those constants: message, items, confirm, finish.
    m_runner->addMode(&FMStateSelectItem::enterMessage, &FMStateSelectItem::updateMessage, nullptr);
    m_runner->addMode(&FMStateSelectItem::enterItems, &FMStateSelectItem::updateItems, nullptr);
    m_runner->addMode(&FMStateSelectItem::enterConfirm, &FMStateSelectItem::updateConfirm, nullptr);
    m_runner->addMode(nullptr, &FMStateSelectItem::updateFinish, nullptr);
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(true);
}

FMStateSelectItem::~FMStateSelectItem() {
    // Ends the waiting set in the constructor. It sits in the destructor so that the enemies are
    // released however the state is left.
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(false);
    m_balloon.reset();
    m_choice.reset();
    m_itemPanel.reset();
    m_message.reset();
    m_runner.reset();
}

void FMStateSelectItem::initialize() {
    if (FMICharacter* player = FMGlobal::getPlayer()) {
        // Clears the movement left in the brain, so the player does not keep walking under the
        // selection.
        if (FMBrainBase* brain = player->getBrain())
            brain->setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
        player->setMotion(0, -1, 0.9f, true, false);
    }
    setStateId(kStateId);
    // No notice balloon talks over the selection.
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->stopAllChatter();
    m_candidates.clear();
    m_choice->reset();
    // The order of the entries matters: Yes is cursor 0 and No is cursor 1, and enterConfirm and
    // updateConfirm rely on these numbers. The menu is filled once here and stays switched off
    // until enterConfirm turns it on.
    m_choice->setItems(std::vector<int32_t>{kSelectYesText, kSelectNoText}, kSelectCaptionText, true);
    m_choice->setCancelEnabled(true, -1);
    m_choice->setActive(false);
    m_choice->setEnabled(false);
    filterCandidates(m_candidates, m_request.categoryFilter);
    m_runner->changeMode(m_candidates.empty() ? MODE_MESSAGE : MODE_ITEMS);
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore()) {
        advertise->hideAccessIcon(true);
        advertise->hideAllGimmickInfo();
    }
}

bool FMStateSelectItem::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateSelectItem::render() {
    m_runner->draw();
    return true;
}

void FMStateSelectItem::enterMessage() { m_message->showSystemMessage(m_request.emptyMessage); }

int32_t FMStateSelectItem::updateMessage(float dt) {
    m_message->checkAdvance();
    // step returns true when the message is over, and the state then finishes without passing
    // through the item display or the confirmation.
    if (m_message->step(dt))
        m_runner->changeMode(MODE_FINISH);
    return 0;
}

// The item display places the information panel at its screen position and shows it.
void FMStateSelectItem::enterItems() {
    m_itemPanel->setPosition(kItemPanelX, kItemPanelY);
    m_itemPanel->setActive(true);
}

void FMStateSelectItem::enterConfirm() {
    m_balloon->reset(false);
    m_balloon->addMessage(BalloonMessageRecord(), true);
    m_balloon->showMessage(0, true);
    m_balloon->setAdvanceMode(true);
    m_choice->setActive(true);
    m_choice->setEnabled(true);
    // The cursor starts on No, so deciding at once leads back to the items and not to the finish.
    m_choice->setCursor(1);
}

// Shared by both answers. It leaves the menu switched off as initialize did, so enterConfirm can
// open it again after a return to the items.
void FMStateSelectItem::closeConfirm() {
    m_balloon->startClose();
    m_choice->setActive(false);
    m_choice->setEnabled(false);
}

int32_t FMStateSelectItem::updateConfirm(float dt) {
    m_itemPanel->update(dt);
    m_balloon->checkAdvance();
    m_choice->updateInput(dt);
    m_balloon->update(dt);
    m_choice->update(dt);
    // The result is read after the input and both widgets have been updated, so an answer given in
    // this frame acts in this frame.
    const int32_t result = m_choice->getResult();
    // Result 1 goes back to the items wherever the cursor stands, while result 0 is a decision
    // whose meaning the cursor gives. Result 0 with cursor 1 is No and returns to the items;
    // result 0 with cursor 0 is Yes and finishes. With other values the confirmation stays open.
    if (result == 1 || (result == 0 && m_choice->getCursor() == 1)) {
        closeConfirm();
        m_runner->changeMode(MODE_ITEMS);
    } else if (result == 0 && m_choice->getCursor() == 0) {
        // Which items count as chosen is not decided anywhere: the result list stays as it is.
        closeConfirm();
        m_runner->changeMode(MODE_FINISH);
    }
    return 0;
}

int32_t FMStateSelectItem::updateFinish(float) {
    // The mode has no enter function; its first update marks the state as done.
    setDone(true);
    return 0;
}

void FMStateSelectItem::drawSelect() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    // The item panel stays visible behind the confirmation, with the balloon and then the menu
    // over it. In the finish mode only the world is drawn.
    switch (getMode()) {
    case MODE_MESSAGE:
        m_message->draw();
        m_balloon->draw();
        break;
    case MODE_ITEMS:
        m_itemPanel->render();
        break;
    case MODE_CONFIRM:
        m_itemPanel->render();
        m_balloon->draw();
        m_choice->draw();
        break;
    default:
        break;
    }
}
