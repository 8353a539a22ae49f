// A field character's own event commands and the hand-over to its model's executor.
#include "field/character/FMCharacterEvent.h"

#include <cmath>
#include <new>

#include "camera/EventMoverFactory.h"
#include "camera/MoveData.h"
#include "camera/Movers.h"
#include "camera/PositionTarget.h"
#include "event/chara/Chara.h"
#include "event/chara/EventExecChara.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMElementHelper.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"

namespace {


// Lists the codes whose target this class checks itself in isMyCommand. Other codes are offered to
// the model's executor, including the motion commands that execCommand merely takes note of on
// their way through.
bool isOwnCode(uint32_t code) {
    switch (code) {
    case ECT_FIELDMAP_CHARA_SET_EVENT_MODE:
    case ECT_FIELDMAP_CHARA_SET_BRAIN_MODE:
    case ECT_CHARA_TIME_WAIT:
    case ECT_CHARA_POS_SET:
    case ECT_CHARA_MOVE_SET:
    case ECT_CHARA_MOVE_WAIT:
    case ECT_CHARA_MOVE_SET_WAIT:
    case ECT_CHARA_MOVE_PRE_WAIT:
    case ECT_CHARA_CHANGE_ADD_OBJ:
        return true;
    default:
        return false;
    }
}

// Commands whose whole work is done here; the change of added objects goes on to the model.
bool isHandledHere(uint32_t code) { return isOwnCode(code) && code != ECT_CHARA_CHANGE_ADD_OBJ; }

constexpr float kRadiansToDegrees = 57.29578f;

} // namespace

// Looked up afresh on each call rather than stored, because the model, and its executor with it,
// can be released and remade during the character's life.
EventExec* FMCharacterEvent::modelExec() const {
    const Chara* model = m_owner->getModel();
    return model != nullptr ? model->getEventExec() : nullptr;
}

// Argument 1 names the target. Normally it is compared with the character id; while the element
// helper has a replace tag set, it is compared with the map symbol instead, which tells apart
// several characters of the same id.
bool FMCharacterEvent::isTarget(const EventCmdArgList& cmd) const {
    const int32_t target = cmd.getInt(1);
    const FMElementHelper* helper = FMGlobal::getElementHelper();
    // The symbol comes from the model and is -1 without one, so the model is checked first: a
    // target of -1 must not match a character that has no model.
    if (helper != nullptr && helper->getReplaceTag() != 0)
        return m_owner->getModel() != nullptr && target == m_owner->getMapSymbol();
    return target == m_owner->getCharaId();
}

void FMCharacterEvent::onEventStart() {
    if (EventExec* exec = modelExec())
        exec->onEventStart();
}

void FMCharacterEvent::onEventEnd() {
    // The brain goes back to its own mode even while the model is away: an event may end while a
    // card over the field has the models released, and the player would stay in the event's brain
    // after the card, unable to walk.
    m_owner->setBrainMode(m_owner->getDefaultBrainMode(), false);
    if (EventExec* exec = modelExec())
        exec->onEventEnd();
}

// The end command is accepted even without a model; everything else is refused until there is one.
bool FMCharacterEvent::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == ECT_END)
        return true;
    if (m_owner->getModel() == nullptr)
        return false;
    if (isOwnCode(code))
        return isTarget(cmd);
    EventExec* exec = modelExec();
    return exec != nullptr && exec->isMyCommand(cmd);
}

bool FMCharacterEvent::isMyWaitCommand(const EventCmdArgList& cmd) {
    if (m_owner->getModel() == nullptr)
        return false;
    if (cmd.getCode() == EventExecChara::kCharaWait)
        return isTarget(cmd);
    EventExec* exec = modelExec();
    return exec != nullptr && exec->isMyWaitCommand(cmd);
}

bool FMCharacterEvent::isMyQueryCommand(const EventCmdArgList& cmd) {
    EventExec* exec = modelExec();
    return exec != nullptr && exec->isMyQueryCommand(cmd);
}

// Carries out commands that do not wait in the queue. The two placement commands answer false even
// though their work has been done, while the user mode command answers true for its target.
bool FMCharacterEvent::execImmediate(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == kFieldCharaAdditionCommand || code == kFieldCharaAdditionModelCommand) {
        // The brain is switched first, because the position and the turn set below are handed to
        // the current brain, and a later switch would replace it.
        m_owner->setBrainMode(BRAIN_MODE_EVENT, false);
        int32_t cursor = 2;
        float yaw = 0.0f;
        // Reading starts at argument 2, after the target, and also yields the yaw in radians.
        const Vector3 position = readTargetPosition(cmd, cursor, &yaw);
        m_owner->setPosition(position);
        // moveRotationY takes degrees, so a yaw of 1.5708 is passed on as about 90.
        m_owner->moveRotationY(yaw * kRadiansToDegrees, kPlacedTurnSeconds);
        // The model's executor receives the same command as well, for its own part of the
        // placement.
        if (EventExec* exec = modelExec())
            exec->acceptCommand(cmd);
        if (Chara* model = m_owner->getModel())
            model->setClothElementPair(kClothSettleA, kClothSettleB);
        return false;
    }
    if (code == kCharaUserModeCommand) {
        if (!isTarget(cmd))
            return false;
        m_owner->setBrainMode(BRAIN_MODE_USER, false);
        return true;
    }
    EventExec* exec = modelExec();
    return exec != nullptr && exec->execImmediate(cmd);
}

