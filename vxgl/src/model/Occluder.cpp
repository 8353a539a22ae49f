// Occlusion quads: the slot pool, the file reader, the per-view volumes and the box test.
#include "vxgl/model/Occluder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

constexpr S_ALLOC_TAG kOccluderTag{36, 0, nullptr};
constexpr float kOccluderFar = 3.4028235e38f;
// A zero normal with a positive d puts every point at a positive distance, so this plane excludes
// nothing; isNullPlane recognises it by the normal alone.
constexpr S_COLL_PLANE kNullPlane{0.0f, 0.0f, 0.0f, kOccluderFar};
constexpr uint64_t align16(uint64_t n) { return (n + 15) / 16 * 16; }

// Assembles the bytes in little-endian order whatever the host's own byte order.
uint32_t occluderU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

S_COLL_PLANE planeThrough(const CollVector& a, const CollVector& b, const CollVector& c) {
    S_COLL_PLANE out;
    planeFromPoints(out, a, b, c);
    return out;
}

bool isNullPlane(const S_COLL_PLANE& p) {
    return p.a == 0.0f && p.b == 0.0f && p.c == 0.0f;
}

float normalDot(const S_COLL_PLANE& p, const CollVector& v) {
    return p.a * v.x() + p.b * v.y() + p.c * v.z();
}

// The box corner farthest along n (sign +1) or against it (sign -1).
CollVector boxExtremeCorner(const S_COLL_OBB& box, const S_COLL_PLANE& n, float sign) {
    const CollVector* axes[3] = {&box.axisX, &box.axisY, &box.axisZ};
    const float half[3] = {box.halfExtents.x(), box.halfExtents.y(), box.halfExtents.z()};
    CollVector p = box.centre;
    for (int i = 0; i < 3; ++i) {
        // Each axis is followed or reversed on its own, by whether it points along the signed
        // normal; the three choices together give the extreme corner without trying all eight.
        const float s = normalDot(n, *axes[i]) * sign >= 0.0f ? half[i] : -half[i];
        p.x() += axes[i]->x() * s;
        p.y() += axes[i]->y() * s;
        p.z() += axes[i]->z() * s;
    }
    return p;
}

// Four corner numbers of 2 bits each. Side plane 0 runs through corners u and v, plane 1 through w
// and r, plane 2 through u and w, plane 3 through v and r. Packing (3, 0, 2, 1) gives 99.
uint8_t packEdgeCorners(int u, int w, int v, int r) {
    return uint8_t(u | w << 2 | v << 4 | r << 6);
}

} // namespace

COccluder::COccluder(IMemoryAllocator* allocator, int32_t capacity, S_OCCLUDER_QUAD* slots, S_OCCLUDER_VOLUME* work)
    : m_allocator(allocator), m_slots(slots), m_work(work), m_capacity(capacity) {
    resetSlots();
}

// Object, slots and work entries share one allocation, so the capacity is fixed for life. The work
// array has as many entries as there are slots, which lets updateView append without a bounds
// check.
COccluder* COccluder::create(int32_t capacity, IMemoryAllocator* allocator) {
    if (capacity <= 0)
        return nullptr;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    const uint64_t objectBytes = align16(sizeof(COccluder));
    const uint64_t slotBytes = align16(uint64_t(capacity) * sizeof(S_OCCLUDER_QUAD));
    const uint64_t workBytes = uint64_t(capacity) * sizeof(S_OCCLUDER_VOLUME);
    auto* block = static_cast<uint8_t*>(allocator->allocate(objectBytes + slotBytes + workBytes, kOccluderTag));
    if (block == nullptr)
        return nullptr;
    auto* slots = new (block + objectBytes) S_OCCLUDER_QUAD[capacity];
    auto* work = new (block + objectBytes + slotBytes) S_OCCLUDER_VOLUME[capacity];
    auto* occluder = new (block) COccluder(allocator, capacity, slots, work);
    occluder->addRef();
    return occluder;
}

