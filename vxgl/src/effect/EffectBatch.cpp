// The effect batch builder: primitive records to vertices, instance records and batch entries.
#include "vxgl/effect/EffectBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vxgl {

namespace {

// Turns a list of effect records into vertices and instance data in caller-supplied memory, plus
// the draw entries that refer to them. drawPrimitive routes a record by its kind; the child of a
// group goes through drawTransformed first, which applies the parent matrix and opacity. The quad,
// strip and instance paths then share one sequence: set the entry state, reserve space, write at
// m_cursor, commit. The commit comes last because it copies that state into the entry and moves
// the cursor. Vertices and instances lie mixed in the same memory, counted in units of 32 bytes.
constexpr uint32_t kVertexBytes = 32;
constexpr uint32_t kInstanceSlots = 2;
constexpr uint32_t kQuadEntryType = 4;
constexpr uint32_t kLineStripEntryType = 1;
constexpr uint32_t kBackPass = 6;
// A cell rectangle ending beyond this wraps to the next row (one texel of slack above 1).
constexpr float kCellWrapLimit = 1.0011921f;
constexpr float kAxisEpsilon = 1.1920929e-5f;
constexpr int32_t kProgramIdBase = 70;
constexpr uint8_t kCrossFadeBits = S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_COLOUR | S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_BASE;
constexpr uint8_t kFacingBits = S_EFFECT_PRIMITIVE::FLAG_FACE_AXIS_LOCKED | S_EFFECT_PRIMITIVE::FLAG_FACE_CAMERA;

// Matrices here hold the axes in rows 0 to 2 and the position in row 3, as for row vectors.
Vector4 row(const Matrix4& m, int r) { return Vector4(m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)); }
void setRow(Matrix4& m, int r, const Vector3& v) {
    m.at(r, 0) = v[0];
    m.at(r, 1) = v[1];
    m.at(r, 2) = v[2];
}
Vector3 row3(const Matrix4& m, int r) { return Vector3(m.at(r, 0), m.at(r, 1), m.at(r, 2)); }
Vector4 madd(const Vector4& a, const Vector4& b, float s) {
    return Vector4(a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s, a[3] + b[3] * s);
}
float dot3(const Vector4& a, const Vector4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

uint8_t scaleByte(uint8_t value, float scale) {
    const float scaled = std::trunc(float(value) * scale);
    return uint8_t(std::clamp(scaled, 0.0f, 255.0f));
}

// u or v in units of 1/4096 (12 bits for the corner, 16 for the extent).
uint16_t texelUnits(float value, uint16_t mask) {
    // The clamp comes before the cast because converting a negative float to an unsigned integer
    // is undefined. 0.25 becomes 1024; 1.0 becomes 4096, which the 16-bit mask keeps and the
    // 12-bit mask turns into 0.
    const float scaled = std::clamp(std::trunc(value * 4096.0f), 0.0f, 65535.0f);
    return uint16_t(uint32_t(scaled) & mask);
}

void defaultFill(S_EFFECT_VERTEX* vertices, uint32_t n, const uint8_t rgba[4], const S_EFFECT_PRIMITIVE&) {
    uint32_t colour;
    std::memcpy(&colour, rgba, 4);
    for (uint32_t i = 0; i < n; ++i) {
        vertices[i].c0 = colour;
        vertices[i].c1 = 0;
    }
}

// The next texture cell to the right, wrapping to the next row and then to the first.
void nextCell(S_EFFECT_PRIMITIVE& r) {
    const float width = r.uMax - r.uMin;
    const float height = r.vMax - r.vMin;
    // The left side is the right edge the next cell would have. With four columns, 0.25 to 0.5
    // gives 0.75 and moves on to 0.5 to 0.75, while 0.75 to 1 gives 1.25 and wraps to 0 to 0.25.
    if (2.0f * r.uMax - r.uMin <= kCellWrapLimit) {
        r.uMin = r.uMax;
        r.uMax = r.uMin + width;
        return;
    }
    r.uMin = 0.0f;
    r.uMax = width;
    if (2.0f * r.vMax - r.vMin <= kCellWrapLimit) {
        r.vMin = r.vMax;
        r.vMax = r.vMin + height;
        return;
    }
    r.vMin = 0.0f;
    r.vMax = height;
}

} // namespace

