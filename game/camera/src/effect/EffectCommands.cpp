// The effect manager's interpreter of the characters' effect commands and their waits, and the
// query that finds the effect manager of the current game modes.

#include "camera/EventMoverFactory.h"
#include "camera/PositionTarget.h"
#include "camera/effect/EffectManager.h"
#include "event/EventCmdArgList.h"

namespace {

// Runs the effect commands and tells whether their waits are over. An add command creates an
// effect and files its handle in m_commandEffects under the command's number; later commands name
// that number, and getCommandEffect turns it back into a handle, or -1 for a number outside the
// table. execCommand does the work and isCommandDone tests the wait. kEffCmdAddWait and
// kEffCmdPreWait appear in both, and both read the number first, so the cursor has to stand at the
// command's first argument for either call.
enum : uint32_t {
    kEffCmdAdd = 0x73000026u,
    kEffCmdWait = 0x73000027u,
    kEffCmdAddWait = 0x73000028u,
    kEffCmdMoveSet = 0x73000029u,
    kEffCmdMoveWait = 0x7300002au,
    kEffCmdMoveWaitStop = 0x7300002bu,
    kEffCmdPreWait = 0x7300002cu,
    kEffCmdStop = 0x7300002du,
    kEffCmdKill = 0x7300002eu,
    kEffCmdFadeOut = 0x73000068u,
};

constexpr float kEffCmdDegreesToRadians = 3.14159265358979f / 180.0f;

int32_t readEffCmdInt(const EventCmdArgList& cmd, int32_t& cursor) {
    int32_t value = 0;
    cmd.readInt(cursor, value);
    return value;
}

float readEffCmdHundredths(const EventCmdArgList& cmd, int32_t& cursor) {
    float value = 0.0f;
    cmd.readFloat(cursor, value);
    return value;
}

Vector3 readEffCmdVector(const EventCmdArgList& cmd, int32_t& cursor) {
    // Separate statements fix the order of the reads; C++ leaves the order of calls inside an
    // argument list open, which could swap the axes.
    const float x = readEffCmdHundredths(cmd, cursor);
    const float y = readEffCmdHundredths(cmd, cursor);
    const float z = readEffCmdHundredths(cmd, cursor);
    return Vector3(x, y, z);
}

bool isEffCmdNumber(int32_t n) {
    return n >= 0 && n < kEffectCommandSlots;
}

} // namespace

int32_t EffectManager::getCommandEffect(int32_t n) const {
    return isEffCmdNumber(n) ? m_commandEffects[n] : -1;
}

