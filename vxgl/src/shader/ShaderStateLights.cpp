// The shader state manager's light lists: the structure rows bound to the scene's arrays, the
// per-kind count rows, and the packing of the seven lighting rows for the bound shader's light
// counts, padded to exactly those counts.
//
// Light counts from shader files are clamped so every packed row stays within its element count
// (24, 16, 32, 24, 16, 8 and 6 elements); the scratch arrays are sized to the largest.
#include "vxgl/shader/ShaderStateManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vxgl {

namespace {

// Joins the lights of the scene's state table with a second list of extra lights and turns them
// into arrays for the shader. refreshLights and setExtraLights react to changes: they mark the
// structure rows dirty, rewrite the count rows and flag the atmosphere when its light may have
// changed. The upload calls then go through packLights, which clamps the shader's counts, stores
// how many real lights there are and rebuilds only the rows that are in use and out of date. Table
// lights come before extra lights throughout, and the state table must be set before any of these
// methods run.
constexpr uint32_t kLightRecordBytes[kLightKindCount] = {32, 64, 96, 48};
// float4 elements per record.
constexpr uint32_t kLightRecordElements[kLightKindCount] = {2, 4, 6, 3};
// Indexed by light kind, like the two arrays above, so the entries must keep the order
// directional, point, spot, hemisphere.
constexpr uint32_t kCountRows[kLightKindCount] = {
    CShaderStateManager::ROW_DIR_COUNT, CShaderStateManager::ROW_POINT_COUNT, CShaderStateManager::ROW_SPOT_COUNT,
    CShaderStateManager::ROW_HEMI_COUNT};
// The colour row is the longest, with one element per light of every kind. clampShaderCounts keeps
// that sum at 32 or less, and packLights relies on it because it fills the scratch array without a
// bounds check.
constexpr uint32_t kMaxPackedLights = 32;

struct Float4 {
    float v[4];
};

const void* tableLightArray(const S_SHADER_STATE_TABLE& table, int kind) {
    switch (kind) {
    case LIGHT_KIND_DIRECTIONAL: return table.directionalLights;
    case LIGHT_KIND_POINT: return table.pointLights;
    case LIGHT_KIND_SPOT: return table.spotLights;
    default: return table.hemisphereLights;
    }
}

// Clamps the shader's counts so that every lighting row holds its lights.
void clampShaderCounts(const int32_t in[kLightKindCount], int32_t out[kLightKindCount]) {
    // Spots are settled first because they appear in the most limited row, and each later kind
    // gets what is left. A request of 10, 16, 8 and 8 becomes 8 of each kind, which fills all
    // seven rows exactly: 32 colours, for example, and 24 occlusion floats in 6 elements.
    int32_t d = std::max(in[0], 0);
    int32_t p = std::max(in[1], 0);
    int32_t s = std::max(in[2], 0);
    int32_t h = std::max(in[3], 0);
    s = std::min(s, 8);            // litCos
    p = std::min(p, 16 - s);       // litPos, litAtt
    d = std::min(d, 24 - p - s);   // litOcc: one float per directional, point and spot light
    h = std::min({h, 24 - d - s, 24 - p - s, 32 - d - p - s}); // litDir, litAmb, litCol
    out[0] = d;
    out[1] = p;
    out[2] = s;
    out[3] = std::max(h, 0);
}

} // namespace

int32_t CShaderStateManager::tableLightCount(int kind) const {
    const S_SHADER_STATE_TABLE& table = *m_stateTable;
    // A table without an array for a kind has no lights of it.
    return tableLightArray(table, kind) != nullptr ? std::max(table.lightCounts[kind], 0) : 0;
}

// A null pointer switches the list off whatever the count says, so light() never reads from a
// missing array.
int32_t CShaderStateManager::extraLightCount(int kind) const {
    return m_extraLights[kind] != nullptr ? std::max(m_extraCounts[kind], 0) : 0;
}

