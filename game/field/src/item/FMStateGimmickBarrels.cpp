// The message state of a motion-and-message gimmick.
#include "field/item/FMStateGimmickBarrels.h"

#include "core/savescreen/SaveMessageBalloon.h"
#include "core/dialog/SystemMessage.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"

// Shows one system message over the field and ends once the balloon has been stepped to its end.
// initialize() holds the enemies, stops the player and opens the balloon; animate() then checks
// for the advance, while the single mode steps the text. The enemies are released by the
// destructor, so they wait for as long as this object exists.
FMStateGimmickBarrels::FMStateGimmickBarrels(int32_t gimmickIndex, int32_t systemMessage)
    : m_runner(std::make_unique<UtilMode<FMStateGimmickBarrels>>(this)), m_gimmickIndex(gimmickIndex),
      m_systemMessage(systemMessage) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateGimmickBarrels::drawMessage);
    m_runner->addMode(&FMStateGimmickBarrels::enterShow, &FMStateGimmickBarrels::updateShow, nullptr);
}

FMStateGimmickBarrels::~FMStateGimmickBarrels() {
    // Released here and not in updateShow(), which also covers a state that is dropped before its
    // message ends.
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(false);
    m_message.reset();
    m_runner.reset();
}

void FMStateGimmickBarrels::initialize() {
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(true);
    m_message = std::make_unique<SaveMessageBalloon>();
    const SystemMessage* table = SystemMessage::getInstance();
    const SystemMessage::Entry* entry = table != nullptr ? table->getEntry(m_systemMessage) : nullptr;
    // A missing table or entry counts as a message without a portrait. The choice is made before
    // the message is shown.
    m_message->setNoPortraitWait(entry == nullptr || entry->balloonMode != kPortraitMode);
    m_message->showSystemMessage(m_systemMessage);
    if (FMICharacter* player = FMGlobal::getPlayer()) {
        if (FMBrainBase* brain = player->getBrain())
            brain->setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
        player->setMotion(0, -1, 0.9f, true, true);
    }
    m_runner->changeMode(0);
    setStateId(kStateId);
}

bool FMStateGimmickBarrels::animate(float) {
    if (m_message != nullptr)
        m_message->checkAdvance();
    return true;
}

bool FMStateGimmickBarrels::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateGimmickBarrels::render() {
    m_runner->draw();
    return true;
}

int32_t FMStateGimmickBarrels::updateShow(float dt) {
    // The balloon is used without a test: initialize() creates it before it selects this mode, and
    // that order must stay.
    if (m_message->step(dt))
        setDone(true);
    return 0;
}

void FMStateGimmickBarrels::drawMessage() {
    // The world goes first, so that the balloon lies on top of it.
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    if (m_message != nullptr)
        m_message->draw();
}
