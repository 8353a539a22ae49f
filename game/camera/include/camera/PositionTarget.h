// Target references: an object kind, an id and a sub-index naming a position in the world (a
// point of an event character, of a field character or gimmick, the camera's eye or target, or one
// of the program positions scripts set). The objects are not known here: each is asked for with an
// event query, so whichever executor of the current game mode owns it answers, in the field as in
// battle. The game installs the query runner (its game-mode manager's query pass); until then, and
// for objects nobody answers, a reference resolves to the origin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "event/EventCmdArgList.h"
#include "event/EventQueryResult.h"
#include "vxgl/math/Vector.h"

class Camera;
class Chara;

enum ObjType : int32_t {
    OBJ_TYPE_WORLD = 0,
    OBJ_TYPE_CHARA = 1,
    OBJ_TYPE_CAMERA = 2,
    OBJ_TYPE_FIELDMAP_CHARA = 3,
    OBJ_TYPE_FIELDMAP_GIMMICK = 4,
    OBJ_TYPE_CHARA_SELF = 5,
    OBJ_TYPE_PROGRAM_POS = 6,
    OBJ_TYPE_FIELDMAP_CHARA_ID = 7,
};

// Character points 14 up to (not including) 30 carry no direction: offsets from them are not
// turned by the character's yaw.
inline constexpr int32_t MODEL_OFFSET_HOME = 0;
inline constexpr int32_t MODEL_OFFSET_NODIR_START = 14;
inline constexpr int32_t MODEL_OFFSET_NODIR_END = 30;
inline bool isNoDirectionPoint(int32_t point) {
    return point >= MODEL_OFFSET_NODIR_START && point < MODEL_OFFSET_NODIR_END;
}

// The queries position targets send (codes 0x76xxxxxx). Character queries answer the Chara in the
// result's object (a field character answers with the event character it shows); the camera query
// the Camera; the gimmick query a non-null object with the gimmick's position and its yaw in the
// result's angle; the yaw queries radians in the result's angle.
inline constexpr uint32_t kQueryEventChara = 0x76000002u;
inline constexpr uint32_t kQueryEventCamera = 0x76000003u;
inline constexpr uint32_t kQueryBattleFacingYaw = 0x76000008u;
inline constexpr uint32_t kQueryFieldCharacterPosition = 0x7600000Au;
inline constexpr uint32_t kQueryFieldCharacter = 0x7600000Eu;
inline constexpr uint32_t kQueryFieldCharacterByEventId = 0x7600000Fu;
inline constexpr uint32_t kQueryReferenceYaw = 0x76000015u;
inline constexpr uint32_t kQueryFieldGimmick = 0x76000016u;

// Runs a query through the current modes' executors; true when one answered. Null removes it.
using EventQueryRunner = bool (*)(const EventCmdArgList& query, EventQueryResult& result);
void setEventQueryRunner(EventQueryRunner runner);
// The query with the given words after the code (ECT_END appended); false when no runner is
// installed or nobody answered.
bool runTargetQuery(uint32_t code, std::initializer_list<int32_t> words, EventQueryResult& result);

// The point of a character: one of its offset points (MODEL_OFFSET_HOME 0 and onwards).
Vector3 getCharaPoint(const Chara& chara, int32_t point);
// Euler angles of the character's transform 0, or of its holder's when it is carried.
Vector3 getCharaRotation(const Chara& chara);

Chara* queryEventChara(int32_t kind, int32_t id);
Camera* queryEventCamera(int32_t id);
Chara* queryFieldCharacter(int32_t id);
Chara* queryFieldCharacterByEventId(int32_t id);
// The gimmick's position and yaw; false when there is none with that id.
bool queryFieldGimmick(int32_t id, Vector3& position, float& yaw);
// 0 outside battle (nobody answers).
float queryBattleFacingYaw();
// int(value x 100) is sent; the field answers the player's yaw for 999 and more, the value itself
// below; battle the acting character's yaw; 0 when nobody answers.
float queryReferenceYaw(float value = 1000.0f);

// Program positions: four global entries, zero at start, written by scripts and read by kind 6.
inline constexpr int32_t kProgramPositionCount = 4;
// Refused (false, nothing written) for an index outside 0..3.
bool setProgramPosition(int32_t index, float x, float y, float z);
// The index is clamped to 0..3.
Vector3 getProgramPosition(int32_t index);

// The object's position, the zero vector when it cannot be found (always for OBJ_TYPE_WORLD);
// rotationOut (Euler radians, y the yaw) is written only when the object has a rotation. A gimmick
// writes only the yaw.
Vector3 resolveTargetPosition(int32_t kind, int32_t id, int32_t subIndex, Vector3* rotationOut);
// The same, answering whether the object was found (the world and the program positions always
// are); position is the zero vector when it was not.
bool findTargetPosition(int32_t kind, int32_t id, int32_t subIndex, Vector3& position, Vector3* rotationOut);
// The position plus the offset, turned about the vertical axis by the target's yaw (characters and
// gimmicks their own, event characters and the camera the battle facing; none for points without
// a direction). yawOut receives the yaw used.
Vector3 resolveTargetPoint(int32_t kind, int32_t id, int32_t subIndex, const Vector3& offset, float* yawOut);
// Six words at the cursor (kind, id, sub-index, offset in hundredths that are field units again),
// advancing it; missing words read as 0.
Vector3 readTargetPosition(const EventCmdArgList& cmd, int32_t& cursor, float* yawOut);
// The same six words; the target's rotation (zero when it has none or is not found).
Vector3 readTargetRotation(const EventCmdArgList& cmd, int32_t& cursor);