void COccluder::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~COccluder();
    // The object sits at the start of the block, so freeing it returns the slots and work entries
    // too.
    allocator->free(this);
}

// Links are distances from a slot to its neighbour, and 0 ends the list, since no slot links to
// itself. For capacity 3 the free list gets next values 1, 1, 0.
void COccluder::resetSlots() {
    for (int32_t i = 0; i < m_capacity; ++i) {
        m_slots[i].group = -1;
        m_slots[i].fromFile = 0;
        m_slots[i].enabled = 0;
        m_slots[i].next = i + 1 < m_capacity ? 1 : 0;
        m_slots[i].prev = 0;
    }
    m_usedHead = -1;
    m_freeHead = 0;
}

// Moves the first free slot to the head of the used list. If the used head is slot 1 and slot 2 is
// taken, slot 2 gets next -1 and slot 1 gets prev +1. Returns -1 when the pool is full; m_used is
// left to the callers.
int32_t COccluder::takeSlot() {
    if (m_freeHead < 0)
        return -1;
    const int32_t s = m_freeHead;
    m_freeHead = m_slots[s].next != 0 ? s + m_slots[s].next : -1;
    m_slots[s].prev = 0;
    m_slots[s].next = m_usedHead >= 0 ? m_usedHead - s : 0;
    if (m_usedHead >= 0)
        m_slots[m_usedHead].prev = s - m_usedHead;
    m_usedHead = s;
    return s;
}

// Returns the slot that followed in the used list, so a loop can free while walking. Both
// neighbours are worked out first because the links are then overwritten for the free list.
int32_t COccluder::freeSlot(int32_t index) {
    S_OCCLUDER_QUAD& slot = m_slots[index];
    slot.group = -1;
    const int32_t next = slot.next != 0 ? index + slot.next : -1;
    const int32_t prev = slot.prev != 0 ? index + slot.prev : -1;
    if (prev >= 0)
        m_slots[prev].next = next >= 0 ? next - prev : 0;
    else
        m_usedHead = next;
    if (next >= 0)
        m_slots[next].prev = prev >= 0 ? prev - next : 0;
    slot.prev = 0;
    slot.next = m_freeHead >= 0 ? m_freeHead - index : 0;
    m_freeHead = index;
    return next;
}

// A group is addressed by the slot at its head, the one whose group number equals its own index.
// Freed slots carry -1 and therefore never match.
bool COccluder::isGroupHead(uint32_t index) const {
    return index < uint32_t(m_capacity) && m_slots[index].group == int32_t(index);
}

// Loads all quads of a file as one group and returns the group's index, or -1 with the pool's
// quads as they were.
int32_t COccluder::load(IInputStream& stream) {
    uint8_t header[kHeaderBytes];
    if (stream.read(header, 0, sizeof header) != sizeof header)
        return -1;
    const uint64_t size = occluderU32(header + 8);
    const uint64_t count = occluderU32(header + 12);
    // Sizes in 64 bits: a count near 2^26 must not wrap around to a small file size.
    if (occluderU32(header) != kMagic || occluderU32(header + 4) != kVersion || size != count * kQuadBytes + kHeaderBytes ||
        count == 0 || uint64_t(m_capacity) < uint64_t(m_used) + count)
        return -1;
    // The final group number is the last slot taken, unknown until the end, so the batch runs
    // under the number of its first slot. In a fresh pool three quads take slots 0, 1, 2, are
    // marked 0, then renumbered to 2, and 2 is returned.
    int32_t provisional = -1;
    int32_t last = -1;
    for (uint64_t i = 0; i < count; ++i) {
        // Cannot fail here, because the count was checked against the remaining capacity above.
        const int32_t s = takeSlot();
        if (provisional < 0)
            provisional = s;
        S_OCCLUDER_QUAD& slot = m_slots[s];
        slot.group = provisional;
        slot.fromFile = 1;
        slot.enabled = 1;
        if (stream.read(slot.corners, 0, kQuadBytes) != kQuadBytes) {
            // Give back every slot of the batch: they are the run at the head of the used list.
            for (int32_t k = s; k >= 0 && m_slots[k].group == provisional;)
                k = freeSlot(k);
            return -1;
        }
        for (CollVector& corner : slot.corners)
            corner.w() = 1.0f;
        last = s;
    }
    // Each new slot goes to the head of the used list, so the last one leads the batch and walking
    // next from it meets the whole group in one run. The other group loops depend on this as well.
    for (int32_t k = last; k >= 0 && m_slots[k].group == provisional;) {
        m_slots[k].group = last;
        k = m_slots[k].next != 0 ? k + m_slots[k].next : -1;
    }
    // Counted only once the whole batch is in, which is why the early exit above frees its slots
    // without touching m_used.
    m_used += int32_t(count);
    m_valid = 0;
    return last;
}

