// The effect-object names.
#include "field/data/FMDataEffect.h"

#include <cstring>

#include "core/gamemode/GameObjectHeap.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Builds a fixed table of effect-object records, one per tag, and looks rows up by object name or
// by story progress. The table is a separate heap object that may be missing, so without it the
// queries answer null or -1. Names can match only after initialize, which fills in the tags.
const char* const kEffectObjectTags[FMDataEffect::kRecordCount] = {
    "_xEffect",    "xxTorchLxx",    "xxTorchRxx",  "xxCANDLExx",   "xxFIREPLACExx", "xxELExx",
    "xxVolBangAxx", "xxVolBangBxx", "xxVolDustxx", "xxBP7LEAFxx",  "xxBP9STxx",     "xxBP09WPxx",
    "xxBP09WPBxx", "xxTO07VOLxx",   "xxKAMAAxx",   "xxKAMABxx",    "xxSNOWxx",      "xxLAINGxx",
    "xxLAINGGxx",  "xxEFF_POINT_001xx", "xxl21_objxx", "xx05yukaxx",
};

} // namespace

FMDataEffect::FMDataEffect() : m_records(createGameObject<std::array<FMEffectObjectRecord, kRecordCount>>()) {}

FMDataEffect::~FMDataEffect() { destroyGameObject(m_records); }

void FMDataEffect::initialize(int) {
    if (m_records == nullptr)
        return;
    for (int32_t i = 0; i < kRecordCount; ++i) {
        (*m_records)[size_t(i)] = FMEffectObjectRecord{};
        (*m_records)[size_t(i)].name = kEffectObjectTags[i];
    }
}

// A tag matches anywhere inside the name, so "obj_xxSNOWxx_01" gives row 16. When several tags
// fit, the lowest row wins.
int32_t FMDataEffect::findIndexByName(const char* name) const {
    if (m_records == nullptr || name == nullptr)
        return -1;
    for (int32_t i = 0; i < kRecordCount; ++i)
        if (const char* tag = (*m_records)[size_t(i)].name; tag != nullptr && std::strstr(name, tag) != nullptr)
            return i;
    return -1;
}

const FMEffectObjectRecord* FMDataEffect::findByName(const char* name) const {
    const int32_t row = findIndexByName(name);
    return row >= 0 ? &(*m_records)[size_t(row)] : nullptr;
}

// Null means either a bad row or a record outside its event window, so callers cannot tell the two
// apart.
const FMEffectObjectRecord* FMDataEffect::getActiveRecord(int32_t row) const {
    if (m_records == nullptr || row < 0 || row >= kRecordCount)
        return nullptr;
    const FMEffectObjectRecord& record = (*m_records)[size_t(row)];
    return UserDataEvent::isBetween(record.afterEvent, record.beforeEvent, false) ? &record : nullptr;
}
