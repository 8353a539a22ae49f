// The gimmick types.
#include "field/FMDataGimmick.h"

namespace {

// Expands a compact table of gimmick types into full records that are looked up by type number.
// initialize() gives each record the default parameters, lays the row's overrides over them and
// then writes the two parameters that every row states. getType() hands out pointers into the
// filled table, so initialize() has to run first; until then it returns null.
struct GimmickRow {
    const char* name;
    int32_t kind;
    int32_t p18;
    int32_t p19;
    float value;
    // Parameters p0 .. p7 that differ from their defaults (p0 = 0, the others -1); -2 keeps the default.
    std::array<int32_t, 8> low;
};

// The marker has to differ from 0 and -1, since 0 is used as an override and both occur as
// defaults.
constexpr int32_t D = -2;
// Rows without overrides need all eight markers: a shorter list would be filled up with zeros, and
// those would replace the -1 defaults.
constexpr std::array<int32_t, 8> kDefaults{D, D, D, D, D, D, D, D};

// A row's position is its type number. The reader of placement files tests for types 1, 3 and 33,
// which are FIELDMAP_CHANGE, FIELDMAP_CHANGE_EX and FIELDMAP_CHANGE_DUNGEON here, so inserting or
// moving a row would shift the meaning of the numbers after it.
const GimmickRow kGimmickRows[FMDataGimmick::kTypeCount] = {
    {"FIELDMAP_GIMMICK_TYPE_ITEM_D_MULTIPLE", 12, 0, 2, -1.0f, {D, D, D, 0, D, 0, 0, 0}},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE", 1, 1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_WORLDMAP_CHANGE", 2, 0, 3, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_EX", 1, 0, 3, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_WORLDMAP_CHANGE_EX", 2, 0, 3, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE", 3, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_BOX", 3, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_EXEC_EVENT", 11, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_EXEC_EVENT_IN", 11, 1, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_MIX", 4, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_SHOP", 5, 0, 0, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_SAVE_AND_LOAD", 7, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_MAP_CHANGE_INFO", 8, 1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_COMMON_INFO", 8, 1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_EMPTY_RANGE_CHECK", 9, -1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_EFFECT_FOOTSTEP", 9, -1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_BOX_KABE", 0, -1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_OBJ", 14, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_LEAVE_SCHOOL", 13, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_BED", 13, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_JUMP", 20, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_MAKING_SYSTEM", 21, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_CALL", 6, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_ICON", 3, 0, 1, 25.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_CONTAINER", 17, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_ENEMY_FORCE_ATTACK", 16, 1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ", 19, 0, 1, -1.0f, {D, D, D, 2, 1, 0, 0, 2}},
    {"FIELDMAP_GIMMICK_TYPE_EVENT_OPEN_ICON", 3, 0, 1, 300.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_MAP_EFFECT", 9, -1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_DELIVERY", 23, 0, 7, -1.0f, {4, D, D, D, D, D, D, 4}},
    {"FIELDMAP_GIMMICK_TYPE_APPEAR_ENEMY", 26, 1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_TALK_MATTER", 24, 0, 2, -1.0f, {D, D, D, 1, D, D, D, 1}},
    {"FIELDMAP_GIMMICK_TYPE_DUNGEON_ENTRANCE", 25, 0, 3, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_DUNGEON", 9, -1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_DUNGOEN_START_PLACE", 9, -1, -1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_DUNGEON_LOCATION", 9, 0, 1, -1.0f, kDefaults},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_DUNGEON_ENTITY", 12, 0, 1, -1.0f, {D, D, D, 0, D, 0, 1, 0}},
    {"FIELDMAP_GIMMICK_TYPE_SIMPLE_EVENT", 27, 0, 1, -1.0f, kDefaults},
};

} // namespace

void FMDataGimmick::initialize(int) {
    for (int32_t i = 0; i < kTypeCount; ++i) {
        const GimmickRow& row = kGimmickRows[i];
        FMGimmickTypeRecord& record = m_types[size_t(i)];
        record.typeName = row.name;
        record.kind = row.kind;
        // The defaults go in first because the steps below overwrite only some of the slots.
        record.params.fill(-1);
        record.params[0] = 0;
        // For FIELDMAP_GIMMICK_TYPE_DELIVERY this sets p0 and p7 to 4 and leaves p1 to p6 at -1;
        // slots 18 and 19 then become 0 and 7.
        for (size_t p = 0; p < row.low.size(); ++p)
            if (row.low[p] != D)
                record.params[p] = row.low[p];
        // These two are copied as they stand, so the keep-default marker has no meaning in them
        // and a row must write -1 itself.
        record.params[18] = row.p18;
        record.params[19] = row.p19;
        record.params[20] = -1;
        record.value = row.value;
        record.last = 0;
    }
    m_filled = true;
}

const FMGimmickTypeRecord* FMDataGimmick::getType(int32_t index) const {
    // Bad numbers give null as well, so a type of -1 from a failed tag lookup can be passed in
    // directly.
    if (!m_filled || index < 0 || index >= kTypeCount)
        return nullptr;
    return &m_types[size_t(index)];
}
