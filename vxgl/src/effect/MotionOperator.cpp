// Motion operators: the twelve rows, binding, the node's post-motion hook, the seam to the
// rotation operators and collision shapes, and the checks of operator records.
#include "vxgl/effect/MotionOperator.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "ParticleAccess.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/effect/ParticleForce.h"
#include "vxgl/effect/VectorSource.h"

namespace vxgl {
namespace {

namespace ew = effectwords;
namespace pa = particleaccess;

// Steps at or below this change nothing that divides by them.
constexpr float kMotNearZero = 1.1920929e-05f;

// Null until setMotionPeerOps installs a table. The table is not copied, so it must outlive its
// use here, and each reader has to cope with null.
std::atomic<const S_MOTION_PEER_OPS*> g_motPeers{nullptr};

int32_t motKindOf(const uint8_t* op) { return ew::load32(op + kMotionKind); }

// A pushed particle skips its inner motion for the step, while the wrapping operators still do
// their own part.
bool motIsPushed(const uint8_t* particle) { return (particle[kInstanceFlags] & kInstanceSkipHook) != 0; }

// Links are relative to the word that holds them, and 0 means none: a word at byte 32 holding 48
// leads to byte 80 of the record.
const uint8_t* motLinkAt(const uint8_t* record, uint32_t at) {
    const int32_t value = ew::load32(record + at);
    return value == 0 ? nullptr : record + at + value;
}
uint8_t* motLinkAt(uint8_t* record, uint32_t at) { return const_cast<uint8_t*>(motLinkAt(static_cast<const uint8_t*>(record), at)); }

// Multiplies a row vector by the matrix, so translation sits in the fourth row. The result is
// gathered in a local array first, which lets out be the same memory as v.
void motRowTimes(const float* v, const Matrix4& m, float* out) {
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c) + v[3] * m.at(3, c);
    std::memcpy(out, r, sizeof r);
}

float motRowLength(const Matrix4& m, int r) {
    return std::sqrt(m.at(r, 0) * m.at(r, 0) + m.at(r, 1) * m.at(r, 1) + m.at(r, 2) * m.at(r, 2));
}

// The parent locator's current transform; the identity for a particle without one.
Matrix4 motParentTransform(const uint8_t* node, const uint8_t* particle) {
    const uint8_t* parent = pa::parentLocator(node, particle, kFieldIdParent);
    return parent != nullptr ? locatorTransform(parent) : Matrix4::identity();
}

// Fields 33 and 34 from the rows of m, when the node asks for it and both fields of a pair exist.
void motDeriveWorldSizes(const uint8_t* node, uint8_t* particle, const Matrix4& m) {
    if ((elementFlags(node) & kNodeFlagWorldSizes) == 0)
        return;
    // Width is scaled by the length of row 0 and height by that of row 1: a row (2, 0, 0) turns a
    // base width of 3 into 6. Starting from the base size at each step keeps the scale from
    // building up.
    const int32_t pairs[2][2] = {{kFieldIdWorldWidth, kFieldIdBaseWidth}, {kFieldIdWorldHeight, kFieldIdBaseHeight}};
    for (int i = 0; i < 2; ++i)
        if (attributeOffset(node, pairs[i][0]) >= 0 && attributeOffset(node, pairs[i][1]) >= 0)
            pa::writeScalar(node, particle, pairs[i][0], motRowLength(m, i) * pa::readScalar(node, particle, pairs[i][1], 0.0f));
}

// The inner operator is embedded in the outer record at this offset, not linked, and runs through
// its own stored row pointer.
void motApplyInner(const uint8_t* op, uint32_t at, uint8_t* node, uint8_t* particle, float dt) {
    applyMotionOperator(op + at, node, particle, dt);
}

// Sums the forces, then steps velocity and position. The negated comparison also turns away a NaN
// step, which a plain test for small values would let through.
void motApplyPhysics(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    if (!(dt > kMotNearZero))
        return;
    float a[4] = {};
    const uint32_t count = ew::loadU32(op + kMotionForceCount);
    for (uint32_t i = 0; i < count; ++i)
        applyForce(motLinkAt(op, kMotionForces + 4 * i), node, particle, a, dt);
    float v[4], p[4];
    pa::readVector(node, particle, kFieldIdVelocity, v);
    pa::readVector(node, particle, kFieldIdSimulationPosition, p);
    // The velocity is updated before the position uses it. From rest, a force sum of 4 with mass 2
    // and a step of 0.5 gives k 0.25, velocity 1 and a move of 0.5. A particle without a mass
    // field counts as mass 1.
    const float k = dt / pa::readScalar(node, particle, kFieldIdMass, 1.0f);
    for (int i = 0; i < 4; ++i) {
        v[i] += a[i] * k;
        p[i] += v[i] * dt;
    }
    pa::writeVector(node, particle, kFieldIdVelocity, v);
    pa::writeVector(node, particle, kFieldIdSimulationPosition, p);
}

// The source is taken as a velocity for this step only: the position moves by it, but the velocity
// field is not written.
void motApplySourceVelocity(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    float s[4], p[4];
    evaluateVectorSource(op + kMotionSource, node, particle, s);
    pa::readVector(node, particle, kFieldIdSimulationPosition, p);
    for (int i = 0; i < 4; ++i)
        p[i] += s[i] * dt;
    pa::writeVector(node, particle, kFieldIdSimulationPosition, p);
}

void motApplyPositionExpression(const uint8_t* op, uint8_t* node, uint8_t* particle, float) {
    const int32_t at = attributeOffset(node, kFieldIdSimulationPosition);
    if (at < 0)
        return;
    float out[4];
    // The buffer starts with the present position, so a component the expression leaves unwritten
    // stays where it was. The step length is not used, because the result is a position and not a
    // rate.
    std::memcpy(out, particle + at, sizeof out);
    ExprCursor cursor = reinterpret_cast<const uint32_t*>(op + kMotionExpression);
    evalVector(cursor, particle, out);
    std::memcpy(particle + at, out, sizeof out);
}

void motApplyNone(const uint8_t*, uint8_t*, uint8_t*, float) {}

void motApplyVelocityExpression(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    // Starting from zero means a component the expression does not write adds no movement.
    float e[4] = {}, p[4];
    ExprCursor cursor = reinterpret_cast<const uint32_t*>(op + kMotionExpression);
    evalVector(cursor, particle, e);
    pa::readVector(node, particle, kFieldIdSimulationPosition, p);
    for (int i = 0; i < 4; ++i)
        p[i] += e[i] * dt;
    pa::writeVector(node, particle, kFieldIdSimulationPosition, p);
}

// Kinds 5 to 7: the inner operator unless pushed, then Q = P x M and the world sizes from M.
void motApplyTransform(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    if (!motIsPushed(particle))
        motApplyInner(op, kMotionInner, node, particle, dt);
    Matrix4 m;
    switch (motKindOf(op)) {
    case MOTION_SPAWN_TRANSFORM:
        m = pa::readMatrix(node, particle, kFieldIdSpawnMatrix);
        break;
    case MOTION_PARENT_TRANSFORM:
        m = motParentTransform(node, particle);
        break;
    default:
        // With row vectors the left factor acts first, so the position goes through the spawn
        // matrix and then through the parent's transform.
        Matrix4::multiply(&m, pa::readMatrix(node, particle, kFieldIdSpawnMatrix), motParentTransform(node, particle));
        break;
    }
    float p[4], q[4];
    // The simulation position stays untransformed and the world position is computed from it
    // afresh, so the matrix never accumulates. A position (1, 0, 0, 1) under a translation of 5
    // along x gives world x 6. Pushed particles get this as well, and so keep following a moving
    // parent.
    pa::readVector(node, particle, kFieldIdSimulationPosition, p);
    motRowTimes(p, m, q);
    pa::writeVector(node, particle, kFieldIdWorldPosition, q);
    motDeriveWorldSizes(node, particle, m);
}

void motApplyVelocityFromDisplacement(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    const bool pushed = motIsPushed(particle);
    // Too short a step cannot be divided by, so the inner motion still runs but the velocity field
    // keeps its earlier value.
    if (!(dt > kMotNearZero)) {
        if (!pushed)
            motApplyInner(op, kMotionInner, node, particle, dt);
        return;
    }
    float before[4], after[4], v[4] = {};
    // The position must be read before the inner operator changes it: going from 2 to 3 in a step
    // of 0.5 gives velocity 2. A pushed particle has no motion of its own to measure and gets
    // velocity 0.
    pa::readVector(node, particle, kFieldIdSimulationPosition, before);
    if (!pushed) {
        motApplyInner(op, kMotionInner, node, particle, dt);
        pa::readVector(node, particle, kFieldIdSimulationPosition, after);
        for (int i = 0; i < 4; ++i)
            v[i] = (after[i] - before[i]) / dt;
    }
    pa::writeVector(node, particle, kFieldIdVelocity, v);
}

// This kind keeps its inner operator at an offset of its own, since the record also holds the
// rotation link. The rotation follows the motion and runs for pushed particles too; without peers
// or a link only the motion happens.
void motApplyWithRotation(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    if (!motIsPushed(particle))
        motApplyInner(op, kMotionRotationInner, node, particle, dt);
    const S_MOTION_PEER_OPS* peers = g_motPeers.load(std::memory_order_acquire);
    const uint8_t* rotation = motLinkAt(op, kMotionRotation);
    if (peers != nullptr && peers->applyRotationOperator != nullptr && rotation != nullptr)
        peers->applyRotationOperator(rotation, node, particle, dt);
}

void motApplyOrientationInverse(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    if (!motIsPushed(particle))
        motApplyInner(op, kMotionInner, node, particle, dt);
    // The field is looked up after the inner motion, so a node without it still moves its
    // particles.
    const int32_t at = attributeOffset(node, kFieldIdOrientationInverse);
    if (at < 0)
        return;
    const Matrix4 o = pa::readMatrix(node, particle, kFieldIdOrientation);
    Matrix4 inverse = Matrix4::identity();
    // The transpose is the inverse only while the orientation is a pure rotation; a scaled matrix
    // would not be inverted by it.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse.at(r, c) = o.at(c, r);
    // The translation is turned by the transposed rotation and negated: without rotation, (3, 0,
    // 0) becomes (-3, 0, 0).
    for (int c = 0; c < 3; ++c)
        inverse.at(3, c) = -(o.at(3, 0) * o.at(c, 0) + o.at(3, 1) * o.at(c, 1) + o.at(3, 2) * o.at(c, 2));
    std::memcpy(particle + at, inverse.raw(), 64);
}

// Declared ahead because the table below needs the chain functions, and these in turn index the
// table.
void motApplyChain(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt);

void motInitForces(uint8_t* op, void*) {
    const uint32_t count = ew::loadU32(op + kMotionForceCount);
    for (uint32_t i = 0; i < count; ++i)
        bindForce(motLinkAt(op, kMotionForces + 4 * i));
}
void motInitSource(uint8_t* op, void*) { bindVectorSource(op + kMotionSource); }
// Nothing in the record is changed; the value noise table is seeded, with the same seed each time,
// for expressions that draw on it.
void motInitExpression(uint8_t*, void*) { seedValueNoiseTable(0); }
void motInitNothing(uint8_t*, void*) {}
void motInitInner(uint8_t* op, void* arguments) { initMotionOperator(op + kMotionInner, arguments); }
// The rotation is bound only if the peer table is installed by now, so setMotionPeerOps has to be
// called before operators with a rotation are initialised.
void motInitWithRotation(uint8_t* op, void* arguments) {
    initMotionOperator(op + kMotionRotationInner, arguments);
    const S_MOTION_PEER_OPS* peers = g_motPeers.load(std::memory_order_acquire);
    if (uint8_t* rotation = motLinkAt(op, kMotionRotation); rotation != nullptr && peers != nullptr && peers->bindRotationOperator != nullptr)
        peers->bindRotationOperator(rotation);
}
void motInitChain(uint8_t* op, void* arguments);

// The stored kind is the index, so the order must follow the kind constants. The extra row at the
// end is the chain, which is chosen by binding and not by a kind in the record.
constexpr S_MOTION_OPERATOR_OPS kMotMotionRows[kMotionKinds + 1] = {
    {motInitForces, motApplyPhysics},
    {motInitSource, motApplySourceVelocity},
    {motInitExpression, motApplyPositionExpression},
    {motInitNothing, motApplyNone},
    {motInitExpression, motApplyVelocityExpression},
    {motInitInner, motApplyTransform},
    {motInitInner, motApplyTransform},
    {motInitInner, motApplyTransform},
    {motInitInner, motApplyVelocityFromDisplacement},
    {motInitWithRotation, motApplyWithRotation},
    {motInitInner, motApplyOrientationInverse},
    {motInitChain, motApplyChain},
};

void motInitChain(uint8_t* op, void* arguments) { kMotMotionRows[motKindOf(op)].init(op, arguments); }

// The row is looked up by the record's kind and not through its stored pointer: that pointer leads
// to the chain row here, and following it would call this function without end. The hook runs
// after the motion, for pushed particles too, and may be null.
void motApplyChain(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    kMotMotionRows[motKindOf(op)].apply(op, node, particle, dt);
    if (MotionHook hook = motionHook(node))
        hook(node, particle, dt);
}

// Checks an operator tree before its links are followed. Positions are signed 64-bit, so sums of
// offsets and 32-bit links neither wrap nor lose their sign. The block and the error string are
// borrowed, and the string may be null.
class motMotionCheck {
public:
    motMotionCheck(const uint8_t* block, uint32_t length, uint32_t recordBytes, std::string* error)
        : m_block(block), m_length(length), m_recordBytes(recordBytes), m_error(error) {}