// The quad forms a group of its own, so its slot index is also its handle for the update, enable
// and remove calls.
uint32_t COccluder::addQuad(const CollVector corners[4]) {
    const int32_t s = takeSlot();
    if (s < 0)
        return kNoSlot;
    S_OCCLUDER_QUAD& slot = m_slots[s];
    std::memcpy(slot.corners, corners, sizeof slot.corners);
    slot.enabled = 1;
    slot.fromFile = 0;
    slot.group = s;
    ++m_used;
    m_valid = 0;
    return uint32_t(s);
}

bool COccluder::updateQuad(uint32_t index, const CollVector corners[4]) {
    if (findQuad(index) == nullptr)
        return false;
    S_OCCLUDER_QUAD& slot = m_slots[index];
    // Writing back identical corners keeps the current volumes; only a change in the bytes makes
    // the next updateView rebuild them.
    if (std::memcmp(slot.corners, corners, sizeof slot.corners) != 0)
        m_valid = 0;
    std::memcpy(slot.corners, corners, sizeof slot.corners);
    return true;
}

// Finds only quads added singly; groups loaded from a file give null and so cannot be changed
// through updateQuad.
const S_OCCLUDER_QUAD* COccluder::findQuad(uint32_t index) const {
    if (!isGroupHead(index) || m_slots[index].fromFile != 0)
        return nullptr;
    return &m_slots[index];
}

bool COccluder::removeGroup(uint32_t index) {
    if (!isGroupHead(index))
        return false;
    // The test compares with the index passed in, not with the head slot, whose group number is
    // already reset after the first round.
    for (int32_t k = int32_t(index); k >= 0 && m_slots[k].group == int32_t(index);) {
        k = freeSlot(k);
        --m_used;
    }
    // The work entries point into the slots, so they must not be used again before a rebuild.
    m_valid = 0;
    return true;
}

bool COccluder::setGroupEnabled(uint32_t index, bool enabled) {
    if (!isGroupHead(index))
        return false;
    const uint8_t flag = enabled ? 1 : 0;
    for (int32_t k = int32_t(index); k >= 0 && m_slots[k].group == int32_t(index);) {
        // Setting the state a quad already has does not cost a rebuild.
        if (m_slots[k].enabled != flag)
            m_valid = 0;
        m_slots[k].enabled = flag;
        k = m_slots[k].next != 0 ? k + m_slots[k].next : -1;
    }
    return true;
}

void COccluder::clear() {
    m_used = 0;
    m_workCount = 0;
    resetSlots();
    m_valid = 0;
}