// The main light is left out of the count for its kind. m_mainLightKind is one more than the kind,
// so 0 matches none: with two table lights, one extra and a main kind of 1, the directional row
// gets 2. An empty list stays at 0.
int32_t CShaderStateManager::lightCountRowValue(int kind) const {
    int32_t sum = tableLightCount(kind) + extraLightCount(kind);
    if (kind != LIGHT_KIND_HEMISPHERE && m_mainLightKind == kind + 1 && sum > 0)
        --sum;
    return sum;
}

void CShaderStateManager::refreshLights(int kind) { refreshLights(kind, 0, tableLightCount(kind)); }

// Rebinds the kind's array, widens the range waiting for upload and rewrites the count row. The
// binding comes first so that the check of sourceKind below sees the row as it is afterwards.
void CShaderStateManager::refreshLights(int kind, int32_t first, int32_t count) {
    if (kind < 0 || kind >= kLightKindCount)
        return;
    CShaderParamBlock* structures = m_slots[BLOCK_LIGHT_STRUCTURES];
    const int32_t total = tableLightCount(kind);
    void* array = const_cast<void*>(tableLightArray(*m_stateTable, kind));
    structures->bindBufferSource(uint32_t(kind), array, uint32_t(total) * kLightRecordBytes[kind]);
    S_PARAM_ROW& row = structures->row(uint32_t(kind));
    if (row.sourceKind != PARAM_SOURCE_NONE && first >= 0 && count >= 0) {
        // The range counts float4 elements, not lights, and is merged with what is already
        // pending. For spots, with 6 elements each, a pending range of 6 to 12 and a change to
        // light 3 (18 to 24) give start 6 and count 18.
        const uint32_t e = kLightRecordElements[kind];
        const uint32_t start = std::min<uint32_t>(row.pendingStart, uint32_t(first) * e);
        const uint32_t end = std::max<uint32_t>(uint32_t(row.pendingStart) + row.pendingCount,
                                                uint32_t(first + count) * e);
        structures->dirtyMask |= CShaderParamBlock::rowBit(uint32_t(kind));
        row.pendingStart = uint16_t(start);
        row.pendingCount = uint16_t(end - start);
    }
    m_slots[BLOCK_GENERAL]->setInt(kCountRows[kind], lightCountRowValue(kind));
    // The atmosphere is marked for the first directional light and for any hemisphere light; a
    // change that starts at a later directional light leaves it alone.
    if ((kind == LIGHT_KIND_DIRECTIONAL && first == 0) || kind == LIGHT_KIND_HEMISPHERE)
        m_atmosphereDirty = true;
}

// Keeps the pointer and copies nothing, so the records must stay valid until the list is replaced
// or no more lights are packed. A null pointer or a count of 0 or less clears the list.
void CShaderStateManager::setExtraLights(int kind, int32_t count, const void* records) {
    if (kind < 0 || kind >= kLightKindCount)
        return;
    m_extraCounts[kind] = std::max(count, 0);
    m_extraLights[kind] = records;
    m_slots[BLOCK_GENERAL]->setInt(kCountRows[kind], lightCountRowValue(kind));
    CShaderParamBlock* structures = m_slots[BLOCK_LIGHT_STRUCTURES];
    S_PARAM_ROW& row = structures->row(uint32_t(kind));
    if (row.sourceKind != PARAM_SOURCE_NONE) {
        structures->dirtyMask |= CShaderParamBlock::rowBit(uint32_t(kind));
        // Stretches the pending range back to element 0 while keeping its end: start 4 and count 6
        // become 0 and 10. The count must be computed before the start is reset.
        row.pendingCount = uint16_t(row.pendingStart + row.pendingCount);
        row.pendingStart = 0;
    }
    // Extra lights follow the table's, so an extra directional light is the first one only if the
    // table has none.
    if ((kind == LIGHT_KIND_DIRECTIONAL && tableLightCount(kind) == 0) || kind == LIGHT_KIND_HEMISPHERE)
        m_atmosphereDirty = true;
}

void CShaderStateManager::getLightCounts(uint8_t out[kLightKindCount],
                                         const int32_t shaderCounts[kLightKindCount]) const {
    for (int kind = 0; kind < kLightKindCount; ++kind) {
        const int32_t available = tableLightCount(kind) + extraLightCount(kind);
        // The count is limited to 255 so that it fits its byte instead of wrapping.
        out[kind] = uint8_t(std::clamp(std::min(available, shaderCounts[kind]), 0, 255));
    }
}

