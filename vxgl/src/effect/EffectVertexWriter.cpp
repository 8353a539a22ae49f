// The effect vertex writer and the effect shaders' vector-array constant writer.
#include "vxgl/effect/EffectVertexWriter.h"

#include <cstring>

#include "vxgl/dx11/DisplayList.h"

namespace vxgl {

namespace {

// Collects transformed effect vertices in a frame's vertex buffer and files one packed draw record
// per committed primitive. After bindFrame the order is a begin call, which reserves vertices and
// sets the range in m_state, then emitVertex for the vertices, then commitPrimitive, which packs
// m_state into the list. writeEffectVectorArray stands apart and appends a constant command at a
// cursor.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

CEffectVertexWriter::CEffectVertexWriter() {
    std::memcpy(camera, kIdentity, sizeof camera);
    std::memcpy(m_transform, kIdentity, sizeof m_transform);
}

void CEffectVertexWriter::bindFrame(S_EFFECT_DRAW_RECORD_LIST* list, S_EFFECT_VERTEX* vertices, uint32_t capacity) {
    m_list = list;
    m_vertices = vertices;
    m_capacity = vertices != nullptr ? capacity : 0;
    m_used = 0;
    m_overflow = 0;
    m_write = vertices;
    m_reservedEnd = vertices;
}

bool CEffectVertexWriter::beginPrimitive(uint32_t n, uint32_t topology) {
    // The sum is taken in 64 bits so that a large n cannot wrap past the capacity test. Refused
    // vertices are counted in m_overflow.
    if (n > kMaxPrimitiveVertices || uint64_t(m_used) + n > m_capacity) {
        m_overflow += n;
        return false;
    }
    if (m_list == nullptr || m_list->used >= m_list->capacity)
        return false;
    m_state.topology = topology;
    m_state.start = m_used;
    m_state.count = n;
    m_used += n;
    m_write = m_reservedEnd;
    m_reservedEnd += n;
    return m_write != nullptr;
}

bool CEffectVertexWriter::beginStripWithDefault(uint32_t n) {
    m_state.extraA = m_list != nullptr ? uint32_t(m_list->defaultWord) : 0;
    return beginStrip(n);
}

bool CEffectVertexWriter::emitVertex(const S_EFFECT_VERTEX& vertex) {
    if (m_write == nullptr || m_write >= m_reservedEnd)
        return false;
    const float* t = m_transform;
    S_EFFECT_VERTEX out = vertex;
    // Row vector times matrix, with the translation in elements 12 to 14. Reading from vertex
    // rather than out keeps the new x out of the y and z sums.
    out.x = vertex.x * t[0] + vertex.y * t[4] + vertex.z * t[8] + t[12];
    out.y = vertex.x * t[1] + vertex.y * t[5] + vertex.z * t[9] + t[13];
    out.z = vertex.x * t[2] + vertex.y * t[6] + vertex.z * t[10] + t[14];
    *m_write++ = out;
    return true;
}

void CEffectVertexWriter::commitPrimitive() {
    if (m_list == nullptr || m_list->used >= m_list->capacity)
        return;
    m_write = m_reservedEnd;
    ++m_list->used;
    uint32_t index;
    if (m_state.mode == kDrawRecordModeBack) {
        // Back records grow down from the end while the others grow up from 0: with a capacity of
        // 8 the first two land at 7 and 6. The test of used above keeps the two ends from meeting.
        index = m_list->capacity - 1 - m_list->back;
        ++m_list->back;
        if (isSeparateBackProgram(m_state.program))
            ++m_list->backSeparate;
    } else {
        index = m_list->front++;
    }
    packDrawRecord(&m_list->records[index], m_state);
}

void CEffectVertexWriter::packDrawRecord(S_EFFECT_DRAW_RECORD* record, const S_EFFECT_PRIMITIVE_STATE& state) {
    record->packed = (state.topology & 7) | (state.mode & 7) << 3 | (state.extraA & 3) << 6 |
                     (state.extraB & 0xFFF) << 8 | (state.count & 0xFFF) << 20;
    record->start = state.start;
    record->material = state.material;
    record->program = state.program;
    record->alphaReference = state.alphaReference;
    record->flags = state.flags;
}

void CEffectVertexWriter::setTransform(const float matrix[16]) {
    std::memcpy(m_transform, matrix, sizeof m_transform);
}

void CEffectVertexWriter::setIdentityTransform() {
    std::memcpy(m_transform, kIdentity, sizeof m_transform);
}

void writeEffectVectorArray(uint32_t*& cursor, uint32_t slot, uint32_t firstRegister, uint32_t n,
                            const float* vectors) {
    cursor[0] = (12u << 16) | DLCMD_CONSTANT_ARRAY_CS;
    cursor[1] = slot;
    cursor[2] = (firstRegister & 0xFFFF) | (n << 16);
    std::memcpy(cursor + 3, vectors, size_t(n) * 12);
    // Three leading words plus three per vector, so n = 2 moves the cursor 9 words; the caller
    // must have that room.
    cursor += 3 + 3 * n;
}

} // namespace vxgl
