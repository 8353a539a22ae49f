// The prize state.
#include "field/item/FMStateGetPrizeItem.h"

#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "save/archive/AchievementUpdater.h"
#include "save/sections/UserDataKnowledge.h"

// Requests a get-item state, waits for it and then records the prizes. The request carries the
// addresses of this object's own list and flags, so the object must live until it has been
// answered. The wait ends when the state core names this state as the current one again, after
// which the prizes are registered and the state finishes.
FMStateGetPrizeItem::FMStateGetPrizeItem() : m_runner(std::make_unique<UtilMode<FMStateGetPrizeItem>>(this)) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateGetPrizeItem::drawWorld);
    m_runner->addMode(&FMStateGetPrizeItem::enterRequest, &FMStateGetPrizeItem::updateRequest, nullptr);
    m_runner->addMode(&FMStateGetPrizeItem::enterRegister, &FMStateGetPrizeItem::updateRegister, nullptr);
    m_runner->addMode(nullptr, &FMStateGetPrizeItem::updateFinish, nullptr);
}

FMStateGetPrizeItem::~FMStateGetPrizeItem() = default;

void FMStateGetPrizeItem::initialize() {
    m_runner->changeMode(0);
    setStateId(kStateId);
}

bool FMStateGetPrizeItem::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateGetPrizeItem::render() {
    m_runner->draw();
    return true;
}

void FMStateGetPrizeItem::enterRequest() {
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestGetItem(FMItemList(), &m_prizes, &m_obtained, &m_second);
}

int32_t FMStateGetPrizeItem::updateRequest(float) {
    const FMStateCore* states = FMStateCore::getInstance();
    // While another state is current the mode stays put, so registering cannot begin before
    // control is back here.
    if (states != nullptr && states->getCurrentStateId() == kStateId)
        m_runner->changeMode(1);
    return 0;
}

void FMStateGetPrizeItem::enterRegister() {
    // Without the flag nothing is recorded, yet the state still goes on to its finish.
    if (!m_obtained)
        return;
    for (const FMItemEntry& prize : m_prizes) {
        // Each list entry is reported as 1, whatever count it carries.
        AchievementUpdater::notifyItemObtained(prize.itemId, 1);
        UserDataKnowledge::setItemLevel(prize.itemId, kPrizeKnowledge, false);
    }
}

int32_t FMStateGetPrizeItem::updateRegister(float) {
    m_runner->changeMode(2);
    return 0;
}

int32_t FMStateGetPrizeItem::updateFinish(float) {
    setDone(true);
    return 0;
}

void FMStateGetPrizeItem::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
