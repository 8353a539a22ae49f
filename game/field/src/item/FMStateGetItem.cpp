// The get-item state.
#include "field/item/FMStateGetItem.h"

#include "field/mode/FMFieldPlayLog.h"
#include "field/world/FMWorld.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"

// Adds a list of items to the save data and reports them to the requester. setRequest() copies the
// items but keeps the requester's pointers, and three modes then give, show and finish, one after
// the other. Giving fills the requester's list and showing reads that list back for the item log,
// so the pointers must stay valid until the state is done.
FMStateGetItem::FMStateGetItem() : m_runner(std::make_unique<UtilMode<FMStateGetItem>>(this)) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateGetItem::drawWorld);
    m_runner->addMode(nullptr, &FMStateGetItem::updateGive, nullptr);
    m_runner->addMode(&FMStateGetItem::enterShow, &FMStateGetItem::updateShow, nullptr);
    m_runner->addMode(nullptr, &FMStateGetItem::updateFinish, nullptr);
}

FMStateGetItem::~FMStateGetItem() = default;

void FMStateGetItem::initialize() {
    // Drops the items of a request made earlier, so setRequest() has to come after this call.
    m_items.clear();
    m_spare = 0;
    setStateId(kStateId);
    m_runner->changeMode(0);
}

void FMStateGetItem::setRequest(const FMItemList& items, FMItemList* obtained, bool* obtainedFlag, bool* secondFlag) {
    m_items = items;
    m_obtained = obtained;
    m_obtainedFlag = obtainedFlag;
    m_secondFlag = secondFlag;
}

bool FMStateGetItem::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateGetItem::render() {
    m_runner->draw();
    return true;
}

int32_t FMStateGetItem::updateGive(float) {
    for (const FMItemEntry& entry : m_items) {
        // The stock ignores ids outside the item table and clamps the count it holds.
        UserDataItem::addCount(entry.itemId, entry.count);
        UserDataKnowledge::setItemLevel(entry.itemId, kItemKnowledge, false);
        FMFieldPlayLog::noteItemObtained(entry.itemId, entry.count);
        // Appends, so entries already in the requester's list stay and are logged again by
        // enterShow().
        if (m_obtained != nullptr)
            m_obtained->push_back(entry);
    }
    // Set for an empty request too: the flag says that giving is over, not that there were items.
    if (m_obtainedFlag != nullptr)
        *m_obtainedFlag = true;
    m_runner->changeMode(1);
    return 0;
}

void FMStateGetItem::enterShow() {
    FMItemLog* log = FMItemLog::getInstance();
    // Without a requester's list the items are still given, but none reach the log.
    if (log == nullptr || m_obtained == nullptr)
        return;
    for (const FMItemEntry& entry : *m_obtained)
        log->add(entry);
}

int32_t FMStateGetItem::updateShow(float) {
    m_runner->changeMode(2);
    return 0;
}

int32_t FMStateGetItem::updateFinish(float) {
    setDone(true);
    return 0;
}

void FMStateGetItem::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
