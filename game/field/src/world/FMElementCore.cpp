// The field's element holder: creation order, notifications and event-command routing.
#include "field/world/FMElementCore.h"

#include "core/gamemode/FieldTransition.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/character/FMElementHelper.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMPlayer.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/gimmick/FMGimmickBase.h"

FMElementCore::FMElementCore(FMAdvertiseHost* advertiseHost, FMMarqueeHost* marqueeHost) {
    m_elementEvent = std::make_unique<FMElementEvent>();
    if (advertiseHost != nullptr) {
        m_advertiseCore = std::make_unique<FMAdvertiseCore>(advertiseHost, marqueeHost);
        FMGlobal::setAdvertiseCore(m_advertiseCore.get());
    }
    m_characterCore = std::make_unique<FMCharacterCore>();
    FMGlobal::setCharacterCore(m_characterCore.get());
    m_elementHelper = std::make_unique<FMElementHelper>();
    FMGlobal::setElementHelper(m_elementHelper.get());
    m_gimmickManager = std::make_unique<FMGimmickManager>();
    FMGlobal::setGimmickManager(m_gimmickManager.get());
}

FMElementCore::~FMElementCore() {
    // What happened to the gimmicks is in the save data before they go with the field, but only
    // from a field that has started: a field that goes because a game was loaded or a new one
    // begun would write its old gimmicks over the save data that replaced them.
    if (FieldTransition::getStartKind() == FIELD_START_STARTED)
        m_gimmickManager->storeStates(-1);
    m_gimmickManager.reset();
    FMGlobal::unsetGimmickManager();
    m_elementHelper.reset();
    FMGlobal::unsetElementHelper();
    m_characterCore.reset();
    FMGlobal::unsetCharacterCore();
    if (m_advertiseCore != nullptr) {
        m_advertiseCore.reset();
        FMGlobal::unsetAdvertiseCore();
    }
    m_elementEvent.reset();
}

void FMElementCore::setup() {
    m_characterCore->createSections();
    m_gimmickManager->createSections();
    if (m_advertiseCore != nullptr)
        m_advertiseCore->load();
}

void FMElementCore::teardown() {
    if (m_advertiseCore != nullptr)
        m_advertiseCore->release();
    m_gimmickManager->removeSections();
    // The gimmicks' character objects belong to the character core, which frees them now; the
    // gimmicks outlive it (the element core's destruction stores and destroys them), so they let
    // go of their objects first.
    m_gimmickManager->releaseObjects();
    m_characterCore->teardown();
}

FMICharacter* FMElementCore::getPlayer() const { return m_characterCore->getPlayer(); }

std::vector<FMICharacter*> FMElementCore::routingOrder() const {
    std::vector<FMICharacter*> order;
    const FMCharacterCore& core = *m_characterCore;
    order.reserve(core.getNpcCount() + core.getEnemyCount() + core.getObjectCount() + 1);
    if (core.getPlayer() != nullptr)
        order.push_back(core.getPlayer());
    for (size_t i = 0; i < core.getNpcCount(); ++i)
        order.push_back(core.getNpcAt(i));
    for (size_t i = 0; i < core.getEnemyCount(); ++i)
        order.push_back(core.getEnemyAt(i));
    for (size_t i = 0; i < core.getObjectCount(); ++i)
        order.push_back(core.getObjectAt(i));
    return order;
}

void FMElementCore::pause() { m_characterCore->setEnemiesWaiting(true); }

void FMElementCore::resume() {
    m_characterCore->setEnemiesWaiting(false);
    m_characterCore->refreshTalkIcons();
}

