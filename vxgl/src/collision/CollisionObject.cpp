// Collision objects and the shape operation table.
#include "vxgl/collision/CollisionObject.h"

#include <cstring>
#include <new>

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/ConvexHull.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/HeightFieldQuery.h"
#include "vxgl/collision/HeightFieldRayCast.h"
#include "vxgl/collision/MeshRayCast.h"
#include "vxgl/collision/RayRoutines.h"
#include "vxgl/collision/ShapeRayCast.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace vxgl {

namespace {

// Wraps one shape record of any kind in a shared, lockable object and routes each operation
// through a table indexed by operation and shape kind. Setters change the record under the
// object's lock and then tell the broad phase, if there is one, that the object moved. Queries
// about the shape copy the record under the lock and compute on the copy, so a slow ray cast
// doesn't hold up writers. Objects are built in storage supplied by the caller, hold a reference
// to hull, mesh or height field data, and return their storage to their pool when destroyed.
template <class T> T& as(void* shape) {
    return *static_cast<T*>(shape);
}
template <class T> const T& as(const void* shape) {
    return *static_cast<const T*>(shape);
}

// An ordered comparison: NaN counts as 1.0 and is skipped like it.
bool differsFromOne(float v) {
    return v < 1.0f || v > 1.0f;
}

// The first of x, y, z that is not 1.0, or 1.0.
float firstScaleFactor(const CollVector& v) {
    if (differsFromOne(v.x()))
        return v.x();
    if (differsFromOne(v.y()))
        return v.y();
    if (differsFromOne(v.z()))
        return v.z();
    return 1.0f;
}

// Looks at x and falls back to z when x is 1.0 or NaN; y is left out because it drives the height.
// (1, 5, 2) gives 2.
float radialFactor(const CollVector& v) {
    return differsFromOne(v.x()) ? v.x() : v.z();
}

// --- Row 0: position ---

// Kinds 0 to 3 keep their centre first, so one function serves them all.
void positionCentre(CollVector& out, const void* shape) {
    out = as<CollVector>(shape);
}
void positionTriangle(CollVector& out, const void* shape) {
    getTriangleCentroid(out, as<S_COLL_TRIANGLE>(shape));
}
// Hulls and meshes keep their matrix first.
void positionTransform(CollVector& out, const void* shape) {
    getMatrixTranslation(out, as<Matrix4>(shape));
}
void positionHeightField(CollVector& out, const void* shape) {
    getHeightFieldCentre(out, as<S_COLL_HEIGHT_FIELD>(shape));
}

// --- Row 1: set position ---

void setCentre(void* shape, const CollVector& p) {
    as<CollVector>(shape) = withW(p, 0.0f);
}
// Shifts all corners by the distance from the centroid to p: with the centroid at (1, 0, 0) and p
// = (4, 0, 0) each corner moves by 3 in x. Each corner keeps its own w, and the plane is computed
// again because its d depends on the position.
void setTrianglePosition(void* shape, const CollVector& p) {
    S_COLL_TRIANGLE& t = as<S_COLL_TRIANGLE>(shape);
    CollVector c;
    getTriangleCentroid(c, t);
    const CollVector d = sub3(p, c);
    for (CollVector& v : t.vertex)
        v = add3(v, d, v.w());
    computeTrianglePlane(t);
}
// The translation sits in row 3 of the matrix, and its w of 1 keeps the matrix affine. Rotation
// and scale rows are not touched.
void setTransformPosition(void* shape, const CollVector& p) {
    as<Matrix4>(shape).row(3) = Vector4(p.x(), p.y(), p.z(), 1.0f);
}
void setHeightFieldPositionRow(void* shape, const CollVector& p) {
    setHeightFieldPosition(as<S_COLL_HEIGHT_FIELD>(shape), p);
}

// --- Row 2: scale ---

void scaleObb(CollVector& out, const void* shape) {
    out = as<S_COLL_OBB>(shape).halfExtents;
}
void scaleSphere(CollVector& out, const void* shape) {
    const float r = as<S_COLL_SPHERE>(shape).radius;
    out = CollVector(r, r, r, 0.0f);
}
// Also serves capsules, so a capsule record must hold its radius and half height where a cylinder
// does.
void scaleCylinder(CollVector& out, const void* shape) {
    const S_COLL_CYLINDER& c = as<S_COLL_CYLINDER>(shape);
    out = CollVector(c.radius, c.halfHeight, c.radius, 0.0f);
}
// A triangle stores no scale, so it reports 1 on all axes whatever was applied to it before.
void scaleTriangleRow(CollVector& out, const void*) {
    out = CollVector(1.0f, 1.0f, 1.0f, 0.0f);
}
void scaleHull(CollVector& out, const void* shape) {
    as<S_COLL_CONVEX_HULL>(shape).getHalfExtents(out);
}
void scaleMesh(CollVector& out, const void* shape) {
    out = getMeshScale(as<S_COLL_MESH>(shape));
}
void scaleHeightField(CollVector& out, const void* shape) {
    getHeightFieldScale(out, as<S_COLL_HEIGHT_FIELD>(shape));
}

// --- Rows 3 and 4: set and multiply scale ---

void setScaleObb(void* shape, const CollVector& v) {
    as<S_COLL_OBB>(shape).halfExtents = v;
}
// Takes the first component that is not 1.0: (1, 3, 1) sets the radius to 3, while (1, 1, 1)
// leaves it as it is.
void setScaleSphere(void* shape, const CollVector& v) {
    if (differsFromOne(v.x()) || differsFromOne(v.y()) || differsFromOne(v.z()))
        as<S_COLL_SPHERE>(shape).radius = firstScaleFactor(v);
}
// Replaces both sizes: (1, 2, 1) gives radius 1 and half height 2.
void setScaleCylinder(void* shape, const CollVector& v) {
    S_COLL_CYLINDER& c = as<S_COLL_CYLINDER>(shape);
    c.radius = radialFactor(v);
    c.halfHeight = v.y();
}
// Stands in both the set and the multiply row, so for triangles setting a scale works on the
// current corners just as multiplying does.
void scaleTriangleBy(void* shape, const CollVector& v) {
    scaleTriangle(as<S_COLL_TRIANGLE>(shape), v);
}
void noScale(void*, const CollVector&) {}
void multiplyScaleObb(void* shape, const CollVector& v) {
    CollVector& e = as<S_COLL_OBB>(shape).halfExtents;
    e = CollVector(e.x() * v.x(), e.y() * v.y(), e.z() * v.z(), e.w() * v.w());
}
// The factor is 1.0 when no component differs from it, which leaves the radius unchanged.
void multiplyScaleSphere(void* shape, const CollVector& v) {
    as<S_COLL_SPHERE>(shape).radius *= firstScaleFactor(v);
}
void multiplyScaleCylinder(void* shape, const CollVector& v) {
    S_COLL_CYLINDER& c = as<S_COLL_CYLINDER>(shape);
    c.radius *= radialFactor(v);
    c.halfHeight *= v.y();
}
void multiplyScaleHull(void* shape, const CollVector& v) {
    as<S_COLL_CONVEX_HULL>(shape).multiplyScale(v);
}
void multiplyScaleMesh(void* shape, const CollVector& v) {
    multiplyMeshScale(as<S_COLL_MESH>(shape), v);
}
void multiplyScaleHeightField(void* shape, const CollVector& v) {
    multiplyHeightFieldScale(as<S_COLL_HEIGHT_FIELD>(shape), v);
}

// --- Row 5: rotation ---

void rotateObb(void* shape, const Quaternion& q) {
    setObbRotation(as<S_COLL_OBB>(shape), q);
}
void rotateCylinder(void* shape, const Quaternion& q) {
    setCylinderRotation(as<S_COLL_CYLINDER>(shape), q);
}
void rotateTriangle(void* shape, const Quaternion& q) {
    setTriangleRotation(as<S_COLL_TRIANGLE>(shape), q);
}
void rotateHull(void* shape, const Quaternion& q) {
    as<S_COLL_CONVEX_HULL>(shape).setRotation(q);
}
void rotateMesh(void* shape, const Quaternion& q) {
    setMeshRotation(as<S_COLL_MESH>(shape), q);
}
// Used for spheres and height fields. CCollisionObject still remembers the rotation it was given,
// so getRotation returns it although the shape has not turned.
void noRotation(void*, const Quaternion&) {}

// --- Row 6: point tests ---

bool containsObb(const void* shape, const CollVector& p) {
    return isInsideObb(as<S_COLL_OBB>(shape), p);
}
bool containsSphere(const void* shape, const CollVector& p) {
    return isInsideSphere(as<S_COLL_SPHERE>(shape), p);
}
bool containsCylinder(const void* shape, const CollVector& p) {
    return isInsideCylinder(as<S_COLL_CYLINDER>(shape), p);
}
bool containsCapsule(const void* shape, const CollVector& p) {
    return isInsideCapsule(as<S_COLL_CAPSULE>(shape), p);
}
bool containsTriangle(const void* shape, const CollVector& p) {
    return isOnTriangle(as<S_COLL_TRIANGLE>(shape), p);
}
bool containsHull(const void* shape, const CollVector& p) {
    return as<S_COLL_CONVEX_HULL>(shape).containsPoint(p);
}
bool containsMesh(const void* shape, const CollVector& p) {
    return meshContainsPoint(as<S_COLL_MESH>(shape), p);
}
bool containsHeightField(const void* shape, const CollVector& p) {
    return heightFieldContainsPoint(as<S_COLL_HEIGHT_FIELD>(shape), p);
}

// --- Row 7: bounds ---

void boundsObb(S_COLL_BOUNDS& out, const void* shape) {
    getObbBounds(as<S_COLL_OBB>(shape), out);
}
void boundsSphere(S_COLL_BOUNDS& out, const void* shape) {
    getSphereBounds(as<S_COLL_SPHERE>(shape), out);
}
void boundsCylinder(S_COLL_BOUNDS& out, const void* shape) {
    getCylinderBounds(as<S_COLL_CYLINDER>(shape), out);
}
void boundsCapsule(S_COLL_BOUNDS& out, const void* shape) {
    getCapsuleBounds(as<S_COLL_CAPSULE>(shape), out);
}
void boundsTriangle(S_COLL_BOUNDS& out, const void* shape) {
    getTriangleBounds(as<S_COLL_TRIANGLE>(shape), out);
}
void boundsHull(S_COLL_BOUNDS& out, const void* shape) {
    as<S_COLL_CONVEX_HULL>(shape).getBounds(out);
}
void boundsMesh(S_COLL_BOUNDS& out, const void* shape) {
    out = getMeshBounds(as<S_COLL_MESH>(shape));
}
void boundsHeightField(S_COLL_BOUNDS& out, const void* shape) {
    getHeightFieldBounds(as<S_COLL_HEIGHT_FIELD>(shape), out);
}

// --- Row 8: rays ---

bool castObb(CollVector& point, CollVector& normal, const void* shape, const S_COLL_RAY& ray, const void*) {
    return rayCastObb(point, normal, as<S_COLL_OBB>(shape), ray);
}
bool castSphere(CollVector& point, CollVector& normal, const void* shape, const S_COLL_RAY& ray, const void*) {
    return rayCastSphere(point, normal, as<S_COLL_SPHERE>(shape), ray);
}
bool castCylinder(CollVector& point, CollVector& normal, const void* shape, const S_COLL_RAY& ray, const void*) {
    return rayCastCylinder(point, normal, as<S_COLL_CYLINDER>(shape), ray);
}
bool castCapsule(CollVector& point, CollVector& normal, const void* shape, const S_COLL_RAY& ray, const void*) {
    return rayCastCapsule(point, normal, as<S_COLL_CAPSULE>(shape), ray);
}
bool castTriangle(CollVector& point, CollVector& normal, const void* shape, const S_COLL_RAY& ray, const void*) {
    return rayCastTriangle(point, normal, as<S_COLL_TRIANGLE>(shape), ray);
}
bool castHull(CollVector& point, CollVector& normal, const void* shape, const S_COLL_RAY& ray, const void*) {
    return rayCastHull(point, normal, as<S_COLL_CONVEX_HULL>(shape), ray);
}
// The untyped options are read here as bytes, whereas the height field cast reads them as
// S_COLL_HF_RAY_OPTIONS and the other kinds ignore them. A caller has to pass what fits the
// shape's kind.
bool castMesh(CollVector& point, CollVector& normal, const void* shape, const S_COLL_RAY& ray, const void* options) {
    return rayCastMesh(point, normal, as<S_COLL_MESH>(shape), ray, static_cast<const uint8_t*>(options));
}
bool castHeightField(CollVector& point, CollVector& normal, const void* shape, const S_COLL_RAY& ray,
                     const void* options) {
    // Every cast is noted before it runs and a hit once more afterwards, so the two notes together
    // relate hits to casts.
    noteHeightFieldUse(HeightFieldUse::Ray);
    const bool hit = rayCastHeightField(point, normal, as<S_COLL_HEIGHT_FIELD>(shape), ray,
                                        static_cast<const S_COLL_HF_RAY_OPTIONS*>(options));
    if (hit)
        noteHeightFieldUse(HeightFieldUse::RayHit);
    return hit;
}

// The outer order is the operation, the inner one the shape kind. Each row must list its functions
// in the order of the CollShapeKind values, because the kind is used directly as the index; a new
// kind needs an entry in all nine rows. Setting a scale does nothing for hulls, meshes and height
// fields, though multiplying one works for them.
const S_COLL_SHAPE_OPERATIONS kShapeOperations = {
    {positionCentre, positionCentre, positionCentre, positionCentre, positionTriangle, positionTransform,
     positionTransform, positionHeightField},
    {setCentre, setCentre, setCentre, setCentre, setTrianglePosition, setTransformPosition, setTransformPosition,
     setHeightFieldPositionRow},
    {scaleObb, scaleSphere, scaleCylinder, scaleCylinder, scaleTriangleRow, scaleHull, scaleMesh, scaleHeightField},
    {setScaleObb, setScaleSphere, setScaleCylinder, setScaleCylinder, scaleTriangleBy, noScale, noScale, noScale},
    {multiplyScaleObb, multiplyScaleSphere, multiplyScaleCylinder, multiplyScaleCylinder, scaleTriangleBy,
     multiplyScaleHull, multiplyScaleMesh, multiplyScaleHeightField},
    {rotateObb, noRotation, rotateCylinder, rotateCylinder, rotateTriangle, rotateHull, rotateMesh, noRotation},
    {containsObb, containsSphere, containsCylinder, containsCapsule, containsTriangle, containsHull, containsMesh,
     containsHeightField},
    {boundsObb, boundsSphere, boundsCylinder, boundsCapsule, boundsTriangle, boundsHull, boundsMesh,
     boundsHeightField},
    {castObb, castSphere, castCylinder, castCapsule, castTriangle, castHull, castMesh, castHeightField},
};

// The rotation a freshly copied record already has.
Quaternion rotationOfRecord(CollShapeKind kind, const void* shape) {
    // Kinds that fall to the default, spheres and height fields, keep this identity rotation.
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    switch (kind) {
    case COLL_SHAPE_OBB:
        getObbRotation(as<S_COLL_OBB>(shape), q);
        break;
    case COLL_SHAPE_CYLINDER:
    case COLL_SHAPE_CAPSULE:
        getCylinderRotation(as<S_COLL_CYLINDER>(shape), q);
        break;
    case COLL_SHAPE_TRIANGLE:
        getTriangleRotation(as<S_COLL_TRIANGLE>(shape), q);
        break;
    case COLL_SHAPE_CONVEX_HULL:
        as<S_COLL_CONVEX_HULL>(shape).getRotation(q);
        break;
    case COLL_SHAPE_MESH:
        q = getMeshRotation(as<S_COLL_MESH>(shape));
        break;
    default:
        break;
    }
    return q;
}

} // namespace

