// Builds event movers from the arguments of an event command: the target (a position target
// reference, camera/PositionTarget.h, whose offset words are field units), the facing mode (for the
// commands that carry one), the kind, then the kind's own values, each with its default when its
// word is missing. Value arguments arrive in hundredths; the "raw" ones are handed to the mover as
// the argument word itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "camera/MoveData.h"
#include "event/EventCmdArgList.h"
#include "vxgl/math/Vector.h"

// Commands whose movers carry a facing mode.
inline constexpr uint32_t kEventCmdMoveWithFacing[] = {0x73000012, 0x73000014, 0x73000029};

// Reads a mover description at the cursor (advancing it) and stores the new mover in out, which
// stays null for an unknown kind. Answers true.
bool createMoveData(const EventCmdArgList& cmd, size_t& cursor, const Vector3& origin, MoveData*& out);
// createMoveData, then hands a built mover to the controller (which destroys its previous one).
bool setMoveDataFromCommand(MoveCtrl& controller, const EventCmdArgList& cmd, size_t& cursor,
                            const Vector3& origin);

MoveData* createNormalMover(const Vector3& origin, const Vector3& target, float time, const Vector3& vector);
MoveData* createCircleMover(const Vector3& target, const Vector3& angles, float p1, float p2, float p3,
                            float p4, float p5, float p6, float p7);
MoveData* createAccelMover(const Vector3& origin, const Vector3& target, float value1, float value2,
                           int32_t flag);
MoveData* createAbshMover(const Vector3& origin, const Vector3& target, float value1, float value2);
MoveData* createFixAccelMover(const Vector3& origin, const Vector3& target, float value, int32_t integer);
