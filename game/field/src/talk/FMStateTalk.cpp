// The talk state.
#include "field/talk/FMStateTalk.h"

#include "FMStateTalkRecords.h"

#include "field/brain/FMBrainNpc.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "ambrix/input/AXPadController.h"
#include "data/text/TextTable.h"
#include "event/EventCheck.h"
#include "event/EventCmdArgList.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/camera/FMCameraHelper.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMConstants.h"
#include "field/character/FMCharacterEvent.h"
#include "field/mode/FMCore.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/mode/FMFieldPlayLog.h"
#include "field/character/FMNpcMessages.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldEvent.h"
#include "save/sections/UserDataEvent.h"
#include "ui/nodes/UIScreenPointer.h"
#include "ui/widgets/CommonDialogWindow.h"

namespace {

constexpr float kTalkRadToDeg = 57.29578f;
constexpr float kTalkDegToRad = 0.017453292f;
// The turning times are in seconds: the player's turn towards the NPC, and the NPC's look going
// back at the end of the talk.
constexpr float kTalkTurnSeconds = 0.3f;
constexpr float kTalkLookBackSeconds = 0.4f;
constexpr int32_t kTalkHeadJoint = 3;
constexpr int32_t kTalkTriggerBefore = 12;  // EVENT_CHECK_TRIGGER_GROUP_CHARA_TALK_BEFORE
constexpr int32_t kTalkTriggerAfter = 13;   // EVENT_CHECK_TRIGGER_GROUP_CHARA_TALK_AFTER
constexpr int32_t kTalkLeadFlagWord = 4;    // EVENT_FLAG_CHARA_MASTER

constexpr uint32_t kTalkMacroCharaWait = 0x70000003;
constexpr uint32_t kTalkCharaTimeWait = 0x73000003;
constexpr uint32_t kTalkMotionSet = 0x73000005;
constexpr uint32_t kTalkRotMoveSetTarget = 0x7300001b;
constexpr uint32_t kTalkLookMoveSet = 0x73000034;
constexpr uint32_t kTalkLookMoveWait = 0x73000036;
constexpr uint32_t kTalkObjFieldChara = 3;  // OBJ_TYPE_FIELDMAP_CHARA

} // namespace

namespace talkrecords {

// While this is set, isNpcOnScreen() asks it and not the characters' own test. Null selects the
// normal test.
FMStateTalk::OnScreenCheck g_talkOnScreenCheck = nullptr;

} // namespace talkrecords

namespace {

using talkrecords::g_talkOnScreenCheck;

// Hands out the commands of a word list (each up to the next command code) and stops at ECT_END.
class TalkCommandReader final : public IEventCmdReader {
public:
    // The reader keeps a reference and no copy, so the word list must live until the reading is
    // over. In runTalkCommands() it does, as the reader is a local of the same call.
    explicit TalkCommandReader(const std::vector<uint32_t>& words) : m_words(words) {}
    bool next(EventCmdArgList& out) override {
        // Reading stops at ECT_END, or at the end of the words when the marker is missing.
        if (m_at >= m_words.size() || m_words[m_at] == ECT_END)
            return false;
        size_t end = m_at + 1;
        // A command reaches up to the next word that is a command code. From A, 5, 7, B, 9 the
        // first call takes A, 5, 7 and leaves m_at on B. An argument that looked like a code would
        // split its command in two.
        while (end < m_words.size() && !isEventCommandCode(m_words[end]))
            ++end;
        out.assign(m_words.data() + m_at, end - m_at);
        m_at = end;
        return true;
    }

private:
    const std::vector<uint32_t>& m_words;
    size_t m_at = 0;
};

// Runs a canned command list at once through the field mode's manager.
void runTalkCommands(const std::vector<uint32_t>& words) {
    FMCore* mode = FMCore::getInstance();
    // Without a field mode or manager the list is skipped. The turn steps then find nothing
    // running and pass on by themselves.
    GameModeManager* manager = mode != nullptr ? mode->getManager() : nullptr;
    if (manager == nullptr)
        return;
    TalkCommandReader reader(words);
    manager->runCommandList(reader, 0.0f, true);
}

// (0, 0, 1) turned about the vertical axis, as (x, z).
void talkFacing(float yaw, float& x, float& z) {
    // Yaw 0 gives (0, 1), and a quarter turn gives (1, 0). turnPlayerToNpc() uses atan2(x, z) as
    // the matching inverse.
    x = std::sin(yaw);
    z = std::cos(yaw);
}

int32_t talkFieldMap() { return getCurrentFieldMapId(); }

FMCharacterCore* talkCharacters() { return FMGlobal::getCharacterCore(); }

} // namespace