// Cases that return are finished here; cases that break also hand the command to the model's
// executor, whose answer is then returned.
bool FMCharacterEvent::execCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case ECT_FIELDMAP_CHARA_SET_EVENT_MODE:
        m_owner->setBrainMode(BRAIN_MODE_EVENT, false);
        return true;
    case ECT_FIELDMAP_CHARA_SET_BRAIN_MODE:
        // Without argument 2 the character goes back to its default brain.
        m_owner->setBrainMode(cmd.hasArgument(2) ? cmd.getInt(2) : BRAIN_MODE_DEFAULT, false);
        return true;
    case ECT_CHARA_TIME_WAIT: {
        float seconds = 0.0f;
        // If the argument yields no value, the zero stays and the wait ends at its first update.
        cmd.getFloat(2, seconds);
        m_waitTimer = seconds;
        return true;
    }
    case ECT_CHARA_POS_SET: {
        int32_t cursor = 2;
        // Moves brain, model and collision body together through setPosition.
        const Vector3 position = readTargetPosition(cmd, cursor, nullptr);
        m_owner->setPosition(position);
        if (Chara* model = m_owner->getModel())
            model->setTimedRequest(2, -1.0f);
        return true;
    }
    case ECT_CHARA_MOVE_SET:
    // Both codes start the same move. They differ in updateCommand, where the plain one finishes
    // at once and the waiting one lasts until the brain stops moving.
    case ECT_CHARA_MOVE_SET_WAIT:
        startCommandMove(cmd);
        return true;
    case ECT_CHARA_MOVE_WAIT:
        // Nothing to start: updateCommand waits for whatever move is already under way.
        return true;
    case ECT_CHARA_MOVE_PRE_WAIT: {
        float seconds = 0.0f;
        cmd.getFloat(2, seconds);
        // Sets the mark that updateCommand polls through isBeforeMoveMark.
        if (FMBrainBase* brain = m_owner->getBrain())
            brain->setMoveMark(seconds);
        return true;
    }
    case ECT_CHARA_CHANGE_ADD_OBJ:
        // Any non-zero argument 4 is reduced to 1 before it goes to the model.
        if (Chara* model = m_owner->getModel())
            model->changeAddObject(cmd.getInt(2), cmd.getInt(3), cmd.getInt(4) != 0 ? 1 : 0);
        break;
    case ECT_CHARA_MOTION_SET:
    case ECT_CHARA_MOTION_SET_LOOP:
    case ECT_CHARA_MOTION_SET_AUTO_LOOP:
        // The owner records the motion before the model's executor plays it; a missing argument is
        // recorded as the default motion word.
        m_owner->noteEventMotion(cmd.hasArgument(2) ? cmd.getInt(2) : kDefaultMotionWord);
        break;
    default:
        break;
    }
    EventExec* exec = modelExec();
    return exec != nullptr && exec->execCommand(cmd);
}

// Returns true when the command is finished. A time wait of 0.05 s at 0.03 s a frame has 0.02 left
// after the first call and is over at the second.
bool FMCharacterEvent::updateCommand(float dt, const EventCmdArgList& cmd) {
    const FMBrainBase* brain = m_owner->getBrain();
    switch (cmd.getCode()) {
    case ECT_CHARA_TIME_WAIT:
        m_waitTimer -= dt;
        return m_waitTimer <= 0.0f;
    case ECT_CHARA_MOVE_WAIT:
    case ECT_CHARA_MOVE_SET_WAIT:
        // A character without a brain cannot move, so the wait ends at once instead of holding up
        // the event.
        return brain == nullptr || !brain->isMoving();
    case ECT_CHARA_MOVE_PRE_WAIT:
        return brain == nullptr || !brain->isBeforeMoveMark();
    default:
        break;
    }
    // Own commands without a wait finish at their first update and never reach the model's
    // executor.
    if (isHandledHere(cmd.getCode()))
        return true;
    EventExec* exec = modelExec();
    // With no model executor left, the command counts as finished, so an event does not wait on a
    // released model.
    return exec == nullptr || exec->updateCommand(dt, cmd);
}

bool FMCharacterEvent::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    EventExec* exec = modelExec();
    return exec != nullptr && exec->execQuery(cmd, result);
}

// Reads the command's mover only for its target and time, then gives the brain a straight move
// between the two points.
void FMCharacterEvent::startCommandMove(const EventCmdArgList& cmd) {
    FMBrainBase* brain = m_owner->getBrain();
    if (brain == nullptr)
        return;
    const Vector3 start = m_owner->getPosition();
    size_t cursor = 2;
    MoveData* move = nullptr;
    // The mover made here belongs to this function and is deleted below once its values have been
    // read.
    createMoveData(cmd, cursor, start, move);
    if (move == nullptr)
        return;
    const Vector3 target = move->getTarget();
    // Without a time, the speed decides: 600 units are 6 metres, which at 1.5 metres a second take
    // 4 seconds.
    float seconds = move->getRemainingTime();
    // A mover given by its speed (metres a second) takes the time its distance needs.
    if (!(seconds > 0.0f) && move->getSpeed() > 0.0f)
        seconds = (target - start).length() * 0.01f / move->getSpeed();
    delete move;
    // A target with a NaN or infinite coordinate is dropped, and the move already running goes on.
    if (!std::isfinite(target.getX()) || !std::isfinite(target.getY()) || !std::isfinite(target.getZ()))
        return;
    // The brain walks it as a straight move of that time.
    const float distance = (target - start).length();
    // The negated tests catch NaN as well as zero. Such a command stops the current move instead
    // of dividing by zero below.
    if (!(seconds > 0.0f) || !(distance > 0.0f)) {
        brain->setMoveData(nullptr);
        return;
    }
    // The speed is in field units a second: 600 units in 4 seconds give 150.
    brain->setMoveData(new (std::nothrow) MdNormal(start, target, distance / seconds, Vector3(0.0f, 0.0f, 0.0f)));
}
