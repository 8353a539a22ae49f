// The character executor: addressing, immediate commands, starting the motion, move, rotation and
// scale commands on the character, and their completion.
#include "event/chara/EventExecChara.h"

#include "event/chara/Chara.h"

namespace {

// Shared by all executors. While its isSet callback answers true, commands are matched against
// field ids instead of character ids.
EventExecChara::FieldScriptFlag g_fieldScriptFlag;
// Callbacks that turn a command's target words into a position or a rotation. Either may be unset,
// and the read helpers below then fall back to zero.
EventExecChara::TargetReaders g_charaTargetReaders;
// Only the game thread runs executors.
int64_t g_charaCommandsTaken = 0;
// A position target is six words: kind, id, sub-index and the offset.
constexpr int32_t kCharaTargetWords = 6;

constexpr float kCharaExecDegree = 0.017453292f;
constexpr float kCharaExecFramesPerSecond = 60.0f;
// The cloth request that follows instant moves and turns.
constexpr float kCharaExecClothSettle = 5.0f;

// Query kinds that name a character.
constexpr int32_t kObjTypeChara = 1;
constexpr int32_t kObjTypeFieldmapChara = 3;
constexpr int32_t kObjTypeCharaSelf = 5;
constexpr int32_t kObjTypeFieldmapCharaId = 7;

enum : uint32_t {
    kTimeWait = 0x73000003u,
    kMotionSet = 0x73000005u,
    kMotionWait = 0x73000006u,
    kMotionSetDirect = 0x73000007u,
    kMotionSetDiv = 0x73000008u,
    kMotionSetSpeed = 0x73000009u,
    kMotionSetLoop = 0x7300000au,
    kMotionSetAutoLoop = 0x7300000bu,
    kMotionSpeedMoveSet = 0x7300000cu,
    kMotionSetOffsetOnly = 0x7300000du,
    kMotionSetOffsetAutoLoop = 0x7300000eu,
    kColorMoveWait = 0x73000011u,
    kPosSet = 0x73000004u,
    kMoveSet = 0x73000012u,
    kMoveWait = 0x73000013u,
    kMoveSetWait = 0x73000014u,
    kMovePreWait = 0x73000015u,
    kMoveClear = 0x73000016u,
    kRotSet = 0x73000017u,
    kRotSetTarget = 0x73000018u,
    kRotSetTargetAll = 0x73000019u,
    kRotMoveSet = 0x7300001au,
    kRotMoveSetTarget = 0x7300001bu,
    kRotMoveSetTargetAll = 0x7300001cu,
    kRotMoveWait = 0x7300001du,
    kRotSetDefault = 0x7300001eu,
    kRotStop = 0x73000021u,
    kOffsetRotMove = 0x73000022u,
    kScaleSet = 0x73000023u,
    kScaleMoveSet = 0x73000024u,
    kScaleMoveWait = 0x73000025u,
    kEffWait = 0x73000027u,
    kEffAddWait = 0x73000028u,
    kEffPreWait = 0x7300002cu,
    kEffMoveWait = 0x7300002au,
    kEffMoveWaitStop = 0x7300002bu,
    kLookSet = 0x73000032u,
    kLookSetTarget = 0x73000033u,
    kLookMoveSet = 0x73000034u,
    kLookMoveSetTarget = 0x73000035u,
    kLookMoveWait = 0x73000036u,
    kLookFollowTargetSet = 0x73000037u,
    kLookClear = 0x73000038u,
    kBackupPos = 0x7300004du,
    kRestorePos = 0x7300004eu,
    kMultiMotionLoopAdd = 0x73000051u,
    kMultiMotionLoopClear = 0x73000052u,
    kRotSetCopyTarget = 0x73000053u,
    kRotSetCopyTargetAll = 0x73000054u,
    kRotMoveSetCopyTarget = 0x73000055u,
    kRotMoveSetCopyTargetAll = 0x73000056u,
    kLoadOneMotion = 0x7300005du,
    kMultiMotionLoopChangeType = 0x7300005eu,
    kActionSet = 0x7300006bu,
    kOffsetRotMoveWithoutSortRot = 0x7300006au,
    kActionSetDiv = 0x7300006cu,
    kWaitOnly6d = 0x7300006du,
    kWaitOnly6e = 0x7300006eu,
    kWaitOnly6f = 0x7300006fu,
    kWaitOnly80 = 0x73000080u,
    kWaitOnly81 = 0x73000081u,
    kWeaponActionSet = 0x73000096u,
    kSetWeaponMotionSpeed = 0x73000099u,
    kSetWeaponMotionSpeedMove = 0x7300009au,
    kWaitOnlyA1 = 0x730000a1u,
};

// Both ends belong to the range.
struct AcceptedRange {
    uint32_t first;
    uint32_t last;
};
// The gate for isMyCommand: a code outside these ranges is refused before its id is looked at. For
// example, 0x73000020 falls between the first two ranges. A new command needs its code covered
// here as well as a case in a handler.
constexpr AcceptedRange kCharaExecAccepted[] = {
    {0x73000003u, 0x7300001eu}, {0x73000021u, 0x73000038u}, {0x7300003du, 0x73000046u},
    {0x7300004du, 0x7300004eu}, {0x73000051u, 0x73000065u}, {0x73000067u, 0x7300006fu},
    {0x73000071u, 0x73000074u}, {0x73000076u, 0x73000087u}, {0x73000094u, 0x730000aau},
    {0x75f00007u, 0x75f00007u}, {0x7800000au, 0x7800000au},
};

// The cursor is shared by reference, so a run of calls must follow the argument order of the
// command. The fallback is what remains when the read stores nothing.
int32_t readCharaInt(const EventCmdArgList& cmd, int32_t& cursor, int32_t fallback) {
    int32_t value = fallback;
    cmd.readInt(cursor, value);
    return value;
}

// The scaling is left to readFloat; nothing is divided by 100 here.
float readCharaHundredths(const EventCmdArgList& cmd, int32_t& cursor, float fallback) {
    float value = fallback;
    cmd.readFloat(cursor, value);
    return value;
}

// Hundredths of frames at 60 frames a second, as seconds.
float readCharaFrames(const EventCmdArgList& cmd, int32_t& cursor, float fallback) {
    // The fallback is divided too, so it must be given in frames. A stored 3000 is 30 frames, or
    // 0.5 seconds, and a fallback of -1 becomes -1/60, which is still negative.
    return readCharaHundredths(cmd, cursor, fallback) / kCharaExecFramesPerSecond;
}

// Reads three whole degrees and returns radians, so 90 becomes about 1.571. The reads are separate
// statements because C++ doesn't fix the order in which call arguments are evaluated, and x, y and
// z could otherwise be swapped.
Vector3 readCharaDegrees(const EventCmdArgList& cmd, int32_t& cursor) {
    const float x = float(readCharaInt(cmd, cursor, 0));
    const float y = float(readCharaInt(cmd, cursor, 0));
    const float z = float(readCharaInt(cmd, cursor, 0));
    return Vector3(x * kCharaExecDegree, y * kCharaExecDegree, z * kCharaExecDegree);
}

Vector3 readCharaTargetPosition(const EventCmdArgList& cmd, int32_t& cursor) {
    if (g_charaTargetReaders.position != nullptr)
        return g_charaTargetReaders.position(cmd, cursor);
    // Without a reader the target's words are still stepped over, so the time and curve that
    // follow are read from the right place.
    cursor += kCharaTargetWords;
    return Vector3(0.0f, 0.0f, 0.0f);
}

Vector3 readCharaTargetRotation(const EventCmdArgList& cmd, int32_t& cursor) {
    if (g_charaTargetReaders.rotation != nullptr)
        return g_charaTargetReaders.rotation(cmd, cursor);
    cursor += kCharaTargetWords;
    return Vector3(0.0f, 0.0f, 0.0f);
}

// Adds without wrapping: 350 degrees plus 20 gives 370, in radians.
Vector3 addCharaAngles(const Vector3& a, const Vector3& b) {
    return Vector3(a.getX() + b.getX(), a.getY() + b.getY(), a.getZ() + b.getZ());
}

} // namespace