bool FMStateTalk::isFriendEvent(int32_t eventId) {
    // Friend events lie at a fixed step from the first id. The first id plus one step passes while
    // one more than that fails, and a smaller id gives a negative offset and is refused before the
    // remainder is taken.
    const int32_t offset = eventId - kFirstFriendEvent;
    return offset >= 0 && offset % kFriendEventStep == 0 && offset / kFriendEventStep < kFriendEventCount;
}

float FMStateTalk::headLimitFor(int32_t charaNumber) {
    // One character may turn the head only half as far, so the body turn takes over sooner there.
    const float limit = fm_constants::kStateAngleWide;
    return charaNumber == kNarrowHeadChara ? limit * 0.5f : limit;
}

// The NPC is remembered by serial and not by pointer, because an event can remove or replace it
// during the talk. A null NPC gives serial 0.
FMStateTalk::FMStateTalk(FMICharacter* npc, int32_t npcFieldId, int32_t npcCharaId)
    : m_runner(std::make_unique<UtilMode<FMStateTalk>>(this)), m_npcFieldId(npcFieldId),
      m_npcSerial(npc != nullptr ? npc->getSerial() : 0u), m_balloon(std::make_unique<Balloon>()),
      m_choiceDialog(std::make_unique<CommonDialogWindow>()), m_npcCharaId(npcCharaId) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateTalk::drawTalk);
    // The order of these calls must match the TALK_ values given to changeSubMode(), from 0 for
    // the before-talk event to 10 for the end. The usual path is event, messages, turn, camera,
    // balloon, after-talk event, then back for the next message or on to the end.
    m_runner->addMode(&FMStateTalk::enterBeforeEvent, &FMStateTalk::updateBeforeEvent, nullptr);
    m_runner->addMode(&FMStateTalk::enterMessages, &FMStateTalk::updateMessages, nullptr);
    m_runner->addMode(&FMStateTalk::enterHeadTurn, &FMStateTalk::updateHeadTurn, nullptr);
    m_runner->addMode(&FMStateTalk::enterBodyTurn, &FMStateTalk::updateBodyTurn, nullptr);
    m_runner->addMode(&FMStateTalk::enterCamera, &FMStateTalk::updateCamera, nullptr);
    m_runner->addMode(&FMStateTalk::enterBalloon, &FMStateTalk::updateBalloon, nullptr);
    m_runner->addMode(&FMStateTalk::enterAfterEvent, &FMStateTalk::updateAfterEvent, nullptr);
    m_runner->addMode(&FMStateTalk::enterChoices, &FMStateTalk::updateChoices, nullptr);
    m_runner->addMode(&FMStateTalk::enterCloseForMission, &FMStateTalk::updateCloseForMission, nullptr);
    m_runner->addMode(&FMStateTalk::enterMission, &FMStateTalk::updateMission, nullptr);
    m_runner->addMode(&FMStateTalk::enterEnd, &FMStateTalk::updateEnd, nullptr);
}

FMStateTalk::~FMStateTalk() {
    // The kept camera and the waiting enemies are released here, so a talk that was dropped and
    // never reached its end step gives them back as well.
    if (FMWorld* world = FMWorld::getInstance())
        world->setKeepTalkCamera(false);
    if (FMCharacterCore* characters = talkCharacters())
        characters->setEnemiesWaiting(false);
    m_choiceDialog.reset();
    m_balloon.reset();
    m_runner.reset();
}

void FMStateTalk::hideFriendGauge() {
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideFeeling();
}

// Callers ask anew at each step and test for null, as the character may have gone since the last
// one.
FMICharacter* FMStateTalk::getNpc() const { return FMICharacter::findBySerial(m_npcSerial); }

bool FMStateTalk::charactersDeleted() {
    FMWorld* world = FMWorld::getInstance();
    const FMWorldEvent* exec = world != nullptr ? world->getWorldEvent() : nullptr;
    // The mark is set on the world's event object when characters are deleted. animate(), update()
    // and render() each test it first and drop the talk.
    return exec != nullptr && exec->isCharactersDeleted();
}

bool FMStateTalk::isFront() const {
    const FMStateCore* states = FMStateCore::getInstance();
    // The object's own id is compared and not kStateId, so the test also fits the shop, which sets
    // a different one.
    return states != nullptr && states->getCurrentStateId() == getStateId();
}

bool FMStateTalk::isNpcOnScreen() const {
    const FMICharacter* npc = getNpc();
    // An NPC without a model counts as off screen, which pauses the balloon and hides it.
    if (npc == nullptr || npc->getModel() == nullptr)
        return false;
    if (g_talkOnScreenCheck != nullptr)
        return g_talkOnScreenCheck(m_npcFieldId);
    const FMCharacterCore* characters = talkCharacters();
    return characters != nullptr && characters->isOnScreen(m_npcFieldId, kTalkHeadJoint);
}