const S_COLL_SHAPE_OPERATIONS& getShapeOperationTable() {
    return kShapeOperations;
}

CCollisionObject::CCollisionObject(CollShapeKind kind, CCollisionObjectPool* pool) : m_kind(kind), m_pool(pool) {
    // Clears the data pointers too, so an object destroyed before a record was copied in finds
    // null and releases nothing.
    std::memset(&m_shape, 0, sizeof m_shape);
}

// Only these three kinds refer to shared data; the other records hold all they need. The casts
// remove const because releasing changes the reference count.
CCollisionObject::~CCollisionObject() {
    CResource* data = nullptr;
    switch (m_kind) {
    case COLL_SHAPE_CONVEX_HULL:
        data = const_cast<CPolytopeResource*>(as<S_COLL_CONVEX_HULL>(&m_shape).data);
        break;
    case COLL_SHAPE_MESH:
        data = const_cast<CBvhResource*>(as<S_COLL_MESH>(&m_shape).data);
        break;
    case COLL_SHAPE_HEIGHT_FIELD:
        data = const_cast<CHeightField*>(as<S_COLL_HEIGHT_FIELD>(&m_shape).data);
        break;
    default:
        break;
    }
    if (data != nullptr)
        data->release();
}

// The block must be large enough and suitably aligned for a CCollisionObject. The record is copied
// byte by byte, with no reference taken on its data, while the destructor releases one; the
// reference behind the record's pointer therefore passes to the object. The object starts with one
// reference of its own, for the caller.
CCollisionObject* CCollisionObject::construct(void* block, CollShapeKind kind, const void* record,
                                              CCollisionObjectPool* pool) {
    auto* object = new (block) CCollisionObject(kind, pool);
    // Only as many bytes as this kind's record has are read from the source; the rest of the
    // storage stays zero from the constructor.
    std::memcpy(&object->m_shape, record, kShapeRecordSizes[kind]);
    object->addRef();
    // Not yet in a broad phase: this sends no notice.
    object->setRotation(rotationOfRecord(kind, &object->m_shape));
    return object;
}

