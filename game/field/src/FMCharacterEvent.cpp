// A field character's own event commands and the hand-over to its model's executor.
#include "field/FMCharacterEvent.h"

#include "camera/PositionTarget.h"
#include "event/chara/Chara.h"
#include "event/chara/EventExecChara.h"
#include "field/FMElementHelper.h"
#include "field/FMGlobal.h"
#include "field/FMICharacter.h"

namespace {


// Splits event commands between the field character and its model's executor. The codes listed
// here are handled by the character itself: brain modes, the timed wait and position setting. Most
// others are passed to the model's executor, which may be absent. The accept methods check the
// target, while execCommand and updateCommand rely on that check having been made and act on the
// owner directly.
bool isOwnCode(uint32_t code) {
    switch (code) {
    case ECT_FIELDMAP_CHARA_SET_EVENT_MODE:
    case ECT_FIELDMAP_CHARA_SET_BRAIN_MODE:
    case ECT_CHARA_TIME_WAIT:
    case ECT_CHARA_POS_SET:
        return true;
    default:
        return false;
    }
}

} // namespace

// Fetched anew on each use and null without a model, so each caller checks it.
EventExec* FMCharacterEvent::modelExec() const {
    const Chara* model = m_owner->getModel();
    return model != nullptr ? model->getEventExec() : nullptr;
}

bool FMCharacterEvent::isTarget(const EventCmdArgList& cmd) const {
    const int32_t target = cmd.getInt(1);
    const FMElementHelper* helper = FMGlobal::getElementHelper();
    // While a replace tag is set, word 1 of the command is compared with the owner's map symbol,
    // not its character id, and an owner without a model never matches.
    if (helper != nullptr && helper->getReplaceTag() != 0)
        return m_owner->getModel() != nullptr && target == m_owner->getMapSymbol();
    return target == m_owner->getCharaId();
}

void FMCharacterEvent::onEventStart() {
    if (EventExec* exec = modelExec())
        exec->onEventStart();
}

void FMCharacterEvent::onEventEnd() {
    EventExec* exec = modelExec();
    if (exec == nullptr)
        return;
    // The default brain mode comes back before the model's executor ends the event. A character
    // without that executor returned above and keeps its mode.
    m_owner->setBrainMode(m_owner->getDefaultBrainMode(), false);
    exec->onEventEnd();
}

bool FMCharacterEvent::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    // Accepted before the model check, so a character without a model takes the end command too.
    if (code == ECT_END)
        return true;
    if (m_owner->getModel() == nullptr)
        return false;
    // The target decides alone for these codes; a command meant for another character is not
    // offered to the model's executor.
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

bool FMCharacterEvent::execImmediate(const EventCmdArgList& cmd) {
    // Handled here in full: for another target it answers false without asking the model's
    // executor.
    if (cmd.getCode() == kCharaUserModeCommand) {
        if (!isTarget(cmd))
            return false;
        m_owner->setBrainMode(BRAIN_MODE_USER, false);
        return true;
    }
    EventExec* exec = modelExec();
    return exec != nullptr && exec->execImmediate(cmd);
}

bool FMCharacterEvent::execCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case ECT_FIELDMAP_CHARA_SET_EVENT_MODE:
        m_owner->setBrainMode(BRAIN_MODE_EVENT, false);
        return true;
    case ECT_FIELDMAP_CHARA_SET_BRAIN_MODE:
        // A command without word 2 falls back to the default brain mode.
        m_owner->setBrainMode(cmd.hasArgument(2) ? cmd.getInt(2) : BRAIN_MODE_DEFAULT, false);
        return true;
    case ECT_CHARA_TIME_WAIT: {
        float seconds = 0.0f;
        cmd.getFloat(2, seconds);
        // Only starts the wait; updateCommand counts it down. There is one timer, so a second wait
        // replaces the first.
        m_waitTimer = seconds;
        return true;
    }
    case ECT_CHARA_POS_SET: {
        // Word 1 is the target character, so the position is read from word 2 on.
        int32_t cursor = 2;
        const Vector3 position = readTargetPosition(cmd, cursor, nullptr);
        m_owner->setPosition(position);
        if (Chara* model = m_owner->getModel())
            model->setTimedRequest(2, -1.0f);
        return true;
    }
    case ECT_CHARA_MOTION_SET:
    case ECT_CHARA_MOTION_SET_LOOP:
    case ECT_CHARA_MOTION_SET_AUTO_LOOP:
        // The motion is only noted for the owner; the break lets the model's executor below carry
        // out the command.
        m_owner->noteEventMotion(cmd.hasArgument(2) ? cmd.getInt(2) : kDefaultMotionWord);
        break;
    default:
        break;
    }
    EventExec* exec = modelExec();
    return exec != nullptr && exec->execCommand(cmd);
}

bool FMCharacterEvent::updateCommand(float dt, const EventCmdArgList& cmd) {
    if (cmd.getCode() == ECT_CHARA_TIME_WAIT) {
        // A wait of 0.05 at a dt of 0.02 leaves 0.03, 0.01 and then -0.01, so it finishes on the
        // third update.
        m_waitTimer -= dt;
        return m_waitTimer <= 0.0f;
    }
    // The remaining own codes did all their work in execCommand, so they are finished at once.
    if (isOwnCode(cmd.getCode()))
        return true;
    EventExec* exec = modelExec();
    // A missing executor counts as finished; answering false would leave the command pending for
    // as long as there is none.
    return exec == nullptr || exec->updateCommand(dt, cmd);
}

bool FMCharacterEvent::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    EventExec* exec = modelExec();
    return exec != nullptr && exec->execQuery(cmd, result);
}