void FMStateTalk::findNpcAgain() {
    const FMCharacterCore* characters = talkCharacters();
    // An event may have put a new object in the NPC's place. The field id still finds it, and its
    // new serial replaces the old one, or 0 if it has gone.
    FMICharacter* npc = characters != nullptr ? characters->findByFieldId(m_npcFieldId) : nullptr;
    m_npcSerial = npc != nullptr ? npc->getSerial() : 0u;
}

void FMStateTalk::initialize() {
    setStateId(kStateId);
    FMFieldPlayLog::noteTalkStarted(m_npcCharaId);
    m_balloon->reset(false);
    if (FMWorld* world = FMWorld::getInstance())
        if (FMWorldEvent* exec = world->getWorldEvent())
            exec->clearCharactersDeleted();

    if (FMICharacter* player = FMGlobal::getPlayer()) {
        // The move is set to zero so that the player does not go on walking with the last input.
        if (FMBrainBase* brain = player->getBrain())
            brain->setMoveDelta(Vector3(0.0f, 0.0f, 0.0f));
        player->setMotion(0, -1, 0.9f, true, true);
    }
    if (FMCharacterCore* characters = talkCharacters()) {
        characters->setEnemiesWaiting(true);
        characters->stopAllChatter();
    }
    FMICharacter* npc = getNpc();
    if (npc != nullptr && npc->getModel() != nullptr)
        npc->getModel()->clearLook();
    if (FMCameraHelper* cameraHelper = FMGlobal::getCameraHelper())
        cameraHelper->resetFlags();

    if (npc != nullptr) {
        if (auto* brain = dynamic_cast<FMBrainNpc*>(npc->getBrain()))
            brain->stopChatterForTalk();
        // The think state and the need-to-move flag are saved before the brain is changed.
        // updateEnd() puts them back.
        m_savedThinkState = npc->getThinkState();
        m_savedNeedMove = npc->isNeedMove();
        // A fixed NPC keeps its facing: neither it nor the player is turned.
        if (npc->getModel() != nullptr && npc->getModel()->isFixed())
            m_turn = false;
        if (m_turn) {
            // Changing the mode may replace the brain, so its custom value is read first and
            // written to whichever brain the NPC has afterwards. The old pointer is not used
            // again.
            const FMBrainBase* old = npc->getBrain();
            const int32_t custom = old != nullptr ? old->getCustomParam() : 0;
            npc->setBrainMode(BRAIN_MODE_EVENT, false);
            if (FMBrainBase* brain = npc->getBrain())
                brain->setCustomParam(custom);
        }
        m_output = npc->getNpcEntry();
        const FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
        // The map's own data for this person comes first. If it has none, what the NPC carries
        // itself is used, and m_people may still be null after that.
        if (m_output != nullptr && data != nullptr)
            m_people = data->getNpcData(talkFieldMap(), m_output->peopleId);
        if (m_people == nullptr)
            m_people = npc->getNpcPeople();
    }
    // The notices and the access prompt go; the prompt of the person talked to is held (999) and
    // stays, a forced talk's prompt (998) goes.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore()) {
        advertise->hideAllGimmickInfo();
        advertise->hideAccessIcon(false);
    }
    changeSubMode(TALK_BEFORE_EVENT);
}

bool FMStateTalk::animate(float dt) {
    // Dropping is tested before anything else, as the steps below would work on characters that
    // have gone.
    if (charactersDeleted()) {
        setDropped(true);
        return true;
    }
    const FMCameraHelper* cameraHelper = FMGlobal::getCameraHelper();
    // The field camera moves only while no talk shot is set, so the two do not work against each
    // other.
    if (cameraHelper == nullptr || cameraHelper->getShotKind() == -1)
        if (FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera())
            fieldCamera->update(dt);
    return true;
}

bool FMStateTalk::update(float dt) {
    if (charactersDeleted()) {
        setDropped(true);
        return true;
    }
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateTalk::render() {
    if (charactersDeleted()) {
        setDropped(true);
        return true;
    }
    m_runner->draw();
    return true;
}

void FMStateTalk::drawTalk() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    // An NPC off screen turns the sub mode into -1, so neither the balloon nor the choices are
    // drawn. The sub modes before the balloon draw nothing but the world.
    switch (m_npcOnScreen ? getSubMode() : -1) {
    case TALK_BALLOON:
    case TALK_AFTER_EVENT:
    case TALK_CLOSE_FOR_MISSION:
    case TALK_MISSION:
    case TALK_END:
        m_balloon->draw();
        break;
    case TALK_CHOICES:
        m_balloon->draw();
        m_choiceDialog->draw();
        break;
    default:
        break;
    }
    UIScreenPointer::update(0.0f);
}

// ---- 0: before-talk event ----

