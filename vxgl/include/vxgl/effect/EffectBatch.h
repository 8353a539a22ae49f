// Effect primitive batching: once per frame and batch target, the effect display list walks its
// primitive records through the batch builder, which writes 32-byte vertices (or 64-byte instance
// records) into the target's vertex memory and one 32-byte batch entry per primitive into its
// entry array. The builder makes the camera-facing geometry, cross-fades texture cells, applies
// the alpha a parent transform carries, and picks the quad diagonal that follows the view.
//
// An exhausted vertex budget is not an error: the primitive is skipped and its vertex count is
// added to the overflow, so the display list can read its peak demand (used + overflow). A full
// entry array skips the primitive silently.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectVertexWriter.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CEffectBatchBuilder;

enum EffectPrimitiveKind : uint16_t {
    EFFECT_PRIMITIVE_BILLBOARD = 0,
    EFFECT_PRIMITIVE_ROTATED_BILLBOARD = 1,
    EFFECT_PRIMITIVE_ORIENTED_QUAD = 2,
    EFFECT_PRIMITIVE_TRIANGLE_STRIP = 3,
    EFFECT_PRIMITIVE_LINE_STRIP = 4,
    EFFECT_PRIMITIVE_CALLBACK = 5,
    EFFECT_PRIMITIVE_INSTANCE = 6,
    EFFECT_PRIMITIVE_GROUP = 9,
};

// Every primitive record starts with its kind.
struct S_EFFECT_PRIMITIVE_BASE {
    uint16_t kind;
};

// A strip vertex as the effect core stores it.
struct S_EFFECT_STRIP_VERTEX {
    float x, y, z;
    uint8_t colour[4];
    float u, v;
    uint8_t unused[8];
};
static_assert(sizeof(S_EFFECT_STRIP_VERTEX) == 32);

struct S_EFFECT_PRIMITIVE;
// Kind 5: called with the record, the builder and the parent matrix (null when drawn directly).
using EffectPrimitiveCallback = bool (*)(const S_EFFECT_PRIMITIVE& record, CEffectBatchBuilder& builder,
                                         const Matrix4* parent);

struct S_EFFECT_PRIMITIVE : S_EFFECT_PRIMITIVE_BASE {
    enum Flag : uint8_t {
        // Bits 0 and 6 select the facing of oriented quads and instances.
        FLAG_FACE_AXIS_LOCKED = 1u << 0,
        FLAG_FADE_BY_ANGLE = 1u << 1,
        FLAG_CROSS_FADE_COLOUR = 1u << 2,
        FLAG_OPAQUE_ALPHA = 1u << 3,
        FLAG_CROSS_FADE_BASE = 1u << 4,
        FLAG_INSTANCE = 1u << 5,
        FLAG_FACE_CAMERA = 1u << 6,
        FLAG_ENTRY_BIT = 1u << 7,
    };
    uint8_t flags = 0;
    // 0 to 7: the entry's blend state; pass 6 entries go to the back of the entry array.
    uint16_t pass = 0;
    uint16_t program = 0;
    // 12 bits used.
    uint16_t texture = 0;
    uint8_t extra[2] = {};
    uint8_t red = 255, green = 255, blue = 255, alpha = 255;
    float width = 1.0f;
    float height = 1.0f;
    // Kind 1: the rotation in radians; kind 6: the depth.
    float third = 0.0f;
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
    // Kinds 0 and 1.
    Vector4 centre{0.0f, 0.0f, 0.0f, 1.0f};
    // Kinds 0, 1, 2 and 6: the texture cell; its fraction drives the cross-fade.
    float cell = 0.0f;
    // Kinds 2, 3, 4 and 6.
    Matrix4 matrix = Matrix4::identity();
    // Kind 6.
    void* user = nullptr;
    uint8_t extra3 = 0;
    // Kinds 3 and 4.
    uint32_t vertexCount = 0;
    const S_EFFECT_STRIP_VERTEX* vertices = nullptr;
    // Kind 5.
    EffectPrimitiveCallback callback = nullptr;
};

// Kind 9: a child primitive drawn through a parent transform (whose row 1, column 3 carries the
// group alpha scaled by 2^-112, negligible in products).
struct S_EFFECT_GROUP_RECORD : S_EFFECT_PRIMITIVE_BASE {
    const S_EFFECT_PRIMITIVE_BASE* child;
    const Matrix4* parent;
};
static_assert(sizeof(S_EFFECT_GROUP_RECORD) == 24);

// The 2^112 scale of the group alpha element.
inline constexpr float kGroupAlphaScale = 5.1922969e33f;
// Writes a group alpha (0 to 1) into a parent matrix and reads it back.
void setGroupAlpha(Matrix4& parent, float alpha);
float groupAlpha(const Matrix4& parent);

