// The message state.
#include "field/talk/FMStateMessage.h"

#include "event/EventCmdArgList.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMWorld.h"
#include "save/sections/UserDataEvent.h"

namespace {

constexpr uint32_t kMessageSetEventMode = 0x71000007;  // ECT_FIELDMAP_CHARA_SET_EVENT_MODE
constexpr uint32_t kMessageMotionSet = 0x73000005;     // ECT_CHARA_MOTION_SET
constexpr uint32_t kMessageSetBrainMode = 0x71000009;  // ECT_FIELDMAP_CHARA_SET_BRAIN_MODE
constexpr uint32_t kMessageBrainDefault = 5;
constexpr uint32_t kMessageMotionBlend = 30;

// Hands one canned command to the field mode, as an event would.
void sendMessageCommand(std::vector<uint32_t> words) {
    // Without a field mode the command is dropped quietly. The destructor relies on this, as it
    // may run when the mode has gone.
    if (FMCore* mode = FMCore::getInstance())
        mode->acceptEventCommand(EventCmdArgList(std::move(words)));
}

} // namespace

FMStateMessage::FMStateMessage(const std::vector<BalloonMessageRecord>& messages, bool freezeCharacters)
    : m_runner(std::make_unique<UtilMode<FMStateMessage>>(this)), m_messages(messages),
      m_freezeCharacters(freezeCharacters) {
    // render() draws through this hook alone, so the world and the balloon both depend on it.
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateMessage::drawMessage);
    m_runner->addMode(&FMStateMessage::enterShow, &FMStateMessage::updateShow, nullptr);
    // The mode starts before initialize() has made the balloon, which is why the later steps test
    // for a null one.
    m_runner->changeMode(0);
}

FMStateMessage::~FMStateMessage() {
    // The enemies are released under the same flag that held them in initialize(), so a message
    // that froze nobody changes nothing here.
    if (m_freezeCharacters)
        if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
            characters->setEnemiesWaiting(false);
    m_balloon.reset();
    m_runner.reset();
    // The character is read from the event flag again. If the flag has changed since initialize(),
    // the command goes to the character it names now.
    const uint32_t character = uint32_t(UserDataEvent::getFlagValue4());
    sendMessageCommand({kMessageSetBrainMode, character, kMessageBrainDefault, ECT_END});
}

void FMStateMessage::initialize() {
    if (m_freezeCharacters)
        if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
            characters->setEnemiesWaiting(true);
    // The balloon gets the whole message list before the first one is shown at index 0.
    m_balloon = std::make_unique<Balloon>();
    m_balloon->setMessages(m_messages);
    m_balloon->showMessage(0, true);
    const uint32_t character = uint32_t(UserDataEvent::getFlagValue4());
    sendMessageCommand({kMessageSetEventMode, character, ECT_END});
    // A word list holds unsigned values, so the -1 travels as 0xFFFFFFFF. The character is already
    // in event mode when the motion is set.
    sendMessageCommand({kMessageMotionSet, character, kTalkMotion, 0, kMessageMotionBlend, uint32_t(-1), ECT_END});
    setStateId(kStateId);
}

bool FMStateMessage::animate(float) {
    // Advancing the text is kept apart from update(), which moves the balloon itself and checks
    // whether it has closed.
    if (m_balloon != nullptr)
        m_balloon->checkAdvance();
    return true;
}

bool FMStateMessage::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateMessage::render() {
    m_runner->draw();
    return true;
}

int32_t FMStateMessage::updateShow(float dt) {
    if (m_balloon != nullptr) {
        m_balloon->update(dt);
        // Only a closed balloon ends the state. Without a balloon it simply stays open.
        if (m_balloon->isClosed())
            setDone(true);
    }
    return 0;
}

void FMStateMessage::drawMessage() {
    // The world comes first so that the balloon lies over it.
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    if (m_balloon != nullptr)
        m_balloon->draw();
}