// One tally for all executors, raised by execImmediate and execCommand when a command is taken.
int64_t EventExecChara::getTakenCount() {
    return g_charaCommandsTaken;
}

void EventExecChara::setTargetReaders(const TargetReaders& readers) {
    g_charaTargetReaders = readers;
}

void EventExecChara::setFieldScriptFlag(const FieldScriptFlag& flag) {
    g_fieldScriptFlag = flag;
}

bool EventExecChara::isAcceptedCode(uint32_t code) {
    for (const AcceptedRange& range : kCharaExecAccepted)
        if (code >= range.first && code <= range.last)
            return true;
    return false;
}

// The id that queued, wait and query commands must carry to reach this character. It is worked out
// on each call, so a change of the field flag takes effect at once.
int32_t EventExecChara::addressedId() const {
    const bool field = g_fieldScriptFlag.isSet != nullptr && g_fieldScriptFlag.isSet();
    return field ? m_owner->getFieldId() : m_owner->getCharaId();
}

// Decides whether a command belongs in this character's queue. It isn't a pure test, because a
// reset command acts right here.
bool EventExecChara::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (!isAcceptedCode(code))
        return false;
    // Handled before the id is compared, so each character that is asked drops its queue whatever
    // id the command holds. The false answer keeps the reset itself from being claimed by one of
    // them.
    if (code == kResetQueues) {
        resetQueue();
        return false;
    }
    return cmd.size() > 1 && cmd.getInt(1) == addressedId();
}

