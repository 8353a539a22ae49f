// The five collision shape kinds of effect nodes and their operation rows.
#include "vxgl/effect/EffectCollisionShape.h"

#include <cstring>

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/effect/EffectCollisionSystem.h"
#include "vxgl/math/Quaternion.h"

namespace vxgl {

namespace {

// Keeps effect collision shapes as flat byte records and maps each shape kind to the functions
// that measure, place and build it. initShape writes a default record and then stores the address
// of the kind's row in it; later callers fetch that row with boundCollisionShapeOps and call
// through it. The row functions reach fields by fixed byte offsets, so these sizes, those offsets
// and the defaults in writeDefaultShape have to change together. Bodies come from the process-wide
// CEffectCollisionSystem, and without one the body functions return null.
constexpr uint32_t kShapeRecordBytes[kEffectShapeKinds] = {96, 40, 56, 56, 24};

float shapeFloat(const uint8_t* shape, uint32_t at) {
    float f;
    std::memcpy(&f, shape + at, 4);
    return f;
}

// The box body is laid out as the collision library's box record; the axial bodies keep the radius
// before the length, where the library keeps the half length before the radius.
S_COLL_OBB boxOf(const uint8_t* shape) {
    S_COLL_OBB box;
    std::memcpy(&box, shape + kEffectShapeBody, sizeof box);
    return box;
}
// Works on a copy in the library's form, with the stored full length halved: 10 at byte 52 gives
// halfHeight 5.
S_COLL_CYLINDER axialOf(const uint8_t* shape) {
    S_COLL_CYLINDER axial;
    std::memcpy(&axial.centre, shape + 16, 16);
    std::memcpy(&axial.axis, shape + 32, 16);
    axial.radius = shapeFloat(shape, 48);
    axial.halfHeight = shapeFloat(shape, 52) * 0.5f;
    return axial;
}

void placementMatrix(const uint8_t* shape, const Quaternion& q, Matrix4* out) {
    Quaternion::toMatrix(out, q);
    out->row(3) = Vector4(shapeFloat(shape, 16), shapeFloat(shape, 20), shapeFloat(shape, 24), 1.0f);
}

void storePosition(uint8_t* shape, const Matrix4& m) {
    const float position[4] = {m.at(3, 0), m.at(3, 1), m.at(3, 2), 0.0f};
    std::memcpy(shape + 16, position, 16);
}

Quaternion rotationOf(const Matrix4& m) {
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, m);
    return q;
}

// Box.
int32_t boxCount(const uint8_t*) { return 3; }
// The record holds half extents at bytes 80, 84 and 88, while callers get full edge lengths: a
// stored 5 is reported as 10. An index outside 0 to 2 gives 0.
float boxParameter(const uint8_t* shape, int32_t index) {
    return index >= 0 && index < 3 ? 2.0f * shapeFloat(shape, 80 + 4 * uint32_t(index)) : 0.0f;
}
void boxMatrix(const uint8_t* shape, Matrix4* out) {
    const S_COLL_OBB box = boxOf(shape);
    placementMatrix(shape, collisionShapeOrientation(COLL_SHAPE_OBB, &box), out);
}
void boxFromMatrix(uint8_t* shape, const Matrix4& m) {
    S_COLL_OBB box = boxOf(shape);
    setCollisionShapeOrientation(COLL_SHAPE_OBB, &box, rotationOf(m));
    // The 48 bytes are the three axes, one after another from byte 32. The half extents at 80 are
    // left alone, so placing a box never resizes it.
    std::memcpy(shape + 32, &box.axisX, 48);
    storePosition(shape, m);
}
CCollisionObject* boxBody(const uint8_t* shape, int32_t) {
    CEffectCollisionSystem* system = CEffectCollisionSystem::instance();
    return system != nullptr ? system->createObject0(shape + kEffectShapeBody) : nullptr;
}

// Sphere.
int32_t oneParameter(const uint8_t*) { return 1; }
float sphereParameter(const uint8_t* shape, int32_t) { return shapeFloat(shape, 32); }
void sphereMatrix(const uint8_t* shape, Matrix4* out) { placementMatrix(shape, Quaternion(0.0f, 0.0f, 0.0f, 1.0f), out); }
// A sphere record has no place for a rotation, so only the translation of the matrix is kept.
void sphereFromMatrix(uint8_t* shape, const Matrix4& m) { storePosition(shape, m); }
CCollisionObject* sphereBody(const uint8_t* shape, int32_t) {
    CEffectCollisionSystem* system = CEffectCollisionSystem::instance();
    return system != nullptr ? system->createObject1(shape + kEffectShapeBody) : nullptr;
}

// The two axial shapes.
int32_t axialCount(const uint8_t*) { return 2; }
float axialParameter(const uint8_t* shape, int32_t index) {
    if (index == 0)
        return 2.0f * shapeFloat(shape, 48);
    return index == 1 ? shapeFloat(shape, 52) : 0.0f;
}
void axialMatrix(const uint8_t* shape, Matrix4* out) {
    const S_COLL_CYLINDER axial = axialOf(shape);
    placementMatrix(shape, collisionShapeOrientation(COLL_SHAPE_CYLINDER, &axial), out);
}
void axialFromMatrix(uint8_t* shape, const Matrix4& m) {
    S_COLL_CYLINDER axial = axialOf(shape);
    setCollisionShapeOrientation(COLL_SHAPE_CYLINDER, &axial, rotationOf(m));
    // Only the axis goes back, so a turn about that axis is lost. Copying the whole struct would
    // put the half length and radius where the record keeps radius and full length.
    std::memcpy(shape + 32, &axial.axis, 16);
    storePosition(shape, m);
}
CCollisionObject* cylinderBody(const uint8_t* shape, int32_t) {
    CEffectCollisionSystem* system = CEffectCollisionSystem::instance();
    return system != nullptr ? system->createObject2(shape + kEffectShapeBody) : nullptr;
}
CCollisionObject* capsuleBody(const uint8_t* shape, int32_t) {
    CEffectCollisionSystem* system = CEffectCollisionSystem::instance();
    return system != nullptr ? system->createObject3(shape + kEffectShapeBody) : nullptr;
}

// Value.
float valueParameter(const uint8_t* shape, int32_t) { return shapeFloat(shape, 16); }
void valueMatrix(const uint8_t*, Matrix4* out) { *out = Matrix4::identity(); }
void valueFromMatrix(uint8_t*, const Matrix4&) {}
CCollisionObject* noBody(const uint8_t*, int32_t) { return nullptr; }

// Indexed by kind, so the order must match the kind values and kShapeRecordBytes. Cylinder and
// capsule differ only in the body they create; the last kind has a parameter but no placement and
// no body.
const S_EFFECT_SHAPE_OPS kShapeRows[kEffectShapeKinds] = {
    {boxCount, boxParameter, boxMatrix, boxFromMatrix, boxBody},
    {oneParameter, sphereParameter, sphereMatrix, sphereFromMatrix, sphereBody},
    {axialCount, axialParameter, axialMatrix, axialFromMatrix, cylinderBody},
    {axialCount, axialParameter, axialMatrix, axialFromMatrix, capsuleBody},
    {oneParameter, valueParameter, valueMatrix, valueFromMatrix, noBody},
};

int32_t kindOf(const uint8_t* record) {
    int32_t kind;
    std::memcpy(&kind, record + kEffectShapeKind, 4);
    return kind;
}

} // namespace

