// The rotation operators, the torque sources and their rows.
#include "vxgl/effect/ParticleRotation.h"

#include "ParticleRotationRecords.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "vxgl/effect/EffectCollisionShape.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectSpawner.h"
#include "vxgl/effect/MotionOperator.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/ParticleForce.h"
#include "vxgl/effect/VectorSource.h"

namespace vxgl {

namespace {

// Serves both as a squared length and as a plain one. `sourceDirection` and `alignAxis` compare it
// with a squared length, so there it cuts off vectors shorter than about 0.00345; the two
// turn-to-source operators compare it with the length of a cross product.
constexpr float kRotationEpsilon = 1.1920929e-5f;
// Compared with 1 - c and 1 + c, where c is the cosine of the angle. A level of 0.00119 means
// about 2.8 degrees from the exact same or exact opposite direction.
constexpr float kAlignedLevel = 1.1920929e-3f;
// (g . d)^2 at or above this: the axis is within about 1.98 degrees of the target.
constexpr float kTurnToSourceLevel = 0.9988079f;

// Routes source and force calls to the vector source and force functions. The operators reach them
// through `rot_sourceOps`, so the whole set can be swapped by storing another table pointer.
const S_ROTATION_SOURCE_OPS kPhysicsSources = {
    [](uint8_t* source) { bindVectorSource(source); },
    [](uint8_t* source, uint8_t* node, uint8_t* particle, float* out) { evaluateVectorSource(source, node, particle, out); },
    [](uint8_t* force) { bindForce(force); },
    [](uint8_t* force, uint8_t* node, uint8_t* particle, float* accumulator, float argument) {
        applyForce(force, node, particle, accumulator, argument);
    },
};

} // namespace

namespace rotationrecords {

// Starts out on the physics table through constant initialisation, so it is set before any dynamic
// initialiser runs. A null pointer is allowed: the users below then skip the call and work with
// zeros.
std::atomic<const S_ROTATION_SOURCE_OPS*> g_sourceOps{&kPhysicsSources};
// `extern` on the definition gives this const pointer external linkage, which a const at namespace
// scope would otherwise not have.
extern const S_ROTATION_SOURCE_OPS* const g_defaultSourceOps = &kPhysicsSources;

} // namespace rotationrecords

namespace {

using rotationrecords::g_sourceOps;
using rotationrecords::g_defaultSourceOps;

// Attribute ids, not byte offsets. `rot_field` turns them into an address through the node,
// because the place of an attribute depends on the node's layout.
enum RotField : int32_t {
    FIELD_NOISE_INPUT = 3,
    FIELD_WORLD = 5,
    FIELD_ORIENTATION = 7,
    FIELD_INVERSE = 8,
    FIELD_DIRECTION = 10,
    FIELD_SPIN = 11,
    FIELD_SPAWN = 12,
    FIELD_PIVOT = 15,
    FIELD_MOMENTS = 16,
    FIELD_PARENT_ROTATION = 18,
    FIELD_PARENT = 27,
};

// Records and particles are raw bytes, so values go through memcpy, which avoids alignment and
// aliasing trouble. The other load and store helpers do the same.
int32_t rot_load32(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
float rot_loadF(const uint8_t* at) {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

// Gives null when the node reports a negative offset, meaning the attribute is absent. Every
// caller has to test for that before reading or writing.
uint8_t* rot_field(uint8_t* node, uint8_t* particle, int32_t id) {
    const int32_t offset = attributeOffset(node, id);
    return offset >= 0 ? particle + offset : nullptr;
}

Matrix4 rot_loadMatrix(const uint8_t* at) {
    Matrix4 m;
    std::memcpy(m.raw(), at, 64);
    return m;
}
void rot_storeMatrix(uint8_t* at, const Matrix4& m) { std::memcpy(at, m.raw(), 64); }

// The zero default matters: sources that are not evaluated yield a zero vector, and force and
// torque sums start from zero.
struct rot_V4 {
    float f[4] = {0, 0, 0, 0};
};
rot_V4 rot_loadV4(const uint8_t* at) {
    rot_V4 v;
    std::memcpy(v.f, at, 16);
    return v;
}
void rot_storeV4(uint8_t* at, const rot_V4& v) { std::memcpy(at, v.f, 16); }
float rot_dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
rot_V4 rot_cross3(const float* a, const float* b) {
    rot_V4 c;
    c.f[0] = a[1] * b[2] - a[2] * b[1];
    c.f[1] = a[2] * b[0] - a[0] * b[2];
    c.f[2] = a[0] * b[1] - a[1] * b[0];
    return c;
}
float rot_length3(const float* a) { return std::sqrt(rot_dot3(a, a)); }

// The 3 x 3 product a x b (a applied first); the rest of the identity.
Matrix4 rot_mul3(const Matrix4& a, const Matrix4& b) {
    Matrix4 out = Matrix4::identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = a.at(r, 0) * b.at(0, c) + a.at(r, 1) * b.at(1, c) + a.at(r, 2) * b.at(2, c);
    return out;
}

// x, y, z as a row vector times the 3 x 3 part.
rot_V4 rot_times3(const float* v, const Matrix4& m) {
    rot_V4 out;
    for (int c = 0; c < 3; ++c)
        out.f[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c);
    return out;
}

// The axis rows of m (all four components) times r.
void rot_turnRows(Matrix4& m, const Matrix4& r, int rows) {
    // Works into a copy because each result component needs the old values of its whole row. Rows
    // from `rows` on stay as they were, so 3 keeps the translation row and 4 turns it as well.
    Matrix4 out = m;
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < 4; ++c)
            out.at(row, c) = m.at(row, 0) * r.at(0, c) + m.at(row, 1) * r.at(1, c) + m.at(row, 2) * r.at(2, c) +
                             m.at(row, 3) * r.at(3, c);
    m = out;
}

// Takes sine and cosine instead of an angle, since the callers get both from dot and cross
// products and need no trigonometric call. They pass an axis of unit length.
Matrix4 rot_axisRotation(const float* axis, float sine, float cosine) {
    Matrix4 r;
    axisAngleMatrix(r.raw(), axis, sine, cosine);
    return r;
}

// The acquire load makes the table's contents visible when another thread published the pointer
// with a release store.
const S_ROTATION_SOURCE_OPS* rot_sourceOps() { return g_sourceOps.load(std::memory_order_acquire); }

void rot_bindSource(uint8_t* source) {
    if (const S_ROTATION_SOURCE_OPS* ops = rot_sourceOps())
        ops->bindVectorSource(source);
}
rot_V4 rot_evaluateSource(uint8_t* source, uint8_t* node, uint8_t* particle) {
    rot_V4 v;
    if (const S_ROTATION_SOURCE_OPS* ops = rot_sourceOps())
        ops->evaluateVectorSource(source, node, particle, v.f);
    return v;
}

// The parent locator's current transform and its inverse; the identity without a parent.
Matrix4 rot_parentTransform(uint8_t* node, uint8_t* particle) {
    const uint8_t* at = rot_field(node, particle, FIELD_PARENT);
    const auto* locator = at != nullptr ? static_cast<const uint8_t*>(loadPointer(at)) : nullptr;
    return locator != nullptr ? locatorTransform(locator) : Matrix4::identity();
}
Matrix4 rot_parentInverse(uint8_t* node, uint8_t* particle) {
    const uint8_t* at = rot_field(node, particle, FIELD_PARENT);
    const auto* locator = at != nullptr ? static_cast<const uint8_t*>(loadPointer(at)) : nullptr;
    return locator != nullptr ? locatorInverse(locator) : Matrix4::identity();
}

// Children at self-relative offsets from `table`.
uint8_t* rot_childAt(uint8_t* record, uint32_t table, uint32_t i) {
    // Each offset counts from its own table entry, not from the record. With table 20 and i = 1
    // the entry sits at record + 24; if it holds 40, the child starts at record + 64.
    uint8_t* at = record + table + 4 * i;
    return at + rot_load32(at);
}

// --- Operators ---

void applyNested(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    applyRotationOperator(record + 16, node, particle, dt);
}

// Writes the orientation alone. `rigidBody` is the one operator here that also rewrites the stored
// inverse.
void turnParticle(uint8_t* node, uint8_t* particle, const float* w, float dt) {
    uint8_t* a = rot_field(node, particle, FIELD_ORIENTATION);
    if (a == nullptr)
        return;
    Matrix4 m = rot_loadMatrix(a);
    turnOrientation(m, w, dt);
    rot_storeMatrix(a, m);
}

// The torque of an operator's children, each given the step.
rot_V4 childTorque(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    // The sum starts at zero and each child adds to it. The count lies at +16 and the offset table
    // at +20, the same layout that `bindTorqueChildren` and the check use.
    rot_V4 torque;
    const uint32_t count = uint32_t(rot_load32(record + 16));
    for (uint32_t i = 0; i < count; ++i)
        applyTorqueSource(rot_childAt(record, 20, i), node, particle, torque.f, dt);
    return torque;
}

// The world inertia from the inverse orientation and the principal moments.
Matrix4 worldInertia(const Matrix4& a, const Matrix4& inverse, const uint8_t* moments) {
    // With row vectors this is inverse x diagonal x orientation: world axes to body axes, scaling
    // by the moments, then back to world. With an identity orientation and moments (1, 2, 3) the 3
    // x 3 part is just that diagonal.
    Matrix4 scaled = inverse;
    const rot_V4 d = rot_loadV4(moments);
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c)
            scaled.at(row, c) *= d.f[c];
    Matrix4 out;
    Matrix4::multiply(&out, scaled, a);
    return out;
}

// Built for row vectors: v times this matrix equals (x, y, z) cross v. For (0, 0, 1) and v = (1,
// 0, 0) the product picks row 0, which is (0, 1, 0), the same as z cross x.
Matrix4 rot_skew(float x, float y, float z) {
    Matrix4 m = Matrix4::identity();
    m.row(0) = Vector4(0, z, -y, 0);
    m.row(1) = Vector4(-z, 0, x, 0);
    m.row(2) = Vector4(y, -x, 0, 0);
    return m;
}

// One step of spin and orientation under the children's torque. It needs all four attributes and
// changes nothing if one is missing. `gyro` selects how the driving torque and the matrix to be
// inverted are formed; the rest of the step is shared.
void rigidBody(uint8_t* record, uint8_t* node, uint8_t* particle, float dt, bool gyro) {
    uint8_t* aAt = rot_field(node, particle, FIELD_ORIENTATION);
    uint8_t* invAt = rot_field(node, particle, FIELD_INVERSE);
    uint8_t* wAt = rot_field(node, particle, FIELD_SPIN);
    uint8_t* momentsAt = rot_field(node, particle, FIELD_MOMENTS);
    if (aAt == nullptr || invAt == nullptr || wAt == nullptr || momentsAt == nullptr)
        return;
    // Evaluated before the particle's state is loaded and changed, so the torque sources see the
    // orientation, inverse and spin from the start of the step.
    const rot_V4 torque = childTorque(record, node, particle, dt);
    Matrix4 a = rot_loadMatrix(aAt);
    rot_V4 w = rot_loadV4(wAt);
    const Matrix4 inertia = worldInertia(a, rot_loadMatrix(invAt), momentsAt);
    const Matrix4 omega = rot_skew(w.f[0], w.f[1], w.f[2]);
    Matrix4 changed = inertia;
    rot_V4 drive;
    if (!gyro) {
        const Matrix4 oi = rot_mul3(omega, inertia);
        const Matrix4 io = rot_mul3(inertia, omega);
        const rot_V4 wo = rot_times3(w.f, oi);
        for (int c = 0; c < 3; ++c)
            drive.f[c] = wo.f[c] + torque.f[c];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                changed.at(r, c) += dt * (oi.at(r, c) - io.at(r, c));
    } else {
        // l is the angular momentum, the spin carried through the world inertia. Subtracting w
        // cross l from the torque leaves what actually changes the spin in world axes.
        const rot_V4 l = rot_times3(w.f, inertia);
        const rot_V4 gyroscopic = rot_cross3(w.f, l.f);
        for (int c = 0; c < 3; ++c)
            drive.f[c] = torque.f[c] - gyroscopic.f[c];
        // Adds the derivative of w cross (w I) with respect to w, scaled by dt, to the inertia.
        // Solving with that matrix is one Newton step of an implicit update started from the
        // current spin, which damps the blow-up an explicit gyroscopic term can give at high spin.
        const Matrix4 io = rot_mul3(inertia, omega);
        const Matrix4 lSkew = rot_skew(l.f[0], l.f[1], l.f[2]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                changed.at(r, c) += dt * (io.at(r, c) - lSkew.at(r, c));
    }
    Matrix4 inverse = Matrix4::identity();
    Matrix4::inverse3x3(&inverse, changed);
    // The row vector multiplies from the left, so this solves step x changed = drive. The spin
    // then moves by dt times the result.
    const rot_V4 step = rot_times3(drive.f, inverse);
    for (int c = 0; c < 3; ++c)
        w.f[c] += dt * step.f[c];
    // The fourth component takes no part in the matrix work. With a value of 2, torque 1 and dt
    // 0.1 the gyro variant gives 2.1, while the other also feeds the value back into itself and
    // gives 2.3.
    w.f[3] += gyro ? dt * torque.f[3] : dt * (w.f[3] + torque.f[3]);
    rot_storeV4(wAt, w);
    // Uses the spin just updated, not the one from the start of the step, so the order of these
    // two updates affects the result.
    turnOrientation(a, w.f, dt);
    rot_storeMatrix(aAt, a);
    Matrix4 inv;
    // The inverse has to follow the orientation at once: the next step's `worldInertia` and the
    // body-axis torque sources read both and rely on them being a matching pair.
    Matrix4::invertOrthonormal(&inv, a);
    rot_storeMatrix(invAt, inv);
}

// Fills the row of the kind that does nothing, so the dispatcher can call `apply` without testing
// for a null function.
void opNone(uint8_t*, uint8_t*, uint8_t*, float) {}
void opRigid(uint8_t* r, uint8_t* n, uint8_t* p, float dt) { rigidBody(r, n, p, dt, false); }
void opRigidGyro(uint8_t* r, uint8_t* n, uint8_t* p, float dt) { rigidBody(r, n, p, dt, true); }

// The block float at the record's rot_field offset, or 1 when the offset is -1.
float fieldScale(uint8_t* record, uint8_t* particle) {
    // This word is already a byte offset into the particle, not an attribute id, which is why no
    // node is needed here. The check accepts -1 or an offset whose four bytes lie inside the
    // particle.
    const int32_t offset = rot_load32(record + 16);
    return offset == -1 ? 1.0f : rot_loadF(particle + offset);
}

// The step enters twice, once in the scale and once in `turnParticle`. With a source of (0, 0, 2),
// no field scale and dt 0.5, the spin becomes 1 and the turn vector 0.5 long; `opSourceSpin` would
// give 1.0 for the same input.
void opSourceSpinByStep(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    rot_V4 v = rot_evaluateSource(record + 32, node, particle);
    const float scale = dt * fieldScale(record, particle);
    for (float& f : v.f)
        f *= scale;
    turnParticle(node, particle, v.f, dt);
}

// Treats the scaled source value as the spin itself, so the step is applied once, inside
// `turnParticle`.
void opSourceSpin(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    rot_V4 v = rot_evaluateSource(record + 32, node, particle);
    const float scale = fieldScale(record, particle);
    for (float& f : v.f)
        f *= scale;
    turnParticle(node, particle, v.f, dt);
}

// The source's direction normalised, false when it is too short.
bool sourceDirection(uint8_t* record, uint8_t* node, uint8_t* particle, rot_V4& d) {
    d = rot_evaluateSource(record + 32, node, particle);
    const float squared = rot_dot3(d.f, d.f);
    // Written as a negated comparison so that NaN is rejected along with short vectors. `d` has
    // been overwritten by then, so callers must not use it after a false result.
    if (!(squared > kRotationEpsilon))
        return false;
    const float inverse = 1.0f / std::sqrt(squared);
    // The fourth component stays as the source gave it; callers use just the first three.
    for (int c = 0; c < 3; ++c)
        d.f[c] *= inverse;
    return true;
}

// The axis from the record is used as it stands, without first turning it by the orientation. A
// fixed source therefore adds the same turn on every call: axis (0, 0, 1) and source (1, 0, 0)
// give a quarter turn about y each time. Compare `opTurnToSource`, which comes to rest at the
// target.
void opTurnAxisToSource(uint8_t* record, uint8_t* node, uint8_t* particle, float) {
    uint8_t* aAt = rot_field(node, particle, FIELD_ORIENTATION);
    rot_V4 d;
    if (aAt == nullptr || !sourceDirection(record, node, particle, d))
        return;
    float axis[3];
    std::memcpy(axis, record + 16, 12);
    rot_V4 turnAxis = rot_cross3(axis, d.f);
    const float turnLength = rot_length3(turnAxis.f);
    // A zero local axis (or one already on the target) gives no axis to turn about.
    if (!(turnLength > kRotationEpsilon))
        return;
    for (int c = 0; c < 3; ++c)
        turnAxis.f[c] /= turnLength;
    // This is a cosine only if the record's axis has unit length, because nothing here normalises
    // it. The clamp below keeps the root real when rounding takes the cosine slightly above 1. The
    // sine can stay non-negative, since the direction of the turn is already in the cross product.
    const float cosine = rot_dot3(axis, d.f);
    const float sine = std::sqrt(std::fmax(0.0f, 1.0f - cosine * cosine));
    Matrix4 a = rot_loadMatrix(aAt);
    // Four rows, so the orientation matrix's translation row turns too, unlike in `opTurnToSource`
    // and `alignAxis`.
    rot_turnRows(a, rot_axisRotation(turnAxis.f, sine, cosine), 4);
    rot_storeMatrix(aAt, a);
}

// The expression words begin at +28. The result has to be read through the returned pointer rather
// than from `storage`.
void opSpinExpression(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    ExprCursor cursor = reinterpret_cast<const uint32_t*>(record + 28);
    float storage[4];
    const float* v = evalVector(cursor, particle, storage);
    turnParticle(node, particle, v, dt);
}

void opMatrixExpression(uint8_t* record, uint8_t* node, uint8_t* particle, float) {
    uint8_t* aAt = rot_field(node, particle, FIELD_ORIENTATION);
    if (aAt == nullptr)
        return;
    ExprCursor cursor = reinterpret_cast<const uint32_t*>(record + 28);
    float storage[16];
    const float* m = evalMatrix(cursor, particle, storage);
    // Copies 48 of the 64 bytes: the three axis rows are replaced, not turned, and the fourth row
    // of the orientation keeps its contents.
    std::memcpy(aAt, m, 48);
}

// Axis alignment of row `row` with the direction of travel; `partner` is negated with it when the
// direction is the exact opposite, which keeps the frame right-handed.
void alignAxis(uint8_t* node, uint8_t* particle, int row, int partner) {
    uint8_t* aAt = rot_field(node, particle, FIELD_ORIENTATION);
    uint8_t* vAt = rot_field(node, particle, FIELD_DIRECTION);
    if (aAt == nullptr || vAt == nullptr || row > 3 || partner > 3)
        return;
    const rot_V4 v = rot_loadV4(vAt);
    const float vv = rot_dot3(v.f, v.f);
    // Without a usable direction of travel the particle keeps its last orientation instead of
    // snapping to an arbitrary one.
    if (vv < kRotationEpsilon)
        return;
    Matrix4 a = rot_loadMatrix(aAt);
    const float r[3] = {a.at(row, 0), a.at(row, 1), a.at(row, 2)};
    const float lengths = rot_length3(r) * std::sqrt(vv);
    // Catches a zero row as well as NaN from either vector, before the division below.
    if (!(lengths > 0.0f))
        return;
    const float c = rot_dot3(r, v.f) / lengths;
    if (1.0f - c < kAlignedLevel)
        return;
    // Near the opposite direction the cross product is too short to give a reliable axis. Negating
    // two axis rows equals a half turn about the third, so no axis is needed.
    if (1.0f + c < kAlignedLevel) {
        for (int k = 0; k < 4; ++k) {
            a.at(row, k) = -a.at(row, k);
            a.at(partner, k) = -a.at(partner, k);
        }
        rot_storeMatrix(aAt, a);
        return;
    }
    // The length of r cross v is |r| |v| times the sine, so dividing by `lengths` gives the sine
    // directly. For r = (1, 0, 0) and v = (0, 2, 0) the cross product is (0, 0, 2) and `lengths`
    // is 2, so sine is 1 and cosine 0. The early returns above keep `axisLength` away from zero.
    rot_V4 axis = rot_cross3(r, v.f);
    const float axisLength = rot_length3(axis.f);
    for (int k = 0; k < 3; ++k)
        axis.f[k] /= axisLength;
    rot_turnRows(a, rot_axisRotation(axis.f, axisLength / lengths, c), 3);
    rot_storeMatrix(aAt, a);
}

// Byte 16 names the row to align and byte 18 its partner. Byte 17 is range-checked with them but
// has no effect here.
void opAlignAxis(uint8_t* record, uint8_t* node, uint8_t* particle, float) {
    alignAxis(node, particle, record[16], record[18]);
}

// Rebuilds the frame from the direction of travel and the y axis instead of turning the old one:
// row i is the direction, row k is up cross i, row j is i cross k. With i, j, k = 2, 1, 0 and a
// direction of (3, 0, 0), row 2 becomes (1, 0, 0), row 0 (0, 0, -1) and row 1 (0, 1, 0).
void opFrameFromDirection(uint8_t* record, uint8_t* node, uint8_t* particle, float) {
    const int i = record[16], j = record[17], k = record[18];
    uint8_t* aAt = rot_field(node, particle, FIELD_ORIENTATION);
    uint8_t* vAt = rot_field(node, particle, FIELD_DIRECTION);
    if (aAt == nullptr || vAt == nullptr || i > 3 || j > 3 || k > 3)
        return;
    const rot_V4 v = rot_loadV4(vAt);
    // Here the direction runs along component j, so the frame is turned by `alignAxis` instead of
    // being rebuilt. If component j is tiny too, there is no direction and the orientation stays.
    if (std::fabs(v.f[k]) < kRotationEpsilon && std::fabs(v.f[i]) < kRotationEpsilon) {
        if (std::fabs(v.f[j]) >= kRotationEpsilon)
            alignAxis(node, particle, i, k);
        return;
    }
    const float length = rot_length3(v.f);
    if (!(length > 0.0f))
        return;
    Matrix4 a = rot_loadMatrix(aAt);
    // The fourth component goes into row i undivided; only x, y and z are normalised.
    const float ri[4] = {v.f[0] / length, v.f[1] / length, v.f[2] / length, v.f[3]};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    rot_V4 rk = rot_cross3(up, ri);
    const float kLength = rot_length3(rk.f);
    // A direction parallel to up has a zero cross product and so no row k. The orientation is then
    // left untouched.
    if (!(kLength > 0.0f))
        return;
    for (int c = 0; c < 3; ++c)
        rk.f[c] /= kLength;
    const rot_V4 rj = rot_cross3(ri, rk.f);
    a.row(i) = Vector4(ri[0], ri[1], ri[2], ri[3]);
    a.row(k) = Vector4(rk.f[0], rk.f[1], rk.f[2], 0.0f);
    a.row(j) = Vector4(rj.f[0], rj.f[1], rj.f[2], 0.0f);
    rot_storeMatrix(aAt, a);
}

// W = A x `then` (when given), after the nested operator.
void composeWorld(uint8_t* node, uint8_t* particle, const Matrix4* spawn, const Matrix4* parent) {
    // W is written whole, translation included, so whatever it held before is lost. Spawn is
    // applied before parent, as the row-vector order requires. With both null, W becomes a plain
    // copy of A.
    uint8_t* aAt = rot_field(node, particle, FIELD_ORIENTATION);
    uint8_t* wAt = rot_field(node, particle, FIELD_WORLD);
    if (aAt == nullptr || wAt == nullptr)
        return;
    Matrix4 world = rot_loadMatrix(aAt);
    if (spawn != nullptr)
        Matrix4::multiply(&world, world, *spawn);
    if (parent != nullptr)
        Matrix4::multiply(&world, world, *parent);
    rot_storeMatrix(wAt, world);
}

// The nested operator runs even when the spawn matrix is absent; only the write to W is skipped
// then.
void opThenSpawn(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    applyNested(record, node, particle, dt);
    uint8_t* mAt = rot_field(node, particle, FIELD_SPAWN);
    if (mAt == nullptr)
        return;
    const Matrix4 spawn = rot_loadMatrix(mAt);
    composeWorld(node, particle, &spawn, nullptr);
}

// Without a parent locator the transform is the identity, so W simply follows A.
void opThenParent(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    applyNested(record, node, particle, dt);
    const Matrix4 parent = rot_parentTransform(node, particle);
    composeWorld(node, particle, nullptr, &parent);
}

void opThenSpawnParent(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    applyNested(record, node, particle, dt);
    uint8_t* mAt = rot_field(node, particle, FIELD_SPAWN);
    if (mAt == nullptr)
        return;
    const Matrix4 spawn = rot_loadMatrix(mAt);
    const Matrix4 parent = rot_parentTransform(node, particle);
    composeWorld(node, particle, &spawn, &parent);
}

// W's translation row moves by the pivot turned by W's axis rows, times sign.
void shiftByPivot(uint8_t* node, uint8_t* particle, float sign) {
    uint8_t* wAt = rot_field(node, particle, FIELD_WORLD);
    uint8_t* pivotAt = rot_field(node, particle, FIELD_PIVOT);
    if (wAt == nullptr || pivotAt == nullptr)
        return;
    Matrix4 world = rot_loadMatrix(wAt);
    const rot_V4 pivot = rot_loadV4(pivotAt);
    // Uses the 3 x 3 part alone, so the current translation has no influence on the offset that is
    // added to it.
    const rot_V4 turned = rot_times3(pivot.f, world);
    for (int c = 0; c < 3; ++c)
        world.at(3, c) += sign * turned.f[c];
    world.at(3, 3) += sign * pivot.f[3];
    rot_storeMatrix(wAt, world);
}

// Takes the pivot offset out under the old axis rows and puts it back under the new ones. With
// pivot (1, 0, 0), translation (5, 0, 0), identity axes and a nested turn of W's rows that takes x
// to y, the translation goes to (4, 0, 0) and then to (4, 1, 0), so the anchor at (4, 0, 0) stays
// put.
void opAboutPivot(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    shiftByPivot(node, particle, -1.0f);
    applyNested(record, node, particle, dt);
    shiftByPivot(node, particle, 1.0f);
}

// Adds the offset on every call without taking an earlier one out, so it counts on the nested
// operator writing W's translation afresh each time.
void opThenPivot(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    applyNested(record, node, particle, dt);
    shiftByPivot(node, particle, 1.0f);
}

// Turns the record's axis into world space first, then turns the frame so that it meets the source
// direction. Once it has arrived, later calls find c near 1 and stop.
void opTurnToSource(uint8_t* record, uint8_t* node, uint8_t* particle, float) {
    uint8_t* aAt = rot_field(node, particle, FIELD_ORIENTATION);
    rot_V4 d;
    if (aAt == nullptr || !sourceDirection(record, node, particle, d))
        return;
    Matrix4 a = rot_loadMatrix(aAt);
    float local[3];
    std::memcpy(local, record + 16, 12);
    const rot_V4 g = rot_times3(local, a);
    // A cosine as long as the local axis has unit length and the orientation is a pure rotation.
    // Because its square is tested, a frame pointing almost exactly away from the source is left
    // alone as well.
    const float c = rot_dot3(g.f, d.f);
    if (c * c >= kTurnToSourceLevel)
        return;
    rot_V4 axis = rot_cross3(g.f, d.f);
    const float axisLength = rot_length3(axis.f);
    // A zero local axis gives no axis to turn about.
    if (!(axisLength > kRotationEpsilon))
        return;
    for (int k = 0; k < 3; ++k)
        axis.f[k] /= axisLength;
    rot_turnRows(a, rot_axisRotation(axis.f, std::sqrt(std::fmax(0.0f, 1.0f - c * c)), c), 3);
    rot_storeMatrix(aAt, a);
}

void opThenCopy(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    applyNested(record, node, particle, dt);
    composeWorld(node, particle, nullptr, nullptr);
}

// W's axis rows times `by`'s 3 x 3 part, translation kept.
void turnWorldRows(uint8_t* wAt, const Matrix4& by) {
    Matrix4 world = rot_loadMatrix(wAt);
    // `rot_mul3` fills everything outside the 3 x 3 part from the identity, so the fourth column
    // and the translation row have to be put back from the old matrix.
    Matrix4 out = rot_mul3(world, by);
    for (int r = 0; r < 3; ++r)
        out.at(r, 3) = world.at(r, 3);
    out.row(3) = world.row(3);
    rot_storeMatrix(wAt, out);
}

// Works on the W that the nested operator left behind, so that operator should be one that writes
// W; its translation is not turned.
void opThenParentRotation(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    applyNested(record, node, particle, dt);
    uint8_t* wAt = rot_field(node, particle, FIELD_WORLD);
    uint8_t* rAt = rot_field(node, particle, FIELD_PARENT_ROTATION);
    if (wAt != nullptr && rAt != nullptr)
        turnWorldRows(wAt, rot_loadMatrix(rAt));
}

void opThenParentSecond(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    applyNested(record, node, particle, dt);
    uint8_t* wAt = rot_field(node, particle, FIELD_WORLD);
    uint8_t* rAt = rot_field(node, particle, FIELD_PARENT_ROTATION);
    if (wAt == nullptr || rAt == nullptr)
        return;
    // Removes the parent's current rotation from W before the stored one is applied. Normalising
    // the rows takes out a uniform scale: a parent scaled by 2 has inverse rows of length 0.5. A
    // zero row is left as it is to avoid dividing by zero.
    Matrix4 inverse = rot_parentInverse(node, particle);
    for (int r = 0; r < 3; ++r) {
        const float row[3] = {inverse.at(r, 0), inverse.at(r, 1), inverse.at(r, 2)};
        const float length = rot_length3(row);
        if (length > 0.0f)
            for (int c = 0; c < 3; ++c)
                inverse.at(r, c) /= length;
    }
    // The order matters, since rotations do not commute: first the parent's inverse, then the
    // stored rotation.
    turnWorldRows(wAt, inverse);
    turnWorldRows(wAt, rot_loadMatrix(rAt));
}

// Stands in for kinds with nothing to prepare, so the bind functions can call through the row
// without a null test.
void rot_bindNothing(uint8_t*) {}
void bindTorqueChildren(uint8_t* record) {
    const uint32_t count = uint32_t(rot_load32(record + 16));
    for (uint32_t i = 0; i < count; ++i)
        bindTorqueSource(rot_childAt(record, 20, i));
}
void bindOperatorSource(uint8_t* record) { rot_bindSource(record + 32); }
// Paired with the expression kinds, so the noise table is seeded before the first evaluation.
void bindValueNoise(uint8_t*) { seedValueNoiseTable(0); }
void bindNestedOperator(uint8_t* record) { bindRotationOperator(record + 16); }

// Indexed by the kind stored in the record, so the order of the rows is part of the data format
// and new kinds belong at the end. A row left out would hold null functions, which binding calls
// without a test.
const S_ROTATION_OPERATOR_ROW kOperatorRows[kRotationOperatorKinds] = {
    {rot_bindNothing, opNone},
    {bindTorqueChildren, opRigid},
    {bindOperatorSource, opSourceSpinByStep},
    {bindOperatorSource, opTurnAxisToSource},
    {bindValueNoise, opSpinExpression},
    {bindValueNoise, opMatrixExpression},
    {rot_bindNothing, opAlignAxis},
    {rot_bindNothing, opFrameFromDirection},
    {bindNestedOperator, opThenSpawn},
    {bindNestedOperator, opThenParent},
    {bindNestedOperator, opThenSpawnParent},
    {bindNestedOperator, opAboutPivot},
    {bindNestedOperator, opThenPivot},
    {bindTorqueChildren, opRigidGyro},
    {bindOperatorSource, opSourceSpin},
    {bindOperatorSource, opTurnToSource},
    {bindNestedOperator, opThenCopy},
    {bindNestedOperator, opThenParentRotation},
    {bindNestedOperator, opThenParentSecond},
};

// --- Torque sources ---

void rot_addTo(float* acc, const rot_V4& v, bool withW) {
    for (int c = 0; c < 3; ++c)
        acc[c] += v.f[c];
    if (withW)
        acc[3] += v.f[3];
}

rot_V4 rot_params(const uint8_t* record) { return rot_loadV4(record + 16); }

// Falling back to the identity makes body and world axes coincide for particles without the
// attribute, so the local torque sources still work. `rot_inverseOf` does the same for the
// inverse.
Matrix4 rot_orientationOf(uint8_t* node, uint8_t* particle) {
    const uint8_t* at = rot_field(node, particle, FIELD_ORIENTATION);
    return at != nullptr ? rot_loadMatrix(at) : Matrix4::identity();
}
Matrix4 rot_inverseOf(uint8_t* node, uint8_t* particle) {
    const uint8_t* at = rot_field(node, particle, FIELD_INVERSE);
    return at != nullptr ? rot_loadMatrix(at) : Matrix4::identity();
}
rot_V4 rot_spinOf(uint8_t* node, uint8_t* particle) {
    const uint8_t* at = rot_field(node, particle, FIELD_SPIN);
    return at != nullptr ? rot_loadV4(at) : rot_V4{};
}

void tConstant(uint8_t* record, uint8_t*, uint8_t*, float* acc, float) { rot_addTo(acc, rot_params(record), true); }

// A torque fixed in the body: the three components are turned into world axes, and the fourth is
// passed on unturned.
void tConstantLocal(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float) {
    const rot_V4 p = rot_params(record);
    rot_addTo(acc, rot_times3(p.f, rot_orientationOf(node, particle)), false);
    acc[3] += p.f[3];
}

// Damps each body axis by its own coefficient, hence the trip into body axes and back. With
// identity orientation, spin (2, 0, 4) and coefficients (0.5, 1, 0), it subtracts (1, 0, 0).
void tDamping(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float) {
    const rot_V4 p = rot_params(record);
    const rot_V4 w = rot_spinOf(node, particle);
    rot_V4 local = rot_times3(w.f, rot_inverseOf(node, particle));
    for (int c = 0; c < 3; ++c)
        local.f[c] *= p.f[c];
    const rot_V4 world = rot_times3(local.f, rot_orientationOf(node, particle));
    for (int c = 0; c < 3; ++c)
        acc[c] -= world.f[c];
    acc[3] -= w.f[3] * p.f[3];
}

void tSource(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float) {
    rot_addTo(acc, rot_evaluateSource(record + 32, node, particle), true);
}

// Pulls the spin, not the angle, towards the source value. The stiffness is given per body axis,
// so the difference is scaled in body axes; the fourth component is scaled directly.
void tSpring(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float) {
    const rot_V4 p = rot_params(record);
    const rot_V4 s = rot_evaluateSource(record + 32, node, particle);
    const rot_V4 w = rot_spinOf(node, particle);
    rot_V4 difference;
    for (int c = 0; c < 4; ++c)
        difference.f[c] = s.f[c] - w.f[c];
    rot_V4 local = rot_times3(difference.f, rot_inverseOf(node, particle));
    for (int c = 0; c < 3; ++c)
        local.f[c] *= p.f[c];
    rot_addTo(acc, rot_times3(local.f, rot_orientationOf(node, particle)), false);
    acc[3] += difference.f[3] * p.f[3];
}

// The constant comes first in the cross product; swapping the operands would reverse the torque.
// The accumulator's fourth component is not touched.
void tCrossConstant(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float) {
    const rot_V4 p = rot_params(record);
    const rot_V4 s = rot_evaluateSource(record + 32, node, particle);
    rot_addTo(acc, rot_cross3(p.f, s.f), false);
}

void tSourceLocal(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float) {
    const rot_V4 s = rot_evaluateSource(record + 32, node, particle);
    rot_addTo(acc, rot_times3(s.f, rot_orientationOf(node, particle)), false);
    acc[3] += s.f[3];
}

// The input attribute times the factor at +20 gives the noise position, and +24 holds the
// amplitude. Without the input attribute the position is 0, so the torque does not vary with it.
void tNoise(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float) {
    const uint8_t* inputAt = rot_field(node, particle, FIELD_NOISE_INPUT);
    const float input = inputAt != nullptr ? rot_loadF(inputAt) : 0.0f;
    // The spawn-index word holds the permuted slot number of the particle in its node's storage.
    const uint8_t* slotAt = rot_field(node, particle, kAttributeSpawnIndex);
    // The per-particle offset keeps particles with equal input from sharing one noise curve.
    // Without the attribute, the value that belongs to slot 0 is used.
    const int32_t offset = slotAt != nullptr ? rot_load32(slotAt) : permute(0);
    const Vector4 noise = fractalVectorNoise(input * rot_loadF(record + 20), rot_load32(record + 16), offset);
    const float amplitude = rot_loadF(record + 24);
    acc[0] += amplitude * noise.x();
    acc[1] += amplitude * noise.y();
    acc[2] += amplitude * noise.z();
    acc[3] += amplitude * noise.w();
}

void tExpression(uint8_t* record, uint8_t*, uint8_t* particle, float* acc, float) {
    ExprCursor cursor = reinterpret_cast<const uint32_t*>(record + 28);
    float storage[4];
    const float* v = evalVector(cursor, particle, storage);
    for (int c = 0; c < 4; ++c)
        acc[c] += v[c];
}

// Torque as lever cross force. The lever is fixed in the body and turned into world axes, and the
// forces are summed in a separate vector first. Lever (1, 0, 0) and a total force of (0, 2, 0) add
// (0, 0, 2).
void tLeverForces(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float argument) {
    const rot_V4 lever = rot_times3(rot_params(record).f, rot_orientationOf(node, particle));
    rot_V4 force;
    if (const S_ROTATION_SOURCE_OPS* ops = rot_sourceOps()) {
        const uint32_t count = uint32_t(rot_load32(record + 32));
        for (uint32_t i = 0; i < count; ++i)
            ops->applyForce(rot_childAt(record, 36, i), node, particle, force.f, argument);
    }
    rot_addTo(acc, rot_cross3(lever.f, force.f), false);
}

void tScaled(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float argument) {
    // The nested source needs its own zeroed accumulator. If it wrote straight into `acc`, the
    // scale would also hit what earlier sources had added.
    float local[4] = {0, 0, 0, 0};
    applyTorqueSource(record + 32, node, particle, local, argument);
    const int32_t offset = rot_load32(record + 16);
    const float scale = offset >= 0 ? rot_loadF(particle + offset) : 1.0f;
    for (int c = 0; c < 4; ++c)
        acc[c] += local[c] * scale;
}

// Like `tLeverForces`, but the source vector itself acts as the force at the end of the lever.
void tLeverSource(uint8_t* record, uint8_t* node, uint8_t* particle, float* acc, float) {
    const rot_V4 lever = rot_times3(rot_params(record).f, rot_orientationOf(node, particle));
    const rot_V4 s = rot_evaluateSource(record + 32, node, particle);
    rot_addTo(acc, rot_cross3(lever.f, s.f), false);
}

void bindTorqueSourceRecord(uint8_t* record) { rot_bindSource(record + 32); }
void bindVectorNoise(uint8_t*) { seedVectorNoiseTable(0); }
// Loads the table pointer once, so all children are bound through the same table. The count at +32
// and offsets from +36 match what `tLeverForces` reads.
void bindForces(uint8_t* record) {
    const S_ROTATION_SOURCE_OPS* ops = rot_sourceOps();
    const uint32_t count = uint32_t(rot_load32(record + 32));
    for (uint32_t i = 0; ops != nullptr && i < count; ++i)
        ops->bindForce(rot_childAt(record, 36, i));
}
void bindNestedTorque(uint8_t* record) { bindTorqueSource(record + 32); }

// Indexed by kind like the operator table, here 0 to 11, and bound by the same ordering rule.
const S_TORQUE_SOURCE_ROW kTorqueRows[kTorqueSourceKinds] = {
    {rot_bindNothing, tConstant},          {rot_bindNothing, tConstantLocal},       {rot_bindNothing, tDamping},
    {bindTorqueSourceRecord, tSource}, {bindTorqueSourceRecord, tSpring},   {bindTorqueSourceRecord, tCrossConstant},
    {bindTorqueSourceRecord, tSourceLocal}, {bindVectorNoise, tNoise},      {bindValueNoise, tExpression},
    {bindForces, tLeverForces},        {bindNestedTorque, tScaled},         {bindTorqueSourceRecord, tLeverSource},
};

// Reads the row pointer that binding stored at +8. Operators and torque sources keep it in the
// same place but point into different tables, so `Row` must match the function that bound the
// record.
template <typename Row>
const Row* rot_storedRow(const uint8_t* record) {
    const Row* row;
    std::memcpy(&row, record + 8, sizeof row);
    return row;
}

} // namespace

namespace {

// Depth counts from 0 and is shared by operators and torque sources, so at most nine levels pass.
// Child offsets may be zero or negative and so lead back to the same record; the limit is what
// ends that recursion.
constexpr int kMaxRotationDepth = 8;

// Walks a record tree by offsets within the block and stops at the first problem. `recordBytes` is
// the size of a particle, against which field offsets are measured, not the size of a rotation
// record.
class RotationCheck {
public:
    RotationCheck(const uint8_t* block, uint32_t length, uint32_t recordBytes, std::string* error)
        : m_block(block), m_length(length), m_recordBytes(recordBytes), m_error(error) {}

