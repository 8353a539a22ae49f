// Parameter-block test aids: a block that owns its memory, and a description with one row of each
// shape the setters, sources and upload distinguish.
#pragma once

#include "vxgl/shader/ShaderParamBlock.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace shadertest {

// A block built in place over its own buffer (with a selection head in front when asked).
class OwnedBlock {
public:
    explicit OwnedBlock(const vxgl::S_PARAM_SET_DESC* description, bool selectable = false, uint64_t extra = 0)
        : m_memory((vxgl::CShaderParamBlock::getSelectableBlockSize(description) + extra) / 16 + 1) {
        m_block = selectable ? vxgl::CShaderParamBlock::constructSelectable(m_memory.data(), description)
                             : vxgl::CShaderParamBlock::construct(m_memory.data(), description);
    }
    vxgl::CShaderParamBlock* operator->() const { return m_block; }
    vxgl::CShaderParamBlock* get() const { return m_block; }

private:
    struct alignas(16) Chunk {
        uint8_t bytes[16];
    };
    std::vector<Chunk> m_memory;
    vxgl::CShaderParamBlock* m_block = nullptr;
};

inline const vxgl::S_PARAM_ROW_DESC kShapeRows[] = {
    {"fScalar", 0x03, 1, 0, 0},  // 0
    {"vPair", 0x03, 2, 0, 0},    // 1
    {"vTriple", 0x03, 3, 0, 0},  // 2
    {"vColor", 0x03, 4, 0, 0},   // 3
    {"nCount", 0x03, 5, 0, 0},   // 4
    {"bOn", 0x03, 6, 0, 0},      // 5
    {"mWorld", 0x03, 7, 0, 0},   // 6
    {"vArray", 0x03, 4, 8, 0},   // 7
    {"fArray", 0x03, 1, 3, 0},   // 8
    {"nShort", 0x03, 5, 3, 0},   // 9
    {"bFour", 0x03, 6, 4, 0},    // 10
    {"bFive", 0x03, 6, 5, 0},    // 11
    {"mBones", 0x03, 7, 4, 0},   // 12
    {"vHull", 0x04, 4, 0, 0},    // 13
    {"vPairs", 0x03, 2, 4, 0},   // 14
};
inline const vxgl::S_PARAM_SET_DESC kShapeDesc = {nullptr, 0, 15, kShapeRows};

inline float floatAt(const vxgl::S_PARAM_ROW& row, int k) {
    float value;
    std::memcpy(&value, row.value + 4 * k, 4);
    return value;
}

} // namespace shadertest