void CCollisionObject::destroySelf() {
    // Fetched first, since members may not be read once the destructor has run. With no pool the
    // storage is not given back here and remains the business of whoever supplied it.
    CCollisionObjectPool* pool = m_pool;
    this->~CCollisionObject();
    if (pool != nullptr)
        pool->give(this);
}

// A spin lock that does not nest: a thread that calls a locking method while holding it spins
// forever. That is why code already inside the lock uses copyShapeUnlocked.
void CCollisionObject::lock() const {
    int32_t expected = 0;
    while (!m_lockWord.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        // A failed exchange stores the value it found into expected, so it must go back to 0 or
        // the next try would succeed against a held lock.
        expected = 0;
        __builtin_ia32_pause();
    }
}

void CCollisionObject::unlock() const {
    // The release pairs with the acquire in lock, so the next holder sees all changes made to the
    // record.
    m_lockWord.store(0, std::memory_order_release);
}

// Call with the lock held. The broad phase hears only of the first move: while the flag is set,
// later moves add no further notice. An object without a broad phase just gets the flag.
void CCollisionObject::noteMoved() {
    if (m_updatePending.load(std::memory_order_relaxed) == 0 && m_broadPhase != nullptr)
        m_broadPhase->markMoved(m_broadPhaseIndex);
    m_updatePending.store(1, std::memory_order_release);
}