    bool fail(const std::string& message) const {
        if (m_error != nullptr)
            *m_error = message;
        return false;
    }

    bool expression(int64_t at) const {
        S_EXPR_CHECK check;
        check.dataBegin = m_block + at;
        check.dataEnd = m_block + m_length;
        check.blockSize = m_recordBytes;
        uint32_t words = 0;
        std::string why;
        // The length test stands first so that the expression checker is not called unless the
        // first word lies inside the block.
        if (at + 4 > int64_t(m_length) ||
            !checkExpression(ExprKind::Vector, reinterpret_cast<const uint32_t*>(check.dataBegin), check, &words, &why))
            return fail("motion expression: " + why);
        return true;
    }

    // Follows the nested operators by recursion, with depth 0 for the outermost. The limit bounds
    // the stack use on a long run of wrapping records.
    bool op(int64_t at, int depth) const {
        if (depth > kMaxMotionDepth)
            return fail("motion operators nested more than " + std::to_string(kMaxMotionDepth) + " deep");
        // Operators are read as 32-bit words, hence the alignment, and at least 20 bytes must
        // remain before the kind is read.
        if (at < 0 || at % 4 != 0 || at + 20 > int64_t(m_length))
            return fail("motion operator outside the block");
        const uint8_t* o = m_block + at;
        const int32_t kind = motKindOf(o);
        std::string why;
        switch (kind) {
        case MOTION_PHYSICS: {
            const uint32_t count = ew::loadU32(o + kMotionForceCount);
            // The count is widened before it is multiplied: 0x40000000 forces would need
            // 0x100000000 bytes, which is 0 in 32 bits and would pass the test.
            if (at + kMotionForces + 4 * int64_t(count) > int64_t(m_length))
                return fail("physics with " + std::to_string(count) + " forces runs past the block");
            for (uint32_t i = 0; i < count; ++i) {
                const int32_t link = ew::load32(o + kMotionForces + 4 * i);
                // A zero link is refused because binding and applying hand each force on without a
                // test for null. The target is relative to this force's own link word.
                if (link == 0 || !verifyParticleForce(m_block, m_length, at + kMotionForces + 4 * i + link, m_recordBytes, &why))
                    return fail("physics force " + std::to_string(i) + ": " + (link == 0 ? "none" : why));
            }
            return true;
        }
        case MOTION_SOURCE_VELOCITY:
            if (!verifyVectorSource(m_block, m_length, at + kMotionSource, &why))
                return fail("source velocity: " + why);
            return true;
        case MOTION_POSITION_EXPRESSION:
        case MOTION_VELOCITY_EXPRESSION:
            return expression(at + kMotionExpression);
        case MOTION_NONE:
            return true;
        case MOTION_WITH_ROTATION: {
            const int32_t link = ew::load32(o + kMotionRotation);
            const int64_t rotation = at + kMotionRotation + link;
            // A zero link is allowed and means motion without rotation. Without a peer table just
            // the bounds are checked, and the inner operator is verified in either case.
            if (link != 0 && (rotation < 0 || rotation + 8 > int64_t(m_length)))
                return fail("motion operator's rotation operator lies outside the block");
            const S_MOTION_PEER_OPS* peers = g_motPeers.load(std::memory_order_acquire);
            if (link != 0 && peers != nullptr && peers->verifyRotationOperator != nullptr &&
                !peers->verifyRotationOperator(m_block, m_length, rotation, m_recordBytes, &why))
                return fail("rotation operator: " + why);
            return op(at + kMotionRotationInner, depth + 1);
        }
        default:
            // The kind indexes the row table without a further test, so this range check is what
            // keeps the lookup inside it. Kind 11, the chain row, is refused as a stored value;
            // the kinds that reach the last line all wrap an inner operator.
            if (kind < 0 || kind >= kMotionKinds)
                return fail("motion operator kind " + std::to_string(kind) + " outside 0 to 10");
            return op(at + kMotionInner, depth + 1);
        }
    }

private:
    const uint8_t* m_block;
    uint32_t m_length;
    uint32_t m_recordBytes;
    std::string* m_error;
};

} // namespace

