// One contact between two oriented boxes with a feature id per box: from the separating-axis test's
// axis of least penetration and the features each box presents along it, one of four cases (face on
// face, edge on face, vertex on face, edge on edge) places the point pair.
#pragma once

#include <cstdint>

#include "vxgl/collision/BoxSeparatingAxis.h"
#include "vxgl/collision/CollisionContact.h"

namespace vxgl {

// The working record of one box contact: the separating-axis record, the contact being written and
// the feature points and vertex codes of each box (index 0 A, 1 B).
struct S_COLL_OBB_CONTACT {
    S_COLL_OBB_SAT* sat;
    S_COLL_CONTACT* contact;
    CollVector points[2][4];
    uint64_t codes[2][4];
    uint32_t count[2];

    void buildObbFaceContact(int reference, int axis, const CollVector& direction);
    void buildObbEdgeContact(int i, int j, const CollVector& t);
    void contactObbFaceFace(int reference, int axis, const CollVector& n);
    void contactObbEdgeFace(int reference, const CollVector& n);
    void contactObbVertexFace(int reference, const CollVector& n);
    void contactObbEdgeEdge();

private:
    void clearSets();
    void setPoints(int reference, const CollVector& onReference, const CollVector& onOther);
    uint64_t& featureOf(int box);
    void setFaceFeature(int box);
    void setVertexFeature(int box, uint64_t code);
    void setEdgeFeature(int box, uint64_t code0, uint64_t code1);
};

// 0 to 3: the index of the largest value, later ones winning ties from the third on.
int maxIndex4(float a, float b, float c, float d);

// Fills the contact after the boxes were found overlapping.
void fillObbContact(S_COLL_OBB_SAT& sat, S_COLL_CONTACT& contact, const CollVector& t);

// 1 with the contact filled when the boxes touch or overlap; 0 (nothing written) when apart.
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_OBB& b);
// The same into entry 0 of a set.
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& a, const S_COLL_OBB& b);

} // namespace vxgl