void CCollisionObject::copyShape(S_COLL_SHAPE_STORAGE& out) const {
    lock();
    copyShapeUnlocked(out);
    unlock();
}

void CCollisionObject::getPosition(CollVector& out) const {
    S_COLL_SHAPE_STORAGE copy;
    copyShape(copy);
    kShapeOperations.getPosition[m_kind](out, &copy);
    // Set after the table call, because several rows write w themselves and centres are stored
    // with 0 there.
    out.w() = 1.0f;
}

void CCollisionObject::setPosition(const CollVector& p) {
    lock();
    kShapeOperations.setPosition[m_kind](&m_shape, p);
    noteMoved();
    unlock();
}

void CCollisionObject::getScale(CollVector& out) const {
    S_COLL_SHAPE_STORAGE copy;
    copyShape(copy);
    // Set before the table call, so it is a default for rows that leave w alone. The box row
    // copies its stored half extents, w included.
    out.w() = 0.0f;
    kShapeOperations.getScale[m_kind](out, &copy);
}

void CCollisionObject::setScale(const CollVector& v) {
    lock();
    kShapeOperations.setScale[m_kind](&m_shape, v);
    noteMoved();
    unlock();
}

// All three axes get the same factor, which keeps a mesh's stored scale in step with its matrix.
void CCollisionObject::multiplyScale(float s) {
    lock();
    kShapeOperations.multiplyScale[m_kind](&m_shape, CollVector(s, s, s, 0.0f));
    noteMoved();
    unlock();
}

