/*
 * Turns single frames of the field into records of the walk's length, the return from a battle and
 * the camera. Each recorder first asks inFieldFreeMovement() and keeps no state of its own; the
 * caller owns the records and the walk sample. The walk needs the same sample passed in every
 * frame, as its length is a sum of steps between samples.
 */
#include "FieldRunRecords.h"

#include <cmath>
#include <numbers>

#include "field/states/FMStateCore.h"

bool inFieldFreeMovement(const FMStateCore* states) { return states != nullptr && states->isFreeMovementInFront(); }

void trackFieldWalk(const FMStateCore* states, int32_t map, const FieldPlayerPlace* player, FieldWalkSample& from,
                    FieldRecord& field) {
    if (player == nullptr || !inFieldFreeMovement(states)) {
        from.valid = false;
        return;
    }
    if (from.valid && from.map == map) {
        const double dx = double(player->at[0]) - from.x;
        const double dz = double(player->at[2]) - from.z;
        field.walked += std::sqrt(dx * dx + dz * dz);
        field.walkMap = map;
        field.walkGrounded = player->grounded;
        for (int axis = 0; axis < 3; ++axis)
            field.walkEnd[axis] = player->at[axis];
    }
    // Taken even when no step was added, so the first frame on a map only sets the starting point.
    from = FieldWalkSample{true, map, player->at[0], player->at[2]};
}

bool noteFieldBattleReturn(const FMStateCore* states, int32_t map, bool battleRunning, FieldBattleReturn& record) {
    if (battleRunning || !inFieldFreeMovement(states))
        return false;
    record = FieldBattleReturn{true, map, states->getCurrentStateId()};
    return true;
}

bool noteFieldCamera(const FMStateCore* states, int32_t frame, float yaw, float pitch, float distance,
                     FieldCameraRecord& record) {
    if (!inFieldFreeMovement(states))
        return false;
    constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
    // fmod keeps the sign of its input, so a negative yaw needs one more turn: -450 degrees gives
    // -90, then 270.
    float degrees = std::fmod(yaw * kDegrees, 360.0f);
    if (degrees < 0.0f)
        degrees += 360.0f;
    record.frame = frame;
    record.yaw = degrees;
    record.pitch = pitch * kDegrees;
    record.distance = distance;
    return true;
}