bool EventExecChara::isMyWaitCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kCharaWait && cmd.size() > 1 && cmd.getInt(1) == addressedId();
}

// Queries put the kind in argument 1 and the id in argument 2, one place later than other
// commands, hence the minimum size of 3.
bool EventExecChara::isMyQueryCommand(const EventCmdArgList& cmd) {
    if (cmd.getCode() != kQueryChara || cmd.size() < 3)
        return false;
    const int32_t kind = cmd.getInt(1);
    if (kind != kObjTypeChara && kind != kObjTypeFieldmapChara && kind != kObjTypeCharaSelf &&
        kind != kObjTypeFieldmapCharaId)
        return false;
    return cmd.getInt(2) == addressedId();
}

// Checks only the code. Whether the query means this character is decided by isMyQueryCommand.
bool EventExecChara::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    if (cmd.getCode() != kQueryChara)
        return false;
    result.object = m_owner;
    return true;
}

// A character wait lasts until the queue has run empty. Other codes count as done at once, so they
// can't hold up the caller.
bool EventExecChara::isWaitDone(const EventCmdArgList& cmd) {
    if (cmd.getCode() != kCharaWait)
        return true;
    return getQueue()->isEmpty();
}

bool EventExecChara::execImmediate(const EventCmdArgList& cmd) {
    // The character id always, whatever the field flag.
    if (cmd.size() < 2 || cmd.getInt(1) != m_owner->getCharaId())
        return false;
    const bool taken = runImmediate(cmd);
    g_charaCommandsTaken += taken ? 1 : 0;
    return taken;
}

// Runs commands that act at once and never enter updateCommand. False means the code isn't an
// immediate one.
bool EventExecChara::runImmediate(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == kFieldCharaAddition || code == kFieldCharaAdditionTwin) {
        // Arguments 2 to 7 are the field's.
        int32_t cursor = 8;
        m_owner->setRotation(readCharaDegrees(cmd, cursor));
        const int32_t motion = readCharaInt(cmd, cursor, 0);
        const float blend = readCharaHundredths(cmd, cursor, 0.0f);
        const bool loop = readCharaInt(cmd, cursor, 0) != 0;
        // An out-of-range motion leaves the current motion as it is, but the rotation above is
        // already set and the command still counts as taken.
        if (motion >= 0 && motion <= kLastMotion) {
            m_owner->crossFadeMotion(motion, blend);
            m_owner->setMotionRange(-1.0f, -1.0f);
            m_owner->setMotionLoop(loop);
        }
        return true;
    }
    if (code == kConsumeOne) {
        int32_t cursor = 2;
        readCharaInt(cmd, cursor, 0);
        return true;
    }
    return false;
}

