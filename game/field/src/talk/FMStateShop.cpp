// The shop state.
#include "field/talk/FMStateShop.h"

#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "data/sound/VoiceRequest.h"
#include "field/camera/FMCameraHelper.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMWorld.h"
#include "field/sound/FMSoundCore.h"
#include "ui/overlays/CalendarHud.h"

void FMStateShop::initialize() {
    FMStateTalk::initialize();
    setStateId(kShopStateId);
    // The shopkeeper's greeting may still be speaking on the talk channel.
    SoundUtil::stopVoice(kShopVoiceChannel);
    // The calendar stays off while the shop is open.
    FMWorld* world = FMWorld::getInstance();
    if (world != nullptr)
        world->setCalendarHidden(true);
    CalendarHud::setVisible(world != nullptr ? world->getCalendar() : nullptr, false);
}

FMStateShop::~FMStateShop() {
    FMWorld* world = FMWorld::getInstance();
    if (world == nullptr)
        return;
    world->setCalendarVisibility(world->getMapNo());
    world->setCalendarHidden(false);
    CalendarHud::setVisible(world->getCalendar(), true);
}

// The shop waits for the talk camera to settle; without a talk camera there is nothing to wait
// for, so it does not stand still for ever.
int32_t FMStateShop::updateBeforeEvent(float) {
    FMCameraHelper* cameraHelper = FMGlobal::getCameraHelper();
    if (cameraHelper == nullptr || !cameraHelper->isBusy())
        changeSubMode(TALK_MESSAGES);
    return 0;
}

// The shop's menu has no mode in this game: its record names none and the shop's message
// look-up answers -1, so the push the manager runs at once opens nothing. The field's ambience
// goes quiet as the shop opens; the return after a shop switches it on again.
void FMStateShop::enterBalloon() {
    if (FMCore* mode = FMCore::getInstance()) {
        if (GameModeManager* manager = mode->getManager()) {
            manager->requestPush(mode->getLayer(), GAMEMODE_CREATE_DATA());
            manager->processRequests();
            ++m_shopRequests;
        }
    }
    if (FMSoundCore* sound = FMSoundCore::getInstance())
        sound->setActive(false, false);
}

int32_t FMStateShop::updateBalloon(float) {
    changeSubMode(TALK_AFTER_EVENT);
    return 0;
}
