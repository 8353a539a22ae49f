// The field's return from a menu.
#include "field/states/FMStateAfterMenu.h"

#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayer.h"
#include "field/sound/FMSoundCore.h"
#include "field/world/FMWorld.h"

namespace {

constexpr float kAfterMenuBlend = 0.9f;

} // namespace

// There is a single mode, number 0, with an update and no enter or leave step; drawing goes
// through the runner's hook to drawWorld.
FMStateAfterMenu::FMStateAfterMenu() : m_runner(std::make_unique<UtilMode<FMStateAfterMenu>>(this)) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateAfterMenu::drawWorld);
    m_runner->addMode(nullptr, &FMStateAfterMenu::updateFinish, nullptr);
}

FMStateAfterMenu::~FMStateAfterMenu() = default;

void FMStateAfterMenu::initialize() {
    setStateId(kStateId);
    // Selects the only mode, whose first update ends the state. All the real work of the return is
    // therefore done once, in this method.
    m_runner->changeMode(0);
    if (auto* player = dynamic_cast<FMPlayer*>(FMGlobal::getPlayer()))
        player->stopAndSetMotion(0, -1, kAfterMenuBlend, true, true);
    // The music comes back through free movement's music step, the ambience the menu silenced at
    // once.
    if (FMWorld* world = FMWorld::getInstance())
        if (const auto& updateBgm = world->getFreeMovementHooks().updateBgm)
            updateBgm();
    if (FMSoundCore* sound = FMSoundCore::getInstance())
        sound->setActive(true, false);
}

bool FMStateAfterMenu::update(float dt) {
    // The world moves before the runner, so it is still animated in the frame in which
    // updateFinish marks the state done.
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateAfterMenu::render() {
    m_runner->draw();
    return true;
}

// Nothing is waited for: done is set on the first call, and FMStateCore::update then takes the
// state off the queue.
int32_t FMStateAfterMenu::updateFinish(float) {
    setDone(true);
    return 0;
}

void FMStateAfterMenu::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