// Builds the four planes through the eye and the quad's edges. In both branches the planes are
// oriented so that a hidden point has a positive distance to all four and to the quad plane. The
// corners are packed to match, which the later steps of updateView depend on.
void COccluder::buildVolume(S_OCCLUDER_VOLUME& entry, const CollVector& eye) const {
    const CollVector* p = entry.source->corners;
    const S_COLL_PLANE& q = entry.quadPlane;
    if (q.a * eye.x() + q.b * eye.y() + q.c * eye.z() + q.d * eye.w() < 0.0f) {
        entry.sidePlanes[0] = planeThrough(eye, p[2], p[3]);
        entry.sidePlanes[1] = planeThrough(eye, p[0], p[1]);
        entry.sidePlanes[2] = planeThrough(eye, p[3], p[0]);
        entry.sidePlanes[3] = planeThrough(eye, p[1], p[2]);
        entry.edgeCorners = packEdgeCorners(3, 0, 2, 1);
    } else {
        // Seen from its back: the hidden region still lies beyond the quad.
        entry.quadPlane = S_COLL_PLANE{-q.a, -q.b, -q.c, -q.d};
        // From this side the corners run the other way round, so each edge is given reversed to
        // keep the positive side inwards.
        entry.sidePlanes[0] = planeThrough(eye, p[1], p[0]);
        entry.sidePlanes[1] = planeThrough(eye, p[3], p[2]);
        entry.sidePlanes[2] = planeThrough(eye, p[0], p[3]);
        entry.sidePlanes[3] = planeThrough(eye, p[2], p[1]);
        entry.edgeCorners = packEdgeCorners(0, 3, 1, 2);
    }
}