uint32_t effectShapeRecordSize(int32_t kind) {
    return kind >= 0 && kind < kEffectShapeKinds ? kShapeRecordBytes[kind] : 0;
}

const S_EFFECT_SHAPE_OPS* effectShapeOps(int32_t kind) {
    return kind >= 0 && kind < kEffectShapeKinds ? &kShapeRows[kind] : nullptr;
}

// Needs the kind word already written; an unknown kind leaves the record unchanged. The row is
// stored as a raw address, which means nothing in another process, so a record loaded from outside
// has to be bound again.
bool bindShape(uint8_t* record) {
    const S_EFFECT_SHAPE_OPS* row = effectShapeOps(kindOf(record));
    if (row == nullptr)
        return false;
    std::memcpy(record + kEffectShapeRow, &row, sizeof row);
    return true;
}

bool writeDefaultShape(uint8_t* record, int32_t kind) {
    const uint32_t size = effectShapeRecordSize(kind);
    if (size == 0)
        return false;
    std::memset(record, 0, size);
    std::memcpy(record, &size, 4);
    std::memcpy(record + kEffectShapeKind, &kind, 4);
    auto put = [record](uint32_t at, float value) { std::memcpy(record + at, &value, 4); };
    switch (kind) {
    case EFFECT_SHAPE_BOX:
        for (uint32_t axis = 0; axis < 3; ++axis) {
            // Lands on bytes 32, 52 and 72, the diagonal of the three 16-byte axes, so the default
            // box is unrotated. Half extents of 5 make each edge 10.
            put(32 + 16 * axis + 4 * axis, 1.0f);
            put(80 + 4 * axis, 5.0f);
        }
        break;
    case EFFECT_SHAPE_SPHERE:
        put(32, 10.0f);
        break;
    case EFFECT_SHAPE_CYLINDER:
    case EFFECT_SHAPE_CAPSULE:
        // Byte 36 is the y component of the axis, so the default shape stands along y.
        put(36, 1.0f);
        put(48, 5.0f);
        put(52, 10.0f);
        break;
    default:
        put(16, 10.0f);
        break;
    }
    return true;
}

// The order matters: the memset in writeDefaultShape would wipe a row bound earlier, and bindShape
// reads the kind written there.
bool initShape(uint8_t* record, int32_t kind) { return writeDefaultShape(record, kind) && bindShape(record); }

void unbindShape(uint8_t* record) { std::memset(record + kEffectShapeRow, 0, sizeof(void*)); }

const S_EFFECT_SHAPE_OPS* boundCollisionShapeOps(const uint8_t* record) {
    const S_EFFECT_SHAPE_OPS* row;
    std::memcpy(&row, record + kEffectShapeRow, sizeof row);
    return row;
}

} // namespace vxgl