// The group's opacity travels inside its matrix, in an element that is 0 in an affine row-vector
// matrix. An affine parent on which this was not called therefore reads back as opacity 0, not 1.
void setGroupAlpha(Matrix4& parent, float alpha) { parent.at(1, 3) = alpha / kGroupAlphaScale; }
float groupAlpha(const Matrix4& parent) { return parent.at(1, 3) * kGroupAlphaScale; }

bool halvesInstanceExtra(uint32_t program) {
    switch (program & 0x1FFF) {
    case 146: case 147: case 148: case 149: case 158: case 161: case 162: case 163: case 166: case 167:
        return true;
    default:
        return false;
    }
}

bool picksQuadDiagonal(uint32_t program) {
    switch (program) {
    case 17: case 18: case 20: case 21: case 32: case 33: case 36: case 37: case 38: case 39: case 40: case 41:
        return true;
    default:
        return false;
    }
}

// From the low end: 3 bits of pass, program bit 15, program bits 8 and 9, 12 bits of texture, 22
// bits of first slot. Pass 1, program 0x8100, texture 2 and slot 3 give 1 + 8 + 16 + 128 + 786432
// = 786585.
uint64_t packInstanceWord(uint32_t pass, uint32_t program, uint32_t texture, uint32_t firstSlot) {
    return uint64_t(pass & 7) | (uint64_t((program >> 15) & 1) << 3) | (uint64_t((program >> 8) & 3) << 4) |
           (uint64_t(texture & 0xFFF) << 6) | (uint64_t(firstSlot & 0x3FFFFF) << 18);
}

CEffectBatchBuilder::CEffectBatchBuilder() = default;

void CEffectBatchBuilder::build(const S_EFFECT_PRIMITIVE_ITEM* items, uint32_t count, S_EFFECT_BATCH_TARGET& target,
                                uint32_t maxEntries) {
    S_EFFECT_DRAW_RECORD_LIST& entries = target.entries;
    entries.used = entries.front = entries.back = entries.backSeparate = 0;
    target.requested = 0;
    m_camera = target.camera != nullptr ? *target.camera : S_EFFECT_CAMERA_BLOCK{};
    m_target = &target;
    m_used = m_overflow = 0;
    m_sort = m_entrySort = 0;
    m_type = m_pass = m_texture = m_count = m_program = m_first = 0;
    m_programId = 0;
    m_alphaReference = m_entryFlags = 0;
    m_oneEntry = true;
    m_capacity = target.vertexMemory != nullptr ? target.vertexBytes / kVertexBytes : 0;
    m_cursor = m_reservedEnd = target.vertexMemory;
    // maxEntries is tested between records, and one cross-faded quad can commit three entries. The
    // size of the entry array is checked separately, at each reservation.
    for (uint32_t i = 0; i < count && entries.used < maxEntries; ++i) {
        setSortValue(items[i].sortValue);
        if (items[i].record != nullptr)
            drawPrimitive(*items[i].record);
    }
    // Units written plus units refused for lack of room: 100 used and 8 refused give 108. Pieces
    // refused because the entry list was full are not included.
    target.requested = m_used + m_overflow;
}

void CEffectBatchBuilder::setSortValue(uint64_t value) {
    m_sort = value;
    if (m_oneEntry)
        m_entrySort = value;
}

void CEffectBatchBuilder::setEntryFromPrimitive(const S_EFFECT_PRIMITIVE& record) {
    m_texture = record.texture & 0xFFF;
    m_pass = record.pass & 7;
    m_program = record.program;
    // Only the low 8 bits of the program count, and the difference is kept in 16 bits: 146 gives
    // 76, while 17 wraps to 65483.
    m_programId = uint16_t(int32_t(record.program & 0xFF) - kProgramIdBase);
    m_alphaReference = 0;
    m_entryFlags = (record.flags & S_EFFECT_PRIMITIVE::FLAG_ENTRY_BIT) != 0 ? 1 : 0;
}

