// The support-mapping callbacks through which the portal refinement sees a convex shape: a point
// inside it, its farthest point in a direction (with a feature id where the shape has one) and its
// point closest to a given point. One class per shape kind; every object lives on the caller's stack
// for one query and owns nothing.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/CollisionSupport.h"

namespace vxgl {

class CCollisionSupport {
public:
    CCollisionSupport() = default;
    CCollisionSupport(const CCollisionSupport&) = delete;
    CCollisionSupport& operator=(const CCollisionSupport&) = delete;
    virtual ~CCollisionSupport() = default;

    // The base sees no shape: its operations leave their outputs alone.
    virtual void getCenter(CollVector& out) const;
    // direction is unit length with w = 0; a shape without features leaves feature alone.
    virtual void getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const;
    virtual void getClosestPoint(CollVector& out, const CollVector& point) const;
};

// The cylinder's and the box's mappings are defined here so that the portal refinement, called
// with these final classes, inlines them.
class CCollisionSupportCylinder final : public CCollisionSupport {
public:
    explicit CCollisionSupportCylinder(const S_COLL_CYLINDER& shape) : m_shape(&shape) {}
    void getCenter(CollVector& out) const override { out = m_shape->centre; }
    void getSupport(CollVector& out, const CollVector& direction, uint32_t&) const override {
        getCylinderPortalSupport(*m_shape, out, direction);
    }
    // The same support for a direction of any positive length, which lets the portal refinement
    // ask along a portal normal before it is normalised.
    static constexpr bool kSupportTakesAnyLength = true;
    void getSupportAnyLength(CollVector& out, const CollVector& direction) const {
        getCylinderPortalSupport<true>(*m_shape, out, direction);
    }
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

private:
    const S_COLL_CYLINDER* m_shape;
};

class CCollisionSupportCapsule final : public CCollisionSupport {
public:
    explicit CCollisionSupportCapsule(const S_COLL_CAPSULE& shape) : m_shape(&shape) {}
    void getCenter(CollVector& out) const override;
    void getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const override;
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

private:
    const S_COLL_CAPSULE* m_shape;
};

class CCollisionSupportSegment final : public CCollisionSupport {
public:
    explicit CCollisionSupportSegment(const S_COLL_SEGMENT& shape) : m_shape(&shape) {}
    // The midpoint, all four components.
    void getCenter(CollVector& out) const override;
    void getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const override;
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

private:
    const S_COLL_SEGMENT* m_shape;
};

class CCollisionSupportTriangle final : public CCollisionSupport {
public:
    explicit CCollisionSupportTriangle(const S_COLL_TRIANGLE& shape) : m_shape(&shape) {}
    // The centroid, all four components.
    void getCenter(CollVector& out) const override;
    void getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const override;
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

private:
    const S_COLL_TRIANGLE* m_shape;
};

class CCollisionSupportObb final : public CCollisionSupport {
public:
    explicit CCollisionSupportObb(const S_COLL_OBB& shape) : m_shape(&shape) {}
    void getCenter(CollVector& out) const override { out = m_shape->centre; }
    void getSupport(CollVector& out, const CollVector& direction, uint32_t&) const override {
        getObbSupport(*m_shape, out, direction);
    }
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

private:
    const S_COLL_OBB* m_shape;
};

class CCollisionSupportSphere final : public CCollisionSupport {
public:
    explicit CCollisionSupportSphere(const S_COLL_SPHERE& shape) : m_shape(&shape) {}
    void getCenter(CollVector& out) const override;
    // centre + direction * radius, all four components.
    void getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const override;
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

private:
    const S_COLL_SPHERE* m_shape;
};

// A hull placed by its own transform; the feature is the support vertex's index.
class CCollisionSupportHull final : public CCollisionSupport {
public:
    explicit CCollisionSupportHull(const S_COLL_CONVEX_HULL& shape) : m_shape(&shape) {}
    // The transform's translation, w = 0.
    void getCenter(CollVector& out) const override;
    void getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const override;
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

private:
    const S_COLL_CONVEX_HULL* m_shape;
};

// Hull data seen in its own frame (identity transform, scale 1), held by value so the hull's
// vertices are read as stored.
class CCollisionSupportLocalHull final : public CCollisionSupport {
public:
    explicit CCollisionSupportLocalHull(const CPolytopeResource& data);
    // Always the frame's origin (0, 0, 0, 0).
    void getCenter(CollVector& out) const override;
    void getSupport(CollVector& out, const CollVector& direction, uint32_t& feature) const override;
    void getClosestPoint(CollVector& out, const CollVector& point) const override;

    const S_COLL_CONVEX_HULL& getHull() const { return m_hull; }

private:
    S_COLL_CONVEX_HULL m_hull;
};

// Identity transform, scale 1, the data pointer (no reference taken) and the local bounds of the
// data's vertices. Returns the record.
S_COLL_CONVEX_HULL& initConvexHullFromData(S_COLL_CONVEX_HULL& hull, const CPolytopeResource& data);
// A new data pointer and its bounds; transform and scale kept.
void setConvexHullData(S_COLL_CONVEX_HULL& hull, const CPolytopeResource& data);

} // namespace vxgl
