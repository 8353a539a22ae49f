// Locator frames from attach points, the inverse and the transform velocity.
#include "vxgl/effect/EffectLocator.h"

#include <cmath>
#include <cstring>

#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/model/ModelAttachment.h"

namespace vxgl {
namespace {

// Keeps a locator's transform, its inverse and its velocity up to date in a raw byte record whose
// fields are reached by offset. The attach rules build a matrix from the scale, rotation and
// position modes and up to two attach points; a matrix locator instead copies the matrix its first
// pointer names. updateLocator is the regular path: it resolves the attach points from the list
// and, if none changed, recomputes with the elapsed time. recompute and setTransform share one
// order, inverse, velocity, transform, because the velocity needs the new inverse and the old
// transform.
constexpr float kLocatorNearZero = 1.1920929e-05f;
constexpr float kLocatorAlignment = 1.1920929e-3f;

Matrix4 locLoadLocatorMatrix(const uint8_t* locator, uint32_t at) {
    Matrix4 m;
    std::memcpy(m.raw(), locator + at, 64);
    return m;
}

void locStoreLocatorMatrix(uint8_t* locator, uint32_t at, const Matrix4& m) { std::memcpy(locator + at, m.raw(), 64); }

IModelAttachment* locLoadAttach(const uint8_t* locator, uint32_t at) {
    IModelAttachment* p;
    std::memcpy(&p, locator + at, sizeof p);
    return p;
}

// Takes an untyped pointer because the same field holds an attach point for attach locators and a
// Matrix4 address for matrix locators. The record stores the address and owns nothing.
void locStoreAttach(uint8_t* locator, uint32_t at, const void* p) { std::memcpy(locator + at, &p, sizeof p); }

uint16_t locModeWord(const uint8_t* locator) {
    uint16_t w;
    std::memcpy(&w, locator + kLocatorModes, 2);
    return w;
}

float locLength3(const Vector4& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vector4 locUnitRow(const Vector4& v) {
    const float l = locLength3(v);
    // Written as a negated test so that a NaN length is caught along with zero; the row then comes
    // back unchanged instead of being divided.
    if (!(l > 0.0f))
        return v;
    return Vector4(v[0] / l, v[1] / l, v[2] / l, v[3] / l);
}

Vector4 locCross3(const Vector4& a, const Vector4& b) {
    return Vector4(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f);
}

float locDot3(const Vector4& a, const Vector4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void locUseRows(Matrix4* out, const Matrix4& m, bool normalise) {
    for (int r = 0; r < 3; ++r)
        out->row(r) = normalise ? locUnitRow(m.row(r)) : m.row(r);
}

void locStoreDistance(uint8_t* locator, float distance) { effectwords::storeFloat(locator + kLocatorDistance, distance); }

void locComputeAttachTransform(uint8_t* locator, Matrix4* out) {
    const int32_t s = getScaleMode(locator), r = getRotationMode(locator), p = getPositionMode(locator);
    // B's matrix is fetched just for the modes that read it; otherwise mb stays identity, as it
    // does for a null point.
    const bool needB = p == 2 || p == 4 || r == 2 || r == 3 || r == 4 || s == 2;
    IModelAttachment* a = locLoadAttach(locator, kLocatorPointA);
    IModelAttachment* b = locLoadAttach(locator, kLocatorPointB);
    const int32_t boneA = effectwords::load32(locator + kLocatorBoneA);
    const int32_t boneB = effectwords::load32(locator + kLocatorBoneB);
    const Matrix4 ma = a != nullptr ? a->getWorldMatrix(boneA) : Matrix4::identity();
    const Matrix4 mb = needB && b != nullptr ? b->getWorldMatrix(boneB) : Matrix4::identity();
    *out = Matrix4::identity();
    // Turns false once the chosen rows already carry the requested scale, so the scaling step
    // after the switch does not apply it twice. With rotation 1 and scale 1 the rows of A are
    // copied as they are; with rotation 1 and scale 2 they are made unit length and then stretched
    // by the row lengths of B.
    bool scale = true;
    const bool sameAttach = a == b && boneA == boneB;
    switch (r) {
    case 1:
        locUseRows(out, ma, s != 1);
        scale = s != 1;
        break;
    case 2:
        locUseRows(out, mb, s != 2);
        scale = s != 2;
        break;
    // Aims row 2 of A at B's position by the shortest turn. Without a usable direction, or when
    // row 2 already points that way, the unit rows of A serve as they are.
    case 3: {
        if (sameAttach) {
            locStoreDistance(locator, 0.0f);
            locUseRows(out, ma, true);
            break;
        }
        const Vector4 d(mb.at(3, 0) - ma.at(3, 0), mb.at(3, 1) - ma.at(3, 1), mb.at(3, 2) - ma.at(3, 2), 0.0f);
        const float d2 = locDot3(d, d);
        // The threshold is compared with the squared length, so the cut falls at a distance of
        // about 0.00345.
        if (d2 < kLocatorNearZero) {
            locStoreDistance(locator, d2);
            locUseRows(out, ma, true);
            break;
        }
        const float dl = std::sqrt(d2);
        locStoreDistance(locator, dl);
        const Vector4 unitD(d[0] / dl, d[1] / dl, d[2] / dl, 0.0f);
        const Vector4 unitZ = locUnitRow(ma.row(2));
        const float c = locDot3(unitD, unitZ);
        // Directions within about 2.8 degrees of row 2 count as aligned; that close, the cross
        // product is too short to give a dependable axis.
        if (1.0f - c < kLocatorAlignment) {
            locUseRows(out, ma, true);
        } else if (c + 1.0f < kLocatorAlignment) {
            // Nearly opposite directions leave no dependable axis either, so this is a half turn
            // about row 1: rows 0 and 2 change sign, and two sign changes keep the handedness.
            const Vector4 r0 = locUnitRow(ma.row(0)), r2 = locUnitRow(ma.row(2));
            out->row(0) = Vector4(-r0[0], -r0[1], -r0[2], -r0[3]);
            out->row(1) = locUnitRow(ma.row(1));
            out->row(2) = Vector4(-r2[0], -r2[1], -r2[2], -r2[3]);
        } else {
            // For unit vectors the length of the cross product is the sine of the angle and the
            // dot product c is its cosine, so the angle itself is not needed.
            const Vector4 axis = locCross3(unitZ, unitD);
            const float axisValues[3] = {axis[0], axis[1], axis[2]};
            Matrix4 turn;
            axisAngleMatrix(turn.raw(), axisValues, locLength3(axis), c);
            Matrix4 rows = ma;
            rows.row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
            Matrix4 turned;
            Matrix4::multiply(&turned, rows, turn);
            locUseRows(out, turned, false);
        }
        break;
    }
    // Keeps row 1 of A as up and turns about it toward B, so a height difference does not tilt the
    // frame. With up (0, 1, 0) and d (3, 4, 0), side is (0, 0, -1), forward is (1, 0, 0) and the
    // stored distance is 3, not 5.
    case 4: {
        if (sameAttach) {
            locStoreDistance(locator, 0.0f);
            locUseRows(out, ma, true);
            break;
        }
        const Vector4 d(mb.at(3, 0) - ma.at(3, 0), mb.at(3, 1) - ma.at(3, 1), mb.at(3, 2) - ma.at(3, 2), 0.0f);
        if (locDot3(d, d) < kLocatorNearZero) {
            locStoreDistance(locator, d[2]);
            locUseRows(out, ma, true);
            break;
        }
        const Vector4 up = locUnitRow(ma.row(1));
        const Vector4 side = locUnitRow(locCross3(up, d));
        const Vector4 forward = locCross3(side, up);
        out->row(0) = side;
        out->row(1) = up;
        out->row(2) = forward;
        locStoreDistance(locator, locDot3(d, forward));
        break;
    }
    default:
        break;
    }
    // Multiplies each row by the length of the matching row of A or B. Rotation mode 0 arrives
    // here with identity rows, so lengths 2, 3 and 4 give a diagonal of 2, 3 and 4.
    if (scale && (s == 1 || s == 2)) {
        const Matrix4& source = s == 1 ? ma : mb;
        for (int row = 0; row < 3; ++row) {
            const float k = locLength3(source.row(row));
            for (int c = 0; c < 4; ++c)
                out->at(row, c) *= k;
        }
    }
    switch (p) {
    case 1:
        out->row(3) = ma.row(3);
        break;
    case 2:
        out->row(3) = mb.row(3);
        break;
    case 3:
        // A's position with y set to zero; mode 4 takes y from B instead.
        out->row(3) = Vector4(ma.at(3, 0), 0.0f, ma.at(3, 2), ma.at(3, 3));
        break;
    case 4:
        out->row(3) = Vector4(ma.at(3, 0), mb.at(3, 1), ma.at(3, 2), ma.at(3, 3));
        break;
    default:
        out->row(3) = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        break;
    }
}

// Velocity is (I - previous * inverse) / dt with the inverse read back from the record, so the new
// inverse has to be stored before this call. For a pure move from x = 2 to x = 5 with dt 0.5, the
// product holds -3 in row 3 and the result is 3 / 0.5 = 6. Without a positive dt the matrix is all
// zeros.
void locStoreVelocity(uint8_t* locator, const Matrix4& previous, float dt) {
    Matrix4 velocity;
    std::memset(velocity.raw(), 0, 64);
    if (dt > 0.0f) {
        Matrix4 product;
        Matrix4::multiply(&product, previous, locatorInverse(locator));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                velocity.at(r, c) = ((r == c ? 1.0f : 0.0f) - product.at(r, c)) / dt;
    }
    locStoreLocatorMatrix(locator, kLocatorVelocity, velocity);
}

} // namespace

int32_t getLocatorKind(const uint8_t* locator) {
    uint16_t kind;
    std::memcpy(&kind, locator + kLocatorKind, 2);
    return kind;
}
// The mode word packs three four-bit fields: 0x0312 means scale 2, rotation 1, position 3.
int32_t getScaleMode(const uint8_t* locator) { return locModeWord(locator) & 0xF; }
int32_t getRotationMode(const uint8_t* locator) { return (locModeWord(locator) >> 4) & 0xF; }
int32_t getPositionMode(const uint8_t* locator) { return (locModeWord(locator) >> 8) & 0xF; }

Matrix4 locatorTransform(const uint8_t* locator) { return locLoadLocatorMatrix(locator, kLocatorTransform); }
Matrix4 locatorInverse(const uint8_t* locator) { return locLoadLocatorMatrix(locator, kLocatorInverse); }
Matrix4 locatorVelocity(const uint8_t* locator) { return locLoadLocatorMatrix(locator, kLocatorVelocity); }
IModelAttachment* locatorPointA(const uint8_t* locator) { return locLoadAttach(locator, kLocatorPointA); }
IModelAttachment* locatorPointB(const uint8_t* locator) { return locLoadAttach(locator, kLocatorPointB); }

void computeTransform(const uint8_t* locator, Matrix4* out) {
    if (getLocatorKind(locator) == kLocatorMatrix) {
        // A null pointer falls back to the stored transform, so the locator stays where it was.
        const void* pointer = locLoadAttach(locator, kLocatorPointA);
        *out = pointer != nullptr ? *static_cast<const Matrix4*>(pointer) : locatorTransform(locator);
        return;
    }
    // The attach rules store the distance they measure in the record.
    locComputeAttachTransform(const_cast<uint8_t*>(locator), out);
}

// A true result means that a point changed and that the locator has already been recomputed, with
// dt 0: the jump to another point leaves zero velocity instead of a spike.
bool resolveAttachPoints(uint8_t* locator, const S_EFFECT_ATTACH_LIST* list) {
    // A matrix locator's pointer names a matrix, never an attach point.
    if (getLocatorKind(locator) == kLocatorMatrix)
        return false;
    IModelAttachment* a = getAttachPoint(list, effectwords::load32(locator + kLocatorIndexA));
    IModelAttachment* b = getAttachPoint(list, effectwords::load32(locator + kLocatorIndexB));
    // Has to be compared before the stores below overwrite the old pointers.
    const bool changed = a != locLoadAttach(locator, kLocatorPointA) || b != locLoadAttach(locator, kLocatorPointB);
    locStoreAttach(locator, kLocatorPointA, a);
    locStoreAttach(locator, kLocatorPointB, b);
    if (changed)
        recompute(locator, 0.0f);
    return changed;
}

// An unchanged point returns early and so keeps the current velocity.
void setAttachPoint(uint8_t* locator, IModelAttachment* point) {
    if (point == locLoadAttach(locator, kLocatorPointA))
        return;
    locStoreAttach(locator, kLocatorPointA, point);
    recompute(locator, 0.0f);
}

void recompute(uint8_t* locator, float dt) {
    Matrix4 t;
    computeTransform(locator, &t);
    // Starts from the stored inverse, so anything invertAffine leaves unwritten keeps its previous
    // value.
    Matrix4 inverse = locatorInverse(locator);
    Matrix4::invertAffine(&inverse, t);
    locStoreLocatorMatrix(locator, kLocatorInverse, inverse);
    locStoreVelocity(locator, locatorTransform(locator), dt);
    locStoreLocatorMatrix(locator, kLocatorTransform, t);
}

// Imposes a matrix from outside. The else branch keeps the address of m, not a copy, so m must
// stay valid while the record names it: computeTransform reads through that pointer for a matrix
// locator. That branch also zeroes the velocity, as there is no earlier pointer or no elapsed time
// to measure motion by.
void setTransform(uint8_t* locator, const Matrix4* m, float dt) {
    Matrix4 inverse = locatorInverse(locator);
    Matrix4::invertAffine(&inverse, *m);
    locStoreLocatorMatrix(locator, kLocatorInverse, inverse);
    if (locLoadAttach(locator, kLocatorPointA) != nullptr && dt > 0.0f) {
        locStoreVelocity(locator, locatorTransform(locator), dt);
    } else {
        locStoreVelocity(locator, locatorTransform(locator), 0.0f);
        locStoreAttach(locator, kLocatorPointA, m);
    }
    locStoreLocatorMatrix(locator, kLocatorTransform, *m);
}

// Clears the pointers but leaves the matrices alone. The next resolve that finds a point sees a
// change and recomputes with zero velocity.
void resetAttachPoints(uint8_t* locator) {
    const uint64_t one = 1;
    std::memcpy(locator + kLocatorMark, &one, 8);
    locStoreAttach(locator, kLocatorPointA, nullptr);
    locStoreAttach(locator, kLocatorPointB, nullptr);
}

void markAndResolve(uint8_t* locator, const S_EFFECT_ATTACH_LIST* list) {
    const uint64_t one = 1;
    std::memcpy(locator + kLocatorMark, &one, 8);
    resolveAttachPoints(locator, list);
}

// Matrix locators get false from resolveAttachPoints, so they are recomputed with dt here, as are
// attach locators whose points stayed the same.
void updateLocator(uint8_t* locator, const S_EFFECT_ATTACH_LIST* list, float dt) {
    if (!resolveAttachPoints(locator, list))
        recompute(locator, dt);
}

} // namespace vxgl