// Starts a command and counts it. The result tells only whether it was recognised; updateCommand
// decides when it is finished.
bool EventExecChara::execCommand(const EventCmdArgList& cmd) {
    const bool started = startCommand(cmd);
    g_charaCommandsTaken += started ? 1 : 0;
    return started;
}

// Tries the end code first, then the waits, then the handler groups.
bool EventExecChara::startCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == ECT_END) {
        // The end of a script also lowers the field flag, returning addressing to character ids.
        // Both callbacks are checked, since either may be unset.
        if (g_fieldScriptFlag.isSet != nullptr && g_fieldScriptFlag.isSet() &&
            g_fieldScriptFlag.clear != nullptr)
            g_fieldScriptFlag.clear();
        return true;
    }
    switch (code) {
    case kTimeWait: {
        int32_t cursor = 2;
        getQueue()->startWait(readCharaHundredths(cmd, cursor, 0.0f));
        return true;
    }
    // Nothing to do at the start. Those with a case in updateCommand hold the queue there; the
    // others, such as the offset motions, finish on their first update.
    case kMotionSetOffsetOnly:
    case kMotionSetOffsetAutoLoop:
    case kColorMoveWait:
    case kMoveWait:
    case kRotMoveWait:
    case kScaleMoveWait:
    case kLookMoveWait:
    case kEffWait:
    case kEffMoveWait:
    case kEffMoveWaitStop:
    case kWaitOnly6d:
    case kWaitOnly6e:
    case kWaitOnly6f:
    case kWaitOnly80:
    case kWaitOnly81:
    case kWaitOnlyA1:
        return true;
    default:
        break;
    }
    // The first group that knows the code takes it and the rest aren't asked, so a code should
    // appear in one group only.
    return execMotion(code, cmd) || execTransform(code, cmd) || execTargeted(code, cmd) ||
           execWeapon(code, cmd) || execLooks(code, cmd);
}

