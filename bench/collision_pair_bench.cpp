// Convex pair queries against named peers, over the same 1024 seeded overlapping pairs for both
// sides of each comparison. Portal-refinement penetration (cylinder against cylinder, oriented box
// against a 258-vertex hull) against libccd's MPR penetration with support functions over the same
// shapes, the two sides' answers compared before timing; oriented box against oriented box against
// Bullet's box-box detector; capsule against capsule and capsule against box against Bullet's
// GJK/EPA penetration; the triangle-box
// separating-axis test against a plain reference that projects all three vertices on each of the 13
// axes without early structure.
#include <benchmark/benchmark.h>

#include "vxgl/collision/BoxPairQueries.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/ConvexHull.h"
#include "vxgl/collision/HullPairQueries.h"
#include "vxgl/collision/PortalPairQueries.h"
#include "vxgl/collision/SupportCallback.h"
#include "vxgl/collision/TriangleBoxQueries.h"

#include "CollisionImageWriter.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <ccd/ccd.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using vxgl::CollVector;


// Builds one seeded set of shapes and runs the same pair indices through our queries and their
// peers. The shapes are converted once into the form a peer wants: support callbacks over the same
// records for libccd, shape and transform arrays for Bullet. The four portal benchmarks first pass
// through a cached answer check and are skipped with an error if the sides disagree; the others go
// straight to timing. No benchmark here sets an item count, so a reported time covers a whole
// pass: 1.024 ms means 1 microsecond per pair or triangle.
constexpr int kPairs = 1024;

class PairBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override { return std::malloc(size); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 100 bytes at alignment 16 become 115 / 16 * 16 = 112.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    // std::free accepts memory from both malloc and aligned_alloc, so one release path serves both
    // allocation calls.
    void free(void* pointer) override { std::free(pointer); }
};