void CShaderStateManager::uploadLights(const int32_t shaderCounts[kLightKindCount]) {
    packLights(shaderCounts, nullptr, false);
}

void CShaderStateManager::uploadLightsTransformed(const int32_t shaderCounts[kLightKindCount], const Matrix4& matrix,
                                                  int32_t normalize) {
    packLights(shaderCounts, &matrix, normalize != 0);
}

void CShaderStateManager::packLights(const int32_t requested[kLightKindCount], const Matrix4* matrix,
                                     bool normalize) {
    int32_t counts[kLightKindCount];
    // From here counts holds the padded length of each kind and m_uploadedLightCounts the real
    // lights within it. The latter must be stored before light() is used, which tells lights from
    // padding by it.
    clampShaderCounts(requested, counts);
    getLightCounts(m_uploadedLightCounts, counts);
    const S_SHADER_STATE_TABLE& table = *m_stateTable;
    CShaderParamBlock* lighting = m_slots[BLOCK_LIGHTING];
    // Any dirty structure row forces all used lighting rows to be rebuilt, because each of them
    // draws on the light records.
    const bool force = m_slots[BLOCK_LIGHT_STRUCTURES]->dirtyMask != 0;
    auto wanted = [&](uint32_t n) { return lighting->isUsed(n) && (force || lighting->isDirty(n)); };

    // The i-th light of a kind for the shader: the table's first, then the extra lights; null for
    // padding.
    auto light = [&](int kind, int32_t i) -> const uint8_t* {
        if (i >= m_uploadedLightCounts[kind])
            return nullptr;
        // With two table lights, three extra ones and a shader count of 4, indices 0 and 1 come
        // from the table and 2 and 3 are the first two extra lights.
        const int32_t fromTable = std::min(tableLightCount(kind), counts[kind]);
        if (i < fromTable)
            return static_cast<const uint8_t*>(tableLightArray(table, kind)) + uint64_t(i) * kLightRecordBytes[kind];
        return static_cast<const uint8_t*>(m_extraLights[kind]) + uint64_t(i - fromTable) * kLightRecordBytes[kind];
    };
    auto field = [&](int kind, int32_t i, uint32_t element, Float4 padding) {
        const uint8_t* record = light(kind, i);
        if (record == nullptr)
            return padding;
        Float4 out;
        std::memcpy(out.v, record + element * 16, 16);
        return out;
    };
    Float4 scratch[kMaxPackedLights];
    uint32_t built = 0;
    // Adds to what scratch already holds, so each row has to set built back to 0 before its first
    // append.
    auto append = [&](int kind, uint32_t element, Float4 padding) {
        for (int32_t i = 0; i < counts[kind]; ++i)
            scratch[built++] = field(kind, i, element, padding);
    };
    auto record = [&](uint32_t n) { lighting->recordRowArray(m_context, n, built, scratch[0].v); };
    const Float4 zero = {{0, 0, 0, 0}};
    const Float4 up = {{0, 1, 0, 0}};

    if (wanted(ROW_LIT_DIR)) {
        built = 0;
        // A spot record starts with its position, which puts its direction in element 1. The entry
        // for points is never read, as they have no direction.
        const uint32_t directionElement[kLightKindCount] = {0, 0, 1, 0};
        for (int kind : {LIGHT_KIND_DIRECTIONAL, LIGHT_KIND_SPOT, LIGHT_KIND_HEMISPHERE}) {
            for (int32_t i = 0; i < counts[kind]; ++i) {
                Float4 value = field(kind, i, directionElement[kind], up);
                // Padding keeps its up vector and is not turned by the matrix. For real lights w
                // is left as it was.
                if (matrix != nullptr && light(kind, i) != nullptr) {
                    const Vector3 turned = Matrix4::transform(*matrix, Vector3(value.v[0], value.v[1], value.v[2]));
                    value.v[0] = turned[0];
                    value.v[1] = turned[1];
                    value.v[2] = turned[2];
                }
                // Runs after the transform, so scaling in the matrix does not change the length. A
                // zero vector is kept as it is to avoid a division by zero.
                if (normalize) {
                    const float length =
                        std::sqrt(value.v[0] * value.v[0] + value.v[1] * value.v[1] + value.v[2] * value.v[2]);
                    if (length > 0.0f)
                        for (int k = 0; k < 3; ++k)
                            value.v[k] /= length;
                }
                scratch[built++] = value;
            }
        }
        record(ROW_LIT_DIR);
    }
    if (wanted(ROW_LIT_POS)) {
        built = 0;
        // Missing positions are filled with the eye position from the camera block, which is used
        // as stored even when a matrix moves the real lights.
        Float4 eye;
        std::memcpy(eye.v, m_slots[BLOCK_CAMERA]->row(ROW_EYE).value, 16);
        for (int kind : {LIGHT_KIND_POINT, LIGHT_KIND_SPOT}) {
            for (int32_t i = 0; i < counts[kind]; ++i) {
                Float4 value = field(kind, i, 0, eye);
                if (matrix != nullptr && light(kind, i) != nullptr) {
                    Vector4 moved;
                    Matrix4::transformVector4(&moved, *matrix, Vector4(value.v[0], value.v[1], value.v[2], value.v[3]));
                    std::memcpy(value.v, moved.raw(), 16);
                }
                scratch[built++] = value;
            }
        }
        record(ROW_LIT_POS);
    }
    // Padding keeps the start of each kind fixed by the shader's counts. With counts 2, 3, 1 and
    // 1, point colours start at element 2, the spot is at 5 and the hemisphere light at 6, however
    // many lights are real.
    if (wanted(ROW_LIT_COL)) {
        built = 0;
        append(LIGHT_KIND_DIRECTIONAL, 1, zero);
        append(LIGHT_KIND_POINT, 1, zero);
        append(LIGHT_KIND_SPOT, 2, zero);
        append(LIGHT_KIND_HEMISPHERE, 1, zero);
        record(ROW_LIT_COL);
    }
    if (wanted(ROW_LIT_AMB)) {
        built = 0;
        append(LIGHT_KIND_POINT, 2, zero);
        append(LIGHT_KIND_SPOT, 3, zero);
        append(LIGHT_KIND_HEMISPHERE, 2, zero);
        record(ROW_LIT_AMB);
    }
    if (wanted(ROW_LIT_ATT)) {
        built = 0;
        const Float4 unit = {{1, 0, 0, 0}};
        append(LIGHT_KIND_POINT, 3, unit);
        append(LIGHT_KIND_SPOT, 4, unit);
        record(ROW_LIT_ATT);
    }
    if (wanted(ROW_LIT_COS)) {
        built = 0;
        append(LIGHT_KIND_SPOT, 5, zero);
        record(ROW_LIT_COS);
    }
    // This row packs single floats, four to an element. Seven lights give (7 + 3) / 4 = 2
    // elements, and clearing scratch first makes the unused eighth float 0.
    if (wanted(ROW_LIT_OCC)) {
        std::memset(scratch, 0, sizeof scratch);
        auto* values = reinterpret_cast<float*>(scratch);
        uint32_t placed = 0;
        for (int kind : {LIGHT_KIND_DIRECTIONAL, LIGHT_KIND_POINT, LIGHT_KIND_SPOT}) {
            // Occlusion values exist for table lights only and are indexed by their place in the
            // table; extra lights, padding and a missing source get 1.
            const float* occlusion = m_occlusionSource != nullptr ? m_occlusionSource->occlusion[kind] : nullptr;
            const int32_t fromTable = std::min(tableLightCount(kind), counts[kind]);
            for (int32_t i = 0; i < counts[kind]; ++i) {
                const bool tableLight = i < fromTable && i < m_uploadedLightCounts[kind];
                values[placed++] = tableLight && occlusion != nullptr ? occlusion[i] : 1.0f;
            }
        }
        built = (placed + 3) / 4;
        record(ROW_LIT_OCC);
    }
}

} // namespace vxgl