void FMStateTalk::enterBeforeEvent() {
    const int32_t operand = m_npcFieldId;
    // The span points at the local operand, which is enough because it is used during this call
    // only.
    const EventStartRecord found = checkEventTrigger(kTalkTriggerBefore, std::span<const int32_t>(&operand, 1), true);
    if (found.eventIndex == -1)
        return;
    rememberEvent(found.eventIndex, false);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(found.eventIndex, false, 0, true);
    // Later steps look at this flag: the NPC is searched for again, and enterCamera() goes
    // straight to the balloon.
    m_eventStarted = true;
}

int32_t FMStateTalk::updateBeforeEvent(float) {
    const FMStateCore* states = FMStateCore::getInstance();
    // The talk goes on only while it is the current state. The shop runs under another id and
    // would fail this test, so it has its own version of this step.
    changeSubMode(states != nullptr && states->getCurrentStateId() == kStateId ? TALK_MESSAGES : TALK_END);
    return 0;
}

// ---- 1: message chain and turn decision ----

void FMStateTalk::buildMessages() {
    const FMICharacter* npc = getNpc();
    const int32_t parity = npc != nullptr ? npc->getTalkParity() : 0;
    // One call fills m_messages and moves m_currentMessage to the entry they come from. A parity
    // of 1 asks for the NPC's second set of lines, and enterEnd() counts it up.
    buildNpcMessages(m_output, m_messages, parity == 1, &m_currentMessage, -1, m_npcFieldId, false,
                     [](int32_t charaId) -> const FMICharacter* {
                         const FMCharacterCore* core = FMGlobal::getCharacterCore();
                         return core != nullptr ? core->findNpcByCharaId(charaId) : nullptr;
                     });
    // enterCamera() sets the kind after the first build. From then on, messages built for the rest
    // of the chain take the mode that goes with a talk shot.
    if (m_talkCameraKind != -1)
        for (BalloonMessageRecord& message : m_messages)
            message.mode = BALLOON_MODE_BUC;
}

void FMStateTalk::enterMessages() {
    if (m_eventStarted) {
        // The event that ran before may have replaced the NPC. If it has gone, no messages are
        // built and updateMessages() ends the talk.
        findNpcAgain();
        if (getNpc() == nullptr)
            return;
    }
    buildMessages();
}

int32_t FMStateTalk::updateMessages(float) {
    FMICharacter* npc = getNpc();
    // Nothing can be said without an attached NPC and a message, so the talk goes straight to its
    // end.
    if (npc == nullptr || !npc->isAttached() || m_currentMessage == nullptr) {
        changeSubMode(TALK_END);
        return 0;
    }
    FMICharacter* player = FMGlobal::getPlayer();
    if (player == nullptr) {
        changeSubMode(TALK_AFTER_EVENT);
        return 0;
    }
    int32_t next = TALK_CAMERA;
    if (m_output != nullptr && m_turn) {
        const Vector3 npcPosition = npc->getPosition();
        const Vector3 playerPosition = player->getPosition();
        // dx and dz point from the NPC to the player on the ground, since height plays no part in
        // the turn.
        float dx = playerPosition.getX() - npcPosition.getX();
        float dz = playerPosition.getZ() - npcPosition.getZ();
        float fx = 0.0f, fz = 0.0f, px = 0.0f, pz = 0.0f;
        talkFacing(npc->getRotation().getY(), fx, fz);
        talkFacing(player->getRotation().getY(), px, pz);
        const float length = std::sqrt(dx * dx + dz * dz);
        float playerAngle = 0.0f;
        // If both stand on the same spot there is no direction. Skipping this avoids a division by
        // zero and leaves the player's angle at 0, so no glance is played.
        if (length > 0.0f) {
            dx /= length;
            dz /= length;
            // Rounding can push the product just past 1, for which acos gives no number. The clamp
            // prevents that.
            m_horizontalAngle = std::acos(std::clamp(dx * fx + dz * fz, -1.0f, 1.0f));
            // acos gives no side, so the sign comes from the cross product. For an NPC facing (0,
            // 1), a player at (1, 0) gives 1 and +90 degrees, and a player at (-1, 0) gives -1 and
            // -90 degrees.
            if (dx * fz - dz * fx < 0.0f)
                m_horizontalAngle = -m_horizontalAngle;
            // The direction is negated here because the player looks the other way, towards the
            // NPC.
            playerAngle = std::acos(std::clamp(-dx * px - dz * pz, -1.0f, 1.0f));
        }
        const bool noTurn = m_people != nullptr && m_people->noTurn;
        const bool noTurnNeck = m_people != nullptr && m_people->noTurnNeck;
        // The sign picks the side of the glance. For a player facing (0, 1), an NPC towards
        // negative x gives motion 40 and one towards positive x gives motion 30.
        if (!noTurn && std::fabs(playerAngle) > kPlayerGlanceDegrees * kTalkDegToRad)
            player->setMotion(dx * pz - dz * px > 0.0f ? 40 : 30, -1, 0.1f, false, false);
        const int32_t charaNumber = npc->getModel() != nullptr ? npc->getModel()->getCharaId() : npc->getCharaId();
        // A small angle is left to the head and a larger one to the body. If the needed turn is
        // forbidden for this person, next stays at the camera step.
        if (!noTurnNeck && std::fabs(m_horizontalAngle) <= headLimitFor(charaNumber))
            next = TALK_HEAD_TURN;
        else if (!noTurn)
            next = TALK_BODY_TURN;
    }
    changeSubMode(next);
    return 0;
}

