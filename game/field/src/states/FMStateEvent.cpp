// The event state.
#include "field/states/FMStateEvent.h"

#include "core/event/EventManager.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/fade/FMColorFadeCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMStage.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/fade/FMStageFades.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/sky/FMSkyManager.h"
#include "save/sections/UserDataKnowledge.h"

FMStateEvent::FMStateEvent(int32_t eventId, bool startEvent, int32_t startValue, bool playerVisible)
    : m_runner(std::make_unique<UtilMode<FMStateEvent>>(this)), m_startEvent(startEvent), m_startValue(startValue),
      m_playerVisible(playerVisible) {
    setEventId(eventId);
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateEvent::drawWorld);
    m_runner->addMode(&FMStateEvent::enterWait, &FMStateEvent::updateWait, nullptr);
    m_runner->changeMode(0);
    // Events are seen without depth of field.
    if (FMStage* stage = FMGlobal::getStage())
        stage->setAperture(0.0f);
}

FMStateEvent::~FMStateEvent() {
    if (FMStage* stage = FMGlobal::getStage())
        stage->restoreAperture();
    finalize();
    m_runner.reset();
    // The access prompt and the notice panes go; the next selection shows what is near again.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore()) {
        advertise->hideAccessIcon(true);
        advertise->hideAllGimmickInfo();
    }
    if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager()) {
        gimmicks->setEffectGimmicksActive(true);
        gimmicks->refreshAfterEvent();
    }
    if (FMStage* stage = FMGlobal::getStage())
        stage->getFades().enterRailView(true);
    const int32_t map = getCurrentFieldMapId();
    if (map >= 0)
        UserDataKnowledge::setFieldMapLevel(map, kMapKnowledgeAfterEvent, false);
}

// The player's tint goes back to its normal colour (an event may have left it flushed), then the
// sky the calendar asks for now (an event may have moved the time or the weather) and the map
// parts the world keeps shown or hidden.
void FMStateEvent::finalize() {
    FMICharacter* player = FMGlobal::getPlayer();
    // The models keep no colour-set index in this game (each wears its first set), so the tint
    // is reset without that test.
    if (Chara* model = player != nullptr ? player->getModel() : nullptr)
        model->resetTint();
    if (FMSkyManager* sky = FMSkyManager::getInstance())
        sky->restoreAfterEvent();
    // After either sky branch, not only when the sky stays: an event that moved the time may
    // also have shown map parts, and a new sky does not put the map's set back.
    if (FMWorld* world = FMWorld::getInstance())
        world->applyMapVisibility();
}

void FMStateEvent::initialize() {
    FMICharacter* player = FMGlobal::getPlayer();
    if (player != nullptr && player->getModel() != nullptr)
        player->getModel()->setVisible(m_playerVisible);
    if (m_startEvent) {
        FMCore* mode = FMCore::getInstance();
        if (EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr)
            events->startEventByIndex(EventStartRecord{getEventId(), m_startValue, 1, 0}, EVENT_QUEUE_FRONT);
    }
    if (player != nullptr)
        if (FMBrainBase* brain = player->getBrain())
            brain->setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
    // Tinted gimmicks and characters take their own colour at once.
    fadeFieldColorsBack(0.0f);
    // The effect characters among the gimmicks go quiet for the event.
    if (const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager()) {
        std::vector<FMGimmickBase*> quiet;
        gimmicks->collectGimmicksOfKind(kQuietGimmickKind, quiet);
        for (FMGimmickBase* gimmick : quiet)
            if (FMIGimmickObject* object = gimmick->getObject())
                object->onFarView();
    }
    // Objects the camera had faded are opaque again for the event.
    if (FMStage* stage = FMGlobal::getStage())
        stage->getFades().resetCameraFade();
    // A time-zone card standing on layer 1 is not held here: the card has no hold of its own,
    // nothing would let it go again, and a card that stays keeps the field's overlay open.
    setStateId(FM_STATE_EVENT);
}

bool FMStateEvent::animate(float) { return true; }

bool FMStateEvent::update(float dt) {
    m_runner->update(dt);
    animate(dt);
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    return true;
}

bool FMStateEvent::render() {
    m_runner->draw();
    return true;
}

void FMStateEvent::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
