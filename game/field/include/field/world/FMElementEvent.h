// The executor of the field map's element commands: adding and deleting field characters, their
// collision, fading the other characters out around a focused one, tinting every character, and
// the queries for field characters. Commands whose character is not found do nothing and still
// complete; queries for an unknown id answer a null object.
#pragma once

#include <cstdint>

#include "camera/PositionTarget.h"
#include "event/EventExec.h"

inline constexpr uint32_t ECT_MACRO_CHARA_WAIT = 0x70000003u;
inline constexpr uint32_t ECT_FIELDMAP_EVENT_START_WAIT = 0x71000001u;
inline constexpr uint32_t ECT_FIELDMAP_CHARA_ADDITION = 0x71000003u;
inline constexpr uint32_t ECT_FIELDMAP_CHARA_ADDITION_EX = 0x71000004u;
inline constexpr uint32_t ECT_FIELDMAP_CHARA_DELETE = 0x71000005u;
inline constexpr uint32_t ECT_FIELDMAP_CHARA_COLLISION_FLAG = 0x71000008u;
inline constexpr uint32_t ECT_FIELDMAP_GIMMICK_RESET = 0x7100000Du;
inline constexpr uint32_t ECT_FIELDMAP_GIMMICK_RESET_BY_TYPE = 0x7100000Eu;
inline constexpr uint32_t ECT_FIELDMAP_GIMMICK_ICON_DRAW_FLAG = 0x7100000Fu;
inline constexpr uint32_t ECT_FIELDMAP_GIMMICK_ALL_NOT_VISIBLE = 0x71000012u;
inline constexpr uint32_t ECT_FIELDMAP_GIMMICK_ALL_VISIBLE_RECOVER = 0x71000013u;
inline constexpr uint32_t ECT_FIELDMAP_GIMMICK_SET_VISIBLE = 0x71000014u;
inline constexpr uint32_t ECT_FIELDMAP_NPC_CHARA_RESET = 0x7100001Eu;
inline constexpr uint32_t ECT_FIELDMAP_CHARA_TRANSPARENT_FOCUS = 0x71000021u;
// Tints every field character's model (no script name).
inline constexpr uint32_t kFieldmapCharaTint = 0x71000026u;
// Adds a character with a model parameter and hands it the command (no script name).
inline constexpr uint32_t kFieldmapCharaAdditionModel = 0x71000028u;

// The other field queries (character by id, by field id, reference yaw, gimmick) are the
// camera's position-target codes.
inline constexpr uint32_t kQueryFieldCharacterIds = 0x76000004u;

class FMElementEvent : public EventExec {
public:
    // Angles at or above this read the player's yaw.
    static constexpr float kPlayerYawMarker = 999.0f;

    bool isMyCommand(const EventCmdArgList& list) override;
    bool isMyWaitCommand(const EventCmdArgList& list) override;
    bool isMyQueryCommand(const EventCmdArgList& list) override;
    bool execImmediate(const EventCmdArgList&) override { return false; }
    bool execCommand(const EventCmdArgList& list) override;
    bool updateCommand(float dt, const EventCmdArgList& list) override;
    bool execQuery(const EventCmdArgList& list, EventQueryResult& result) override;
};