// ---- 2 and 3: the NPC turns its head or its body ----

void FMStateTalk::talkMotion(int32_t& number, int32_t& index) const {
    const FMICharacter* npc = getNpc();
    // The NPC's present motion is the default, and a motion named by the message replaces both
    // number and index.
    number = npc != nullptr ? npc->getMotionTag() : -1;
    index = npc != nullptr ? npc->getMotionVariation() : -1;
    if (m_currentMessage != nullptr && m_currentMessage->talkMotNo != -1) {
        number = m_currentMessage->talkMotNo;
        index = m_currentMessage->talkMotIdx;
    }
}

void FMStateTalk::turnPlayerToNpc() {
    FMICharacter* player = FMGlobal::getPlayer();
    const FMICharacter* npc = getNpc();
    if (player == nullptr || npc == nullptr || player->getModel() == nullptr)
        return;
    // The vector runs from the player to the NPC. Only the yaw is changed, and the tilt about the
    // other axes stays as it was.
    const Vector3 d = npc->getPosition() - player->getPosition();
    const Vector3 rotation = player->getRotation();
    player->getModel()->setRotCurve(Vector3(rotation.getX(), std::atan2(d.getX(), d.getZ()), rotation.getZ()),
                                    kTalkTurnSeconds, 0);
}

void FMStateTalk::followPlayerRotation() {
    FMICharacter* player = FMGlobal::getPlayer();
    if (player != nullptr && player->getModel() != nullptr && player->getModel()->isRotCurvePlaying())
        player->setRotation(player->getModel()->getRotation());
}

void FMStateTalk::enterHeadTurn() {
    // continueChain() can come here with the angle from the start of the talk, even after a body
    // turn. An angle the head should not take is set to 0, which means looking straight ahead.
    if (std::fabs(m_horizontalAngle) > kHeadStraightLimit)
        m_horizontalAngle = 0.0f;
    turnPlayerToNpc();
    int32_t motion = -1, index = -1;
    talkMotion(motion, index);
    const uint32_t chara = uint32_t(m_npcCharaId);
    // The cast cuts towards zero, so -30.7 becomes -30. In the word list it travels as 0xFFFFFFE2,
    // which reads as -30 again when taken as signed.
    const int32_t degrees = int32_t(m_horizontalAngle * kTalkRadToDeg);
    // The element helper's flag is left alone: its one flag here is the scripts' replace mark,
    // which would make the list's wait look for the NPC by field id, not the id the list names.
    runTalkCommands({kTalkMotionSet, chara, uint32_t(motion), 0, 10, uint32_t(index),
                     kTalkLookMoveSet, chara, 0, uint32_t(degrees), 0, 40, 1,
                     kTalkLookMoveWait, chara,
                     kTalkMacroCharaWait, chara,
                     ECT_END});
}

int32_t FMStateTalk::updateHeadTurn(float) {
    followPlayerRotation();
    const FMICharacter* npc = getNpc();
    const FMICharacter* player = FMGlobal::getPlayer();
    const bool lookTurning = npc != nullptr && npc->getModel() != nullptr && npc->getModel()->isLookCurvePlaying();
    const bool playerTurning =
        player != nullptr && player->getModel() != nullptr && player->getModel()->isRotCurvePlaying();
    const bool npcBusy = npc != nullptr && npc->getEventExec() != nullptr && npc->getEventExec()->isBusy();
    // The NPC's look, the player's turn and the NPC's command list may end at different times, and
    // the camera waits for all three. A missing character counts as ready.
    if (!lookTurning && !playerTurning && !npcBusy)
        changeSubMode(TALK_CAMERA);
    return 0;
}

void FMStateTalk::enterBodyTurn() {
    // If either is missing no turn is started, so the update step has nothing to wait for on the
    // missing side.
    if (getNpc() == nullptr || FMGlobal::getPlayer() == nullptr)
        return;
    turnPlayerToNpc();
    int32_t motion = -1, index = -1;
    talkMotion(motion, index);
    const uint32_t chara = uint32_t(m_npcCharaId);
    // The body turns towards the character named by this event flag. It is read now, as the
    // command list carries the id and not the flag.
    const uint32_t lead = uint32_t(UserDataEvent::getFlagValue(kTalkLeadFlagWord));
    runTalkCommands({kTalkMotionSet, chara, uint32_t(motion), 0, 10, uint32_t(index),
                     kTalkRotMoveSetTarget, chara, kTalkObjFieldChara, lead, 1, 0, 0, 0, 30, 1,
                     kTalkCharaTimeWait, chara, 15,
                     kTalkMacroCharaWait, chara,
                     kTalkCharaTimeWait, chara, 15,
                     ECT_END});
}