float uniformIn(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Loops until a draw is long enough to normalise, so callers can rely on a unit vector, as the
// quaternion and cylinder code below needs.
CollVector randomDirection(std::mt19937& rng) {
    std::normal_distribution<float> normal;
    for (;;) {
        const CollVector v(normal(rng), normal(rng), normal(rng), 0.0f);
        const float l = vxgl::length3(v);
        if (l > 1e-3f)
            return vxgl::scale3(v, 1.0f / l);
    }
}

Quaternion randomTurn(std::mt19937& rng) {
    const CollVector axis = randomDirection(rng);
    // A quaternion holds the half angle, so 0 to pi/2 here means turns of 0 to pi, enough for any
    // rotation once the axis may point anywhere. A half angle of 30 degrees gives s = 0.5 and w =
    // 0.866, a turn of 60 degrees.
    const float half = uniformIn(rng, 0.0f, 1.5707963f);
    const float s = std::sin(half);
    return Quaternion(axis.x() * s, axis.y() * s, axis.z() * s, std::cos(half));
}

CollVector nearOrigin(std::mt19937& rng, float extent) {
    return CollVector(uniformIn(rng, -extent, extent), uniformIn(rng, -extent, extent), uniformIn(rng, -extent, extent),
                      0.0f);
}

btVector3 toBt(const CollVector& v) {
    return btVector3(v.x(), v.y(), v.z());
}

// The rotation taking +Y to the axis (the rest axis of capsules and cylinders).
btQuaternion upTo(const CollVector& axis) {
    const btVector3 up(0, 1, 0), a = toBt(axis);
    const btVector3 c = up.cross(a);
    const float d = up.dot(a);
    // With the axis along Y the cross product vanishes and cannot be normalised. The same
    // direction needs no turn; the opposite one takes a half turn about X, which is (1, 0, 0, 0)
    // in Bullet's x, y, z, w order.
    if (c.length2() < 1e-12f)
        return d > 0 ? btQuaternion(0, 0, 0, 1) : btQuaternion(1, 0, 0, 0);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN, hence the clamp. For axis +X the cross product is (0, 0, -1) and the angle 90 degrees,
    // which turns +Y onto +X.
    return btQuaternion(c.normalized(), std::acos(std::fmax(-1.0f, std::fmin(1.0f, d))));
}

btTransform obbTransform(const vxgl::S_COLL_OBB& o) {
    // Bullet reads the nine values row by row and multiplies column vectors, so the box axes have
    // to stand in the columns. Passing them as rows would give the inverse rotation.
    const btMatrix3x3 basis(o.axisX.x(), o.axisY.x(), o.axisZ.x(), o.axisX.y(), o.axisY.y(), o.axisZ.y(), o.axisX.z(),
                            o.axisY.z(), o.axisZ.z());
    return btTransform(basis, toBt(o.centre));
}

// ---- libccd objects: support and centre over the same records ----

void ccdStore(ccd_vec3_t* out, const CollVector& v) {
    ccdVec3Set(out, v.x(), v.y(), v.z());
}
// Narrows to float whatever real type libccd was built with, so the support functions compute in
// the same precision as the shape records.
CollVector ccdLoad(const ccd_vec3_t* v) {
    return CollVector(float(ccdVec3X(v)), float(ccdVec3Y(v)), float(ccdVec3Z(v)), 0.0f);
}

// Splits the direction into a part along the axis, which picks the cap, and a part across it,
// which picks the point on the rim. For a cylinder at the origin along Y with half height 0.5 and
// radius 0.3, direction (3, 1, 4) gives g = 1, side (3, 0, 4) of length 5 and the point (0.18,
// 0.5, 0.24). The axis must have unit length.
void ccdCylinderSupport(const void* object, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    const auto* c = static_cast<const vxgl::S_COLL_CYLINDER*>(object);
    const CollVector d = ccdLoad(dir);
    const float g = vxgl::dot3(c->axis, d);
    CollVector p = vxgl::addScaled4(c->centre, c->axis, g > 0 ? c->halfHeight : -c->halfHeight);
    const CollVector side = vxgl::sub3(d, vxgl::scale3(c->axis, g));
    const float l = vxgl::length3(side);
    // A direction along the axis has no sideways part to divide by. The cap's centre is then as
    // far along it as any rim point, so it is a valid answer.
    if (l > 1e-6f)
        p = vxgl::addScaled4(p, side, c->radius / l);
    ccdStore(out, p);
}
void ccdCylinderCentre(const void* object, ccd_vec3_t* out) {
    ccdStore(out, static_cast<const vxgl::S_COLL_CYLINDER*>(object)->centre);
}

// Chooses a corner by the sign of the direction along each box axis. With world-aligned axes and
// half extents (1, 0.5, 0.3), direction (0.2, -3, 0) gives the offset (1, -0.5, -0.3); a zero
// component takes the negative side, which is equally far.
void ccdObbSupport(const void* object, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    const auto* o = static_cast<const vxgl::S_COLL_OBB*>(object);
    const CollVector d = ccdLoad(dir);
    CollVector p = o->centre;
    p = vxgl::addScaled4(p, o->axisX, vxgl::dot3(o->axisX, d) > 0 ? o->halfExtents.x() : -o->halfExtents.x());
    p = vxgl::addScaled4(p, o->axisY, vxgl::dot3(o->axisY, d) > 0 ? o->halfExtents.y() : -o->halfExtents.y());
    p = vxgl::addScaled4(p, o->axisZ, vxgl::dot3(o->axisZ, d) > 0 ? o->halfExtents.z() : -o->halfExtents.z());
    ccdStore(out, p);
}
void ccdObbCentre(const void* object, ccd_vec3_t* out) {
    ccdStore(out, static_cast<const vxgl::S_COLL_OBB*>(object)->centre);
}

// The hull in its own frame, placed by a rotation and a translation; the support scans every vertex.
struct CcdHull {
    std::vector<CollVector> vertices;
    // Rows 0 to 2 hold the rotated axes and row 3 the translation, so points multiply from the
    // left as row vectors.
    Matrix4 transform;
};
void ccdHullSupport(const void* object, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    const auto* h = static_cast<const CcdHull*>(object);
    const CollVector d = ccdLoad(dir);
    CollVector local;
    // Takes the direction into the hull's frame by dotting it with the matrix rows, which is the
    // inverse rotation. This holds because the matrix is a pure rotation and translation; a scaled
    // one would need a different step.
    for (int c = 0; c < 3; ++c)
        vxgl::getComponent(local, c) = d.x() * h->transform.at(c, 0) + d.y() * h->transform.at(c, 1) +
                                       d.z() * h->transform.at(c, 2);
    float best = -3.4e38f;
    // Reading the front element requires at least one vertex.
    CollVector pick = h->vertices.front();
    for (const CollVector& v : h->vertices) {
        const float k = vxgl::dot3(v, local);
        if (k > best) {
            best = k;
            pick = v;
        }
    }
    CollVector world;
    // Brings the chosen vertex back to world space, this time adding the translation, which the
    // direction above must not receive.
    for (int c = 0; c < 3; ++c)
        vxgl::getComponent(world, c) = pick.x() * h->transform.at(0, c) + pick.y() * h->transform.at(1, c) +
                                       pick.z() * h->transform.at(2, c) + h->transform.at(3, c);
    ccdStore(out, world);
}
// The frame's origin lies inside the hull because the vertices form a sphere around it. Portal
// refinement needs an interior point here to aim its first ray.
void ccdHullCentre(const void* object, ccd_vec3_t* out) {
    const auto* h = static_cast<const CcdHull*>(object);
    ccdVec3Set(out, h->transform.at(3, 0), h->transform.at(3, 1), h->transform.at(3, 2));
}

// The callbacks cast their void pointer without a check, so the objects later passed to libccd
// must come in the order of the callbacks given here. CCD_INIT has to run first, since it resets
// the fields set after it.
ccd_t ccdPairOf(ccd_support_fn s1, ccd_center_fn c1, ccd_support_fn s2, ccd_center_fn c2) {
    ccd_t ccd;
    CCD_INIT(&ccd);
    ccd.support1 = s1;
    ccd.center1 = c1;
    ccd.support2 = s2;
    ccd.center2 = c2;
    ccd.mpr_tolerance = 0.0002;
    return ccd;
}

// ---- fixtures ----

struct PairBenchShapes {
    // Declared first, so it is ready before the hull data is allocated from it and is destroyed
    // after the other members.
    PairBenchHeap heap;
    std::vector<vxgl::S_COLL_CYLINDER> cylA, cylB;
    std::vector<vxgl::S_COLL_CAPSULE> capA, capB;
    std::vector<vxgl::S_COLL_OBB> boxA, boxB;
    std::vector<vxgl::S_COLL_CONVEX_HULL> hulls;
    // Runs parallel to hulls: entry i has the same vertices and the same transform in both.
    std::vector<CcdHull> ccdHulls;
    std::vector<vxgl::S_COLL_TRIANGLE> triangles;
    vxgl::S_COLL_BOUNDS cube{CollVector(1, 1, 1, 0), CollVector(-1, -1, -1, 0)};
    vxgl::CPolytopeResource* hullData = nullptr;

    PairBenchShapes() {
        // One generator feeds all the shapes, so adding, removing or reordering a draw changes
        // each shape drawn after it, and timings from before and after are then no longer over the
        // same pairs.
        std::mt19937 rng(424242u);
        auto cylinder = [&](float spread) {
            vxgl::S_COLL_CYLINDER c;
            vxgl::initCylinder(c, nearOrigin(rng, spread), randomDirection(rng), uniformIn(rng, 0.4f, 1.0f),
                               uniformIn(rng, 0.3f, 0.7f));
            return c;
        };
        auto box = [&](float spread) {
            vxgl::S_COLL_OBB o;
            vxgl::initObbFromQuaternion(o, nearOrigin(rng, spread), randomTurn(rng),
                                        CollVector(uniformIn(rng, 0.3f, 1), uniformIn(rng, 0.3f, 1),
                                                   uniformIn(rng, 0.3f, 1), 0));
            return o;
        };
        for (int i = 0; i < kPairs; ++i) {
            cylA.push_back(cylinder(0.4f));
            cylB.push_back(cylinder(0.4f));
            vxgl::S_COLL_CAPSULE a, b;
            // A capsule carries the cylinder's fields as its base, so assigning through the base
            // reference fills in centre, axis, half height and radius.
            static_cast<vxgl::S_COLL_CYLINDER&>(a) = cylinder(0.4f);
            static_cast<vxgl::S_COLL_CYLINDER&>(b) = cylinder(0.4f);
            capA.push_back(a);
            capB.push_back(b);
            boxA.push_back(box(0.4f));
            boxB.push_back(box(0.4f));
            vxgl::S_COLL_TRIANGLE t;
            // Corners lie within 1 of a centre that itself reaches 1.6, so a triangle may cut the
            // cube of half size 1 or miss it. With centre x = 1.6 and corner offsets of -0.5 or
            // more, x starts at 1.1 and the triangle lies outside.
            const CollVector c = nearOrigin(rng, 1.6f);
            vxgl::initTriangle(t, vxgl::add3(c, nearOrigin(rng, 1.0f)), vxgl::add3(c, nearOrigin(rng, 1.0f)),
                               vxgl::add3(c, nearOrigin(rng, 1.0f)));
            triangles.push_back(t);
        }
        // A 258-vertex geodesic sphere of radius 1 for the hull.
        std::vector<nerithcollision::HullPoint> points;
        std::vector<uint16_t> faces;
        nerithcollision::buildGeodesicSphere(8, points, faces);
        std::vector<uint8_t> image;
        nerithcollision::buildHullImage(points, faces, false, image);
        hullData = vxgl::createPolytopeFromImage(image.data(), image.size(), &heap);
        if (hullData == nullptr)
            std::abort();
        // A second loop, because the hull records need hullData, which exists only after the image
        // has been loaded.
        for (int i = 0; i < kPairs; ++i) {
            vxgl::S_COLL_CONVEX_HULL h{};
            vxgl::initConvexHullFromData(h, *hullData);
            const CollVector t = nearOrigin(rng, 0.5f);
            Matrix4::composeRotationTranslation(&h.transform, randomTurn(rng), Vector3(t.x(), t.y(), t.z()));
            hulls.push_back(h);
            CcdHull c;
            for (uint32_t v = 0; v < hullData->vertexCount(); ++v)
                c.vertices.push_back(hullData->vertex(v));
            // Copying the finished matrix, rather than drawing a second one, is what keeps
            // libccd's hull in the same place as ours.
            c.transform = h.transform;
            ccdHulls.push_back(std::move(c));
        }
    }

};

// Must be first called outside a timed loop, as the benchmarks do, because that call builds all
// the shapes.
PairBenchShapes& pairShapes() {
    static PairBenchShapes shapes;
    return shapes;
}

// ---- portal refinement against libccd ----

// Before any timing, both sides answer every pair and must agree: the same overlap verdict for every
// pair, and for every touching pair a finite, non-negative depth with a normal in the hemisphere of
// libccd's direction. The two refinements restart differently, so their contacts are not the same
// point: the check holds each side to the same question, not to the other's arithmetic. Returns an
// empty string or what disagreed.
template <class Ours, class Peer> std::string comparePortalAnswers(Ours ours, Peer peer) {
    for (int i = 0; i < kPairs; ++i) {
        CollVector a, b, n;
        const bool touching = ours(i, a, b, n);
        ccd_real_t depth;
        ccd_vec3_t dir, pos;
        const bool peerTouching = peer(i, &depth, &dir, &pos);
        const std::string pair = "pair " + std::to_string(i) + ": ";
        // This comparison comes before any use of the peer's outputs: libccd fills in depth and
        // direction only for an overlapping pair, so they are read only once both sides report
        // contact.
        if (touching != peerTouching)
            return pair + "overlap verdicts differ";
        if (!touching)
            continue;
        // Our side reports no depth number; it is the distance between the two contact points. A
        // length cannot be negative, so only libccd's depth needs the sign test.
        const float ourDepth = vxgl::length3(vxgl::sub3(b, a));
        if (!std::isfinite(ourDepth) || !std::isfinite(float(depth)) || depth < 0)
            return pair + "depth not finite or negative";
        // Written as a negated greater-than so that a NaN normal fails too. Both sides must
        // receive the shapes in the same order, or the normals would come out opposed.
        if (!(vxgl::dot3(n, ccdLoad(&dir)) > 0.0f))
            return pair + "normals point apart";
    }
    return {};
}

bool portalAnswersAgree(benchmark::State& state, const std::string& disagreement) {
    if (disagreement.empty())
        return true;
    // Marks the run as failed but does not leave the benchmark, so callers have to return at once
    // when this function yields false.
    state.SkipWithError(disagreement.c_str());
    return false;
}

// The lambda runs once, on the first call, and its result is kept. Our benchmark and libccd's
// share it, so the check is neither repeated nor timed.
const std::string& cylinderPairDisagreement() {
    static const std::string result = [] {
        auto& s = pairShapes();
        const ccd_t ccd = ccdPairOf(ccdCylinderSupport, ccdCylinderCentre, ccdCylinderSupport, ccdCylinderCentre);
        return comparePortalAnswers(
            [&](int i, CollVector& a, CollVector& b, CollVector& n) {
                return vxgl::getPenetration(a, b, s.cylA[i], s.cylB[i], &n);
            },
            [&](int i, ccd_real_t* depth, ccd_vec3_t* dir, ccd_vec3_t* pos) {
                // libccd returns 0 for overlapping shapes and -1 otherwise, the reverse of a truth
                // value, hence the comparison with 0.
                return ccdMPRPenetration(&s.cylA[i], &s.cylB[i], &ccd, depth, dir, pos) == 0;
            });
    }();
    return result;
}

const std::string& boxHullPairDisagreement() {
    static const std::string result = [] {
        auto& s = pairShapes();
        // The box is the first shape and the hull the second, matching the argument order of both
        // queries below.
        const ccd_t ccd = ccdPairOf(ccdObbSupport, ccdObbCentre, ccdHullSupport, ccdHullCentre);
        return comparePortalAnswers(
            [&](int i, CollVector& a, CollVector& b, CollVector& n) {
                return vxgl::getPenetration(a, b, s.boxA[i], s.hulls[i], &n);
            },
            [&](int i, ccd_real_t* depth, ccd_vec3_t* dir, ccd_vec3_t* pos) {
                return ccdMPRPenetration(&s.boxA[i], &s.ccdHulls[i], &ccd, depth, dir, pos) == 0;
            });
    }();
    return result;
}

void BM_MprPenetrationCylinderCylinder(benchmark::State& state) {
    auto& s = pairShapes();
    if (!portalAnswersAgree(state, cylinderPairDisagreement()))
        return;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            // The normal is requested as well, so our side does work comparable to libccd, which
            // always produces a direction.
            CollVector a, b, n;
            benchmark::DoNotOptimize(vxgl::getPenetration(a, b, s.cylA[i], s.cylB[i], &n));
            benchmark::DoNotOptimize(a);
        }
}
BENCHMARK(BM_MprPenetrationCylinderCylinder);

