// A shader's precomputed register locations per stage, as its material code assigned them: six
// stage counts (bit 15: the stage is absent) and the entries of the present stages, stage after
// stage. Entries past a stage's count, or past the entries held, count as not found.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

struct S_REGISTER_TABLE_ENTRY {
    uint32_t location;
    // 0 for a single value.
    uint16_t elementCount;
};

class CShaderRegisterTable : public CResource {
public:
    static constexpr uint16_t kStageAbsent = 0x8000;

    CShaderRegisterTable() = default;
    void destroySelf() override { delete this; }

    uint16_t stageCounts[kParamStageCount] = {};
    std::vector<S_REGISTER_TABLE_ENTRY> entries;

    bool isStagePresent(int stage) const { return (stageCounts[stage] & kStageAbsent) == 0; }
    uint32_t getStageEntryCount(int stage) const { return stageCounts[stage] & 0x7FFF; }
    // Entry k of the stage, or null when it is not there.
    const S_REGISTER_TABLE_ENTRY* getEntry(int stage, uint32_t k) const;
};

} // namespace vxgl