bool CEffectBatchBuilder::entriesFull() const {
    const S_EFFECT_DRAW_RECORD_LIST& entries = m_target->entries;
    return entries.records == nullptr || entries.used >= entries.capacity;
}

// Reserves n vertices without moving m_cursor. A true result has to be followed by a commit before
// the next reservation, or m_used runs ahead of the cursor and later entries point at the wrong
// vertices.
bool CEffectBatchBuilder::beginVertices(uint32_t n) {
    if (uint64_t(m_used) + n > m_capacity || n > kMaxPrimitiveVertices) {
        m_overflow += n;
        return false;
    }
    if (entriesFull())
        return false;
    m_first = m_used;
    m_count = n;
    m_reservedEnd = m_cursor + uint64_t(n) * kVertexBytes;
    m_used += n;
    return true;
}

uint8_t* CEffectBatchBuilder::reserveInstanceSlots() {
    if (m_used + kInstanceSlots > m_capacity) {
        m_overflow += kInstanceSlots;
        return nullptr;
    }
    if (entriesFull())
        return nullptr;
    m_first = m_used;
    m_count = kInstanceSlots;
    m_reservedEnd = m_cursor + kInstanceSlots * kVertexBytes;
    m_used += kInstanceSlots;
    return m_cursor;
}

void CEffectBatchBuilder::commitBatchEntry() {
    S_EFFECT_DRAW_RECORD_LIST& entries = m_target->entries;
    S_EFFECT_DRAW_RECORD* entry;
    if (m_pass == kBackPass) {
        // Back entries fill the array downwards from its last index while the others grow up from
        // 0. With capacity 10 the first back entry goes to 9 and the next to 8.
        entry = &entries.records[entries.capacity - entries.back - 1];
        ++entries.back;
        if (isSeparateBackProgram(m_programId))
            ++entries.backSeparate;
    } else {
        entry = &entries.records[entries.front++];
    }
    // Type sits in the low 3 bits, pass from bit 3, texture from bit 8, count from bit 20. A quad
    // of pass 6 with texture 5 gives 0x400534.
    entry->packed = (m_type & 7) | (m_pass << 3) | (m_texture << 8) | (m_count << 20);
    entry->start = m_first;
    entry->material = m_entrySort;
    entry->extra = 0;
    entry->program = m_programId;
    entry->alphaReference = m_alphaReference;
    entry->flags = m_entryFlags;
    entry->spare = 0;
    m_cursor = m_reservedEnd;
    ++entries.used;
}

void CEffectBatchBuilder::commitInstanceEntry(void* user) {
    commitBatchEntry();
    S_EFFECT_DRAW_RECORD_LIST& entries = m_target->entries;
    // The common commit has already advanced the counters, so the entry it wrote is one step
    // behind them at either end.
    S_EFFECT_DRAW_RECORD* entry = m_pass == kBackPass ? &entries.records[entries.capacity - entries.back]
                                                      : &entries.records[entries.front - 1];
    const uint64_t word = packInstanceWord(m_pass, m_program, m_texture, m_first);
    std::memcpy(entry, &word, sizeof(word));
    std::memcpy(&entry->extra, &user, sizeof(user));
}

void CEffectBatchBuilder::fillColours(S_EFFECT_VERTEX* vertices, uint32_t n, const S_EFFECT_PRIMITIVE& record,
                                      const uint8_t rgba[4]) {
    // A program outside the table, or one without a function in it, gets the default fill. The
    // index is the full program value, not the reduced m_programId.
    EffectVertexProgram fill = record.program < kEffectPrograms ? m_programs[record.program] : nullptr;
    (fill != nullptr ? fill : defaultFill)(vertices, n, rgba, record);
}

