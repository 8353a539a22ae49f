// The gimmick types.
#include "field/data/FMDataGimmick.h"

namespace {

using GimmickReact = std::array<int32_t, FMGimmickTypeRecord::kReactValues>;

// Holds the gimmick types as a compiled table, where a type's id is its position. Compact rows are
// expanded once into full records, and initialize copies these into the data object. Lookups by id
// go to that object when it exists and is filled, and otherwise to the shared compiled records, so
// a valid id is answered at any time.
constexpr GimmickReact kNoReact{-1, -1, -1, -1, -1};

// Every type uses one behaviour in slot 0 and no reaction in slots 1 and 2.
struct GimmickRow {
    // Only string literals are stored here, so the pointer copied into a record stays valid for
    // the whole run.
    const char* name;
    // Not the type id: several types share a kind. Ids 1 and 3 both have kind 1, for instance.
    int32_t kind;
    int32_t behavior;
    int32_t accessMode;
    int32_t infoKind;
    // -1 in every row except id 23 with 25 and id 27 with 300.
    float iconDistance;
    GimmickReact react;
};

// Order is part of the data, since a row's index is its type id; inserting or moving a row
// renumbers those after it. Too many rows do not compile, but too few do, leaving zeroed rows with
// a null name at the end.
const GimmickRow kGimmickRows[FMDataGimmick::kTypeCount] = {
    {"FIELDMAP_GIMMICK_TYPE_ITEM_D_MULTIPLE", 12, 0, 0, 2, -1.0f, {0, -1, 0, 0, 0}},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE", 1, 0, 1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_WORLDMAP_CHANGE", 2, 0, 0, 3, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_EX", 1, 0, 0, 3, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_WORLDMAP_CHANGE_EX", 2, 0, 0, 3, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE", 3, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_BOX", 3, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_EXEC_EVENT", 11, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_EXEC_EVENT_IN", 11, 0, 1, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_MIX", 4, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_SHOP", 5, 0, 0, 0, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_SAVE_AND_LOAD", 7, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_MAP_CHANGE_INFO", 8, 0, 1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_COMMON_INFO", 8, 0, 1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_EMPTY_RANGE_CHECK", 9, 0, -1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_EFFECT_FOOTSTEP", 9, 0, -1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_BOX_KABE", 0, 0, -1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_OBJ", 14, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_LEAVE_SCHOOL", 13, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_BED", 13, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_JUMP", 20, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_MAKING_SYSTEM", 21, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_CALL", 6, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_MESSAGE_ICON", 3, 0, 0, 1, 25.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_CONTAINER", 17, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_ENEMY_FORCE_ATTACK", 16, 0, 1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ", 19, 0, 0, 1, -1.0f, {2, 1, 0, 0, 2}},
    {"FIELDMAP_GIMMICK_TYPE_EVENT_OPEN_ICON", 3, 0, 0, 1, 300.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_MAP_EFFECT", 9, 0, -1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_DELIVERY", 23, 4, 0, 7, -1.0f, {-1, -1, -1, -1, 4}},
    {"FIELDMAP_GIMMICK_TYPE_APPEAR_ENEMY", 26, 0, 1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_TALK_MATTER", 24, 0, 0, 2, -1.0f, {1, -1, -1, -1, 1}},
    {"FIELDMAP_GIMMICK_TYPE_DUNGEON_ENTRANCE", 25, 0, 0, 3, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_DUNGEON", 9, 0, -1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_DUNGOEN_START_PLACE", 9, 0, -1, -1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_DUNGEON_LOCATION", 9, 0, 0, 1, -1.0f, kNoReact},
    {"FIELDMAP_GIMMICK_TYPE_ITEM_DUNGEON_ENTITY", 12, 0, 0, 1, -1.0f, {0, -1, 0, 1, 0}},
    {"FIELDMAP_GIMMICK_TYPE_SIMPLE_EVENT", 27, 0, 0, 1, -1.0f, kNoReact},
};

// Spreads a compact row over the three slots. Id 29 has behaviour 4 and reaction {-1, -1, -1, -1,
// 4}: both land in slot 0, while slots 1 and 2 get the none value and kNoReact.
FMGimmickTypeRecord makeGimmickType(const GimmickRow& row) {
    FMGimmickTypeRecord record;
    record.typeName = row.name;
    record.kind = row.kind;
    record.behaviorKind = {row.behavior, FM_GIMMICK_BEHAVIOR_NONE, FM_GIMMICK_BEHAVIOR_NONE};
    record.react = {row.react, kNoReact, kNoReact};
    record.accessMode = row.accessMode;
    record.infoKind = row.infoKind;
    record.infoKindSecond = -1;
    record.iconDistance = row.iconDistance;
    record.last = 0;
    return record;
}

const std::array<FMGimmickTypeRecord, FMDataGimmick::kTypeCount>& compiledGimmickTypes() {
    // A function-local static is built on the first call and only once, even with several threads.
    // Its records keep their addresses, so pointers into it can be held.
    static const std::array<FMGimmickTypeRecord, FMDataGimmick::kTypeCount> types = [] {
        std::array<FMGimmickTypeRecord, FMDataGimmick::kTypeCount> built{};
        for (int32_t i = 0; i < FMDataGimmick::kTypeCount; ++i)
            built[size_t(i)] = makeGimmickType(kGimmickRows[i]);
        return built;
    }();
    return types;
}

} // namespace

// Takes a copy, so the object's records are separate from the compiled ones. The flag is set last
// and opens getType.
void FMDataGimmick::initialize(int) {
    m_types = compiledGimmickTypes();
    m_filled = true;
}

// Null before initialize as well as for a bad index; findGimmickType relies on this to fall back.
// The pointer lives only as long as this object.
const FMGimmickTypeRecord* FMDataGimmick::getType(int32_t index) const {
    if (!m_filled || index < 0 || index >= kTypeCount)
        return nullptr;
    return &m_types[size_t(index)];
}

// Works without an instance, as it reads the compiled records directly.
const FMGimmickTypeRecord* FMDataGimmick::getStaticType(int32_t index) {
    if (index < 0 || index >= kTypeCount)
        return nullptr;
    return &compiledGimmickTypes()[size_t(index)];
}

// An id outside the table fails both lookups and gives null, so callers must still check the
// result.
const FMGimmickTypeRecord* findGimmickType(int32_t typeId) {
    if (const FMDataGimmick* data = FMDataGimmick::getInstance())
        if (const FMGimmickTypeRecord* row = data->getType(typeId))
            return row;
    return FMDataGimmick::getStaticType(typeId);
}
