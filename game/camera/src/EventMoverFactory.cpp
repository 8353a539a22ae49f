// Event movers from event-command arguments.
#include "camera/EventMoverFactory.h"

#include <algorithm>
#include <new>

#include "camera/Movers.h"
#include "camera/PositionTarget.h"

namespace {

constexpr float kMoverHundredths = 100.0f;
constexpr float kRadiansToDegrees = 57.29578f;

// Sequential argument readers: a word past the command's end (or its end word) is missing and
// leaves the output as it was; every read advances the cursor.
class ArgCursor {
public:
    // Holds the caller's cursor by reference, so each read also moves the position the caller
    // sees.
    ArgCursor(const EventCmdArgList& cmd, size_t& cursor) : m_cmd(cmd), m_cursor(cursor) {}
    bool word(uint32_t& out) {
        // The cursor moves before the presence check, so a missing word still uses up its place
        // and later words are not shifted.
        const size_t at = m_cursor++;
        if (!m_cmd.hasArgument(at))
            return false;
        out = m_cmd.getWord(at);
        return true;
    }
    void integer(int32_t& out) {
        uint32_t w = 0;
        if (word(w))
            out = static_cast<int32_t>(w);
    }
    // A value in hundredths.
    void value(float& out) {
        uint32_t w = 0;
        if (word(w))
            out = static_cast<float>(static_cast<int32_t>(w)) / kMoverHundredths;
    }
    // A value handed on as the argument word itself; the default is given in hundredths.
    void raw(float& out) {
        float v = out / kMoverHundredths;
        value(v);
        out = v * kMoverHundredths;
    }
    // Three words in hundredths; all three must be present.
    void vector(Vector3& out, bool raw) {
        const size_t start = m_cursor;
        // The three places are consumed even when the vector is incomplete and out keeps its
        // default.
        m_cursor += 3;
        for (size_t i = 0; i < 3; ++i)
            if (!m_cmd.hasArgument(start + i))
                return;
        float v[3];
        for (size_t i = 0; i < 3; ++i)
            v[i] = static_cast<float>(m_cmd.getInt(start + i)) / kMoverHundredths * (raw ? kMoverHundredths : 1.0f);
        out = Vector3(v[0], v[1], v[2]);
    }

private:
    const EventCmdArgList& m_cmd;
    size_t& m_cursor;
};

bool carriesFacing(uint32_t code) {
    return std::find(std::begin(kEventCmdMoveWithFacing), std::end(kEventCmdMoveWithFacing), code) !=
           std::end(kEventCmdMoveWithFacing);
}

// The target: six words whatever is present; angle receives the yaw the offset was turned by.
void readMoverTarget(Vector3& position, const EventCmdArgList& cmd, size_t& cursor, float& angle) {
    // readTargetPosition works on an int32_t cursor, so the position is copied over and then
    // written back.
    int32_t at = int32_t(cursor);
    angle = 0.0f;
    position = ::readTargetPosition(cmd, at, &angle);
    cursor = size_t(at);
}

} // namespace