int32_t FMStateTalk::updateBodyTurn(float) {
    followPlayerRotation();
    const FMICharacter* npc = getNpc();
    const FMICharacter* player = FMGlobal::getPlayer();
    const bool npcTurning = npc != nullptr && npc->getModel() != nullptr && npc->getModel()->isRotCurvePlaying();
    const bool npcBusy = npc != nullptr && npc->getEventExec() != nullptr && npc->getEventExec()->isBusy();
    const bool playerTurning =
        player != nullptr && player->getModel() != nullptr && player->getModel()->isRotCurvePlaying();
    // This is the same wait as for the head, but it watches the NPC's body rotation instead of its
    // look.
    if (!npcTurning && !npcBusy && !playerTurning)
        changeSubMode(TALK_CAMERA);
    return 0;
}

// ---- 4: talk camera and the player's pose ----

void FMStateTalk::enterCamera() {
    // After a before-talk event the shot and the player's pose are left out, and the lines follow
    // directly.
    if (m_eventStarted) {
        changeSubMode(TALK_BALLOON);
        return;
    }
    if (FMCameraHelper* cameraHelper = FMGlobal::getCameraHelper()) {
        // The shot drives the field-map controller registered now, or none.
        if (FMCore* field = FMCore::getInstance())
            cameraHelper->setController(field->getCameraServices().getRegisteredTalkCamera());
        // The kind is kept because enterEnd() ends the shot only if it is not -1, and
        // buildMessages() reads it as well.
        m_talkCameraKind = m_output != nullptr ? m_output->cameraType : -1;
        if (m_talkCameraKind != -1)
            cameraHelper->beginShot(m_npcCharaId, m_talkCameraKind);
    }
    // enterEnd() leads out of this pose with motion 52 under the same noTurnNeck condition. The
    // two tests must stay alike, or the player would leave a pose never taken.
    if (m_people == nullptr || !m_people->noTurnNeck)
        if (FMICharacter* player = FMGlobal::getPlayer())
            player->queueMotions({FMMotionRequest{50, -1, 1.0f, 0}, FMMotionRequest{51, -1, 1.0f, 1}});
}

int32_t FMStateTalk::updateCamera(float) {
    FMCameraHelper* cameraHelper = FMGlobal::getCameraHelper();
    // Without a camera helper there is no shot to wait for, so the balloon follows at once.
    if (cameraHelper == nullptr || !cameraHelper->isBusy())
        changeSubMode(TALK_BALLOON);
    return 0;
}

// ---- 5: the balloon ----

void FMStateTalk::enterBalloon() {
    // The gauge answers only for the friend characters.
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        if (m_people != nullptr)
            advertise->showFeelingOfCharacter(m_people->charaId);
    // The count is taken while the list is still full, as it is cleared at the end of this step.
    FMFieldPlayLog::noteLinesShown(int32_t(m_messages.size()));
    m_balloon->setMessages(m_messages);
    m_balloon->showMessage(0, true);
    m_balloon->setMessageBase(0);
    // The range includes its last index, so three messages give 0 to 2.
    m_balloon->setMessageRange(0, int32_t(m_messages.size()) - 1);
    m_messages.clear();
}

int32_t FMStateTalk::updateBalloon(float dt) {
    // While the NPC is off screen the balloon neither advances nor moves, so no line is missed.
    m_npcOnScreen = isNpcOnScreen();
    if (m_npcOnScreen) {
        m_balloon->checkAdvance();
        m_balloon->update(dt);
    }
    // Choices follow only if the current message names some. Otherwise the after-talk event is
    // next.
    if (m_balloon->isClosed())
        changeSubMode(m_currentMessage != nullptr && m_currentMessage->choiceId != -1 ? TALK_CHOICES
                                                                                      : TALK_AFTER_EVENT);
    return 0;
}

// ---- 6: after-talk event and the rest of the chain ----