void CCollisionObject::setRotation(const Quaternion& q) {
    lock();
    // Kept beside the shape because not every kind can give a rotation back: a sphere's record has
    // none. Both are written under one lock, so they change together.
    m_rotation = q;
    kShapeOperations.setRotation[m_kind](&m_shape, q);
    noteMoved();
    unlock();
}

Quaternion CCollisionObject::getRotation() const {
    lock();
    const Quaternion q = m_rotation;
    unlock();
    return q;
}

// Holds rotation and position only. The scale is fixed at 1 and has to be asked for through
// getScale.
void CCollisionObject::getTransform(Matrix4& out) const {
    CollVector position;
    getPosition(position);
    Matrix4::composeScaleRotationTranslation(&out, Vector3(1.0f, 1.0f, 1.0f), getRotation(), toVector3(position));
}

bool CCollisionObject::containsPoint(const CollVector& p) const {
    S_COLL_SHAPE_STORAGE copy;
    copyShape(copy);
    return kShapeOperations.containsPoint[m_kind](&copy, p);
}

void CCollisionObject::getBounds(S_COLL_BOUNDS& out) const {
    S_COLL_SHAPE_STORAGE copy;
    copyShape(copy);
    kShapeOperations.getBounds[m_kind](out, &copy);
}

bool CCollisionObject::castRay(CollVector& point, CollVector& normal, const S_COLL_RAY& ray, const void* options) const {
    S_COLL_SHAPE_STORAGE copy;
    copyShape(copy);
    return kShapeOperations.castRay[m_kind](point, normal, &copy, ray, options);
}