    // Returns false so that a check can report and leave in one statement. The message is
    // optional, as the error pointer may be null.
    bool fail(const std::string& why) const {
        if (m_error != nullptr)
            *m_error = why;
        return false;
    }
    // The sum is taken in 64 bits, so large 32-bit counts and offsets cannot wrap round into
    // range. In a block of 100 bytes, 4 bytes at 96 fit and 4 bytes at 97 do not.
    bool fits(int64_t at, int64_t bytes) const { return at >= 0 && bytes >= 0 && at + bytes <= int64_t(m_length); }
    // Does no range check of its own; the caller must have covered these four bytes with `fits`.
    int32_t word(int64_t at) const { return rot_load32(m_block + at); }
    bool fieldOffset(int64_t at, bool allowNone) const {
        const int32_t offset = word(at);
        if (allowNone && offset == -1)
            return true;
        // The field is read as a four-byte float, so in a 64-byte particle offset 60 is the last
        // that passes and 61 fails.
        if (offset < 0 || int64_t(offset) + 4 > int64_t(m_recordBytes))
            return fail("field offset " + std::to_string(offset) + " lies outside the particle");
        return true;
    }
    bool source(int64_t at) const {
        std::string why;
        if (!verifyVectorSource(m_block, m_length, at, &why))
            return fail("vector source: " + why);
        return true;
    }
    bool expression(int64_t at, ExprKind kind) const {
        // The first word must lie in the block before pointers to it are formed. The end of the
        // block then serves as the limit for the rest of the expression.
        if (!fits(at, 4))
            return fail("expression outside the block");
        S_EXPR_CHECK check;
        check.dataBegin = m_block + at;
        check.dataEnd = m_block + m_length;
        check.blockSize = m_recordBytes;
        uint32_t words = 0;
        std::string why;
        if (!checkExpression(kind, reinterpret_cast<const uint32_t*>(check.dataBegin), check, &words, &why))
            return fail("expression: " + why);
        return true;
    }
    // count children at self-relative offsets from `table`.
    bool children(int64_t at, uint32_t countAt, uint32_t table, int depth, bool forces) const {
        // Read as unsigned and widened, so a negative word becomes a huge count that the table
        // check refuses, and 4 * count cannot overflow.
        const int64_t count = uint32_t(word(at + countAt));
        if (!fits(at + table, 4 * count))
            return fail("child table outside the block");
        for (int64_t i = 0; i < count; ++i) {
            const int64_t entry = at + table + 4 * i;
            // The child's position is not tested here; `torque` or the force check does that
            // before reading from it.
            const int64_t child = entry + word(entry);
            if (forces) {
                std::string why;
                if (!verifyParticleForce(m_block, m_length, child, m_recordBytes, &why))
                    return fail("force: " + why);
            } else if (!torque(child, depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool op(int64_t at, int depth) const {
        if (depth > kMaxRotationDepth)
            return fail("rotation operators nested too deep");
        // Covers the 16-byte header, which must be in range before the kind at +4 can be read.
        if (at % 4 != 0 || !fits(at, 16))
            return fail("rotation operator outside the block");
        const int32_t kind = word(at + 4);
        switch (kind) {
        case ROTATION_NONE:
        case ROTATION_RIGID_BODY:
        case ROTATION_RIGID_BODY_GYRO:
            if (kind == ROTATION_NONE)
                return true;
            // The count at +16 needs 20 bytes in range before `children` may read it.
            return fits(at, 20) ? children(at, 16, 20, depth, false) : fail("rigid body record cut short");
        case ROTATION_SOURCE_SPIN_BY_STEP:
        case ROTATION_SOURCE_SPIN:
            return fits(at, 32) && fieldOffset(at + 16, true) && source(at + 32);
        case ROTATION_TURN_AXIS_TO_SOURCE:
        case ROTATION_TURN_TO_SOURCE:
            return fits(at, 32) ? source(at + 32) : fail("turn record cut short");
        case ROTATION_SPIN_EXPRESSION:
            return expression(at + 28, ExprKind::Vector);
        case ROTATION_MATRIX_EXPRESSION:
            return expression(at + 28, ExprKind::Matrix);
        case ROTATION_ALIGN_AXIS:
        case ROTATION_FRAME_FROM_DIRECTION:
            // Nineteen bytes reach just past the last axis index, at byte 18.
            if (!fits(at, 19))
                return fail("axis record cut short");
            for (int b = 16; b <= 18; ++b)
                if (m_block[at + b] > 3)
                    return fail("axis index " + std::to_string(m_block[at + b]) + " above 3");
            return true;
        default:
            // Every kind in range without a case of its own is taken to wrap a nested operator at
            // +16. A new kind with another layout therefore needs its own case here as well as a
            // table row.
            if (kind < 0 || kind >= kRotationOperatorKinds)
                return fail("rotation operator kind " + std::to_string(kind) + " outside 0 to 18");
            return op(at + 16, depth + 1);
        }
    }

    bool torque(int64_t at, int depth) const {
        if (depth > kMaxRotationDepth)
            return fail("torque sources nested too deep");
        // The 32 bytes hold the header and the parameters from +16 on, which is all that the
        // constant, damping and noise kinds read, so those need no further test.
        if (at % 4 != 0 || !fits(at, 32))
            return fail("torque source outside the block");
        const int32_t kind = word(at + 4);
        switch (kind) {
        case TORQUE_CONSTANT:
        case TORQUE_CONSTANT_LOCAL:
        case TORQUE_DAMPING:
        case TORQUE_NOISE:
            return true;
        case TORQUE_SOURCE:
        case TORQUE_SPRING:
        case TORQUE_CROSS_CONSTANT:
        case TORQUE_SOURCE_LOCAL:
        case TORQUE_LEVER_SOURCE:
            return source(at + 32);
        case TORQUE_EXPRESSION:
            return expression(at + 28, ExprKind::Vector);
        case TORQUE_LEVER_FORCES:
            return fits(at, 36) ? children(at, 32, 36, depth, true) : fail("lever record cut short");
        case TORQUE_SCALED:
            // Unlike the spin operators, this kind must name a field: -1 is refused.
            return fieldOffset(at + 16, false) && torque(at + 32, depth + 1);
        default:
            return fail("torque source kind " + std::to_string(kind) + " outside 0 to 11");
        }
    }

private:
    const uint8_t* m_block;
    uint32_t m_length;
    uint32_t m_recordBytes;
    std::string* m_error;
};

// Lets the motion operators bind, apply and verify rotation records through a table of functions.
const S_MOTION_PEER_OPS kRotationPeers = {
    [](uint8_t* rotation) { bindRotationOperator(rotation); },
    [](const uint8_t* rotation, uint8_t* node, uint8_t* particle, float dt) {
        // The cast is there because `applyRotationOperator` takes a mutable record, as the source
        // and force functions it passes parts of the record to do.
        applyRotationOperator(const_cast<uint8_t*>(rotation), node, particle, dt);
    },
    verifyRotationOperator,
    [](uint8_t* shape) { bindShape(shape); },
};

} // namespace

// Looks at kinds, offsets and nested records but not at the row pointer at +8, which
// `bindRotationOperator` fills in.
bool verifyRotationOperator(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes,
                            std::string* error) {
    return RotationCheck(block, length, recordBytes, error).op(at, 0);
}

// Hands over a pointer to a table with static storage duration, so it stays valid for as long as
// the program runs.
void installRotationPeers() { setMotionPeerOps(&kRotationPeers); }

const S_ROTATION_OPERATOR_ROW* rotationOperatorRow(int32_t kind) {
    return kind >= 0 && kind < kRotationOperatorKinds ? &kOperatorRows[kind] : nullptr;
}

const S_TORQUE_SOURCE_ROW* torqueSourceRow(int32_t kind) {
    return kind >= 0 && kind < kTorqueSourceKinds ? &kTorqueRows[kind] : nullptr;
}

// Has to run before `applyRotationOperator`, which reads the stored pointer rather than the kind.
// An unknown kind returns false and leaves the pointer slot as it was.
bool bindRotationOperator(uint8_t* record) {
    const S_ROTATION_OPERATOR_ROW* row = rotationOperatorRow(rot_load32(record + 4));
    if (row == nullptr)
        return false;
    // Binds nested records, sources and noise tables first, through the row's own function; the
    // record's own pointer is stored afterwards.
    row->bind(record);
    std::memcpy(record + 8, &row, sizeof row);
    return true;
}

// The counterpart for torque sources, reached from `bindTorqueChildren` and, for a nested source,
// from `bindNestedTorque`.
bool bindTorqueSource(uint8_t* record) {
    const S_TORQUE_SOURCE_ROW* row = torqueSourceRow(rot_load32(record + 4));
    if (row == nullptr)
        return false;
    row->bind(record);
    std::memcpy(record + 8, &row, sizeof row);
    return true;
}

// A zero row pointer makes the call do nothing. The kind is not looked up again, so changing it
// after binding has no effect.
void applyRotationOperator(uint8_t* record, uint8_t* node, uint8_t* particle, float dt) {
    if (const S_ROTATION_OPERATOR_ROW* row = rot_storedRow<S_ROTATION_OPERATOR_ROW>(record))
        row->apply(record, node, particle, dt);
}

// Sources add to `accumulator` and do not clear it, so the caller must zero it before the first
// one.
void applyTorqueSource(uint8_t* record, uint8_t* node, uint8_t* particle, float* accumulator, float argument) {
    if (const S_TORQUE_SOURCE_ROW* row = rot_storedRow<S_TORQUE_SOURCE_ROW>(record))
        row->apply(record, node, particle, accumulator, argument);
}

// Turns by atan(|w| dt) instead of |w| dt, which needs square roots but no trigonometric call. For
// small steps the two nearly agree: 0.1 gives 5.71 degrees against 5.73. At |w| dt = 1 the turn is
// 45 degrees against 57.3, and for finite input it stays below 90.
void turnOrientation(Matrix4& a, const float* w, float dt) {
    const float t[3] = {w[0] * dt, w[1] * dt, w[2] * dt};
    const float e = rot_dot3(t, t);
    // No turn means no axis, and the division by the length below would fail. Skipping NaN keeps a
    // bad spin from spoiling the stored orientation.
    if (e == 0.0f || std::isnan(e))
        return;
    const float length = std::sqrt(e);
    const float axis[3] = {t[0] / length, t[1] / length, t[2] / length};
    // With tangent `length`, the cosine is 1 / root and the sine length / root, so their squares
    // add up to 1 and the matrix is a pure rotation.
    const float root = std::sqrt(e + 1.0f);
    rot_turnRows(a, rot_axisRotation(axis, length / root, 1.0f / root), 3);
}

} // namespace vxgl
