// Vector sources, particle forces and motion operators on hand-made particle records of one kind
// element: the spaces a source brings a field into, external slots, the force formulas with
// conservation checks, the integrators and wrapping operators, the post-motion hook, and the
// checks that refuse bad records.
#include "vxgl/effect/MotionOperator.h"
#include "vxgl/effect/ParticleField.h"
#include "vxgl/effect/ParticleForce.h"
#include "vxgl/effect/VectorSource.h"

#include "ParticleWriter.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectLocator.h"
#include "vxgl/effect/ParticleExpression.h"
#include "vxgl/math/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vxgl;
using particlefile::FieldNodeDesc;
using particlefile::ForceDesc;
using particlefile::MotionDesc;
using particlefile::SourceDesc;

// Puts the zero provider back in every vector slot.
void resetVectorSlots() {
    // A null function and context clear a slot. The slots belong to no object, so a provider left
    // installed would still answer in whatever test runs next.
    for (int32_t i = 0; i < kVectorSlots; ++i)
        setVectorSlot(i, nullptr, nullptr);
}

// Where the test node keeps each particle field.
constexpr int32_t kRecordBytes = 400;
// Pairs an attribute id with the byte offset of its value inside a particle record.
struct FieldPlace {
    int32_t id;
    int32_t at;
};
// The places must not overlap and must end inside kRecordBytes: a vector takes 16 bytes, a matrix
// 64, the frame 48 (288 to 336) and the parent pointer the 8 bytes up to 344. The last float ends
// at 360 of 400.
constexpr FieldPlace kPlaces[] = {
    {kFieldIdVelocity, 32},      {kFieldIdSimulationPosition, 48}, {kFieldIdWorldPosition, 64},
    {kFieldIdMass, 80},          {kFieldIdDrag, 84},               {kFieldIdCharge, 88},
    {kFieldIdNoiseInput, 92},    {kFieldIdOrientation, 96},        {kFieldIdOrientationInverse, 160},
    {kFieldIdSpawnMatrix, 224},  {kFieldIdFrame, 288},             {kFieldIdParent, 336},
    {kFieldIdWorldWidth, 344},   {kFieldIdWorldHeight, 348},       {kFieldIdBaseWidth, 352},
    {kFieldIdBaseHeight, 356},
};