// True means the kind was handled, not that something was drawn: a null callback and kinds 7 and 8
// return true and add nothing.
bool CEffectBatchBuilder::drawPrimitive(const S_EFFECT_PRIMITIVE_BASE& base) {
    switch (base.kind) {
    case EFFECT_PRIMITIVE_BILLBOARD:
    case EFFECT_PRIMITIVE_ROTATED_BILLBOARD:
    case EFFECT_PRIMITIVE_ORIENTED_QUAD:
    case EFFECT_PRIMITIVE_INSTANCE:
        return drawQuadKind(static_cast<const S_EFFECT_PRIMITIVE&>(base));
    case EFFECT_PRIMITIVE_TRIANGLE_STRIP:
    case EFFECT_PRIMITIVE_LINE_STRIP: {
        const auto& record = static_cast<const S_EFFECT_PRIMITIVE&>(base);
        return drawStrip(record, record.matrix, 1.0f, false);
    }
    case EFFECT_PRIMITIVE_CALLBACK: {
        const auto& record = static_cast<const S_EFFECT_PRIMITIVE&>(base);
        if (record.callback != nullptr)
            record.callback(record, *this, nullptr);
        return true;
    }
    case 7:
    case 8:
        return true;
    case EFFECT_PRIMITIVE_GROUP: {
        const auto& group = static_cast<const S_EFFECT_GROUP_RECORD&>(base);
        if (group.child == nullptr || group.parent == nullptr)
            return false;
        return drawTransformed(*group.child, *group.parent);
    }
    default:
        return false;
    }
}

// Groups do not nest: a group as the child falls to the default case and draws nothing.
bool CEffectBatchBuilder::drawTransformed(const S_EFFECT_PRIMITIVE_BASE& base, const Matrix4& parent) {
    const float alphaScale = groupAlpha(parent);
    switch (base.kind) {
    case EFFECT_PRIMITIVE_BILLBOARD:
    case EFFECT_PRIMITIVE_ROTATED_BILLBOARD: {
        S_EFFECT_PRIMITIVE record = static_cast<const S_EFFECT_PRIMITIVE&>(base);
        // A billboard takes only its place from the parent. Its size and direction stay, because
        // the corners are built later from the camera's axes.
        Matrix4::transformVector4(&record.centre, parent, record.centre);
        record.alpha = scaleByte(record.alpha, alphaScale);
        return drawQuadKind(record);
    }
    case EFFECT_PRIMITIVE_ORIENTED_QUAD:
    case EFFECT_PRIMITIVE_INSTANCE: {
        S_EFFECT_PRIMITIVE record = static_cast<const S_EFFECT_PRIMITIVE&>(base);
        Matrix4::multiply(&record.matrix, static_cast<const S_EFFECT_PRIMITIVE&>(base).matrix, parent);
        record.alpha = scaleByte(record.alpha, alphaScale);
        return drawQuadKind(record);
    }
    case EFFECT_PRIMITIVE_TRIANGLE_STRIP:
    case EFFECT_PRIMITIVE_LINE_STRIP: {
        const auto& record = static_cast<const S_EFFECT_PRIMITIVE&>(base);
        Matrix4 matrix;
        Matrix4::multiply(&matrix, record.matrix, parent);
        return drawStrip(record, matrix, alphaScale, true);
    }
    case EFFECT_PRIMITIVE_CALLBACK: {
        const auto& record = static_cast<const S_EFFECT_PRIMITIVE&>(base);
        if (record.callback != nullptr)
            record.callback(record, *this, &parent);
        return true;
    }
    default:
        return false;
    }
}