// Argument 1 is the character id, so the command's own arguments begin at 2, here and in the other
// handlers.
bool EventExecChara::execMotion(uint32_t code, const EventCmdArgList& cmd) {
    int32_t cursor = 2;
    switch (code) {
    case kMotionSet: {
        const int32_t motion = readCharaInt(cmd, cursor, 0);
        // Read only to move the cursor past an argument that isn't used.
        readCharaInt(cmd, cursor, 0);
        const float blend = readCharaFrames(cmd, cursor, 0.0f);
        const int32_t division = readCharaInt(cmd, cursor, -1);
        m_owner->playMotion(motion, division, blend, false);
        m_owner->clearMultiMotionLoop();
        m_owner->requestPhysicsWarmUp();
        return true;
    }
    // The multi-motion list is cleared when the wait starts; updateCommand then polls isMotionEnd.
    case kMotionWait:
        m_owner->clearMultiMotionLoop();
        return true;
    case kMotionSetDirect:
        m_owner->changeMotion(readCharaInt(cmd, cursor, 0), 0.0f, -1.0f, -1.0f, true, 1.0f);
        m_owner->clearMultiMotionLoop();
        m_owner->requestPhysicsWarmUp();
        return true;
    // Changes the range and loop of the motion already playing and starts no new one.
    case kMotionSetDiv: {
        // Missing ends are -1 frame: the whole motion.
        const float start = readCharaFrames(cmd, cursor, -1.0f);
        const float end = readCharaFrames(cmd, cursor, -1.0f);
        const bool loop = readCharaInt(cmd, cursor, 0) != 0;
        m_owner->setMotionRange(start, end);
        m_owner->setMotionLoop(loop);
        m_owner->requestPhysicsWarmUp();
        return true;
    }
    case kMotionSetSpeed: {
        const float speed = readCharaHundredths(cmd, cursor, 0.0f);
        // Zero, negative and missing speeds become 0.1, so the motion never stands still or runs
        // backwards through this command.
        m_owner->setMotionSpeed(speed <= 0.0f ? 0.1f : speed);
        return true;
    }
    case kMotionSetLoop: {
        const int32_t motion = readCharaInt(cmd, cursor, 0);
        const float blend = readCharaFrames(cmd, cursor, 0.0f);
        const bool loop = readCharaInt(cmd, cursor, 0) != 0;
        const int32_t division = readCharaInt(cmd, cursor, -1);
        m_owner->playMotion(motion, division, blend, false);
        // Set after playMotion, so this command's range and loop flag are the ones that stand.
        m_owner->setMotionRange(-1.0f, -1.0f);
        m_owner->setMotionLoop(loop);
        m_owner->clearMultiMotionLoop();
        m_owner->requestPhysicsWarmUp();
        return true;
    }
    // Starts the first play; updateAutoLoop does the restarts. With a count of 0 there are none,
    // and the motion loops from the start if the argument before the count is also 0.
    case kMotionSetAutoLoop: {
        const int32_t motion = readCharaInt(cmd, cursor, 0);
        const int32_t a = readCharaInt(cmd, cursor, 0);
        const int32_t count = readCharaInt(cmd, cursor, 0);
        // Unlike the blend of kMotionSet, this value isn't divided by 60.
        const float blend = readCharaHundredths(cmd, cursor, 0.0f);
        m_owner->clearMultiMotionLoop();
        m_owner->crossFadeMotion(motion, blend);
        m_owner->setMotionLoop(a == count);
        // The restarts are counted from here.
        m_owner->setAutoLoopCount(0);
        m_owner->requestPhysicsWarmUp();
        return true;
    }
    case kMotionSpeedMoveSet: {
        const float speed = readCharaHundredths(cmd, cursor, 1.0f);
        const float time = readCharaHundredths(cmd, cursor, 0.0f);
        const int32_t curve = readCharaInt(cmd, cursor, 0);
        m_owner->setSpeedCurve(speed, time, curve);
        return true;
    }
    case kMultiMotionLoopAdd: {
        const int32_t motion = readCharaInt(cmd, cursor, 0);
        const int32_t division = readCharaInt(cmd, cursor, 0);
        const float blend = readCharaHundredths(cmd, cursor, 0.0f);
        // Without a built model the entry is dropped, yet the command is still taken, so the
        // script moves on.
        if (m_owner->isModelBuilt())
            m_owner->addMultiMotionLoop(motion, division, blend);
        return true;
    }
    case kMultiMotionLoopClear:
        m_owner->clearMultiMotionLoop();
        return true;
    case kLoadOneMotion:
        m_owner->loadOneMotion(readCharaInt(cmd, cursor, 0), 0);
        return true;
    case kMultiMotionLoopChangeType:
        m_owner->setMultiMotionLoopType(readCharaInt(cmd, cursor, 0));
        return true;
    case kActionSet:
    case kActionSetDiv: {
        const int32_t action = readCharaInt(cmd, cursor, -1);
        const int32_t selector = readCharaInt(cmd, cursor, -1);
        // kActionSet has no range arguments and passes these negative ends on.
        float start = -1.0f, end = -1.0f;
        if (code == kActionSetDiv) {
            // A missing start is one frame; a missing end is the start.
            start = readCharaHundredths(cmd, cursor, 1.0f);
            end = readCharaHundredths(cmd, cursor, start);
            // Divided only after both reads, because end falls back to start in frames. Dividing
            // start earlier would shrink a missing end twice: one frame would become 1/3600 second
            // instead of 1/60.
            start /= kCharaExecFramesPerSecond;
            end /= kCharaExecFramesPerSecond;
        }
        const float blend = readCharaFrames(cmd, cursor, 0.0f);
        const bool loop = readCharaInt(cmd, cursor, 0) != 0;
        // A missing selector reads as -1 and starts the action. With a selector of 0 or more
        // nothing starts, but the command is taken.
        if (selector < 0)
            m_owner->startActionTimeline(CharaActionTimeline::findAction(m_owner->getBaseId(), action), start,
                                         end, blend, loop, false);
        return true;
    }
    default:
        return false;
    }
}

