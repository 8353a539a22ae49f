// Walking the material parameter tables of a character's model objects: the parameters of one
// name and element kind (2 two floats, 3 three floats) whose 16-bit field is 0, in the materials of
// one material group. Values are written in place, where the renderer reads them. A record's kind
// word holds the value type in its low half and the value count in its high half (as model files
// carry it); the element kind is the value type, whatever the count.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "vxgl/model/ModelData.h"

inline constexpr int32_t kMaterialKindFloat2 = 2;
inline constexpr int32_t kMaterialKindFloat3 = 3;
// Every material group.
inline constexpr int32_t kAnyMaterialGroup = -2;

// The material tables a character's parameter holder writes: its owner answers with the tables of
// the model as it stands at each call (a rebuild replaces them), so the holder needs nothing else
// of the character.
using MaterialTableReader = std::function<std::vector<vxgl::ModelDataTable*>()>;

// Calls visit(groupId, values) for every matching parameter of the table (only the first of each
// material when firstPerMaterial), in material order. A parameter whose value holds fewer floats
// than its kind says is skipped.
template <class Visit>
void forEachMaterialParameter(vxgl::ModelDataTable* table, int32_t group, const char* name, int32_t kind,
                              bool firstPerMaterial, Visit visit) {
    if (table == nullptr || name == nullptr)
        return;
    const size_t length = std::strlen(name);
    for (uint32_t m = 0; m < table->groupCount; ++m) {
        vxgl::S_MODEL_TABLE_GROUP* material = table->groups[m];
        const int32_t id = int32_t(int16_t(material->materialGroup & 0xFFFFu));
        if (group != kAnyMaterialGroup && int16_t(id) != int16_t(group))
            continue;
        for (uint32_t p = 0; p < material->recordCount; ++p) {
            vxgl::S_MODEL_TABLE_RECORD& record = material->records()[p];
            const auto* own = reinterpret_cast<const char*>(record.inner);
            if (own == nullptr || int32_t(uint32_t(record.kind) & 0xFFFFu) != kind ||
                (record.reserved & 0xFFFFu) != 0 || strnlen(own, record.extraSize) != length ||
                std::memcmp(own, name, length) != 0 || record.data == nullptr ||
                record.dataSize < uint32_t(kind) * sizeof(float))
                continue;
            visit(id, reinterpret_cast<float*>(record.data));
            if (firstPerMaterial)
                break;
        }
    }
}
