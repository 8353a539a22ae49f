// The container state.
#include "field/item/FMStateGimmickContainer.h"

#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "field/mode/FMCore.h"
#include "field/world/FMWorld.h"

// Keeps the field world animated and drawn while a menu mode exists, and ends as soon as none is
// found.
FMStateGimmickContainer::FMStateGimmickContainer() : m_runner(std::make_unique<UtilMode<FMStateGimmickContainer>>(this)) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateGimmickContainer::drawWorld);
    m_runner->addMode(nullptr, &FMStateGimmickContainer::updateWait, nullptr);
}

FMStateGimmickContainer::~FMStateGimmickContainer() = default;

void FMStateGimmickContainer::initialize() {
    m_runner->changeMode(0);
    setStateId(kStateId);
}

bool FMStateGimmickContainer::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateGimmickContainer::render() {
    m_runner->draw();
    return true;
}

int32_t FMStateGimmickContainer::updateWait(float) {
    FMCore* mode = FMCore::getInstance();
    const GameModeManager* manager = mode != nullptr ? mode->getManager() : nullptr;
    // A missing core or manager counts as a closed menu, so the state cannot wait for ever. The
    // menu mode has to exist by the first update of this mode, or the state ends right there.
    if (manager == nullptr || manager->findMode(GAME_MODE_TYPE_MENU, 0) == nullptr)
        setDone(true);
    return 0;
}

void FMStateGimmickContainer::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