bool EventExecChara::execTransform(uint32_t code, const EventCmdArgList& cmd) {
    int32_t cursor = 2;
    switch (code) {
    case kMoveClear:
        m_owner->setMover(nullptr);
        return true;
    case kBackupPos:
        m_owner->backupPosition();
        return true;
    case kRestorePos:
        m_owner->restorePosition();
        return true;
    case kRotSet:
        m_owner->setRotation(readCharaDegrees(cmd, cursor));
        // Instant turns ask for this settling; the timed turns below don't.
        m_owner->setTimedRequest(2, kCharaExecClothSettle);
        return true;
    case kRotMoveSet: {
        const Vector3 rotation = readCharaDegrees(cmd, cursor);
        // The time is read in its own statement so that it comes before the curve. Only one read
        // may stay inside the call, since the order of two would be open.
        const float time = readCharaHundredths(cmd, cursor, 0.0f);
        m_owner->setRotCurve(rotation, time, readCharaInt(cmd, cursor, 0));
        return true;
    }
    // Turns back to zero angles over the given time, with curve 0. A missing time is 0.
    case kRotSetDefault:
        m_owner->setRotCurve(Vector3(0.0f, 0.0f, 0.0f), readCharaHundredths(cmd, cursor, 0.0f), 0);
        return true;
    case kRotStop:
        m_owner->stopRotCurve();
        return true;
    case kOffsetRotMove: {
        const Vector3 offset = readCharaDegrees(cmd, cursor);
        const float time = readCharaHundredths(cmd, cursor, 0.0f);
        const int32_t curve = readCharaInt(cmd, cursor, 0);
        const Vector3& current = m_owner->getRotation();
        // The offset becomes an absolute goal when the command starts. From a yaw of 30 degrees,
        // an offset of 45 aims at 75, whatever changes the rotation later.
        m_owner->setRotCurve(Vector3(current.getX() + offset.getX(), current.getY() + offset.getY(),
                                     current.getZ() + offset.getZ()),
                             time, curve);
        return true;
    }
    // Missing components are 0 here, whereas kScaleMoveSet starts from 1.
    case kScaleSet: {
        const float x = readCharaHundredths(cmd, cursor, 0.0f);
        const float y = readCharaHundredths(cmd, cursor, 0.0f);
        const float z = readCharaHundredths(cmd, cursor, 0.0f);
        m_owner->setScale(Vector3(x, y, z));
        return true;
    }
    case kScaleMoveSet: {
        Vector3 scale(1.0f, 1.0f, 1.0f);
        cmd.readVector3(cursor, scale);
        const float time = readCharaHundredths(cmd, cursor, 0.0f);
        m_owner->setScaleCurve(scale, time, readCharaInt(cmd, cursor, 0));
        return true;
    }
    case kLookSet:
        m_owner->setLookAngles(readCharaDegrees(cmd, cursor));
        return true;
    case kLookMoveSet: {
        const Vector3 angles = readCharaDegrees(cmd, cursor);
        const float time = readCharaHundredths(cmd, cursor, 1.0f);
        m_owner->setLookTgtCurve(angles, time, readCharaInt(cmd, cursor, 0));
        // A time of zero or less is an instant change of look, so it gets the same request as an
        // instant turn. A missing time is 1 and doesn't.
        if (time <= 0.0f)
            m_owner->setTimedRequest(2, kCharaExecClothSettle);
        return true;
    }
    case kLookFollowTargetSet: {
        const int32_t kind = readCharaInt(cmd, cursor, 0);
        const int32_t id = readCharaInt(cmd, cursor, 0);
        const int32_t subIndex = readCharaInt(cmd, cursor, 0);
        Vector3 offset(0.0f, 0.0f, 0.0f);
        cmd.readVector3(cursor, offset);
        const float accel = readCharaHundredths(cmd, cursor, 0.0f);
        const float damping = readCharaHundredths(cmd, cursor, 0.0f);
        const float snap = readCharaHundredths(cmd, cursor, 0.0f);
        // The target goes on as kind, id and sub-index instead of being resolved to a position
        // here, as execTargeted does.
        m_owner->setLookFollowTarget(kind, id, subIndex, offset, accel, damping, snap);
        return true;
    }
    case kLookClear:
        m_owner->clearLook();
        return true;
    default:
        return false;
    }
}

