// The vertex writer of effect drawing: draw callbacks reserve a primitive of n vertices, emit the
// vertices one by one and commit the primitive, which appends one 32-byte draw record to the frame's
// record list (front records from the start of the array, back records from its end). The writer
// also carries the attribute context the vertex attribute writers fill (EffectAttributeWriters.h):
// the camera frame, the selected shading row and the packed camera words.
//
// Also here: the display-list constant writers the effect shaders record with, and the small flag
// helpers they share.
#pragma once

#include <cstdint>

namespace vxgl {

struct S_EFFECT_ATTRIBUTE_ROW;

// One effect vertex: position (transformed by the writer when emitted), the attribute word W, two
// packed attribute words and the texture coordinates.
struct S_EFFECT_VERTEX {
    float x;
    float y;
    float z;
    float w;
    uint32_t c0;
    uint32_t c1;
    float u;
    float v;
};
static_assert(sizeof(S_EFFECT_VERTEX) == 32);

// One draw record: the packed primitive word (bits 0-2 topology, 3-5 record mode, 6-7 extra state
// A, 8-19 extra state B, 20-31 vertex count), the start vertex, the material word, eight bytes the
// commit leaves alone (the graphics-processor draws keep a buffer view there), the shader program
// number, the alpha reference and the flags byte (bit 0: flush the shader before this record).
struct S_EFFECT_DRAW_RECORD {
    uint32_t packed;
    uint32_t start;
    uint64_t material;
    uint64_t extra;
    uint16_t program;
    uint8_t alphaReference;
    uint8_t flags;
    uint32_t spare;
};
static_assert(sizeof(S_EFFECT_DRAW_RECORD) == 32);

inline constexpr uint8_t kDrawRecordFlush = 1;
inline constexpr uint32_t kDrawRecordModeBack = 6;
inline constexpr uint32_t kTopologyList = 2;
inline constexpr uint32_t kTopologyStrip = 4;
// The vertex count of a record has 12 bits.
inline constexpr uint32_t kMaxPrimitiveVertices = 4095;

// Programs 52 to 57 and 84 to 87 are counted apart among the back records; the renderer can draw
// them in a pass of their own.
constexpr bool isSeparateBackProgram(uint32_t program) {
    return (program >= 52 && program <= 57) || (program >= 84 && program <= 87);
}

// The record list of one display-list buffer.
struct S_EFFECT_DRAW_RECORD_LIST {
    S_EFFECT_DRAW_RECORD* records = nullptr;
    uint32_t capacity = 0;
    // Front and back together.
    uint32_t used = 0;
    uint32_t back = 0;
    uint32_t backSeparate = 0;
    uint32_t front = 0;
    // Copied into extra state A by beginStripWithDefault.
    int32_t defaultWord = 0;
};

// The state of the primitive being written; packDrawRecord reads a block laid out like it.
struct S_EFFECT_PRIMITIVE_STATE {
    uint32_t topology = 0;
    uint32_t mode = 0;
    uint32_t extraA = 0;
    uint32_t extraB = 0;
    uint32_t count = 0;
    uint32_t start = 0;
    uint16_t program = 0;
    uint8_t alphaReference = 0;
    uint8_t flags = 0;
    uint64_t material = 0;
};

class CEffectVertexWriter {
public:
    CEffectVertexWriter();

    // Starts writing a frame: records go to the list, vertices to the staging area of capacity
    // vertices. Clears the used and overflow counts.
    void bindFrame(S_EFFECT_DRAW_RECORD_LIST* list, S_EFFECT_VERTEX* vertices, uint32_t capacity);

    // Reserves n vertices. False when they do not fit (the overflow count grows by n), when n is
    // above kMaxPrimitiveVertices (counted as overflow too: the record could not say it), or when
    // the record list is full or missing (nothing changes then).
    bool beginPrimitive(uint32_t n, uint32_t topology = kTopologyList);
    bool beginQuad() { return beginPrimitive(4, kTopologyStrip); }
    bool beginStrip(uint32_t n) { return beginPrimitive(n, kTopologyStrip); }
    bool beginStripWithDefault(uint32_t n);
    // Writes one vertex: (x, y, z, 1) x transform, then the other five words unchanged. False (and
    // nothing written) when the reserved vertices are used up.
    bool emitVertex(const S_EFFECT_VERTEX& vertex);
    // Appends the draw record; vertices not emitted stay as they were.
    void commitPrimitive();
    void commitPrimitiveClearA() {
        commitPrimitive();
        m_state.extraA = 0;
    }
    static void packDrawRecord(S_EFFECT_DRAW_RECORD* record, const S_EFFECT_PRIMITIVE_STATE& state);
    static uint32_t groupCount(uint32_t a, uint32_t b) { return (a + b - 1) / b; }
    void setMaterialEnabled(bool enabled) {
        m_materialEnabled = enabled;
        m_state.material = enabled ? m_savedMaterial : 0;
    }
    void setSavedMaterial(uint64_t material) { m_savedMaterial = material; }

    void setTransform(const float matrix[16]);
    void setIdentityTransform();
    const float* getTransform() const { return m_transform; }

    S_EFFECT_PRIMITIVE_STATE& state() { return m_state; }
    const S_EFFECT_PRIMITIVE_STATE& state() const { return m_state; }
    S_EFFECT_DRAW_RECORD_LIST* getRecordList() const { return m_list; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getUsed() const { return m_used; }
    uint32_t getOverflow() const { return m_overflow; }
    void setOverflow(uint32_t count) { m_overflow = count; }

    // ---- attribute context (EffectAttributeWriters.h) ----
    // The camera's world matrix: rows right, up, forward, eye position.
    float camera[16];
    const S_EFFECT_ATTRIBUTE_ROW* row = nullptr;
    const S_EFFECT_ATTRIBUTE_ROW* writerTable = nullptr;
    const uint32_t* programTable = nullptr;
    // Packed once per frame by prepareCameraWords.
    uint32_t wordF = 0;
    uint32_t wordR = 0;
    uint32_t wordR2 = 0;
    uint32_t wordDn = 0;
    uint32_t wordN[4] = {};
    uint32_t wordM[4] = {};

private:
    S_EFFECT_PRIMITIVE_STATE m_state;
    S_EFFECT_DRAW_RECORD_LIST* m_list = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    uint32_t m_overflow = 0;
    float m_transform[16];
    S_EFFECT_VERTEX* m_vertices = nullptr;
    S_EFFECT_VERTEX* m_write = nullptr;
    S_EFFECT_VERTEX* m_reservedEnd = nullptr;
    uint64_t m_savedMaterial = 0;
    bool m_materialEnabled = false;
};

// Display-list constant writer: n 3-float vectors from the first register, written at the cursor,
// which moves on.
void writeEffectVectorArray(uint32_t*& cursor, uint32_t slot, uint32_t firstRegister, uint32_t n,
                            const float* vectors);

// Sets or clears mask in word by on; tests whether any bit of mask is set.
template <typename Word>
inline void setFlagMask(Word& word, Word mask, bool on) {
    word = on ? Word(word | mask) : Word(word & Word(~mask));
}
template <typename Word>
inline bool testFlagMask(Word word, Word mask) {
    return (word & mask) != 0;
}

} // namespace vxgl