// Returns true for the add and move-set commands only. The others handled here return false just
// as unknown codes do, so false does not mean that nothing was done.
bool EffectManager::execCommand(const EventCmdArgList& cmd, int32_t& cursor) {
    const uint32_t code = cmd.getCode();
    switch (code) {
    case kEffCmdAdd:
    case kEffCmdAddWait: {
        const int32_t n = readEffCmdInt(cmd, cursor);
        const int32_t attachKind = readEffCmdInt(cmd, cursor);
        const int32_t effectId = readEffCmdInt(cmd, cursor);
        const Vector3 position = readTargetPosition(cmd, cursor, nullptr);
        const float lifeTime = readEffCmdHundredths(cmd, cursor);
        const float effectParam = readEffCmdHundredths(cmd, cursor);
        const Vector3 degrees = readEffCmdVector(cmd, cursor);
        Vector3 scale = readEffCmdVector(cmd, cursor);
        int32_t colour[4];
        for (int32_t& c : colour)
            c = readEffCmdInt(cmd, cursor);
        const bool depth = readEffCmdInt(cmd, cursor) != 0;
        // The word is dropped, but reading it moves the cursor past it.
        readEffCmdInt(cmd, cursor);

        EffectCreateParam param;
        // Zero means not given: lifetime, parameter, alpha and an all-zero colour leave the
        // defaults of EffectCreateParam, while a zero scale axis becomes 1.
        if (lifeTime != 0.0f)
            param.lifeTime = lifeTime;
        if (effectParam != 0.0f)
            param.effectParam = effectParam;
        const Vector3 rotation(degrees.getX() * kEffCmdDegreesToRadians, degrees.getY() * kEffCmdDegreesToRadians,
                               degrees.getZ() * kEffCmdDegreesToRadians);
        for (int i = 0; i < 3; ++i)
            if (scale[i] == 0.0f)
                scale[i] = 1.0f;
        // The colour words are used as they are; only alpha is clamped.
        if (colour[0] != 0 || colour[1] != 0 || colour[2] != 0) {
            param.colour[0] = float(colour[0]) / 255.0f;
            param.colour[1] = float(colour[1]) / 255.0f;
            param.colour[2] = float(colour[2]) / 255.0f;
        }
        const int32_t alpha = colour[3] < 1 ? 0 : (colour[3] > 255 ? 255 : colour[3]);
        if (alpha != 0)
            param.colour[3] = float(alpha) / 255.0f;
        param.group = depth ? 0 : 1;
        param.baseRotation = Vector4(m_baseRotation.getX(), m_baseRotation.getY(), m_baseRotation.getZ(), 0.0f);

        // If the effect is not available the slot still gets -1, so a later wait on this number
        // does not watch the effect filed there before.
        int32_t handle = -1;
        if (isEffectAvailable(attachKind, effectId)) {
            handle = createEffect(effectId, param);
            setEffectPosition(handle, position);
            setEffectRotation(handle, rotation);
            setEffectScale(handle, scale);
            refreshEffect(handle);
        }
        // A number outside the table is ignored; the effect (if any) runs unnamed.
        if (isEffCmdNumber(n))
            m_commandEffects[n] = handle;
        return true;
    }
    case kEffCmdMoveSet: {
        const int32_t handle = getCommandEffect(readEffCmdInt(cmd, cursor));
        // Without an effect the command ends here, with the words of the movement still unread.
        if (handle == -1)
            return true;
        Vector3 origin;
        getEffectPosition(origin, handle);
        // createMoveData works on an unsigned cursor, so a negative one is raised to 0 and the
        // result is copied back.
        size_t at = size_t(cursor < 0 ? 0 : cursor);
        MoveData* mover = nullptr;
        createMoveData(cmd, at, origin, mover);
        cursor = int32_t(at);
        // Without an effect the mover is destroyed here.
        setEffectPositionMove(handle, mover);
        return true;
    }
    case kEffCmdPreWait: {
        const int32_t handle = getCommandEffect(readEffCmdInt(cmd, cursor));
        if (handle != -1)
            setEffectPreWait(handle, readEffCmdHundredths(cmd, cursor));
        return false;
    }
    case kEffCmdStop: {
        const int32_t handle = getCommandEffect(readEffCmdInt(cmd, cursor));
        if (handle != -1)
            setEffectLifeTime(handle, 0.0f);
        return false;
    }
    case kEffCmdKill:
        killEffect(getCommandEffect(readEffCmdInt(cmd, cursor)));
        return false;
    case kEffCmdFadeOut:
        fadeOutEffect(getCommandEffect(readEffCmdInt(cmd, cursor)));
        return false;
    default:
        return false;
    }
}

bool EffectManager::isCommandDone(const EventCmdArgList& cmd, int32_t& cursor) {
    const uint32_t code = cmd.getCode();
    switch (code) {
    case kEffCmdWait:
    case kEffCmdAddWait:
    case kEffCmdMoveWait:
    case kEffCmdMoveWaitStop:
    case kEffCmdPreWait:
        break;
    default:
        return true;
    }
    const int32_t handle = getCommandEffect(readEffCmdInt(cmd, cursor));
    // An effect that is gone counts as finished; otherwise a wait on it might never end.
    if (getEffectObject(handle) == nullptr)
        return true;
    switch (code) {
    case kEffCmdWait:
    case kEffCmdAddWait:
        return getEffectLifeTime(handle) == 0.0f;
    case kEffCmdMoveWait:
        return !isEffectMoving(handle);
    case kEffCmdMoveWaitStop:
        if (isEffectMoving(handle))
            return false;
        // This wait also acts: once the movement is over it sets the lifetime to 0, the value
        // kEffCmdWait takes as finished.
        setEffectLifeTime(handle, 0.0f);
        return true;
    default:
        // Only kEffCmdPreWait gets here, since the first switch and the cases above take the other
        // codes.
        return !isEffectPreWaiting(handle);
    }
}

EffectManager* getEventEffectManager() {
    EventQueryResult result;
    if (!runTargetQuery(kQueryEventEffectManager, {}, result))
        return nullptr;
    // This query carries the pointer as an integer in data, not in object as the character and
    // camera queries do.
    return reinterpret_cast<EffectManager*>(intptr_t(result.data));
}