void FMStateTalk::enterAfterEvent() {
    const int32_t operand = m_npcFieldId;
    const EventStartRecord found = checkEventTrigger(kTalkTriggerAfter, std::span<const int32_t>(&operand, 1), true);
    // Without an event nothing is started here, and updateAfterEvent() goes on with the chain.
    if (found.eventIndex == -1)
        return;
    rememberEvent(found.eventIndex, false);
    bool playerVisible = true;
    if (isFriendEvent(found.eventIndex)) {
        setDropped(false);
        const FMCameraHelper* cameraHelper = FMGlobal::getCameraHelper();
        const int32_t kind = cameraHelper != nullptr ? cameraHelper->getShotKind() : -1;
        // In shots 0 and 1 the player is hidden and the talk camera is kept for the event. With
        // any other kind, including -1 for no shot, the player stays visible and the camera is let
        // go.
        playerVisible = kind != 0 && kind != 1;
        m_balloon->setHidden(true);
        if (FMWorld* world = FMWorld::getInstance())
            world->setKeepTalkCamera(!playerVisible);
    }
    // The advertise core keeps no pending notice index in this game, so none is cleared first.
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(found.eventIndex, false, 0, playerVisible);
    hideFriendGauge();
    if (FMICharacter* player = FMGlobal::getPlayer())
        player->queueMotions({});
    // From here on the NPC may be another object, so enterEnd() searches for it again.
    m_eventStarted = true;
}

void FMStateTalk::continueChain() {
    // Both the after-talk step and a decided choice come through here, after they have set
    // m_currentMessage.
    buildMessages();
    const FMICharacter* npc = getNpc();
    const int32_t motion = npc != nullptr ? npc->getMotionTag() : -1;
    if (m_currentMessage == nullptr || m_messages.empty()) {
        changeSubMode(TALK_END);
        return;
    }
    // The turn step is needed only to change the NPC's motion. If the message names none, or the
    // one already playing, just the balloon is shown again.
    changeSubMode(m_currentMessage->talkMotNo == -1 || m_currentMessage->talkMotNo == motion ? TALK_BALLOON
                                                                                            : TALK_HEAD_TURN);
}

int32_t FMStateTalk::updateAfterEvent(float) {
    const FMStateCore* states = FMStateCore::getInstance();
    const int32_t front = states != nullptr ? states->getCurrentStateId() : -1;
    // While an event stands in front its id is the current one, so the chain waits. Both ids are
    // accepted because the shop uses this step too.
    if (front != kStateId && front != kShopStateId)
        return 0;
    if (m_currentMessage == nullptr) {
        changeSubMode(TALK_END);
        return 0;
    }
    const FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
    // The chain moves on by one message here. No next message means that the talk is over, apart
    // from a mission.
    m_currentMessage = data != nullptr ? data->getMessage(m_currentMessage->nextMessageId) : nullptr;
    if (m_currentMessage != nullptr) {
        continueChain();
        return 0;
    }
    const int32_t mission = m_output != nullptr ? m_output->issueMission : -1;
    // A mission number outside 0 to kMissionCount - 1, such as -1 for none, leads straight to the
    // end.
    changeSubMode(mission >= 0 && mission < kMissionCount ? TALK_CLOSE_FOR_MISSION : TALK_END);
    return 0;
}

// ---- 7: choices ----

void FMStateTalk::enterChoices() {
    // The old choice is cleared first. If the look-up finds nothing, the list stays free of the
    // previous entries.
    m_choice = FMDataNpcChoice();
    const FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
    if (const FMDataNpcChoice* found =
            data != nullptr && m_currentMessage != nullptr ? data->getChoice(talkFieldMap(), m_currentMessage->choiceId)
                                                           : nullptr)
        m_choice = *found;
    // The entries end at the first choice without a text.
    std::vector<std::string> entries;
    for (const int32_t textId : m_choice.choiceStr) {
        if (textId == -1)
            break;
        const char* text = TextTable::getText(textId);
        // A text that cannot be found still takes a line. Leaving it out would shift the cursor
        // against mesChoice, and the next message would belong to another answer.
        entries.emplace_back(text != nullptr ? text : "");
    }
    // The choice cannot be backed out of (only a decision ends it), so the dialog does not take
    // cancel: the button help then offers no "back", and a cancel press plays no sound. The
    // setting is kept by the dialog and outlives the content set below.
    m_choiceDialog->setCancelEnabled(false, -1);
    // The entries are cleared before the new ones go in, not added to: a second choice in one
    // talk would otherwise list the first one's options too.
    m_choiceDialog->setContent("", entries, kChoiceCaptionText, true);
    m_choiceDialog->setCursor(0);
    m_choiceDialog->setInputEnabled(true);
    // A decision left from an earlier choice would otherwise be taken for a new one in the first
    // update.
    m_choiceDialog->clearResult();
    m_choiceDialog->open();
}

int32_t FMStateTalk::updateChoices(float dt) {
    // Input is read only while the NPC is on screen, because the dialog is not drawn otherwise and
    // the player would decide unseen.
    m_npcOnScreen = isNpcOnScreen();
    if (m_npcOnScreen) {
        m_choiceDialog->updateInput(dt);
        m_choiceDialog->animate(dt);
    }
    // Only a decision ends the choice; the dialog cannot be cancelled out of.
    if (m_choiceDialog->getResult() != ambrix::AXPadController::kResultDecide)
        return 0;
    m_choiceDialog->clearResult();
    const int32_t chosen = m_choiceDialog->getCursor();
    FMFieldPlayLog::noteChoice(chosen);
    const FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
    const int32_t next =
        chosen >= 0 && chosen < int32_t(std::size(m_choice.mesChoice)) ? m_choice.mesChoice[chosen] : -1;
    m_currentMessage = data != nullptr ? data->getMessage(next) : nullptr;
    m_choiceDialog->setInputEnabled(false);
    m_choiceDialog->close();
    continueChain();
    return 0;
}