// A kind element whose attribute table names the places above, and particle records behind it.
class PhysicsNode {
public:
    // One zeroed buffer holds the element header, 16 bytes for the parameter block and then the
    // records. Velocities, positions, flags and parent pointers therefore start at zero, and the
    // tests set only what they need.
    explicit PhysicsNode(int particles = 4) : m_bytes(kKindElementHeaderBytes + 16 + size_t(kRecordBytes) * size_t(particles), 0) {
        uint8_t* n = node();
        // Each attribute starts at -1 because the zeroed buffer would otherwise give an unlisted
        // field offset 0, which is a real place at the start of the record.
        for (int32_t a = 0; a < kElementAttributeCount; ++a)
            put(n + kElementAttributes + 4 * uint32_t(a), -1);
        // Runs after the fill with -1, which would erase these offsets if it came second.
        for (const FieldPlace& place : kPlaces)
            put(n + kElementAttributes + 4 * uint32_t(place.id), place.at);
        // The link is relative to its own position: adding it to the address of kElementParameters
        // lands on the block directly behind the header.
        put(n + kElementParameters, int32_t(kKindElementHeaderBytes - kElementParameters));
        // The first word of the parameter block is the record size, the same stride that
        // particle() uses to step from one record to the next.
        put(n + kKindElementHeaderBytes, kRecordBytes);
        // The particle storage starts at the first record: particle i has index i.
        storePointer(n + kElementFirstBlock, particle(0));
        // Neutral defaults: with unit mass a force equals its acceleration, and identity matrices
        // leave positions and fields unturned until a test overrides them.
        for (int i = 0; i < particles; ++i) {
            // The physics step divides by the mass, so the zero left by the buffer would not do.
            setScalar(i, kFieldIdMass, 1.0f);
            setMatrix(i, kFieldIdOrientation, Matrix4::identity());
            setMatrix(i, kFieldIdOrientationInverse, Matrix4::identity());
            setMatrix(i, kFieldIdSpawnMatrix, Matrix4::identity());
            // The frame is three rows of four floats, 48 bytes, against the 64 of a full matrix.
            const float frame[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
            // The literal 288 repeats the frame's entry in kPlaces, so the two have to change
            // together.
            std::memcpy(particle(i) + 288, frame, sizeof frame);
        }
    }
    uint8_t* node() { return m_bytes.data(); }
    // The buffer is not resized after construction, so these pointers stay valid as long as the
    // node does. Pass the node by reference: the first-block pointer stored in the header refers
    // to this object's own buffer, and a copy would still carry the old address.
    uint8_t* particle(int i) { return m_bytes.data() + kKindElementHeaderBytes + 16 + size_t(i) * kRecordBytes; }
    // Finds the offset in kPlaces and gives -1 for an id that is not listed. The accessors add the
    // result without looking at it, so they may be called with listed ids only.
    static int32_t at(int32_t id) {
        for (const FieldPlace& place : kPlaces)
            if (place.id == id)
                return place.at;
        return -1;
    }
    // Copies 16 bytes whatever the length of the list, so the list must hold four floats.
    void setVector(int i, int32_t id, std::initializer_list<float> v) { std::memcpy(particle(i) + at(id), std::data(v), 16); }
    // Returns a copy, which later steps on the particle do not change.
    std::vector<float> vector(int i, int32_t id) {
        std::vector<float> v(4);
        std::memcpy(v.data(), particle(i) + at(id), 16);
        return v;
    }
    void setScalar(int i, int32_t id, float v) { std::memcpy(particle(i) + at(id), &v, 4); }
    float scalar(int i, int32_t id) {
        float v;
        std::memcpy(&v, particle(i) + at(id), 4);
        return v;
    }
    void setMatrix(int i, int32_t id, const Matrix4& m) { std::memcpy(particle(i) + at(id), m.raw(), 64); }
    Matrix4 matrix(int i, int32_t id) {
        Matrix4 m;
        std::memcpy(m.raw(), particle(i) + at(id), 64);
        return m;
    }
    // Stores the locator's address, not its contents, so the locator must outlive each evaluation
    // of the particle. Null means the particle has no parent.
    void setParent(int i, const uint8_t* locator) { storePointer(particle(i) + at(kFieldIdParent), locator); }
    // Pushed is the kInstanceSkipHook bit. The other flag bits of the byte are kept in both
    // directions.
    void setPushed(int i, bool pushed) {
        particle(i)[kInstanceFlags] = pushed ? uint8_t(particle(i)[kInstanceFlags] | kInstanceSkipHook)
                                             : uint8_t(particle(i)[kInstanceFlags] & ~kInstanceSkipHook);
    }

private:
    static void put(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
    // Header, parameter block and records in one piece, in that order.
    std::vector<uint8_t> m_bytes;
};

// A matrix locator with transform m.
struct Locator {
    // Both members are initialised before the body runs, so the kind and the transform are written
    // over zeroed bytes and the rest of the locator stays zero.
    explicit Locator(const Matrix4& m) : transform(m) {
        const uint16_t kind = uint16_t(kLocatorMatrix);
        std::memcpy(bytes + kLocatorKind, &kind, 2);
        setTransform(bytes, &transform, 0.0f);
    }
    // A member, so that the address handed to setTransform stays valid for as long as the locator
    // exists.
    Matrix4 transform;
    uint8_t bytes[kLocatorBytes] = {};
};

// The offset goes into row 3 because points are row vectors multiplied from the left: (1, 1, 1, 1)
// times translation(0, 10, 0) is (1, 11, 1, 1).
Matrix4 translation(float x, float y, float z) {
    Matrix4 m = Matrix4::identity();
    m.at(3, 0) = x;
    m.at(3, 1) = y;
    m.at(3, 2) = z;
    return m;
}

// The direction of the turn is left to rotationAxis. The test that uses it builds its expected
// vectors from the locator's inverse instead of fixing a sign here.
Matrix4 quarterTurnY() {
    Matrix4 m;
    Matrix4::rotationAxis(&m, Vector3(0, 1, 0), float(M_PI / 2));
    return m;
}

// The same value everywhere, so a result shows only the turns applied to it. A nonzero w shows
// whether the fourth component passes through unturned.
FieldNodeDesc uniform(float x, float y, float z, float w = 0.0f) {
    FieldNodeDesc d;
    d.kind = FIELD_UNIFORM;
    d.values = {x, y, z, w};
    return d;
}

// The tests expect a vector pointing away from the origin with length strength / r²: strength 8 at
// distance 2 gives 2, at distance 12 it gives 8/144. The result thus reveals the position at which
// the field was taken.
FieldNodeDesc pointField(float strength) {
    FieldNodeDesc d;
    d.kind = FIELD_POINT;
    d.values = {0, 0, 0, 1, 0.001f, strength};
    return d;
}

// Compares as many components as want holds, so got must be at least that long. The tolerance is
// absolute, and a failing component does not stop the ones after it from being reported.
void expectNear(const std::vector<float>& got, std::initializer_list<float> want, const std::string& name, float tolerance = 1e-5f) {
    int i = 0;
    for (float w : want) {
        EXPECT_NEAR(got[size_t(i)], w, tolerance) << name << " component " << i;
        ++i;
    }
}

// The output needs its four floats before the call, since the evaluation writes through a bare
// pointer. The source must already be bound.
std::vector<float> evaluate(const uint8_t* source, PhysicsNode& node, int i = 0) {
    std::vector<float> out(4);
    evaluateVectorSource(source, node.node(), node.particle(i), out.data());
    return out;
}

TEST(VectorSourceTest, SingleFieldKindsBringTheFieldIntoTheParticlesSpaces) {
    PhysicsNode node;
    // Parent locator turned a quarter about y: its inverse turns x to +z. The particle frame
    // turns x to y.
    Locator parent(quarterTurnY());
    node.setParent(0, parent.bytes);
    // Row 0 is the image of x and row 1 the image of y, so (x, y) becomes (-y, x).
    const float frame[12] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0};
    std::memcpy(node.particle(0) + PhysicsNode::at(kFieldIdFrame), frame, sizeof frame);
    // The two positions differ so that the point field tells which one was used: at (1, 0, 0) it
    // has length 1, at (0, 0, 2) length 0.25.
    node.setVector(0, kFieldIdSimulationPosition, {1, 0, 0, 1});
    node.setVector(0, kFieldIdWorldPosition, {0, 0, 2, 1});

    std::vector<uint8_t> image;
    // Fields are kept as offsets from the start of the image. They stay right when the vector
    // grows or is copied, where a pointer would not.
    const size_t x = particlefile::addFieldNode(image, uniform(1, 0, 0, 0.5f));
    const size_t point = particlefile::addFieldNode(image, pointField(1));
    struct Case {
        const char* name;
        int32_t kind;
        size_t field;
        std::vector<float> expected;
    };
    // Taken from the locator under test, so the expected rows follow its convention for the turn.
    // Only the way each source kind applies the inverse is being checked.
    const Matrix4 inverse = locatorInverse(parent.bytes);
    // For the uniform field, turning x is reading row 0 of the matrix. Kind 2 gives the frame's
    // row 0, (0, 1, 0). Kind 3 first gives the inverse's row 0 and then swaps it to (-y, x, z).
    // The w of 0.5 is expected unchanged in each uniform row. The kind 9 row is empty here and
    // filled in by the loop.
    const std::vector<Case> cases = {
        {"kind 0 at the simulation position", 0, point, {1, 0, 0, 0}},
        {"kind 0 uniform", 0, x, {1, 0, 0, 0.5f}},
        {"kind 1 turned by the parent's inverse", 1, x, {inverse.at(0, 0), inverse.at(0, 1), inverse.at(0, 2), 0.5f}},
        {"kind 1 at the world position", 1, point, {0, 0, 0, 0}},
        {"kind 2 turned by the frame", 2, x, {0, 1, 0, 0.5f}},
        {"kind 3 by the parent, then the frame", 3, x, {inverse.at(0, 0) * 0 + inverse.at(0, 1) * -1, inverse.at(0, 0), inverse.at(0, 2), 0.5f}},
        {"kind 9 at the world position in the parent's space", 9, point, {}},
    };
    // Kind 9: the point field at Q x L (the whole inverse), then the frame's turn (x, y) -> (-y, x).
    std::vector<float> kind9Point(4, 0.0f);
    {
        // The position in the parent's space. With an inverse that turns x to +z, z goes to -x, so
        // (0, 0, 2) becomes about (-2, 0, 0).
        float l[3];
        const float q[4] = {0, 0, 2, 1};
        // q has w = 1, so row 3 of the inverse, its translation, counts here. A position needs it;
        // the direction turned further down leaves it out.
        for (int c = 0; c < 3; ++c)
            l[c] = q[0] * inverse.at(0, c) + q[1] * inverse.at(1, c) + q[2] * inverse.at(2, c) + q[3] * inverse.at(3, c);
        const float r = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        // Multiplying a vector of length r by 1/r³ leaves length 1/r². With r = 2, k is 1/8, and
        // after the frame's turn the result is about (0, -0.25, 0).
        const float k = 1.0f / (r * r * r);
        kind9Point = {-l[1] * k, l[0] * k, l[2] * k, 0.0f};
    }
    // Kind 1 at Q: the point field at (0, 0, 2) is (0, 0, 0.25), turned by the inverse to x.
    std::vector<float> kind1Point = {0, 0, 0.25f, 0};
    {
        float v[4] = {0, 0, 0.25f, 0};
        // Only rows 0 to 2 are used, since a field vector is a direction and must not be shifted
        // by the parent's translation. The result is about (-0.25, 0, 0).
        for (int c = 0; c < 3; ++c)
            kind1Point[size_t(c)] = v[0] * inverse.at(0, c) + v[1] * inverse.at(1, c) + v[2] * inverse.at(2, c);
    }
    // Taken by value because the expected vector of some cases is replaced below while the table
    // is const.
    for (Case c : cases) {
        // Picked by name, since two rows share kind 1 and only the point-field one needs this
        // value.
        if (std::string(c.name) == "kind 1 at the world position")
            c.expected = kind1Point;
        if (c.kind == 9)
            c.expected = kind9Point;
        // A fresh copy per case: the source appended here, and whatever binding changes, cannot
        // reach the next case.
        std::vector<uint8_t> copy = image;
        SourceDesc desc;
        desc.kind = c.kind;
        desc.fields = {c.field};
        const size_t at = particlefile::addVectorSource(copy, desc);
        std::string error;
        // Verification comes before binding and evaluation, and a failed ASSERT leaves the test,
        // so a refused source is not bound.
        ASSERT_TRUE(verifyVectorSource(copy.data(), uint32_t(copy.size()), int64_t(at), &error)) << c.name << ": " << error;
        bindVectorSource(copy.data() + at);
        expectNear(evaluate(copy.data() + at, node), {c.expected[0], c.expected[1], c.expected[2], c.expected[3]}, c.name);
    }
}

TEST(VectorSourceTest, FieldListsSplitIntoFreeAndBoundParts) {
    PhysicsNode node;
    // With the parent at x = 10, a bound field sees the particle at 3 - 10 = -7 from the
    // simulation position and at 12 - 10 = 2 from the world position.
    Locator parent(translation(10, 0, 0));
    node.setParent(0, parent.bytes);
    node.setVector(0, kFieldIdSimulationPosition, {3, 0, 0, 1});
    node.setVector(0, kFieldIdWorldPosition, {12, 0, 0, 1});
    std::vector<uint8_t> image;
    const size_t a = particlefile::addFieldNode(image, uniform(1, 0, 0));
    const size_t b = particlefile::addFieldNode(image, uniform(0, 1, 0));
    // A group holding a point field at its origin: bound to the parent, the particle at world 12
    // is 2 from it; free, 12.
    FieldNodeDesc groupDesc;
    // The tests bind a group to the parent through the locator link in the group node, so the
    // point field has to sit inside one.
    groupDesc.children = {pointField(8)};
    const size_t g = particlefile::addFieldNode(image, groupDesc);
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<size_t> fields;
        // Boundaries in the field list. In the kind 10 and 11 rows the fields below k1 are free
        // and those from k1 up to k2 are bound; in kind 11 those from k2 up to k3 are free again.
        // Kind 4 takes the fields below k1 and then those up to k3.
        uint32_t k1, k2, k3;
        std::vector<float> expected;
    };
    // The 1 in x comes from uniform field a. Kind 10 adds the bound point field at -7, which
    // points to -x: -8/49. Kind 11 adds it at the world position: 8/144 when free (distance 12),
    // 8/4 when bound (distance 2).
    const std::vector<Case> cases = {
        {"kind 4, k1 = k3: only the first part", 4, {a, b}, 1, 0, 1, {1, 0, 0, 0}},
        {"kind 4 with a second part", 4, {a, b}, 1, 0, 2, {1, 1, 0, 0}},
        {"kind 4, empty", 4, {a}, 0, 0, 0, {0, 0, 0, 0}},
        {"kind 10: free then bound at P", 10, {a, g}, 1, 2, 0, {1 - 8.0f / 49.0f, 0, 0, 0}},
        {"kind 11, k1 = k2: nothing bound", 11, {a, g}, 1, 1, 2, {1 + 8.0f / 144.0f, 0, 0, 0}},
        {"kind 11 bound part", 11, {a, g}, 1, 2, 2, {1 + 8.0f / 4.0f, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> copy = image;
        SourceDesc desc;
        desc.kind = c.kind;
        desc.fields = c.fields;
        desc.counts[0] = c.k1;
        desc.counts[1] = c.k2;
        desc.counts[2] = c.k3;
        const size_t at = particlefile::addVectorSource(copy, desc);
        std::string error;
        ASSERT_TRUE(verifyVectorSource(copy.data(), uint32_t(copy.size()), int64_t(at), &error)) << c.name << ": " << error;
        bindVectorSource(copy.data() + at);
        expectNear(evaluate(copy.data() + at, node), {c.expected[0], c.expected[1], c.expected[2], c.expected[3]}, c.name);
        // Read after the evaluation: the parent is bound to the shared group only while it is
        // evaluated. A link left behind would make a later free evaluation measure from this
        // particle's parent.
        int32_t locatorLink;
        std::memcpy(&locatorLink, copy.data() + g + kFieldLocator, 4);
        EXPECT_EQ(locatorLink, 0) << c.name << ": the group's locator offset is 0 again";
    }

    // Kind 7: bound to the parent at P, or unbound for a particle without a parent.
    std::vector<uint8_t> copy = image;
    SourceDesc bound;
    bound.kind = 7;
    bound.fields = {g};
    const size_t at = particlefile::addVectorSource(copy, bound);
    bindVectorSource(copy.data() + at);
    // Kind 7 reads the simulation position, so that is now set to 12: 2 from the parent and 12
    // from the origin.
    node.setVector(0, kFieldIdSimulationPosition, {12, 0, 0, 1});
    expectNear(evaluate(copy.data() + at, node), {2, 0, 0, 0}, "kind 7 with a parent");
    // The same bound source serves both cases, so the choice between bound and free has to be made
    // per evaluation from the particle's parent.
    node.setParent(0, nullptr);
    expectNear(evaluate(copy.data() + at, node), {8.0f / 144.0f, 0, 0, 0}, "kind 7 without a parent");
}

TEST(VectorSourceTest, SlotsAnswerZerosUntilTheHostInstallsProviders) {
    PhysicsNode node;
    node.setVector(0, kFieldIdWorldPosition, {1, 2, 3, 1});
    std::vector<uint8_t> image;
    const size_t wind = particlefile::addFieldNode(image, uniform(0, 0, 7));
    SourceDesc slot;
    slot.kind = 13;
    slot.slot = 2;
    SourceDesc withSub = slot;
    // withSub was copied from slot first, so both sources name slot 2 and differ in that this one
    // adds a sub-source.
    withSub.kind = 17;
    SourceDesc sub;
    sub.kind = 0;
    sub.fields = {wind};
    withSub.sub = {sub};
    const size_t plain = particlefile::addVectorSource(image, slot);
    const size_t added = particlefile::addVectorSource(image, withSub);
    std::string error;
    ASSERT_TRUE(verifyVectorSource(image.data(), uint32_t(image.size()), int64_t(added), &error)) << error;
    // Pointers into the image are formed only after both sources were appended, since appending
    // can move the vector's storage.
    bindVectorSource(image.data() + plain);
    bindVectorSource(image.data() + added);
    expectNear(evaluate(image.data() + plain, node), {0, 0, 0, 0}, "empty slot");
    expectNear(evaluate(image.data() + added, node), {0, 0, 7, 0}, "empty slot plus the sub-source");

    // A provider sees the world position.
    static float factor = 2.0f;
    // The lambda captures nothing and so converts to a plain function pointer; its state travels
    // through the context. factor is static, so the address the slot receives does not dangle when
    // the test ends.
    setVectorSlot(2, [](float out[4], const float p[4], void* context) {
        const float k = *static_cast<float*>(context);
        for (int i = 0; i < 4; ++i)
            out[i] = p[i] * k;
    }, &factor);
    // The provider doubles (1, 2, 3, 1) to (2, 4, 6, 2), and the sub-source adds (0, 0, 7, 0).
    expectNear(evaluate(image.data() + added, node), {2, 4, 13, 2}, "installed provider plus the sub-source");
    // Cleared before the test ends, because the still-air case of the force tests relies on an
    // empty slot.
    resetVectorSlots();
    expectNear(evaluate(image.data() + plain, node), {0, 0, 0, 0}, "reset slot");

    // Slot 4 does not exist.
    std::vector<uint8_t> bad = image;
    const uint32_t four = 4;
    std::memcpy(bad.data() + plain + kSourceSlot, &four, 4);
    EXPECT_FALSE(verifyVectorSource(bad.data(), uint32_t(bad.size()), int64_t(plain), &error));
    EXPECT_NE(error.find("slot 4"), std::string::npos) << error;
}

// One physics step of the forces on particle 0; answers the velocity afterwards.
std::vector<float> stepWith(PhysicsNode& node, const std::vector<ForceDesc>& forces, float dt, int i = 0) {
    // The image lives for this call only, so nothing but the node's record carries over to the
    // next step.
    std::vector<uint8_t> image;
    MotionDesc physics;
    physics.kind = MOTION_PHYSICS;
    physics.forces = forces;
    const size_t at = particlefile::addMotionOperator(image, physics);
    std::string error;
    // EXPECT and not ASSERT, because a GoogleTest ASSERT can only be used in a function returning
    // void.
    EXPECT_TRUE(verifyMotionOperator(image.data(), uint32_t(image.size()), int64_t(at), kRecordBytes, &error)) << error;
    initMotionOperator(image.data() + at, nullptr);
    // The step also moves the simulation position; callers that step a particle twice start the
    // second step from the changed record.
    applyMotionOperator(image.data() + at, node.node(), node.particle(i), dt);
    return node.vector(i, kFieldIdVelocity);
}

// Sets the kind and its constants only. Source, octaves and expression keep their defaults until
// the caller fills them in.
ForceDesc force(int32_t kind, std::vector<float> values = {}) {
    ForceDesc d;
    d.kind = kind;
    d.values = std::move(values);
    return d;
}

TEST(ParticleForceTest, ConstantDragAndWindKindsStepTheVelocity) {
    ForceDesc withWind = force(FORCE_WIND);
    withWind.source.kind = 13; // an empty slot: still air
    struct Case {
        const char* name;
        ForceDesc force;
        float mass, drag, dt;
        std::vector<float> v0, expected;
    };
    // Each row is one step from v0. The constant force gives 4 / 2 x 0.5 = 1. In still air the
    // relative wind is -2, so 2 - 2 x 1 x 0.5 = 1. Quadratic drag leaves 3 - 0.8 x 3 = 0.6.
    // Anisotropic drag halves x, while y keeps its 4 because its coefficient is 0.
    const std::vector<Case> cases = {
        // Gravity adds m g; the step divides by m again.
        {"gravity on mass 2", force(FORCE_GRAVITY, {0, -9.8f, 0, 0}), 2, 0, 0.5f, {1, 0, 0, 0}, {1, -4.9f, 0, 0}},
        {"constant force on mass 2", force(FORCE_CONSTANT, {4, 0, 0, 0}), 2, 0, 0.5f, {0, 0, 0, 0}, {1, 0, 0, 0}},
        // Implicit drag c = 10, m = 1, dt = 1: v / 11, never reversed; explicit drag overshoots to -9 v.
        {"implicit linear drag", force(FORCE_IMPLICIT_DRAG), 1, 10, 1, {11, -22, 0, 0}, {1, -2, 0, 0}},
        {"explicit linear drag", force(FORCE_LINEAR_DRAG), 1, 10, 1, {1, 0, 0, 0}, {-9, 0, 0, 0}},
        {"wind in still air", withWind, 1, 1, 0.5f, {2, 0, 0, 0}, {1, 0, 0, 0}},
        // Quadratic drag, b = 1, c = 1, |v| = 3: r = 4, k = 4 / (1 + 4) = 0.8 at dt = 1.
        {"implicit quadratic drag", force(FORCE_IMPLICIT_QUADRATIC_DRAG, {1}), 1, 1, 1, {3, 0, 0, 0}, {0.6f, 0, 0, 0}},
        // Anisotropic drag in the identity frame, kx = 1, c = 1, m = 1, dt = 1: K = 1, scale 1/2.
        {"anisotropic drag", force(FORCE_ANISOTROPIC_DRAG, {1, 0, 0}), 1, 1, 1, {4, 4, 0, 0}, {2, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new node per case, so no velocity or position is left from the case before.
        PhysicsNode node;
        node.setScalar(0, kFieldIdMass, c.mass);
        node.setScalar(0, kFieldIdDrag, c.drag);
        node.setVector(0, kFieldIdVelocity, {c.v0[0], c.v0[1], c.v0[2], c.v0[3]});
        expectNear(stepWith(node, {c.force}, c.dt), {c.expected[0], c.expected[1], c.expected[2], c.expected[3]}, c.name);
    }
}

TEST(ParticleForceTest, WindMovingWithTheParticleAddsNothing) {
    std::vector<uint8_t> image;
    const size_t field = particlefile::addFieldNode(image, uniform(3, 0, 1));
    // These kinds act on the difference between wind and velocity. With both at (3, 0, 1) it is
    // zero, so the formulas must agree on no change whatever their coefficients.
    for (int32_t kind : {FORCE_WIND, FORCE_IMPLICIT_WIND, FORCE_IMPLICIT_QUADRATIC_WIND, FORCE_ANISOTROPIC_WIND}) {
        PhysicsNode node;
        node.setScalar(0, kFieldIdDrag, 1.0f);
        node.setVector(0, kFieldIdVelocity, {3, 0, 1, 0});
        std::vector<uint8_t> copy = image;
        MotionDesc physics;
        physics.kind = MOTION_PHYSICS;
        // The quadratic kind is given one coefficient, the others three, one for each axis of the
        // anisotropic form.
        ForceDesc wind = force(kind, kind == FORCE_IMPLICIT_QUADRATIC_WIND ? std::vector<float>{1} : std::vector<float>{1, 1, 1});
        wind.source.kind = 0;
        wind.source.fields = {field};
        physics.forces = {wind};
        const size_t at = particlefile::addMotionOperator(copy, physics);
        std::string error;
        ASSERT_TRUE(verifyMotionOperator(copy.data(), uint32_t(copy.size()), int64_t(at), kRecordBytes, &error)) << error;
        initMotionOperator(copy.data() + at, nullptr);
        applyMotionOperator(copy.data() + at, node.node(), node.particle(0), 0.25f);
        expectNear(node.vector(0, kFieldIdVelocity), {3, 0, 1, 0}, "wind kind " + std::to_string(kind));
    }
}

TEST(ParticleForceTest, MagneticForcesTurnTheVelocityAndKeepTheSpeed) {
    std::vector<uint8_t> image;
    // The field points along y. A magnetic force is at right angles to both field and velocity, so
    // it can change x and z but not the velocity's y of 1.
    const size_t field = particlefile::addFieldNode(image, uniform(0, 2, 0));
    for (int32_t kind : {FORCE_MAGNETIC, FORCE_MAGNETIC_MASS}) {
        PhysicsNode node;
        node.setScalar(0, kFieldIdMass, 3.0f);
        node.setScalar(0, kFieldIdCharge, 1.5f);
        node.setVector(0, kFieldIdVelocity, {4, 1, 0, 0});
        std::vector<uint8_t> copy = image;
        MotionDesc physics;
        physics.kind = MOTION_PHYSICS;
        ForceDesc magnetic = force(kind);
        magnetic.source.kind = 0;
        magnetic.source.fields = {field};
        physics.forces = {magnetic};
        const size_t at = particlefile::addMotionOperator(copy, physics);
        initMotionOperator(copy.data() + at, nullptr);
        // Many steps, because a plain explicit push at right angles lengthens the velocity a
        // little each time. Over 500 steps that growth would be far outside the tolerance.
        for (int step = 0; step < 500; ++step)
            applyMotionOperator(copy.data() + at, node.node(), node.particle(0), 0.05f);
        const std::vector<float> v = node.vector(0, kFieldIdVelocity);
        const std::string name = "magnetic kind " + std::to_string(kind);
        // The part along B is untouched; the part across it keeps its length and has turned.
        EXPECT_NEAR(v[1], 1.0f, 1e-4f) << name;
        if (kind == FORCE_MAGNETIC_MASS) {
            // The part across the field starts as (4, 0) in x and z, so its length has to stay 4.
            EXPECT_NEAR(std::hypot(v[0], v[2]), 4.0f, 1e-3f) << name;
            // z starts at 0. Without this check a force that did nothing would pass the length
            // check too.
            EXPECT_GT(std::fabs(v[2]), 0.1f) << name;
        }
    }
    // A field too weak to matter adds nothing.
    PhysicsNode node;
    node.setVector(0, kFieldIdVelocity, {1, 0, 0, 0});
    std::vector<uint8_t> weak;
    // With q = 1 and m = 1 the plain turn in this step would be about 0.001 x 0.1 = 1e-4, ten
    // times the tolerance of expectNear, so the check can tell a skipped force from a small one.
    const size_t none = particlefile::addFieldNode(weak, uniform(0, 0.001f, 0));
    MotionDesc physics;
    physics.kind = MOTION_PHYSICS;
    ForceDesc magnetic = force(FORCE_MAGNETIC_MASS);
    magnetic.source.fields = {none};
    physics.forces = {magnetic};
    const size_t at = particlefile::addMotionOperator(weak, physics);
    initMotionOperator(weak.data() + at, nullptr);
    // The charge is 0 in a new node. It is set so that the weak field, and not a missing charge,
    // is the reason for no change.
    node.setScalar(0, kFieldIdCharge, 1.0f);
    applyMotionOperator(weak.data() + at, node.node(), node.particle(0), 0.1f);
    expectNear(node.vector(0, kFieldIdVelocity), {1, 0, 0, 0}, "weak field");
}

TEST(ParticleForceTest, TurbulenceDependsOnTheParticleIndexOnly) {
    ForceDesc turbulence = force(FORCE_TURBULENCE, {1.3f, 2.0f});
    turbulence.octaves = 2;
    std::vector<std::vector<float>> kicks;
    PhysicsNode node(3);
    // Particles 0 and 1 differ in both index and place. The repeat run further down moves particle
    // 0 alone, which separates the two influences.
    const float positions[3][4] = {{0, 0, 0, 1}, {50, -3, 7, 1}, {0, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        node.setVector(i, kFieldIdSimulationPosition, {positions[i][0], positions[i][1], positions[i][2], positions[i][3]});
        // The noise input is the same for all three, so it cannot be what makes their kicks
        // differ.
        node.setScalar(i, kFieldIdNoiseInput, 0.6f);
    }
    for (int i = 0; i < 3; ++i)
        kicks.push_back(stepWith(node, {turbulence}, 0.5f, i));
    // Particle 0 again, moved far away: the same kick as before.
    node.setVector(0, kFieldIdVelocity, {0, 0, 0, 0});
    // The velocity was set back to 0 as well: stepWith returns the velocity, not the change, and
    // the first kick would otherwise be counted again.
    node.setVector(0, kFieldIdSimulationPosition, {-80, 9, 4, 1});
    const std::vector<float> again = stepWith(node, {turbulence}, 0.5f, 0);
    // Compared exactly: the same index and noise input must run through the same arithmetic, so no
    // rounding difference is allowed for.
    EXPECT_EQ(again, kicks[0]);
    EXPECT_NE(kicks[0], kicks[1]) << "another index, another noise";
    // Guards the equality above, which a turbulence that adds nothing would also satisfy.
    EXPECT_NE(kicks[0], (std::vector<float>{0, 0, 0, 0}));
}

TEST(ParticleForceTest, ExpressionForceReadsItsOutputArea) {
    particlefile::ExprWords words;
    std::string error;
    ASSERT_TRUE(particlefile::assembleExpression("VECTOR_CONST { 0 6 0 0 }", &words, &error)) << error;
    ForceDesc expression = force(FORCE_EXPRESSION);
    expression.expression = words.words;
    PhysicsNode node;
    // The mass shows that the expression's result is a force and is divided: (0, 6, 0) over mass 2
    // for one second gives 3 in y.
    node.setScalar(0, kFieldIdMass, 2.0f);
    // The constant is storage the node refers to, not written to the output area: nothing added.
    expectNear(stepWith(node, {expression}, 1.0f), {0, 0, 0, 0}, "reference only");
    ASSERT_TRUE(particlefile::assembleExpression("VECTOR_COPY VECTOR_CONST { 0 6 0 0 }", &words, &error)) << error;
    expression.expression = words.words;
    // The same node serves again, since the first run left its velocity at 0.
    expectNear(stepWith(node, {expression}, 1.0f), {0, 3, 0, 0}, "copied into the output area");
}

MotionDesc motion(int32_t kind, std::vector<MotionDesc> inner = {}) {
    MotionDesc d;
    d.kind = kind;
    d.inner = std::move(inner);
    return d;
}

// Owns an image with one operator and takes it through the required order: append, verify,
// initialise. After that it can be applied to particles.
struct BoundOperator {
    // The prefix holds nodes the operator refers to, such as fields. It stays at the start of the
    // image, so offsets taken in it before remain right.
    BoundOperator(const MotionDesc& desc, std::vector<uint8_t> prefix = {}) : image(std::move(prefix)) {
        at = particlefile::addMotionOperator(image, desc);
        std::string error;
        EXPECT_TRUE(verifyMotionOperator(image.data(), uint32_t(image.size()), int64_t(at), kRecordBytes, &error)) << error;
        initMotionOperator(image.data() + at, nullptr);
    }
    // Worked out from the image on each call, because a stored pointer would go stale when the
    // object is copied or the image grows.
    uint8_t* op() { return image.data() + at; }
    void apply(PhysicsNode& node, int i, float dt) { applyMotionOperator(op(), node.node(), node.particle(i), dt); }
    std::vector<uint8_t> image;
    size_t at = 0;
};

TEST(MotionOperatorTest, PhysicsIntegratesAndIgnoresSteps) {
    BoundOperator physics(motion(MOTION_PHYSICS));
    PhysicsNode node;
    node.setVector(0, kFieldIdVelocity, {2, 0, -1, 0});
    node.setVector(0, kFieldIdSimulationPosition, {1, 1, 1, 1});
    // One step without forces: x goes 1 + 2 x 0.5 = 2 and z goes 1 - 1 x 0.5 = 0.5.
    physics.apply(node, 0, 0.5f);
    expectNear(node.vector(0, kFieldIdSimulationPosition), {2, 1, 0.5f, 1}, "moved by v dt");
    expectNear(node.vector(0, kFieldIdVelocity), {2, 0, -1, 0}, "velocity unchanged");
    {
        MotionDesc gravity = motion(MOTION_PHYSICS);
        gravity.forces = {force(FORCE_GRAVITY, {0, -10, 0, 0})};
        BoundOperator withGravity(gravity);
        // Zero, negative and tiny steps must all leave the record as it is, so one unchanged state
        // is checked after the three of them.
        for (float dt : {0.0f, -1.0f, 1e-6f})
            withGravity.apply(node, 0, dt);
        expectNear(node.vector(0, kFieldIdSimulationPosition), {2, 1, 0.5f, 1}, "dt at or below the threshold");
        expectNear(node.vector(0, kFieldIdVelocity), {2, 0, -1, 0}, "velocity after empty steps");
        // Symplectic Euler: the new velocity moves the particle.
        withGravity.apply(node, 0, 0.5f);
        // y becomes 0 - 10 x 0.5 = -5, and the position then moves by the new value: 1 - 5 x 0.5 =
        // -1.5. Moving by the old velocity would have left y at 1.
        expectNear(node.vector(0, kFieldIdVelocity), {2, -5, -1, 0}, "velocity after gravity");
        expectNear(node.vector(0, kFieldIdSimulationPosition), {3, -1.5f, 0, 1}, "position after gravity");
    }
}

TEST(MotionOperatorTest, VelocityFromDisplacementRecoversTheSourceAndStopsPushedParticles) {
    std::vector<uint8_t> prefix;
    // The inner operator moves the particle by this velocity, so dividing the displacement by dt
    // must give it back.
    const size_t field = particlefile::addFieldNode(prefix, uniform(3, -1, 0.5f, 0));
    MotionDesc follow = motion(MOTION_SOURCE_VELOCITY);
    follow.source.kind = 0;
    follow.source.fields = {field};
    BoundOperator displacement(motion(MOTION_VELOCITY_FROM_DISPLACEMENT, {follow}), prefix);
    PhysicsNode node(2);
    node.setVector(0, kFieldIdSimulationPosition, {100, 200, 300, 1});
    displacement.apply(node, 0, 0.016f);
    // The wider tolerance covers rounding: near 300 floats lie about 3e-5 apart, and an error of
    // half that divided by 0.016 is close to 1e-3.
    expectNear(node.vector(0, kFieldIdVelocity), {3, -1, 0.5f, 0}, "velocity from displacement", 1e-3f);
    expectNear(node.vector(0, kFieldIdSimulationPosition), {100.048f, 199.984f, 300.008f, 1}, "moved", 1e-3f);

    node.setPushed(1, true);
    // Starts nonzero, so the check shows that 0 is written for a pushed particle and not merely
    // left there.
    node.setVector(1, kFieldIdVelocity, {7, 7, 7, 0});
    node.setVector(1, kFieldIdSimulationPosition, {1, 2, 3, 1});
    displacement.apply(node, 1, 0.016f);
    expectNear(node.vector(1, kFieldIdVelocity), {0, 0, 0, 0}, "pushed: velocity 0");
    expectNear(node.vector(1, kFieldIdSimulationPosition), {1, 2, 3, 1}, "pushed: not moved");
    // A step too short leaves the velocity alone but still moves an unpushed particle.
    node.setVector(0, kFieldIdVelocity, {9, 9, 9, 0});
    // Dividing the displacement by a dt of 0 has no usable result, so the velocity of 9 has to
    // survive.
    displacement.apply(node, 0, 0.0f);
    expectNear(node.vector(0, kFieldIdVelocity), {9, 9, 9, 0}, "dt 0");
}

TEST(MotionOperatorTest, TransformKindsDeriveTheWorldPositionAndSizes) {
    Locator parent(translation(0, 10, 0));
    Matrix4 spawn = Matrix4::identity();
    // Rows 0 and 1 scale x by 2 and y by 3, and row 3 shifts x by 5: (1, 1, 1) becomes (7, 3, 1).
    // The parent then adds 10 to y.
    spawn.at(0, 0) = 2.0f; // row 0 of length 2
    spawn.at(1, 1) = 3.0f;
    spawn.at(3, 0) = 5.0f;
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<float> world;
        float width, height;
    };
    // The sizes follow the row lengths of the spawn matrix, 2 for the width and 3 for the height.
    // The parent is a pure translation and leaves them at 1.
    const std::vector<Case> cases = {
        {"spawn transform", MOTION_SPAWN_TRANSFORM, {7, 3, 1, 1}, 2, 3},
        {"parent transform", MOTION_PARENT_TRANSFORM, {1, 11, 1, 1}, 1, 1},
        {"spawn and parent", MOTION_SPAWN_PARENT_TRANSFORM, {7, 13, 1, 1}, 2, 3},
    };
    for (const Case& c : cases) {
        PhysicsNode node;
        // The flag asks for the world sizes; it is added to the flags the element already has.
        uint32_t flags = elementFlags(node.node()) | kNodeFlagWorldSizes;
        setElementFlags(node.node(), flags);
        node.setParent(0, parent.bytes);
        node.setMatrix(0, kFieldIdSpawnMatrix, spawn);
        // Base sizes of 1 make the world sizes equal to the scale factors themselves.
        node.setScalar(0, kFieldIdBaseWidth, 1.0f);
        node.setScalar(0, kFieldIdBaseHeight, 1.0f);
        node.setVector(0, kFieldIdSimulationPosition, {1, 1, 1, 1});
        // A velocity that would show a wrong move: had the particle moved by 1, the spawn
        // transform would give x = 2 x 2 + 5 = 9 instead of 7.
        node.setVector(0, kFieldIdVelocity, {1, 0, 0, 0});
        // A pushed particle is not moved, but its world position is still derived.
        node.setPushed(0, true);
        BoundOperator transform(motion(c.kind, {motion(MOTION_PHYSICS)}));
        transform.apply(node, 0, 1.0f);
        expectNear(node.vector(0, kFieldIdWorldPosition), {c.world[0], c.world[1], c.world[2], c.world[3]}, c.name);
        EXPECT_FLOAT_EQ(node.scalar(0, kFieldIdWorldWidth), c.width) << c.name;
        EXPECT_FLOAT_EQ(node.scalar(0, kFieldIdWorldHeight), c.height) << c.name;
    }
    // Without a parent locator the parent's transform is the identity.
    PhysicsNode orphan;
    orphan.setVector(0, kFieldIdSimulationPosition, {4, 5, 6, 1});
    BoundOperator transform(motion(MOTION_PARENT_TRANSFORM, {motion(MOTION_NONE)}));
    transform.apply(orphan, 0, 1.0f);
    expectNear(orphan.vector(0, kFieldIdWorldPosition), {4, 5, 6, 1}, "no parent");
}

TEST(MotionOperatorTest, OrientationInverseUndoesARigidTransform) {
    Matrix4 o;
    // The axis has length 1, since 1/9 + 4/9 + 4/9 = 1, so the matrix is a pure rotation until the
    // translation is added.
    Matrix4::rotationAxis(&o, Vector3(1.0f / 3, 2.0f / 3, 2.0f / 3), 0.7f);
    // With a translation the transpose alone is not the inverse: row 3 also has to become the
    // negated offset turned back by the rotation.
    o.at(3, 0) = 3.0f;
    o.at(3, 1) = -2.0f;
    o.at(3, 2) = 0.5f;
    PhysicsNode node;
    node.setMatrix(0, kFieldIdOrientation, o);
    BoundOperator inverse(motion(MOTION_ORIENTATION_INVERSE, {motion(MOTION_NONE)}));
    inverse.apply(node, 0, 0.1f);
    Matrix4 product;
    // The product must be the identity within rounding, which tests the rotation and the
    // translation part together and needs no expected inverse written out.
    Matrix4::multiply(&product, o, node.matrix(0, kFieldIdOrientationInverse));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.at(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
}

TEST(MotionOperatorTest, PostMotionHookRunsOncePerParticleWhateverTheKind) {
    // Static because the hook is a plain function without a context argument and its lambda cannot
    // capture locals.
    static int calls;
    static const uint8_t* lastParticle;
    PhysicsNode node(3);
    setMotionHook(node.node(), [](uint8_t*, uint8_t* particle, float) {
        ++calls;
        lastParticle = particle;
    });
    for (int32_t kind : {MOTION_PHYSICS, MOTION_NONE, MOTION_SPAWN_TRANSFORM}) {
        calls = 0;
        // The transform kind gets an inner operator that does nothing; the other two kinds run
        // without one.
        BoundOperator op(kind == MOTION_SPAWN_TRANSFORM ? motion(kind, {motion(MOTION_NONE)}) : motion(kind));
        // The second argument decides whether applying the operator also runs the hook. It is
        // bound again here because the constructor was not told about the node's hook.
        bindMotionOperator(op.op(), motionHook(node.node()) != nullptr);
        for (int i = 0; i < 3; ++i)
            op.apply(node, i, 0.1f);
        // Three particles, three calls, also for the transform kind: applying its inner operator
        // must not run the hook a second time.
        EXPECT_EQ(calls, 3) << "kind " << kind;
        EXPECT_EQ(lastParticle, node.particle(2));
        // Bound without the hook the operator runs alone.
        bindMotionOperator(op.op(), false);
        // The hook is still installed on the node, so the unchanged count comes from the binding
        // alone.
        op.apply(node, 0, 0.1f);
        EXPECT_EQ(calls, 3);
    }
}

TEST(MotionOperatorTest, RotationKindMovesFirstAndTurnsEvenPushedParticles) {
    static int turned;
    // Static, so the table outlives the pointer given to setMotionPeerOps.
    static S_MOTION_PEER_OPS peers{};
    // The stub leaves a mark in byte 4 of the rotation operator, which the image shows afterwards.
    peers.bindRotationOperator = [](uint8_t* rotation) { rotation[4] = 1; };
    peers.applyRotationOperator = [](const uint8_t*, uint8_t*, uint8_t*, float) { ++turned; };
    // Installed before the operator is built, because the constructor's initialisation is what
    // calls the binding stub.
    setMotionPeerOps(&peers);
    // Sixteen zero bytes stand in for a rotation operator at offset 0, the offset given in the
    // descriptor below.
    std::vector<uint8_t> prefix(16, 0);
    MotionDesc withRotation = motion(MOTION_WITH_ROTATION, {motion(MOTION_PHYSICS)});
    withRotation.rotation = 0;
    BoundOperator op(withRotation, prefix);
    EXPECT_EQ(op.image[4], 1) << "the rotation operator was bound";
    PhysicsNode node(2);
    node.setVector(0, kFieldIdVelocity, {1, 0, 0, 0});
    node.setVector(1, kFieldIdVelocity, {1, 0, 0, 0});
    node.setPushed(1, true);
    turned = 0;
    op.apply(node, 0, 1.0f);
    op.apply(node, 1, 1.0f);
    // Both particles were turned, while the position checks show that only the unpushed one moved.
    EXPECT_EQ(turned, 2);
    EXPECT_EQ(node.vector(0, kFieldIdSimulationPosition)[0], 1.0f);
    EXPECT_EQ(node.vector(1, kFieldIdSimulationPosition)[0], 0.0f);
    // Without the table the rotation is skipped, but the inner motion still runs: x goes on from 1
    // to 2 and the count stays at 2.
    setMotionPeerOps(nullptr);
    op.apply(node, 0, 1.0f);
    EXPECT_EQ(turned, 2);
    EXPECT_EQ(node.vector(0, kFieldIdSimulationPosition)[0], 2.0f);
}

TEST(MotionOperatorTest, BadOperatorsAreRefused) {
    std::vector<uint8_t> fields;
    const size_t field = particlefile::addFieldNode(fields, uniform(1, 0, 0));
    MotionDesc follow = motion(MOTION_SOURCE_VELOCITY);
    follow.source.kind = 0;
    follow.source.fields = {field};
    MotionDesc physics = motion(MOTION_PHYSICS);
    ForceDesc turbulence = force(FORCE_TURBULENCE, {1, 1});
    physics.forces = {force(FORCE_GRAVITY, {0, -1, 0, 0}), turbulence};
    particlefile::ExprWords words;
    std::string error;
    // Offset 48 is the simulation position, which lies inside the record, so the expression is
    // accepted until its offset is patched.
    ASSERT_TRUE(particlefile::assembleExpression("VECTOR_COPY VECTOR_FIELD 48", &words, &error)) << error;
    MotionDesc expression = motion(MOTION_VELOCITY_EXPRESSION);
    expression.expression = words.words;

    // A row names one stored word to overwrite in a well-formed operator, and a piece of text the
    // refusal must contain, so that a refusal for another reason does not pass.
    struct Case {
        const char* name;
        MotionDesc desc;
        size_t patchAt; // from the operator (0: nothing to patch)
        bool forcePatch; // patch inside the second force
        uint32_t value;
        const char* reason;
    };
    // The patched words go to the finished image, not the descriptor. The force count of 100000
    // needs 400000 bytes of links, far past the end, and an expression offset of kRecordBytes
    // starts reading exactly where the record stops.
    const std::vector<Case> cases = {
        {"kind 11 stored", motion(MOTION_NONE), kMotionKind, false, 11, "outside 0 to 10"},
        {"source slot 9", follow, kMotionSource + kSourceKind, false, 13, "slot 9"},
        {"source kind 21", follow, kMotionSource + kSourceKind, false, 21, "outside 0 to 20"},
        {"source without field", follow, kMotionSource + kSourceField, false, 0, "names no field"},
        {"force kind 17", physics, 0, true, 17, "outside 0 to 16"},
        {"force count past the block", physics, kMotionForceCount, false, 100000, "runs past"},
        {"expression reads past the record", expression, kMotionExpression + 8, false, kRecordBytes, "expression"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = fields;
        const size_t at = particlefile::addMotionOperator(image, c.desc);
        // The unpatched operator must pass first; then the patch alone explains the refusal.
        ASSERT_TRUE(verifyMotionOperator(image.data(), uint32_t(image.size()), int64_t(at), kRecordBytes, &error)) << c.name << ": " << error;
        size_t patchAt = at + c.patchAt;
        if (c.forcePatch) {
            // The second force's link sits 4 bytes behind the first and is relative to its own
            // position, so that position is added back to reach the force.
            int32_t link;
            std::memcpy(&link, image.data() + at + kMotionForces + 4, 4);
            patchAt = at + kMotionForces + 4 + size_t(link) + kForceKind;
        }
        std::memcpy(image.data() + patchAt, &c.value, 4);
        // This row needs two words changed: the kind was just set to a slot source, and the slot
        // number follows here.
        if (std::string(c.name) == "source slot 9")
            std::memcpy(image.data() + at + kMotionSource + kSourceSlot, "\x09\0\0\0", 4);
        // Emptied so that the text searched below comes from this call.
        error.clear();
        EXPECT_FALSE(verifyMotionOperator(image.data(), uint32_t(image.size()), int64_t(at), kRecordBytes, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // Turbulence octaves past the limit.
    turbulence.octaves = kMaxForceOctaves + 1;
    // Replaces both forces, leaving the octave count as the only thing to refuse.
    physics.forces = {turbulence};
    std::vector<uint8_t> image;
    const size_t at = particlefile::addMotionOperator(image, physics);
    EXPECT_FALSE(verifyMotionOperator(image.data(), uint32_t(image.size()), int64_t(at), kRecordBytes, &error));
    // Operators nested past the limit.
    MotionDesc deep = motion(MOTION_NONE);
    // Runs kMaxMotionDepth + 1 times, each pass wrapping the operator built so far in another
    // transform around the innermost MOTION_NONE.
    for (int i = 0; i <= kMaxMotionDepth; ++i)
        deep = motion(MOTION_SPAWN_TRANSFORM, {deep});
    image.clear();
    const size_t deepAt = particlefile::addMotionOperator(image, deep);
    EXPECT_FALSE(verifyMotionOperator(image.data(), uint32_t(image.size()), int64_t(deepAt), kRecordBytes, &error));
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

} // namespace
