// One contact with feature ids for the simple convex pairs (box, sphere, capsule, cylinder), for
// shapes against a triangle and for shapes against a convex hull. Each builder runs the pair's
// penetration query and classifies the touching feature of each shape; against a hull the hull's
// feature comes from the vertices of the portal refinement's final portal. A builder answers the
// number of contacts written (0 or 1) and writes nothing but the normal when the shapes are apart.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionContact.h"
#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// --- Simple pairs (and the set forms the pair dispatch calls, writing entry 0) ---
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_SPHERE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const S_COLL_SPHERE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const S_COLL_CAPSULE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const S_COLL_CYLINDER& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_CAPSULE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_CYLINDER& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CYLINDER& a, const S_COLL_CAPSULE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& a, const S_COLL_SPHERE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& a, const S_COLL_SPHERE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& a, const S_COLL_CAPSULE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& a, const S_COLL_CYLINDER& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& a, const S_COLL_CAPSULE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& a, const S_COLL_CYLINDER& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CYLINDER& a, const S_COLL_CAPSULE& b);

// --- A shape against a triangle ---
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_OBB& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CAPSULE& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_CYLINDER& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_SPHERE& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT& contact, const S_COLL_TRIANGLE& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CAPSULE& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CYLINDER& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& a, const S_COLL_TRIANGLE& b);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_TRIANGLE& a, const S_COLL_TRIANGLE& b);

// --- A shape against a convex hull: entry 0 of the set and a count of 1 on a contact; the other
// entries are never touched. The reversed forms (hull first) flip the first contactCount entries
// whatever the result. ---
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_OBB& a, const S_COLL_CONVEX_HULL& hull);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CAPSULE& a, const S_COLL_CONVEX_HULL& hull);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CYLINDER& a, const S_COLL_CONVEX_HULL& hull);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_SPHERE& a, const S_COLL_CONVEX_HULL& hull);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_TRIANGLE& a, const S_COLL_CONVEX_HULL& hull);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& a, const S_COLL_CONVEX_HULL& hull);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_OBB& a);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_CAPSULE& a);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_CYLINDER& a);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_SPHERE& a);
uint32_t buildContact(S_COLL_CONTACT_SET& set, const S_COLL_CONVEX_HULL& hull, const S_COLL_TRIANGLE& a);

// Flips the first contactCount entries of the set.
void flipContactSet(S_COLL_CONTACT_SET& set);

} // namespace vxgl