// ---- 8 and 9: a mission the NPC issues ----

void FMStateTalk::enterCloseForMission() { m_balloon->startClose(); }

int32_t FMStateTalk::updateCloseForMission(float dt) {
    m_npcOnScreen = isNpcOnScreen();
    if (m_npcOnScreen)
        m_balloon->update(dt);
    // The advance step is where a closing balloon becomes idle once its frame has faded.
    m_balloon->checkAdvance();
    // Waiting for the closing state to pass also covers a balloon that was already closed, so the
    // mission step cannot get stuck on it.
    if (m_balloon->getState() != Balloon::STATE_CLOSING)
        changeSubMode(TALK_MISSION);
    return 0;
}

// The mission's dungeon is entered through the field's dungeon-entry state, which stands in front
// of the talk until the party is back.
void FMStateTalk::enterMission() {
    if (FMStateCore* states = FMStateCore::getInstance())
        if (m_output != nullptr)
            states->requestEnterDungeonForMission(m_output->issueMission);
}

int32_t FMStateTalk::updateMission(float) {
    // The dungeon entry stands in front of the talk. Being in front again means that it is over.
    if (isFront())
        changeSubMode(TALK_END);
    return 0;
}

// ---- 10: the end ----

void FMStateTalk::enterEnd() {
    FMFieldPlayLog::noteTalkEnded();
    m_balloon->startClose();
    // This comes before the NPC is used below, since an event may have replaced it.
    if (m_eventStarted)
        findNpcAgain();
    FMICharacter* player = FMGlobal::getPlayer();
    const bool noTurnNeck = m_people != nullptr && m_people->noTurnNeck;
    if (player != nullptr) {
        player->setBrainMode(BRAIN_MODE_DEFAULT, false);
        if (!noTurnNeck)
            player->queueMotions({FMMotionRequest{52, -1, 0.2f, 0}, FMMotionRequest{0, -1, 0.0f, 1}});
    }
    FMCore* mode = FMCore::getInstance();
    const EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    FMCameraHelper* cameraHelper = FMGlobal::getCameraHelper();
    // A mission's follow-up event about to start keeps the talk's shot; the world drops it once
    // that event has ended.
    const FMWorld* world = FMWorld::getInstance();
    // The shot is ended only if this talk began one and neither a running event nor a pending
    // mission still needs it.
    if ((world == nullptr || !world->hasPendingMissionKeys()) && (events == nullptr || !events->isEventRunning()) &&
        cameraHelper != nullptr && m_talkCameraKind != -1)
        cameraHelper->endShot();
    hideFriendGauge();
    FMICharacter* npc = getNpc();
    if (npc == nullptr || !npc->isAttached() || m_output == nullptr) {
        // With no NPC to turn back or count, the state can be marked done now. Otherwise
        // updateEnd() does it.
        setDone(true);
        return;
    }
    // Only an NPC that was allowed to turn gets its look brought back to straight ahead.
    if (m_turn && npc->getModel() != nullptr)
        npc->getModel()->setLookTgtCurve(Vector3(0.0f, 0.0f, 0.0f), kTalkLookBackSeconds, 0);
    const FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
    const FMDataNpcMessage* first = data != nullptr ? data->getMessage(m_output->messageId) : nullptr;
    // The count goes up only if the first message has a second version. From 0 it becomes 1, and
    // the next talk then asks for the second lines.
    if (first != nullptr && first->secondMessage >= 0)
        npc->setTalkParity(npc->getTalkParity() + 1);
}

int32_t FMStateTalk::updateEnd(float dt) {
    m_npcOnScreen = isNpcOnScreen();
    if (m_npcOnScreen)
        m_balloon->update(dt);
    FMICharacter* npc = getNpc();
    // An NPC that exists but has no model yet is waited for, while one that has gone does not hold
    // the end back.
    if (npc != nullptr && npc->getModel() == nullptr)
        return 0;
    if (npc != nullptr) {
        // The brain mode goes back first, as it may replace the brain. The saved values are
        // written afterwards, so they reach the brain the NPC keeps.
        npc->setBrainMode(BRAIN_MODE_DEFAULT, false);
        npc->setThinkState(m_savedThinkState);
        if (FMBrainBase* brain = npc->getBrain())
            brain->setIsNeedMove(m_savedNeedMove);
    }
    setDone(true);
    return 0;
}