void BM_CcdMprPenetrationCylinderCylinder(benchmark::State& state) {
    auto& s = pairShapes();
    if (!portalAnswersAgree(state, cylinderPairDisagreement()))
        return;
    // Set up once outside the loop, so filling in the callbacks does not count towards libccd's
    // time.
    const ccd_t ccd = ccdPairOf(ccdCylinderSupport, ccdCylinderCentre, ccdCylinderSupport, ccdCylinderCentre);
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            ccd_real_t depth;
            ccd_vec3_t dir, pos;
            benchmark::DoNotOptimize(ccdMPRPenetration(&s.cylA[i], &s.cylB[i], &ccd, &depth, &dir, &pos));
            benchmark::DoNotOptimize(depth);
        }
}
BENCHMARK(BM_CcdMprPenetrationCylinderCylinder);

void BM_MprPenetrationBoxHull(benchmark::State& state) {
    auto& s = pairShapes();
    if (!portalAnswersAgree(state, boxHullPairDisagreement()))
        return;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            CollVector a, b, n;
            benchmark::DoNotOptimize(vxgl::getPenetration(a, b, s.boxA[i], s.hulls[i], &n));
            benchmark::DoNotOptimize(a);
        }
}
BENCHMARK(BM_MprPenetrationBoxHull);