bool CEffectBatchBuilder::drawQuadKind(const S_EFFECT_PRIMITIVE& source) {
    if ((source.flags & kCrossFadeBits) == 0)
        return drawQuadOnce(source);
    S_EFFECT_PRIMITIVE record = source;
    record.flags = uint8_t(record.flags & ~kCrossFadeBits);
    if (!m_crossFading)
        return drawQuadOnce(record);

    // A cell of 3.25 gives a fraction of 0.25, so next is 63 and current 192; the two add up to
    // 255. A red of 200 becomes 150 in the first quad and 49 in the second.
    const float fraction = source.cell - std::floor(source.cell);
    const uint32_t next = uint32_t(std::trunc(fraction * 255.0f));
    const uint32_t current = 255 - next;
    const bool colourFade = (source.flags & S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_COLOUR) != 0;
    // A source pass of 0 becomes 1 for the faded layers; higher passes are kept.
    const uint16_t fadePass = std::max<uint16_t>(source.pass, 1);
    bool drawn = false;
    if (source.pass == 0 && (source.flags & S_EFFECT_PRIMITIVE::FLAG_CROSS_FADE_BASE) != 0) {
        S_EFFECT_PRIMITIVE base = record;
        base.red = base.green = base.blue = 0;
        drawn |= drawQuadOnce(base);
    }
    S_EFFECT_PRIMITIVE first = record;
    S_EFFECT_PRIMITIVE second = record;
    nextCell(second);
    second.pass = fadePass;
    auto weigh = [colourFade](S_EFFECT_PRIMITIVE& r, uint32_t weight) {
        if (colourFade) {
            r.red = uint8_t((r.red * weight) >> 8);
            r.green = uint8_t((r.green * weight) >> 8);
            r.blue = uint8_t((r.blue * weight) >> 8);
        } else {
            r.alpha = uint8_t((r.alpha * weight) >> 8);
        }
    };
    weigh(first, current);
    weigh(second, next);
    if (!colourFade)
        first.pass = fadePass;
    drawn |= drawQuadOnce(first);
    drawn |= drawQuadOnce(second);
    return drawn;
}

bool CEffectBatchBuilder::facingMatrix(const S_EFFECT_PRIMITIVE& record, Matrix4* out) const {
    const uint8_t mode = record.flags & kFacingBits;
    *out = record.matrix;
    if (mode == 0)
        return true;
    if (mode == S_EFFECT_PRIMITIVE::FLAG_FACE_AXIS_LOCKED) {
        const Vector3 position = row3(record.matrix, 3);
        const Vector3 eye = row3(m_camera.billboard, 3);
        const Vector3 axis = row3(record.matrix, 1);
        // The side is at right angles to the locked axis and to the line to the eye. With axis (0,
        // 1, 0), the position at the origin and the eye at (0, 0, 5) it is (5, 0, 0). It is then
        // rescaled to the old length of row 0, which keeps the width.
        const Vector3 side = Vector3::cross(axis, eye - position);
        const float sideLength2 = Vector3::dot(side, side);
        // With the eye almost on the axis the cross product has no usable direction, so the
        // record's own row 0 stays.
        if (sideLength2 >= kAxisEpsilon)
            setRow(*out, 0, side * (row3(record.matrix, 0).length() / std::sqrt(sideLength2)));
        const Vector3 normal = Vector3::cross(row3(*out, 0), axis);
        const float normalLength = normal.length();
        if (normalLength > 0.0f)
            setRow(*out, 2, normal * (row3(record.matrix, 2).length() / normalLength));
        return true;
    }
    if (mode == S_EFFECT_PRIMITIVE::FLAG_FACE_CAMERA) {
        Matrix4::multiply(out, m_camera.billboard, record.matrix);
        // The product has mixed the camera's position into row 3. Putting the record's row back
        // lets the orientation alone follow the camera.
        for (int c = 0; c < 4; ++c)
            out->at(3, c) = record.matrix.at(3, c);
        return true;
    }
    return false;
}