// Word order is the target, a facing mode for some codes, the kind, then that kind's parameters.
// With the cursor at 1 and no facing word, a normal move has its target in words 1 to 6, kind in
// 7, time in 8 and vector in 9 to 11. The result is always true; only out shows whether a mover
// was made, so callers should pass it in as null.
bool createMoveData(const EventCmdArgList& cmd, size_t& cursor, const Vector3& origin, MoveData*& out) {
    Vector3 target(0.0f, 0.0f, 0.0f);
    float targetAngle = 0.0f;
    readMoverTarget(target, cmd, cursor, targetAngle);
    ArgCursor args(cmd, cursor);
    const bool withFacing = carriesFacing(cmd.getCode());
    int32_t facingMode = 0;
    // Read only for codes that carry it; otherwise this word is already the kind, and reading it
    // here would shift everything after it.
    if (withFacing)
        args.integer(facingMode);
    // A missing kind word means a normal move, which then runs on its preset defaults.
    int32_t kind = MOVE_NORMAL;
    args.integer(kind);

    switch (kind) {
    case MOVE_NORMAL: {
        float time = 100.0f;
        Vector3 vector(0.0f, 0.0f, 0.0f);
        args.raw(time);
        args.vector(vector, true);
        out = createNormalMover(origin, target, time, vector);
        break;
    }
    case MOVE_CIRCLE: {
        Vector3 angles(0.0f, 0.0f, 0.0f);
        // Presets for missing words. p1 to p3 are handed on in hundredths, while p6 and p7 are
        // already scaled, so the defaults are in different units.
        float p1 = 10000.0f, p2 = 10000.0f, p3 = 0.0f;
        int32_t p4 = 0, p5 = 360;
        float p6 = 5.0f, p7 = 5.0f;
        args.vector(angles, false);
        args.raw(p1);
        args.raw(p2);
        args.raw(p3);
        args.integer(p4);
        args.integer(p5);
        args.value(p6);
        args.value(p7);
        // The target's yaw is in radians and the angles are in degrees: a yaw of pi / 2 adds 90,
        // so the circle turns along with the target.
        angles[1] += targetAngle * kRadiansToDegrees;
        out = createCircleMover(target, angles, p1, p2, p3, static_cast<float>(p4), static_cast<float>(p5),
                                p6, p7);
        break;
    }
    case MOVE_ACCEL: {
        float value1 = 0.0f, value2 = 0.0f;
        args.raw(value1);
        args.raw(value2);
        out = createAccelMover(origin, target, value1, value2, 0);
        break;
    }
    case MOVE_ABSH: {
        float value1 = 0.0f, value2 = 100.0f;
        args.raw(value1);
        args.raw(value2);
        out = createAbshMover(origin, target, value1, value2);
        break;
    }
    case MOVE_FIX_ACCEL: {
        float value = 0.0f;
        int32_t integer = 0;
        // Scaled, unlike the parameters of the accel move: the word 250 arrives as 2.5.
        args.value(value);
        args.integer(integer);
        out = createFixAccelMover(origin, target, value, integer);
        break;
    }
    default:
        break;
    }
    // out is still null for an unknown kind or after a failed allocation.
    if (withFacing && out != nullptr)
        out->setFacingMode(facingMode);
    return true;
}

// Hands a new mover to the controller. If none was made, the controller is not touched; the result
// does not tell the two cases apart, since createMoveData returns true in both.
bool setMoveDataFromCommand(MoveCtrl& controller, const EventCmdArgList& cmd, size_t& cursor,
                            const Vector3& origin) {
    MoveData* mover = nullptr;
    const bool answer = createMoveData(cmd, cursor, origin, mover);
    if (mover != nullptr)
        controller.setMoveData(mover);
    return answer;
}

// Allocation does not throw: a failure comes back as null, as in the creators below, and callers
// must check for it.
MoveData* createNormalMover(const Vector3& origin, const Vector3& target, float time, const Vector3& vector) {
    return new (std::nothrow) MdNormal(origin, target, time, vector);
}

MoveData* createCircleMover(const Vector3& target, const Vector3& angles, float p1, float p2, float p3,
                            float p4, float p5, float p6, float p7) {
    return new (std::nothrow) MdCircle(target, angles, p1, p2, p3, p4, p5, p6, p7);
}

MoveData* createAccelMover(const Vector3& origin, const Vector3& target, float value1, float value2,
                           int32_t flag) {
    return new (std::nothrow) MdAccel(origin, target, value1, value2, flag);
}

MoveData* createAbshMover(const Vector3& origin, const Vector3& target, float value1, float value2) {
    return new (std::nothrow) MdAbsh(origin, target, value1, value2);
}

// Expects value already divided by 100, as createMoveData passes it, whereas createAccelMover is
// given its values as unscaled words.
MoveData* createFixAccelMover(const Vector3& origin, const Vector3& target, float value, int32_t integer) {
    return new (std::nothrow) MdFixAccel(origin, target, value, integer);
}