void BM_CcdMprPenetrationBoxHull(benchmark::State& state) {
    auto& s = pairShapes();
    if (!portalAnswersAgree(state, boxHullPairDisagreement()))
        return;
    const ccd_t ccd = ccdPairOf(ccdObbSupport, ccdObbCentre, ccdHullSupport, ccdHullCentre);
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            ccd_real_t depth;
            ccd_vec3_t dir, pos;
            benchmark::DoNotOptimize(ccdMPRPenetration(&s.boxA[i], &s.ccdHulls[i], &ccd, &depth, &dir, &pos));
            benchmark::DoNotOptimize(depth);
        }
}
BENCHMARK(BM_CcdMprPenetrationBoxHull);

// ---- box and capsule pairs against Bullet ----

void BM_ObbObbPenetration(benchmark::State& state) {
    auto& s = pairShapes();
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            CollVector a, b, n;
            benchmark::DoNotOptimize(vxgl::getPenetration(a, b, s.boxA[i], s.boxB[i], &n));
            benchmark::DoNotOptimize(a);
        }
}
BENCHMARK(BM_ObbObbPenetration);

// Reads the shared shapes, so entry i here is the same pair that our box benchmark times. The two
// benchmarks that use this type each keep their own static copy.
struct BulletBoxes {
    std::vector<btBoxShape> a, b;
    std::vector<btTransform> ta, tb;
    BulletBoxes() {
        auto& s = pairShapes();
        a.reserve(kPairs);
        b.reserve(kPairs);
        for (int i = 0; i < kPairs; ++i) {
            a.emplace_back(toBt(s.boxA[i].halfExtents));
            b.emplace_back(toBt(s.boxB[i].halfExtents));
            // Bullet shrinks a box's core by its margin; with a margin of 0 the core is the full
            // box.
            a.back().setMargin(0);
            b.back().setMargin(0);
            ta.push_back(obbTransform(s.boxA[i]));
            tb.push_back(obbTransform(s.boxB[i]));
        }
    }
};