// Handles commands aimed at a target, plus a few related moves. Targets are resolved once, at the
// start, so a target that moves afterwards doesn't change the goal.
bool EventExecChara::execTargeted(uint32_t code, const EventCmdArgList& cmd) {
    int32_t cursor = 2;
    switch (code) {
    case kPosSet:
        m_owner->setPosition(readCharaTargetPosition(cmd, cursor));
        m_owner->setTimedRequest(2, kCharaExecClothSettle);
        return true;
    case kMoveSet:
    case kMoveSetWait:
        // startMove reads its own arguments from the cursor. Both codes start the same move; they
        // differ in updateCommand, where kMoveSet finishes at once and kMoveSetWait holds until
        // the character stops moving.
        m_owner->startMove(cmd, cursor);
        return true;
    case kMovePreWait:
        m_owner->setMovePreWait(readCharaHundredths(cmd, cursor, 0.0f));
        return true;
    case kRotSetTarget:
    case kRotSetTargetAll: {
        const Vector3 target = readCharaTargetPosition(cmd, cursor);
        // The plain form uses getYawTo and the All form getRotationTo. The timed pair below makes
        // the same choice.
        m_owner->setRotation(code == kRotSetTarget ? m_owner->getYawTo(target)
                                                   : m_owner->getRotationTo(target));
        m_owner->setTimedRequest(2, kCharaExecClothSettle);
        return true;
    }
    case kRotMoveSetTarget:
    case kRotMoveSetTargetAll: {
        const Vector3 target = readCharaTargetPosition(cmd, cursor);
        const float time = readCharaHundredths(cmd, cursor, 0.0f);
        const int32_t curve = readCharaInt(cmd, cursor, 0);
        m_owner->setRotCurve(code == kRotMoveSetTarget ? m_owner->getYawTo(target)
                                                       : m_owner->getRotationTo(target),
                             time, curve);
        return true;
    }
    case kOffsetRotMoveWithoutSortRot: {
        const Vector3 offset = readCharaDegrees(cmd, cursor);
        const float time = readCharaHundredths(cmd, cursor, 0.0f);
        const int32_t curve = readCharaInt(cmd, cursor, 0);
        // Takes the same arguments as kOffsetRotMove but hands the plain sum to the call that
        // skips the rotation sorting.
        m_owner->setRotCurveWithoutSortRot(addCharaAngles(m_owner->getRotation(), offset), time, curve);
        return true;
    }
    case kRotSetCopyTarget:
    case kRotSetCopyTargetAll:
    case kRotMoveSetCopyTarget:
    case kRotMoveSetCopyTargetAll: {
        const Vector3 target = readCharaTargetRotation(cmd, cursor);
        const bool all = code == kRotSetCopyTargetAll || code == kRotMoveSetCopyTargetAll;
        const Vector3& current = m_owner->getRotation();
        // The plain forms copy only the target's yaw and keep the character's own x and z. With
        // own angles (10, 20, 0) and target (0, 90, 5), the result is (10, 90, 0); the All forms
        // give (0, 90, 5).
        const Vector3 rotation = all ? target : Vector3(current.getX(), target.getY(), current.getZ());
        if (code == kRotSetCopyTarget || code == kRotSetCopyTargetAll) {
            m_owner->setRotation(rotation);
        } else {
            const float time = readCharaHundredths(cmd, cursor, 0.0f);
            m_owner->setRotCurve(rotation, time, readCharaInt(cmd, cursor, 0));
        }
        return true;
    }
    case kLookSetTarget:
        m_owner->setLookAngles(m_owner->getLookAnglesTo(readCharaTargetPosition(cmd, cursor)));
        return true;
    case kLookMoveSetTarget: {
        const Vector3 target = readCharaTargetPosition(cmd, cursor);
        const float time = readCharaHundredths(cmd, cursor, 1.0f);
        m_owner->setLookTgtCurve(m_owner->getLookAnglesTo(target), time, readCharaInt(cmd, cursor, 0));
        return true;
    }
    default:
        return false;
    }
}