const S_MOTION_OPERATOR_OPS& motionOperatorOps(int32_t kind) { return kMotMotionRows[kind]; }

// The row's init comes first and sets up any inner operators, then the record receives its own
// pointer. That pointer is an address of this process, so it has to be written anew after a record
// is loaded.
void initMotionOperator(uint8_t* op, void* arguments) {
    const S_MOTION_OPERATOR_OPS& row = kMotMotionRows[motKindOf(op)];
    row.init(op, arguments);
    storePointer(op + kMotionOps, &row);
}

// With a hook the record runs through the chain row and keeps its kind, which the chain needs to
// find the real motion. Call it after initMotionOperator, which would put the plain row back.
void bindMotionOperator(uint8_t* op, bool hasHook) {
    storePointer(op + kMotionOps, &kMotMotionRows[hasHook ? int32_t(MOTION_CHAIN) : motKindOf(op)]);
}

// A record whose row pointer is null does nothing.
void applyMotionOperator(const uint8_t* op, uint8_t* node, uint8_t* particle, float dt) {
    if (const auto* row = static_cast<const S_MOTION_OPERATOR_OPS*>(loadPointer(op + kMotionOps)))
        row->apply(op, node, particle, dt);
}

// Storing the hook is not enough for it to run: the operator must also be bound with hasHook set.
// A null hook turns the call off again.
void setMotionHook(uint8_t* node, MotionHook hook) { storePointer(node + kElementMotionHook, reinterpret_cast<void*>(hook)); }

MotionHook motionHook(const uint8_t* node) { return reinterpret_cast<MotionHook>(loadPointer(node + kElementMotionHook)); }

// The release pairs with the acquire in the readers, so a thread that sees the pointer also sees
// the table's contents written before this call.
void setMotionPeerOps(const S_MOTION_PEER_OPS* ops) { g_motPeers.store(ops, std::memory_order_release); }

// The collision shape starts 16 bytes into the record. Without an installed peer table the record
// is left unbound, so the table has to come first here as well.
void bindNodeRecordOps(uint8_t* record) {
    const S_MOTION_PEER_OPS* peers = g_motPeers.load(std::memory_order_acquire);
    if (peers != nullptr && peers->bindCollisionShape != nullptr)
        peers->bindCollisionShape(record + 16);
}

// To be called before initMotionOperator, which follows kinds and links without checking them.
bool verifyMotionOperator(const uint8_t* block, uint32_t length, int64_t at, uint32_t recordBytes, std::string* error) {
    return motMotionCheck(block, length, recordBytes, error).op(at, 0);
}

} // namespace vxgl