// The camera block a batch target hands the builder: the view direction, then the billboard
// matrix whose rows are the camera's right axis, up axis, third axis and eye position.
struct S_EFFECT_CAMERA_BLOCK {
    Vector4 view{0.0f, 0.0f, -1.0f, 0.0f};
    Matrix4 billboard = Matrix4::identity();
};

// One target of a display list: vertex memory, its entry array, and the camera it faces.
struct S_EFFECT_BATCH_TARGET {
    uint8_t* vertexMemory = nullptr;
    uint32_t vertexBytes = 0;
    // records, capacity, used, back, backSeparate (back entries of programs 52-57 and 84-87) and
    // front; the builder leaves defaultWord alone.
    S_EFFECT_DRAW_RECORD_LIST entries;
    // Vertices the last build asked for: used + overflow.
    uint32_t requested = 0;
    const S_EFFECT_CAMERA_BLOCK* camera = nullptr;
};

// One filed primitive of a display list.
struct S_EFFECT_PRIMITIVE_ITEM {
    const S_EFFECT_PRIMITIVE_BASE* record;
    uint64_t sortValue;
};

// Fills the colours of n written vertices from the primitive's colour (rgba, already weighted).
using EffectVertexProgram = void (*)(S_EFFECT_VERTEX* vertices, uint32_t n, const uint8_t rgba[4],
                                     const S_EFFECT_PRIMITIVE& record);
inline constexpr uint32_t kEffectPrograms = 256;
// Program numbers whose instance records halve their first extra byte.
bool halvesInstanceExtra(uint32_t program);
// Programs whose quads pick their diagonal by the view.
bool picksQuadDiagonal(uint32_t program);

// The instance form of a batch entry's first 64-bit word (stored over packed and start).
uint64_t packInstanceWord(uint32_t pass, uint32_t program, uint32_t texture, uint32_t firstSlot);

class CEffectBatchBuilder {
public:
    CEffectBatchBuilder();

    // Builds every item (up to maxEntries entries) into the target; stores used + overflow into it.
    void build(const S_EFFECT_PRIMITIVE_ITEM* items, uint32_t count, S_EFFECT_BATCH_TARGET& target,
               uint32_t maxEntries);
    // The direct operation of a record's kind; false when it wrote nothing.
    bool drawPrimitive(const S_EFFECT_PRIMITIVE_BASE& record);
    // The transformed operation of a kind (kind 9's children).
    bool drawTransformed(const S_EFFECT_PRIMITIVE_BASE& record, const Matrix4& parent);

    // Off: cross-fading records are drawn once, without their fade bits.
    void setCrossFading(bool on) { m_crossFading = on; }

    // Current entry fields from a record: texture, pass, program, program id (low byte of the
    // program - 70) and entry flag bit 0 from record flag bit 7.
    void setEntryFromPrimitive(const S_EFFECT_PRIMITIVE& record);
    void setSortValue(uint64_t value);
    // Two 32-byte slots for one instance record, or null when the budget (overflow + 2) or the
    // entries are exhausted.
    uint8_t* reserveInstanceSlots();
    // Files the current entry: front of the array, or back for pass 6.
    void commitBatchEntry();
    void commitInstanceEntry(void* user);

    uint32_t getUsed() const { return m_used; }
    uint32_t getOverflow() const { return m_overflow; }
    uint32_t getCapacity() const { return m_capacity; }

private:
    // Reserves n vertices and notes the first; false when the budget or the entries are exhausted.
    bool beginVertices(uint32_t n);
    bool drawQuadKind(const S_EFFECT_PRIMITIVE& record);
    bool drawQuadOnce(const S_EFFECT_PRIMITIVE& record);
    bool drawStrip(const S_EFFECT_PRIMITIVE& record, const Matrix4& matrix, float alphaScale, bool grouped);
    bool drawInstance(const S_EFFECT_PRIMITIVE& record);
    bool facingMatrix(const S_EFFECT_PRIMITIVE& record, Matrix4* out) const;
    void fillColours(S_EFFECT_VERTEX* vertices, uint32_t n, const S_EFFECT_PRIMITIVE& record, const uint8_t rgba[4]);
    bool entriesFull() const;

    S_EFFECT_CAMERA_BLOCK m_camera;
    S_EFFECT_BATCH_TARGET* m_target = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    uint32_t m_overflow = 0;
    uint8_t* m_cursor = nullptr;
    uint8_t* m_reservedEnd = nullptr;
    // The entry being written.
    uint32_t m_type = 0;
    uint32_t m_pass = 0;
    uint32_t m_texture = 0;
    uint32_t m_count = 0;
    uint32_t m_program = 0;
    uint32_t m_first = 0;
    uint16_t m_programId = 0;
    uint8_t m_alphaReference = 0;
    uint8_t m_entryFlags = 0;
    uint64_t m_entrySort = 0;
    uint64_t m_sort = 0;
    bool m_oneEntry = true;
    bool m_crossFading = true;
    EffectVertexProgram m_programs[kEffectPrograms] = {};
};

} // namespace vxgl