void BM_BulletBoxBoxDetector(benchmark::State& state) {
    static BulletBoxes boxes;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            // The detector is bound to one pair of shapes, so it is made anew for each pair and
            // its construction is part of the measured time.
            btBoxBoxDetector detector(&boxes.a[i], &boxes.b[i]);
            btDiscreteCollisionDetectorInterface::ClosestPointInput input;
            input.m_transformA = boxes.ta[i];
            input.m_transformB = boxes.tb[i];
            // Collects the contacts the detector reports but keeps only the one with the smallest
            // distance, the deepest.
            btPointCollector output;
            detector.getClosestPoints(input, output, nullptr);
            benchmark::DoNotOptimize(output.m_distance);
        }
}
BENCHMARK(BM_BulletBoxBoxDetector);

void BM_CapsuleCapsulePenetration(benchmark::State& state) {
    auto& s = pairShapes();
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            CollVector a, b, n;
            benchmark::DoNotOptimize(vxgl::getPenetration(a, b, s.capA[i], s.capB[i], &n));
            benchmark::DoNotOptimize(a);
        }
}
BENCHMARK(BM_CapsuleCapsulePenetration);

void BM_ObbCapsulePenetration(benchmark::State& state) {
    auto& s = pairShapes();
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            // Pairs boxA with capB, the same combination that the Bullet box and capsule benchmark
            // uses.
            CollVector a, b, n;
            benchmark::DoNotOptimize(vxgl::getPenetration(a, b, s.boxA[i], s.capB[i], &n));
            benchmark::DoNotOptimize(a);
        }
}
BENCHMARK(BM_ObbCapsulePenetration);