// Rebuilds the sorted list of volumes for a view, or returns at once if neither the quads nor the
// frustum changed. It has to run after any change to the quads, since isBoxOccluded reports
// nothing hidden until then.
int32_t COccluder::updateView(const S_CAMERA& view) {
    // Zeroed first because the frustum is compared byte by byte with the stored one.
    S_COLL_FRUSTUM frustum{};
    buildFrustumPlanes(frustum, view.viewProjection, (view.flags & S_CAMERA::kReversedDepth) != 0,
                       kFrustumDepthZeroToOne);
    if (m_valid != 0 && std::memcmp(&frustum, &m_frustum, sizeof frustum) == 0)
        return 1;
    m_frustum = frustum;
    ++m_rebuilds;
    // Frustum planes are positive on the outside, so depth beyond the near plane is the negated
    // distance.
    const S_COLL_PLANE& nearPlane = m_frustum.plane[4];

    // Collect the enabled quads that reach into the view.
    int32_t count = 0;
    for (int32_t k = m_usedHead; k >= 0; k = m_slots[k].next != 0 ? k + m_slots[k].next : -1) {
        const S_OCCLUDER_QUAD& slot = m_slots[k];
        if (slot.enabled == 0)
            continue;
        const CollVector* c = slot.corners;
        // The quad is tested as two triangles sharing the edge from corner 0 to corner 2; one of
        // them reaching into the view is enough.
        S_COLL_TRIANGLE first{{withW(c[0], 0.0f), withW(c[1], 0.0f), withW(c[2], 0.0f)}, {}};
        S_COLL_TRIANGLE second{{withW(c[2], 0.0f), withW(c[3], 0.0f), withW(c[0], 0.0f)}, {}};
        planeFromPoints(first.plane, first.vertex[0], first.vertex[1], first.vertex[2]);
        planeFromPoints(second.plane, second.vertex[0], second.vertex[1], second.vertex[2]);
        if (!isInFrustum(first, m_frustum) && !isInFrustum(second, m_frustum))
            continue;
        S_OCCLUDER_VOLUME& entry = m_work[count++];
        // The plane of the first triangle stands for the whole quad.
        entry.quadPlane = first.plane;
        entry.source = &slot;
        entry.nearestDepth = kOccluderFar;
        for (int i = 0; i < 4; ++i)
            entry.nearestDepth = std::min(entry.nearestDepth, -planeDistance(nearPlane, withW(c[i], 1.0f)));
        entry.removed = 0;
    }
    // The near-to-far order is needed twice: the removal pass looks only at later entries, and
    // isBoxOccluded stops at the first volume that starts too deep.
    std::stable_sort(m_work, m_work + count, [](const S_OCCLUDER_VOLUME& a, const S_OCCLUDER_VOLUME& b) {
        return a.nearestDepth < b.nearestDepth;
    });
    for (int32_t i = 0; i < count; ++i)
        buildVolume(m_work[i], fromVector4(view.eye));

    // A quad whose four corners all lie inside a nearer quad's volume hides nothing more.
    for (int32_t i = 0; i < count; ++i) {
        if (m_work[i].removed != 0)
            continue;
        const S_OCCLUDER_VOLUME& near = m_work[i];
        for (int32_t j = i + 1; j < count; ++j) {
            S_OCCLUDER_VOLUME& far = m_work[j];
            if (far.removed != 0)
                continue;
            // All comparisons are strict, so a quad with a corner exactly on a boundary plane is
            // kept.
            bool inside = true;
            for (int corner = 0; corner < 4 && inside; ++corner) {
                const CollVector point = withW(far.source->corners[corner], 1.0f);
                for (int k = 0; k < 4 && inside; ++k)
                    inside = planeDistance(near.sidePlanes[k], point) > 0.0f;
                inside = inside && planeDistance(near.quadPlane, point) > 0.0f;
            }
            if (inside)
                far.removed = 1;
        }
    }
    // Closing the gaps keeps the remaining entries in order, so they are still sorted by depth.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (m_work[i].removed == 0)
            m_work[kept++] = m_work[i];
    m_workCount = kept;

    // Rotate the side planes so that plane 0 faces the screen's left, 1 its right, 2 its top and 3
    // its bottom as well as the quad allows.
    const CollVector eye = withW(fromVector4(view.eye), 0.0f);
    const CollVector target = withW(fromVector4(view.target), 0.0f);
    // Up is recomputed from right and dir, as the view's own up vector need not be perpendicular
    // to the view direction.
    const CollVector dir = normalize3(sub3(target, eye));
    const CollVector right = normalize3(cross(dir, withW(fromVector4(view.up), 0.0f)));
    const CollVector up = cross(right, dir);
    const CollVector axes[4] = {CollVector(-up.x(), -up.y(), -up.z(), 0.0f),
                                 CollVector(-right.x(), -right.y(), -right.z(), 0.0f), up, right};
    static constexpr int kRows[4][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};
    // New plane order per rotation (taken from the old planes), and the new corners (u, w, v, r)
    // from the old ones, so that each plane keeps the edge it runs through.
    static constexpr int kPlaneOrder[4][4] = {{0, 1, 2, 3}, {3, 2, 0, 1}, {1, 0, 3, 2}, {2, 3, 1, 0}};
    static constexpr int kCornerOrder[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
    for (int32_t i = 0; i < m_workCount; ++i) {
        S_OCCLUDER_VOLUME& entry = m_work[i];
        const S_COLL_PLANE* s = entry.sidePlanes;
        float best = -100.0f;
        int rotation = 0;
        // Tries the four ways to assign the planes to screen sides and scores how well their
        // inward normals match: the left plane should point right, the top one down, and so on. On
        // a tie the earlier rotation stays.
        for (int k = 0; k < 4; ++k) {
            const float score = normalDot(s[2], axes[kRows[k][0]]) + normalDot(s[1], axes[kRows[k][1]]) +
                                normalDot(s[3], axes[kRows[k][2]]) + normalDot(s[0], axes[kRows[k][3]]);
            if (score > best) {
                best = score;
                rotation = k;
            }
        }
        if (rotation == 0)
            continue;
        // The planes are reordered in place, so the old ones are copied before they are
        // overwritten.
        S_COLL_PLANE old[4];
        std::copy(s, s + 4, old);
        const int oldCorners[4] = {entry.edgeCorners & 3, entry.edgeCorners >> 2 & 3, entry.edgeCorners >> 4 & 3,
                                   entry.edgeCorners >> 6 & 3};
        for (int k = 0; k < 4; ++k)
            entry.sidePlanes[k] = old[kPlaneOrder[rotation][k]];
        // Corners must turn together with the planes. For rotation 1, plane 0 takes old plane 3,
        // which ran through v and r, and so the new u and v are the old v and r.
        const int* c = kCornerOrder[rotation];
        entry.edgeCorners = packEdgeCorners(oldCorners[c[0]], oldCorners[c[1]], oldCorners[c[2]], oldCorners[c[3]]);
    }

    // Side planes whose edge lies off the screen would only cut the volume short where nothing is
    // drawn: a quad wider than the screen keeps its other side, or neither.
    for (int32_t i = 0; i < m_workCount; ++i) {
        S_OCCLUDER_VOLUME& entry = m_work[i];
        const CollVector* p = entry.source->corners;
        const int u = entry.edgeCorners & 3, w = entry.edgeCorners >> 2 & 3, v = entry.edgeCorners >> 4 & 3,
                  r = entry.edgeCorners >> 6 & 3;
        // With both ends beyond the same frustum plane, the whole edge is off that side of the
        // screen.
        const auto outside = [&](int a, int b, int frustumPlane) {
            const S_COLL_PLANE& f = m_frustum.plane[frustumPlane];
            return planeDistance(f, withW(p[a], 1.0f)) >= 0.0f && planeDistance(f, withW(p[b], 1.0f)) >= 0.0f;
        };
        const bool left = outside(u, v, 0), rightSide = outside(w, r, 1);
        // A dropped plane is replaced by the opposite one, which merely repeats that test. If both
        // edges are off screen, plane 1 becomes the null plane first and is then copied to plane
        // 0, so neither limits the volume.
        if (left) {
            if (rightSide)
                entry.sidePlanes[1] = kNullPlane;
            entry.sidePlanes[0] = entry.sidePlanes[1];
        } else if (rightSide) {
            entry.sidePlanes[1] = entry.sidePlanes[0];
        }
        // The same for top and bottom, whose edges run through u, w and v, r.
        const bool top = outside(u, w, 3), bottom = outside(v, r, 2);
        if (top) {
            if (bottom)
                entry.sidePlanes[3] = kNullPlane;
            entry.sidePlanes[2] = entry.sidePlanes[3];
        } else if (bottom) {
            entry.sidePlanes[3] = entry.sidePlanes[2];
        }
    }
    m_valid = 1;
    return 1;
}

// A box counts as hidden only when it lies completely inside one volume; two quads that each cover
// part of it are not combined.
bool COccluder::isBoxOccluded(const S_COLL_OBB& box) const {
    if (m_valid == 0 || m_workCount == 0)
        return false;
    const S_COLL_PLANE& nearPlane = m_frustum.plane[4];
    // The near plane's normal points towards the viewer, so the farthest corner along it is the
    // box's nearest point. A box starting at depth 10 cannot be hidden by a volume starting at 12.
    const float depth = -planeDistance(nearPlane, withW(boxExtremeCorner(box, nearPlane, 1.0f), 1.0f));
    for (int32_t i = 0; i < m_workCount; ++i) {
        const S_OCCLUDER_VOLUME& entry = m_work[i];
        // Volumes are sorted near to far: one starting beyond the box cannot hide it, nor can the rest.
        if (depth < entry.nearestDepth)
            return false;
        bool inside = true;
        const auto positive = [&](const S_COLL_PLANE& p) {
            // The corner farthest against the normal is the worst case: if it is on the positive
            // side, the entire box is.
            return isNullPlane(p) || planeDistance(p, withW(boxExtremeCorner(box, p, -1.0f), 1.0f)) > 0.0f;
        };
        for (int k = 0; k < 4 && inside; ++k)
            inside = positive(entry.sidePlanes[k]);
        // The side planes alone would also accept a box between the eye and the quad; this last
        // test requires it to be behind the quad.
        if (inside && positive(entry.quadPlane))
            return true;
    }
    return false;
}

} // namespace vxgl