// Passes commands to the weapon's own character. Without a weapon they are still taken and have no
// effect, so they neither stall the queue nor fall through to execLooks.
bool EventExecChara::execWeapon(uint32_t code, const EventCmdArgList& cmd) {
    int32_t cursor = 2;
    Chara* weapon = m_owner->getWeaponChara();
    switch (code) {
    case kWeaponActionSet: {
        const int32_t action = readCharaInt(cmd, cursor, -1);
        readCharaInt(cmd, cursor, -1);
        float start = readCharaHundredths(cmd, cursor, 1.0f);
        float end = readCharaHundredths(cmd, cursor, start);
        // As in kActionSetDiv, the division waits until end has taken its fallback from the
        // undivided start.
        start /= kCharaExecFramesPerSecond;
        end /= kCharaExecFramesPerSecond;
        const float blend = readCharaFrames(cmd, cursor, 0.0f);
        const bool loop = readCharaInt(cmd, cursor, 0) != 0;
        // The action is looked up by the weapon's base id, not the owner's, and an unknown action
        // starts nothing.
        if (weapon != nullptr)
            if (const WrenAction* entry = CharaActionTimeline::findAction(weapon->getBaseId(), action))
                weapon->startActionTimeline(entry, start, end, blend, loop, false);
        return true;
    }
    case kSetWeaponMotionSpeed: {
        const float speed = readCharaHundredths(cmd, cursor, 0.0f);
        if (weapon != nullptr)
            weapon->setMotionSpeed(speed <= 0.0f ? 0.1f : speed);
        return true;
    }
    case kSetWeaponMotionSpeedMove: {
        const float speed = readCharaHundredths(cmd, cursor, 1.0f);
        const float time = readCharaHundredths(cmd, cursor, 0.0f);
        const int32_t curve = readCharaInt(cmd, cursor, 0);
        if (weapon != nullptr)
            weapon->setSpeedCurve(speed, time, curve);
        return true;
    }
    default:
        return false;
    }
}

// Called on each update until the restarts are used up. The arguments are read afresh each time;
// the only progress kept is the counter on the owner, which kMotionSetAutoLoop sets to 0.
bool EventExecChara::updateAutoLoop(const EventCmdArgList& cmd) {
    int32_t cursor = 2;
    const int32_t motion = readCharaInt(cmd, cursor, 0);
    readCharaInt(cmd, cursor, 0);
    const int32_t count = readCharaInt(cmd, cursor, 0);
    const int32_t counter = m_owner->getAutoLoopCount();
    if (counter >= count)
        return true;
    if (m_owner->isMotionEnd()) {
        m_owner->crossFadeMotion(motion, 0.0f);
        // Only the last restart loops. With a count of 2, the first end restarts the motion
        // unlooped and the second restarts it looped; the next update finds the counter at 2 and
        // finishes. The motion goes on looping after the command is done.
        m_owner->setMotionLoop(counter + 1 == count);
        m_owner->setAutoLoopCount(counter + 1);
    }
    return false;
}

// Polls a started command and returns true once it is finished. Most waits ask the owner whether
// the matching activity still runs, so they also end at once if nothing was started.
bool EventExecChara::updateCommand(float dt, const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kTimeWait:
        return getQueue()->updateWait(dt);
    case kMotionWait:
        return m_owner->isMotionEnd();
    case kMotionSetAutoLoop:
        return updateAutoLoop(cmd);
    case kColorMoveWait:
        return !m_owner->isColorFading();
    case kMoveWait:
    case kMoveSetWait:
        return !m_owner->isMoving();
    case kMovePreWait:
        return !m_owner->isMovePreWaiting();
    case kRotMoveWait:
        return !m_owner->isRotCurvePlaying();
    case kScaleMoveWait:
        return !m_owner->isScaling();
    case kLookMoveWait:
        return !m_owner->isLookCurvePlaying();
    case kEffWait:
    case kEffAddWait:
    case kEffMoveWait:
    case kEffMoveWaitStop:
    case kEffPreWait: {
        int32_t cursor = 2;
        // The owner gets the arguments unread, with the cursor just past the id.
        return m_owner->isEffectCommandDone(cmd, cursor);
    }
    // Commands without a wait of their own are complete on their first update.
    default:
        return true;
    }
}
