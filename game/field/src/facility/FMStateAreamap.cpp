// The area-map state.
#include "field/facility/FMStateAreamap.h"

#include "data/sound/SoundUtil.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayer.h"
#include "field/sound/FMSoundCore.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"

namespace {

// Runs the area map's short field state: enemies wait, the player stops, a voice is stopped and
// the field sound is switched off, while the world still animates and draws. The runner steps from
// mode 0 to mode 1, and that one marks the state done. The enemy hold taken in initialize is given
// back by the destructor, so it lasts as long as the state object.
void holdEnemiesForAreamap(bool hold) {
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(hold);
}

} // namespace

FMStateAreamap::FMStateAreamap() : m_runner(std::make_unique<UtilMode<FMStateAreamap>>(this)) {
    m_runner->addMode(&FMStateAreamap::enterSilence, &FMStateAreamap::updateSilence, nullptr);
    m_runner->addMode(nullptr, &FMStateAreamap::updateFinish, nullptr);
}

FMStateAreamap::~FMStateAreamap() { holdEnemiesForAreamap(false); }

void FMStateAreamap::initialize() {
    holdEnemiesForAreamap(true);
    if (auto* player = dynamic_cast<FMPlayer*>(FMGlobal::getPlayer()))
        player->stopAndSetMotion(0, -1, 0.9f, true, false);
    SoundUtil::stopVoice(1);
    m_runner->changeMode(0);
    setStateId(FM_STATE_AREAMAP);
}

bool FMStateAreamap::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateAreamap::render() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    return true;
}

void FMStateAreamap::enterSilence() {
    if (FMSoundCore* sound = FMSoundCore::getInstance())
        sound->setActive(false, false);
}

// Nothing is waited for here: the silencing was done on entry, so the first update already moves
// on.
int32_t FMStateAreamap::updateSilence(float) {
    m_runner->changeMode(1);
    return 0;
}

int32_t FMStateAreamap::updateFinish(float) {
    setDone(true);
    return 0;
}