bool CEffectBatchBuilder::drawQuadOnce(const S_EFFECT_PRIMITIVE& record) {
    if (record.kind == EFFECT_PRIMITIVE_INSTANCE)
        return drawInstance(record);
    Vector4 centre;
    Vector4 right;
    Vector4 up;
    uint8_t alpha = record.alpha;
    if (record.kind == EFFECT_PRIMITIVE_ORIENTED_QUAD) {
        Matrix4 m;
        if (!facingMatrix(record, &m))
            return false;
        centre = row(m, 3);
        right = row(m, 0);
        up = row(m, 1);
        if ((record.flags & S_EFFECT_PRIMITIVE::FLAG_FADE_BY_ANGLE) != 0) {
            const Vector3 normal = row3(m, 2);
            const Vector3 toEye = row3(m_camera.billboard, 3) - Vector3(centre[0], centre[1], centre[2]);
            // The absolute cosine below fades both faces alike: face on keeps the alpha, a cosine
            // of 0.5 turns 200 into 100, and edge on gives 0. A zero length also gives 0 and
            // avoids the division.
            const float lengths = normal.length() * toEye.length();
            const float cosine = lengths > 0.0f ? std::fabs(Vector3::dot(normal, toEye)) / lengths : 0.0f;
            alpha = scaleByte(alpha, cosine);
        }
    } else {
        centre = record.centre;
        right = row(m_camera.billboard, 0);
        up = row(m_camera.billboard, 1);
        if (record.kind == EFFECT_PRIMITIVE_ROTATED_BILLBOARD) {
            const float c = std::cos(record.third);
            const float s = std::sin(record.third);
            // The old right axis is still needed for up after right is replaced. At a quarter turn
            // right becomes the old up, and up the old right negated.
            const Vector4 r = right;
            right = madd(Vector4(r[0] * c, r[1] * c, r[2] * c, r[3] * c), up, s);
            up = madd(Vector4(up[0] * c, up[1] * c, up[2] * c, up[3] * c), r, -s);
        }
    }
    setEntryFromPrimitive(record);
    m_type = kQuadEntryType;
    if (!beginVertices(4))
        return false;
    const float hw = record.width * 0.5f;
    const float hh = record.height * 0.5f;
    const Vector4 corners[4] = {madd(madd(centre, right, -hw), up, hh), madd(madd(centre, right, -hw), up, -hh),
                                madd(madd(centre, right, hw), up, hh), madd(madd(centre, right, hw), up, -hh)};
    const float uv[4][2] = {{record.uMin, record.vMin}, {record.uMin, record.vMax}, {record.uMax, record.vMin},
                            {record.uMax, record.vMax}};
    int order[4] = {0, 1, 2, 3};
    if (picksQuadDiagonal(record.program)) {
        const Vector4 d30 = Vector4::add(corners[3], Vector4(-corners[0][0], -corners[0][1], -corners[0][2], -corners[0][3]));
        const Vector4 d21 = Vector4::add(corners[2], Vector4(-corners[1][0], -corners[1][1], -corners[1][2], -corners[1][3]));
        // A strip's two triangles share the edge between its second and third vertices, here
        // corners 1 and 2. The swapped order makes that edge 0 to 3, chosen when this diagonal
        // reaches no further along the view vector than the other.
        if (std::fabs(dot3(m_camera.view, d30)) <= std::fabs(dot3(m_camera.view, d21))) {
            order[0] = 1, order[1] = 0, order[2] = 3, order[3] = 2;
        }
    }
    auto* vertices = reinterpret_cast<S_EFFECT_VERTEX*>(m_cursor);
    for (int i = 0; i < 4; ++i) {
        const int k = order[i];
        vertices[i] = S_EFFECT_VERTEX{corners[k][0], corners[k][1], corners[k][2], corners[k][3], 0, 0, uv[k][0], uv[k][1]};
    }
    const bool opaque = (record.flags & S_EFFECT_PRIMITIVE::FLAG_OPAQUE_ALPHA) != 0;
    const uint8_t rgba[4] = {record.red, record.green, record.blue, opaque ? uint8_t(255) : alpha};
    fillColours(vertices, 4, record, rgba);
    // With opaque alpha the vertices carry 255 and the real alpha moves to the entry, inverted:
    // 200 becomes a reference of 55.
    if (opaque)
        m_alphaReference = uint8_t(255 - alpha);
    commitBatchEntry();
    return true;
}