// Mask bits name the groups to be left out, not the ones to collide with. One side's mask is
// enough, so the answer is the same from either object, and two objects with empty masks never
// ignore each other.
bool CCollisionObject::ignores(const CCollisionObject& other) const {
    return (getMaskBits() & other.getGroupBits()) != 0 || (getGroupBits() & other.getMaskBits()) != 0;
}

void CCollisionObject::setGroupBits(uint64_t bits) {
    lock();
    m_groupBits.store(bits, std::memory_order_relaxed);
    unlock();
}

void CCollisionObject::setMaskBits(uint64_t bits) {
    lock();
    m_maskBits.store(bits, std::memory_order_relaxed);
    unlock();
}

// Replaces all group bits with the one mask for n, whereas addMaskIndex adds to the mask bits
// already there.
void CCollisionObject::setGroupIndex(uint32_t n) {
    lock();
    m_groupBits.store(collBitMask(n), std::memory_order_relaxed);
    unlock();
}

void CCollisionObject::addMaskIndex(uint32_t n) {
    lock();
    // Load and store are two separate steps; the lock keeps another setter from writing in between
    // and having its bits lost.
    m_maskBits.store(m_maskBits.load(std::memory_order_relaxed) | collBitMask(n), std::memory_order_relaxed);
    unlock();
}

// Gives the lowest matching index when several group bits are set, and -1 when none of the 32
// masks matches.
int32_t CCollisionObject::getGroupIndex() const {
    const uint64_t bits = getGroupBits();
    for (uint32_t n = 0; n < 32; ++n)
        if ((bits & collBitMask(n)) != 0)
            return int32_t(n);
    return -1;
}

void CCollisionObject::setUpdatePending(bool flag) {
    lock();
    // Sends a notice only when the flag goes from clear to set, the same rule as in noteMoved.
    // Clearing it sends none.
    if (flag && m_updatePending.load(std::memory_order_relaxed) == 0 && m_broadPhase != nullptr)
        m_broadPhase->markMoved(m_broadPhaseIndex);
    m_updatePending.store(flag ? 1 : 0, std::memory_order_release);
    unlock();
}

// Takes the bounds that the caller last worked with and drops the pending flag only if the shape
// still has exactly those. Comparison and clearing happen under one lock, so a setter cannot move
// the shape between them and have its flag wiped. A true result means the bounds are out of date
// and the flag was left as it was.
bool CCollisionObject::clearUpdatePendingUnlessMoved(const float max[3], const float min[3]) {
    lock();
    S_COLL_SHAPE_STORAGE copy;
    copyShapeUnlocked(copy);
    S_COLL_BOUNDS bounds;
    kShapeOperations.getBounds[m_kind](bounds, &copy);
    // Exact comparison on purpose of the flag: even the smallest change counts as a move. NaN
    // differs from everything, so bounds containing it are reported as moved each time.
    const bool moved = bounds.max.x() != max[0] || bounds.max.y() != max[1] || bounds.max.z() != max[2] ||
                       bounds.min.x() != min[0] || bounds.min.y() != min[1] || bounds.min.z() != min[2];
    if (!moved)
        m_updatePending.store(0, std::memory_order_release);
    unlock();
    return moved;
}

uint16_t CCollisionObject::getFlagBits() const {
    lock();
    const uint16_t bits = m_flagBits;
    unlock();
    return bits;
}

void CCollisionObject::setFlagBits(uint16_t bits) {
    lock();
    m_flagBits = bits;
    unlock();
}

// Flags and the three pointers change under one lock, so getUserBlock never sees a mixture of old
// and new pointers. The pointers are merely stored; the destructor does not free them.
void CCollisionObject::setUserBlock(uint16_t flags, void* data, void* buffer, void* pointer) {
    lock();
    m_flagBits = flags;
    m_userData = data;
    m_userBuffer = buffer;
    m_userPointer = pointer;
    unlock();
}

// Each output may be null when the caller does not need that pointer.
void CCollisionObject::getUserBlock(void** data, void** buffer, void** pointer) const {
    lock();
    if (data != nullptr)
        *data = m_userData;
    if (buffer != nullptr)
        *buffer = m_userBuffer;
    if (pointer != nullptr)
        *pointer = m_userPointer;
    unlock();
}

} // namespace vxgl