void FMElementCore::onOverlayOpened() {
    FMCharacterCore& core = *m_characterCore;
    // The player's model goes altogether (its children and parts effects with it); the overlay's
    // close makes it anew.
    if (auto* player = dynamic_cast<FMPlayer*>(core.getPlayer()))
        player->releaseModelFully();
    for (FMICharacter* c : routingOrder())
        if (c != core.getPlayer())
            c->unloadModelResources();
    // The gimmicks' visuals let go of their models and effects too.
    for (FMGimmickBase* gimmick : m_gimmickManager->getPlacedGimmicks())
        if (FMIGimmickObject* object = gimmick->getObject())
            object->release();
    // The NPCs' running sounds would go on over the overlay.
    for (size_t i = 0; i < core.getNpcCount(); ++i)
        core.getNpcAt(i)->stopRunningSound();
    core.setEnemiesWaiting(true);
}

void FMElementCore::onOverlayClosed() {
    FMCharacterCore& core = *m_characterCore;
    core.setEnemiesWaiting(false);
    for (FMICharacter* c : routingOrder())
        if (c != core.getPlayer())
            c->reloadModelResources();
    if (FMICharacter* player = core.getPlayer()) {
        if (auto* made = dynamic_cast<FMPlayer*>(player))
            made->swapModel();
        const FMBrainBase* brain = player->getBrain();
        if (brain != nullptr && brain->isInAir())
            player->setMotion(player->getMotionTag(), player->getMotionVariation(), 0.0f, false, true);
        else
            player->setMotion(0, -1, 0.0f, true, true);
    }
    // Each gimmick builds its visual again and puts it back where the gimmick stands.
    for (FMGimmickBase* gimmick : m_gimmickManager->getPlacedGimmicks()) {
        if (FMIGimmickObject* object = gimmick->getObject())
            object->create();
        gimmick->setPosition(gimmick->getPosition(), true);
        gimmick->setRotationY(gimmick->getRotationY());
    }
}

void FMElementCore::onEventStart() {
    m_elementEvent->onEventStart();
    FMCharacterCore& core = *m_characterCore;
    if (FMICharacter* player = core.getPlayer()) {
        const FMBrainBase* brain = player->getBrain();
        if (brain != nullptr && brain->getKind() == BRAIN_MODE_USER) {
            player->setMotion(0, -1, 0.3f, true, false);
            if (Chara* model = player->getModel())
                model->setColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
            player->onEventStart();
        }
    }
    for (FMICharacter* c : routingOrder())
        if (c != core.getPlayer())
            c->onEventStart();
    core.setEnemiesWaiting(true);
}

void FMElementCore::onEventEnd() {
    m_elementEvent->onEventEnd();
    m_characterCore->setEnemiesWaiting(false);
    for (FMICharacter* c : routingOrder())
        c->onEventEnd();
}

bool FMElementCore::pushEventCommand(float dt, const EventCmdArgList& list) {
    if (m_elementEvent->pushCommand(dt, list))
        return true;
    for (FMICharacter* c : routingOrder())
        if (c->pushEventCommand(dt, list))
            return true;
    return false;
}

bool FMElementCore::acceptEventCommand(const EventCmdArgList& list) {
    if (m_elementEvent->acceptCommand(list))
        return true;
    for (FMICharacter* c : routingOrder())
        if (c->acceptEventCommand(list))
            return true;
    return false;
}

bool FMElementCore::canAcceptEventCommand(const EventCmdArgList& list) {
    if (m_elementEvent->canAccept(list))
        return true;
    for (FMICharacter* c : routingOrder())
        if (c->canAcceptEventCommand(list))
            return true;
    return false;
}

bool FMElementCore::queryEventCommand(const EventCmdArgList& list, EventQueryResult& result) {
    if (m_elementEvent->queryCommand(list, result))
        return true;
    for (FMICharacter* c : routingOrder())
        if (c->queryEventCommand(list, result))
            return true;
    return false;
}

bool FMElementCore::checkEventWait(const EventCmdArgList& list, bool& done) {
    if (m_elementEvent->checkWait(list, done))
        return true;
    for (FMICharacter* c : routingOrder())
        if (c->checkEventWait(list, done))
            return true;
    return false;
}

void FMElementCore::runEventCommands(float dt) {
    m_elementEvent->processQueue(dt);
    for (FMICharacter* c : routingOrder())
        c->runEventCommands(dt);
}
