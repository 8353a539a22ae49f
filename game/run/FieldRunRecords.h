// The run's records of the field a player walks: the walk's length, the field camera and the
// field's return from its first battle. Each is taken only in frames of free movement itself, the
// free-movement state alone in the field's state queue; the front state's id cannot say this, as
// the school map's screen over the field reports free movement's id.
#pragma once

#include <cstdint>

#include "RunRecords.h"

class FMStateCore;

// A frame of free movement itself: a state core whose queue holds the free-movement state alone.
// Every record below and the playthrough's milestones ask this.
bool inFieldFreeMovement(const FMStateCore* states);

// Where the player stood at the last frame of the walk (valid: that frame was one of free movement).
struct FieldWalkSample {
    bool valid = false;
    int32_t map = -1;
    double x = 0.0;
    double z = 0.0;
};

// The player's place in a frame and whether it stood on the ground.
struct FieldPlayerPlace {
    float at[3] = {0.0f, 0.0f, 0.0f};
    bool grounded = false;
};

// One frame of the walk on the map: in free movement with a player, the horizontal step from the
// last sample (on the same map) is added to the record with this frame's map, ground and place;
// any other frame breaks the walk.
void trackFieldWalk(const FMStateCore* states, int32_t map, const FieldPlayerPlace* player, FieldWalkSample& from,
                    FieldRecord& field);

// Notes the field back on the map once free movement is in front with no battle running; false
// (the record untouched) in any other frame.
bool noteFieldBattleReturn(const FMStateCore* states, int32_t map, bool battleRunning, FieldBattleReturn& record);

// Notes the field camera at a frame of free movement: its yaw and pitch (radians; the yaw taken
// into 0..360 degrees) and how far its eye stands from its look-at point. False (the record
// untouched) in any other frame.
bool noteFieldCamera(const FMStateCore* states, int32_t frame, float yaw, float pitch, float distance,
                     FieldCameraRecord& record);