struct BulletCapsules {
    std::vector<btCapsuleShape> a, b;
    std::vector<btTransform> ta, tb;
    BulletCapsules() {
        auto& s = pairShapes();
        a.reserve(kPairs);
        b.reserve(kPairs);
        for (int i = 0; i < kPairs; ++i) {
            // Bullet's capsule height is the distance between the two sphere centres, without the
            // round ends, so it is twice the half height: 0.5 becomes 1.0 whatever the radius.
            a.emplace_back(s.capA[i].radius, 2 * s.capA[i].halfHeight);
            b.emplace_back(s.capB[i].radius, 2 * s.capB[i].halfHeight);
            ta.emplace_back(upTo(s.capA[i].axis), toBt(s.capA[i].centre));
            tb.emplace_back(upTo(s.capB[i].axis), toBt(s.capB[i].centre));
        }
    }
};

void BM_BulletGjkEpaCapsuleCapsule(benchmark::State& state) {
    static BulletCapsules capsules;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            btGjkEpaSolver2::sResults results;
            // The vector (1, 0, 0) is only the starting guess for the search; using the same one
            // for every pair keeps the runs repeatable.
            benchmark::DoNotOptimize(btGjkEpaSolver2::Penetration(&capsules.a[i], capsules.ta[i], &capsules.b[i],
                                                                 capsules.tb[i], btVector3(1, 0, 0), results));
            benchmark::DoNotOptimize(results.distance);
        }
}
BENCHMARK(BM_BulletGjkEpaCapsuleCapsule);