bool CEffectBatchBuilder::drawStrip(const S_EFFECT_PRIMITIVE& record, const Matrix4& matrix, float alphaScale,
                                    bool grouped) {
    if (record.vertices == nullptr && record.vertexCount != 0)
        return false;
    setEntryFromPrimitive(record);
    m_type = record.kind == EFFECT_PRIMITIVE_TRIANGLE_STRIP ? kQuadEntryType : kLineStripEntryType;
    if (!beginVertices(record.vertexCount))
        return false;
    const bool opaque = (record.flags & S_EFFECT_PRIMITIVE::FLAG_OPAQUE_ALPHA) != 0;
    auto* vertices = reinterpret_cast<S_EFFECT_VERTEX*>(m_cursor);
    for (uint32_t i = 0; i < record.vertexCount; ++i) {
        const S_EFFECT_STRIP_VERTEX& in = record.vertices[i];
        Vector4 p;
        Matrix4::transformVector4(&p, matrix, Vector4(in.x, in.y, in.z, 1.0f));
        vertices[i] = S_EFFECT_VERTEX{p[0], p[1], p[2], p[3], 0, 0, in.u, in.v};
        uint8_t rgba[4] = {in.colour[0], in.colour[1], in.colour[2], in.colour[3]};
        // In a group an opaque vertex starts from 255 before the group's opacity is applied; its
        // own alpha does not reach the fill.
        if (grouped) {
            if (opaque)
                rgba[3] = 255;
            rgba[3] = scaleByte(rgba[3], alphaScale);
        }
        fillColours(&vertices[i], 1, record, rgba);
    }
    // The whole strip shares one reference, from its first vertex; the count test keeps an empty
    // array from being read.
    if (opaque && record.vertexCount > 0)
        m_alphaReference = uint8_t(255 - record.vertices[0].colour[3]);
    commitBatchEntry();
    return true;
}

bool CEffectBatchBuilder::drawInstance(const S_EFFECT_PRIMITIVE& record) {
    Matrix4 m;
    // Tested before the reservation, because a failure after it would leave reserved units that no
    // entry refers to.
    if (!facingMatrix(record, &m))
        return false;
    setEntryFromPrimitive(record);
    uint8_t* slot = reserveInstanceSlots();
    if (slot == nullptr)
        return false;
    float rows[3][4];
    const float scales[3] = {record.width, record.height, record.third};
    // Transposes the matrix into three rows, each with one coordinate of the scaled axes and then
    // of the position. A position of (5, 6, 7) ends up as the last elements of rows 0, 1 and 2.
    for (int k = 0; k < 3; ++k) {
        for (int axis = 0; axis < 3; ++axis)
            rows[k][axis] = m.at(axis, k) * scales[axis];
        rows[k][3] = m.at(3, k);
    }
    std::memcpy(slot, rows, sizeof(rows));
    const bool opaque = (record.flags & S_EFFECT_PRIMITIVE::FLAG_OPAQUE_ALPHA) != 0;
    // Halving limits the value to 127, so the 128 added next only sets the top bit: 100 becomes
    // 50, then 178.
    uint8_t extra0 = halvesInstanceExtra(record.program) ? uint8_t(record.extra[0] >> 1) : record.extra[0];
    if ((record.flags & S_EFFECT_PRIMITIVE::FLAG_INSTANCE) != 0)
        extra0 = uint8_t(extra0 + 128);
    const uint8_t bytes[8] = {record.blue, extra0, record.green, record.extra[1], record.red, record.extra3,
                              opaque ? uint8_t(255) : record.alpha, uint8_t((record.program >> 12) & 1)};
    std::memcpy(slot + 48, bytes, sizeof(bytes));
    // Stored as corner and extent, not as two corners: 0.25 to 0.5 gives 1024 and 1024.
    const uint16_t rect[4] = {texelUnits(record.uMin, 0x0FFF), texelUnits(record.vMin, 0x0FFF),
                              texelUnits(record.uMax - record.uMin, 0xFFFF),
                              texelUnits(record.vMax - record.vMin, 0xFFFF)};
    std::memcpy(slot + 56, rect, sizeof(rect));
    if (opaque)
        m_alphaReference = uint8_t(255 - record.alpha);
    commitInstanceEntry(record.user);
    return true;
}

} // namespace vxgl