void BM_BulletGjkEpaBoxCapsule(benchmark::State& state) {
    static BulletBoxes boxes;
    static BulletCapsules capsules;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i) {
            btGjkEpaSolver2::sResults results;
            benchmark::DoNotOptimize(btGjkEpaSolver2::Penetration(&boxes.a[i], boxes.ta[i], &capsules.b[i],
                                                                 capsules.tb[i], btVector3(1, 0, 0), results));
            benchmark::DoNotOptimize(results.distance);
        }
}
BENCHMARK(BM_BulletGjkEpaBoxCapsule);

// ---- triangle-box separating axes against a plain reference ----

// Every one of the 13 axes built explicitly, all three vertices and the box radius projected on it.
bool plainTriangleBoxOverlap(const vxgl::S_COLL_BOUNDS& box, const vxgl::S_COLL_TRIANGLE& t) {
    // Everything is moved so that the box centre is the origin. The box then projects onto any
    // axis as the interval from -r to r, and one radius per axis is enough.
    const CollVector c = vxgl::scale3(vxgl::add3(box.max, box.min), 0.5f);
    const CollVector h = vxgl::sub3(box.max, c);
    const CollVector v[3] = {vxgl::sub3(t.vertex[0], c), vxgl::sub3(t.vertex[1], c), vxgl::sub3(t.vertex[2], c)};
    const CollVector e[3] = {vxgl::sub3(v[1], v[0]), vxgl::sub3(v[2], v[1]), vxgl::sub3(v[0], v[2])};
    const CollVector unit[3] = {CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0)};
    CollVector axes[13];
    int count = 0;
    for (const CollVector& u : unit)
        axes[count++] = u;
    // The triangle's normal, the fourth axis after the three box normals. The nine edge products
    // that follow bring the count to 3 + 1 + 9 = 13, the size of the array.
    axes[count++] = vxgl::cross(e[0], e[1]);
    for (const CollVector& edge : e)
        for (const CollVector& u : unit)
            axes[count++] = vxgl::cross(edge, u);
    bool overlap = true;
    for (const CollVector& a : axes) {
        const float p0 = vxgl::dot3(v[0], a), p1 = vxgl::dot3(v[1], a), p2 = vxgl::dot3(v[2], a);
        // The axes are not normalised: r and the vertex projections grow by the same factor, so
        // the comparison is unaffected. An edge parallel to a box axis gives a zero axis, where
        // all values are 0 and no separation is found.
        const float r = h.x() * std::fabs(a.x()) + h.y() * std::fabs(a.y()) + h.z() * std::fabs(a.z());
        const float lo = std::fmin(p0, std::fmin(p1, p2)), hi = std::fmax(p0, std::fmax(p1, p2));
        // Strict comparisons let touching count as overlap. A triangle spanning x from 1.1 to 1.5
        // against a half extent of 1 gives lo = 1.1 > r = 1 and is separated, yet the loop still
        // projects onto the remaining axes.
        overlap = overlap && !(lo > r || hi < -r);
    }
    return overlap;
}

void BM_TriangleBoxSat(benchmark::State& state) {
    auto& s = pairShapes();
    for (auto _ : state)
        for (const vxgl::S_COLL_TRIANGLE& t : s.triangles)
            benchmark::DoNotOptimize(vxgl::testOverlap(s.cube, t));
}
BENCHMARK(BM_TriangleBoxSat);

// Walks the same triangles and cube as the benchmark above, so the difference in time comes from
// the test itself.
void BM_PlainTriangleBoxSat(benchmark::State& state) {
    auto& s = pairShapes();
    for (auto _ : state)
        for (const vxgl::S_COLL_TRIANGLE& t : s.triangles)
            benchmark::DoNotOptimize(plainTriangleBoxOverlap(s.cube, t));
}
BENCHMARK(BM_PlainTriangleBoxSat);

} // namespace

BENCHMARK_MAIN();
