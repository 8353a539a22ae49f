// Terrain display lists, the quadtree culls that fill them and the draw routine that walks them
// once per shader pass.
#include "vxgl/terrain/TerrainDisplayList.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/material/TerrainShaders.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/shader/BlendMapTerrainShader.h"
#include "vxgl/system/System.h"
#include "vxgl/terrain/Terrain.h"

namespace vxgl {

namespace {

// Compared with a squared length, so a view direction whose horizontal part is shorter than about
// 0.0035 counts as vertical.
constexpr float kDirectionEpsilon = 1.1920929e-05f;
// Upper limit on the lists cullCascades fills; entries of its array beyond this are left
// untouched.
constexpr uint32_t kMaxCascades = 6;
// Child orders of the four quadrants of the view direction: front children first.
constexpr uint8_t kChildOrder[4][4] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 2, 1, 0}};

// A point through a matrix, translation included.
Vector3 transformPoint(const Matrix4& m, float x, float y, float z) {
    // Points are row vectors: the matrix rows 0 to 2 are the axes and row 3 is the translation.
    // There is no divide by w, so the matrix must be affine.
    return Vector3(x * m.at(0, 0) + y * m.at(1, 0) + z * m.at(2, 0) + m.at(3, 0),
                   x * m.at(0, 1) + y * m.at(1, 1) + z * m.at(2, 1) + m.at(3, 1),
                   x * m.at(0, 2) + y * m.at(1, 2) + z * m.at(2, 2) + m.at(3, 2));
}

// A node's box in world space: its half extents along the world matrix's axes, its centre moved.
S_TERRAIN_BOX worldBox(const S_TERRAIN_NODE& node, const Matrix4& world) {
    S_TERRAIN_BOX box;
    // Axis a is row a of the world matrix scaled by that half extent, so a rotated or scaled
    // terrain gives an oriented box, not an axis-aligned one. The w of 0 marks a direction; the
    // centre gets 1 because translation applies to it.
    for (int a = 0; a < 3; ++a)
        box.axes[a] = Vector4(world.at(a, 0) * node.halfExtent[a], world.at(a, 1) * node.halfExtent[a],
                              world.at(a, 2) * node.halfExtent[a], 0.0f);
    const Vector3 center = transformPoint(world, node.center[0], node.center[1], node.center[2]);
    box.center = Vector4(center[0], center[1], center[2], 1.0f);
    return box;
}

float dot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// ---- the list ----

CTerrainDisplayList* createTerrainDisplayList(uint32_t capacity, IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    // The list and its entries share one block, with the object's size rounded up to 16 so the
    // entries start aligned: a size of 100 would give a head of 112.
    const uint64_t head = (sizeof(CTerrainDisplayList) + 15) & ~uint64_t(15);
    // Widening capacity to 64 bits before the multiplication keeps a large count from wrapping to
    // a small block.
    const uint64_t bytes = (head + uint64_t(capacity) * sizeof(S_TERRAIN_LIST_ENTRY) + 15) & ~uint64_t(15);
    void* block = allocator->allocateAlignedZero(bytes, 16, S_ALLOC_TAG{ALLOC_CATEGORY_TERRAIN});
    if (block == nullptr)
        return nullptr;
    auto* list = new (block) CTerrainDisplayList();
    list->m_allocator = allocator;
    list->m_capacity = capacity;
    list->m_entries = reinterpret_cast<S_TERRAIN_LIST_ENTRY*>(static_cast<uint8_t*>(block) + head);
    // Takes the reference that is handed to the caller.
    list->addRef();
    return list;
}

void CTerrainDisplayList::destroySelf() {
    // The allocator is read out first because the member is gone once the destructor has run.
    // Freeing this also returns the entries, which lie in the same block.
    IMemoryAllocator* allocator = m_allocator;
    this->~CTerrainDisplayList();
    allocator->free(this);
}

// ---- culling ----

// One walk of the quadtree into a list: with the frustum (main view) or with a filter.
class CTerrainCuller {
public:
    CTerrainCuller(const CTerrain& terrain, CTerrainDisplayList& list) : m_terrain(terrain), m_list(list) {}

    // Frustum planes in terrain space with the inside on the positive side. cull fills them before
    // walkMain; the filtered walk does not read them.
    float m_planes[6][4] = {};
    // Absolute plane normals: their dot product with a box's half extents is how far the box
    // reaches towards the plane.
    float m_absNormals[6][3] = {};
    // Must be set before walkFiltered, which calls it without a check.
    ITerrainCullFilter* m_filter = nullptr;
    // Zero accepts any non-zero filter mask; otherwise the mask must contain this bit.
    uint32_t m_cascadeBit = 0;

    // Picks the coarsest node that is far enough away for its level. The threshold halves with
    // each level down: with 800 at the root, a node starting at distance 500 is too near there and
    // is split, while a child also starting at 500 is measured against 400 and is added whole.
    void walkMain(const S_TERRAIN_NODE* node, float threshold) {
        // A leaf without geometry has nothing to add, but a branch without it must still be walked
        // for its children.
        if (!node->isBranch() && (node->flags & S_TERRAIN_NODE::kNoGeometry) != 0)
            return;
        for (int p = 0; p < 6; ++p) {
            // Signed distance of the box corner furthest inside this plane. If even that is not
            // positive, the box and the subtree below it are dropped. Only the sign matters, so
            // the planes need not have unit normals here.
            const float distance = dot3(m_planes[p], node->center) + m_planes[p][3] +
                                   dot3(m_absNormals[p], node->halfExtent);
            if (distance <= 0.0f)
                return;
        }
        if ((node->flags & S_TERRAIN_NODE::kNoGeometry) == 0) {
            const Vector4& direction = m_list.m_direction;
            // Distance of the box centre from the eye along the horizontal view direction; r is
            // the box's reach along it. A centre at 100 with r of 10 covers 90 to 110, and these
            // ends go into the entry for morphRangeOf.
            const float c = direction[0] * node->center[0] + direction[2] * node->center[2] + direction[3];
            const float r = std::fabs(direction[0]) * node->halfExtent[0] +
                            std::fabs(direction[2]) * node->halfExtent[2];
            // A leaf is added however near it is, since nothing finer exists. A threshold of
            // -FLT_MAX passes at once, so the walk then stops at the first visible node that has
            // geometry.
            if (!node->isBranch() || threshold <= c - r) {
                add(node, c - r, c + r);
                return;
            }
        }
        // Children in front come first, so when the list runs full it is the later, more distant
        // quadrants that lose their entries.
        const uint8_t* order = kChildOrder[m_list.m_quadrant];
        for (int i = 0; i < 4; ++i)
            if (const S_TERRAIN_NODE* child = node->children[order[i]])
                walkMain(child, threshold * 0.5f);
    }

    // Descends to the leaves without a frustum or distance test; a branch's own geometry is not
    // used here. The filter alone decides which subtrees are skipped.
    void walkFiltered(const S_TERRAIN_NODE* node) {
        if (!node->isBranch() && (node->flags & S_TERRAIN_NODE::kNoGeometry) != 0)
            return;
        // The filter is given a world-space box, so the list's world matrix must be set before the
        // walk starts.
        const uint32_t mask = m_filter->test(worldBox(*node, m_list.m_world));
        // In a cascade walk the mask must name this cascade: for bit 4, a mask of 3 drops the
        // subtree and a mask of 6 keeps it.
        if (mask == 0 || (m_cascadeBit != 0 && (mask & m_cascadeBit) == 0))
            return;
        if (!node->isBranch()) {
            // The filter hears only of leaves that got a slot. Their distances are stored as zero
            // because this walk does not measure them.
            if (add(node, 0.0f, 0.0f))
                m_filter->leafAdded(node);
            return;
        }
        const uint8_t* order = kChildOrder[m_list.m_quadrant];
        for (int i = 0; i < 4; ++i)
            if (const S_TERRAIN_NODE* child = node->children[order[i]])
                walkFiltered(child);
    }

private:
    bool add(const S_TERRAIN_NODE* node, float nearDistance, float farDistance) {
        // A full list refuses the node but does not end the walk.
        if (m_list.m_count >= m_list.m_capacity)
            return false;
        // An index outside the chunk table gives a null chunk. Such an entry stays in the list for
        // its box, and drawList passes over it.
        const S_TERRAIN_CHUNK* chunk =
            node->chunkIndex >= 0 && uint32_t(node->chunkIndex) < m_terrain.getChunkCount()
                ? m_terrain.chunk(uint32_t(node->chunkIndex))
                : nullptr;
        m_list.m_entries[m_list.m_count++] = {node, chunk, nearDistance, farDistance};
        return true;
    }

    const CTerrain& m_terrain;
    CTerrainDisplayList& m_list;
};

// Distance from which the root level is fine enough; walkMain halves it per level. With 4 levels,
// a base size of 10, a tolerance of 0.01 and a 90 degree field of view it is 8 * 10 / 0.02 = 4000.
float CTerrain::getLodThreshold(float tolerance, float fieldOfView) const {
    // Written as a negation so that NaN is caught along with zero and negative values. FLT_MAX
    // makes the walk go down to the leaves.
    if (!(tolerance > 0.0f))
        return FLT_MAX;
    const float levels = std::ldexp(1.0f, int(m_parameters.lodLevels()) - 1);
    return levels * m_parameters.lodBaseSize() / (std::tan(fieldOfView * 0.5f) * 2.0f * tolerance);
}

// The same distance without the level factor, which is the threshold of the last level: for the
// numbers above 10 / 0.02 = 500, or 4000 halved three times.
float CTerrain::getSwitchDistance(float tolerance, float fieldOfView) const {
    if (!(tolerance > 0.0f))
        return FLT_MAX;
    return m_parameters.lodBaseSize() / (std::tan(fieldOfView * 0.5f) * 2.0f * tolerance);
}

bool CTerrain::cull(CTerrainDisplayList* list, const S_CAMERA& camera, const Matrix4& world, float tolerance) {
    if (list == nullptr)
        return false;
    if (m_vertexDataSize == 0 && m_indexDataSize == 0)
        return true;
    CTerrainCuller culler(*this, *list);
    // The six view-space planes, brought into terrain space by the transpose of world x view.
    const float halfTan = std::tan(camera.fov * 0.5f);
    // Tangent of the half width; fabs lets a negative aspect give the same frustum.
    const float b = std::fabs(camera.aspect) * halfTan;
    // Scales (1, 0, -b) to unit length. At a 90 degree field of view and aspect 2, b is 2 and l is
    // about 0.447. m does the same for top and bottom.
    const float l = 1.0f / std::sqrt(b * b + 1.0f);
    const float m = 1.0f / std::sqrt(halfTan * halfTan + 1.0f);
    // The view looks along negative z and inside is positive: with a near plane of 1, z = -5 gives
    // 4 on the last plane. The near plane must stay at index 5, because the view direction is
    // taken from it below.
    const float viewPlanes[6][4] = {
        {l, 0.0f, -l * b, 0.0f},           {-l, 0.0f, -l * b, 0.0f},
        {0.0f, m, -m * halfTan, 0.0f},     {0.0f, -m, -m * halfTan, 0.0f},
        {0.0f, 0.0f, 1.0f, camera.farPlane}, {0.0f, 0.0f, -1.0f, -camera.nearPlane},
    };
    Matrix4 worldView;
    Matrix4::multiply(&worldView, world, camera.view);
    for (int p = 0; p < 6; ++p) {
        // Row vectors make this work without an inverse: the plane's product with p x worldView
        // equals the product of p with the sums formed here, so coefficient i collects row i of
        // worldView.
        for (int i = 0; i < 4; ++i) {
            float sum = 0.0f;
            for (int j = 0; j < 4; ++j)
                sum += viewPlanes[p][j] * worldView.at(i, j);
            culler.m_planes[p][i] = sum;
        }
        for (int i = 0; i < 3; ++i)
            culler.m_absNormals[p][i] = std::fabs(culler.m_planes[p][i]);
    }
    // FLT_MAX asks for the coarsest choice and becomes -FLT_MAX, which every distance reaches. A
    // tolerance of zero or less is the opposite extreme: getLodThreshold returns FLT_MAX for it.
    const float threshold = tolerance == FLT_MAX ? -FLT_MAX : getLodThreshold(tolerance, camera.fov);

    list->m_count = 0;
    list->m_camera = camera;
    list->m_world = world;
    bool identity = true;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            identity = identity && world.at(r, c) == Matrix4::identity().at(r, c);
    // The comparison is exact, so a matrix that differs from identity by rounding counts as
    // transformed.
    list->m_flags = identity ? 0 : CTerrainDisplayList::kWorldTransformed;
    // The near plane's normal is the forward direction in terrain space. Its y part is dropped
    // because level distances are measured horizontally.
    float dx = culler.m_planes[5][0], dz = culler.m_planes[5][2];
    const float squared = dx * dx + dz * dz;
    if (squared > kDirectionEpsilon) {
        const float inverse = 1.0f / std::sqrt(squared);
        dx *= inverse;
        dz *= inverse;
    } else {
        // Looking straight up or down leaves no horizontal direction. Node distances then come out
        // as 0, so a positive threshold sends the walk to the leaves.
        dx = dz = 0.0f;
    }
    Vector3 eye(camera.eye[0], camera.eye[1], camera.eye[2]);
    // Node boxes are in terrain space, so the eye is brought there too. If the world matrix has no
    // inverse, the eye is used as given.
    if (!identity) {
        Matrix4 inverse;
        if (Matrix4::inverse(&inverse, world))
            eye = transformPoint(inverse, eye[0], eye[1], eye[2]);
    }
    // Makes distances start at the eye: with direction (1, 0) and the eye at x = 30, d is -30 and
    // a node centred at x = 130 lies at 100.
    const float d = -(dx * eye[0] + dz * eye[2]);
    list->m_direction = Vector4(dx, 0.0f, dz, d);
    list->m_absDirection = Vector4(std::fabs(dx), 0.0f, std::fabs(dz), 0.0f);
    list->m_rootThreshold = threshold;
    // Selects the row of kChildOrder. Zero counts as non-negative, so a vertical view uses row 0.
    list->m_quadrant = dz >= 0.0f ? (dx >= 0.0f ? 0 : 1) : (dx >= 0.0f ? 2 : 3);
    // The direction and quadrant must already be in the list, since walkMain reads both from
    // there.
    if (m_nodes != nullptr)
        culler.walkMain(m_nodes, threshold);
    return true;
}

namespace {

// Empties the list and carries over the morph ratio; the callers copy the camera, matrix,
// directions, quadrant and flags themselves.
void copyView(CTerrainDisplayList& to, const CTerrainDisplayList& from) {
    to.clear();
    to.setMorphRatio(from.getMorphRatio());
}

} // namespace

// Reuses the view of an already culled source list, so its direction and quadrant are not worked
// out again. The source's entries are not consulted: the tree is walked afresh from the root with
// the filter.
bool CTerrain::cullFiltered(const CTerrainDisplayList* source, CTerrainDisplayList* list, ITerrainCullFilter* filter,
                            float tolerance) {
    if (source == nullptr || list == nullptr || filter == nullptr)
        return false;
    copyView(*list, *source);
    list->m_camera = source->m_camera;
    list->m_world = source->m_world;
    list->m_direction = source->m_direction;
    list->m_absDirection = source->m_absDirection;
    list->m_quadrant = source->m_quadrant;
    list->m_flags = source->m_flags;
    list->m_rootThreshold = tolerance == FLT_MAX ? -FLT_MAX : getLodThreshold(tolerance, source->m_camera.fov);
    // A terrain without vertex and index data succeeds with an empty list.
    if (m_vertexDataSize == 0 && m_indexDataSize == 0)
        return true;
    CTerrainCuller culler(*this, *list);
    culler.m_filter = filter;
    if (m_nodes != nullptr)
        culler.walkFiltered(m_nodes);
    return true;
}

// Fills one list per cascade, with a separate walk of the tree for each. The filter returns a bit
// mask of cascades, and list i keeps the leaves whose mask has bit i.
bool CTerrain::cullCascades(const CTerrainDisplayList* source, CTerrainDisplayList* const* lists, uint32_t listCount,
                            ITerrainCullFilter* filter, float tolerance) {
    if (source == nullptr || lists == nullptr || filter == nullptr)
        return false;
    // Set for the whole run of walks. The loop therefore leaves by break on a null list, so that
    // the flag is cleared below.
    m_state |= kCascadeFiltering;
    bool ok = true;
    for (uint32_t i = 0; i < listCount && i < kMaxCascades; ++i) {
        CTerrainDisplayList* list = lists[i];
        if (list == nullptr) {
            // Lists before the null one stay filled although the result is false.
            ok = false;
            break;
        }
        copyView(*list, *source);
        list->m_camera = source->m_camera;
        list->m_world = source->m_world;
        list->m_direction = source->m_direction;
        list->m_absDirection = source->m_absDirection;
        list->m_quadrant = source->m_quadrant;
        list->m_flags = source->m_flags;
        list->m_rootThreshold = tolerance == FLT_MAX ? -FLT_MAX : getLodThreshold(tolerance, source->m_camera.fov);
        if (m_vertexDataSize == 0 && m_indexDataSize == 0)
            continue;
        CTerrainCuller culler(*this, *list);
        culler.m_filter = filter;
        // List 0 takes bit 1, list 3 takes bit 8.
        culler.m_cascadeBit = 1u << i;
        if (m_nodes != nullptr)
            culler.walkFiltered(m_nodes);
    }
    m_state &= ~kCascadeFiltering;
    return ok;
}

void CTerrain::collectBoxes(const CTerrainDisplayList* list, S_TERRAIN_BOX_COLLECTOR* collector) const {
    if (list == nullptr || collector == nullptr)
        return;
    // Boxes are appended at the collector's current count, so several lists can be gathered one
    // after another until its capacity is reached.
    for (uint32_t i = 0; i < list->getCount() && collector->count < collector->capacity; ++i) {
        const S_TERRAIN_NODE* node = list->entryNode(i);
        if (node == nullptr)
            return;
        collector->boxes[collector->count++] = worldBox(*node, list->getWorldMatrix());
    }
}

// ---- batch ranges and morphing ----

bool CTerrain::batchRange(const S_TERRAIN_CHUNK& chunk, int32_t passKind, uint32_t morphRange, uint32_t* first,
                          uint32_t* last) {
    // Gives a half-open range of batch indices; the split values and endBound are relative to the
    // chunk's first batch. With firstBatch 10, splits 3, 5, 8 and endBound 12, pre-render is 11 to
    // 13, full detail 13 to 18 and reduced 18 to 22, the ends excluded.
    const uint32_t b = chunk.firstBatch;
    uint32_t from = 0, to = 0;
    if (passKind == TERRAIN_PASS_MAIN) {
        // The main pass takes its kind from bits 1 and 2 of the chunk: flags of 4 give 2, reduced,
        // and flags of 6 give 3, morph. With both bits clear the kind is -1 and the range stays
        // empty.
        const uint32_t bits = (chunk.flags >> 1) & 3;
        passKind = bits == 1 ? TERRAIN_PASS_FULL_DETAIL : bits == 2 ? TERRAIN_PASS_REDUCED
                                                        : bits == 3 ? TERRAIN_PASS_MORPH : -1;
    }
    switch (passKind) {
    case TERRAIN_PASS_PRE_RENDER:
        if (chunk.hasPreRenderBatches()) {
            from = b + 1;
            to = b + chunk.split[0];
        }
        break;
    case TERRAIN_PASS_SHADOW_MAP:
    case TERRAIN_PASS_4:
    case TERRAIN_PASS_DEPTH_PREPASS:
        // Depth-style passes draw just the chunk's first batch, which the other kinds skip.
        from = b;
        to = b + 1;
        break;
    case TERRAIN_PASS_COVER_MAIN:
        from = b + 1;
        to = b + chunk.endBound;
        break;
    case TERRAIN_PASS_FULL_DETAIL:
        if (chunk.hasFullDetail()) {
            from = b + chunk.split[0];
            to = b + chunk.split[2];
        }
        break;
    case TERRAIN_PASS_REDUCED:
        if (chunk.hasReduced()) {
            from = b + chunk.split[2];
            to = b + chunk.endBound;
        }
        break;
    case TERRAIN_PASS_MORPH:
        // Ranges 1 and 2 together are the full-detail batches and range 3 the reduced ones. A
        // range of 0, which drawList passes when the terrain does not morph, gives nothing.
        if (chunk.morphs()) {
            if (morphRange == 1) {
                from = b + chunk.split[0];
                to = b + chunk.split[1];
            } else if (morphRange == 2) {
                from = b + chunk.split[1];
                to = b + chunk.split[2];
            } else if (morphRange == 3) {
                from = b + chunk.split[2];
                to = b + chunk.endBound;
            }
        }
        break;
    default:
        break;
    }
    *first = from;
    *last = to;
    return to > from;
}

// Stops at the first chunk that has pre-render batches, so a caller can find out whether a
// pre-render pass would draw anything.
bool CTerrain::preRendersAny(const CTerrainDisplayList* list) const {
    if (list == nullptr)
        return false;
    for (uint32_t e = 0; e < list->getCount(); ++e) {
        uint32_t first = 0, last = 0;
        if (const S_TERRAIN_CHUNK* chunk = list->entry(e).chunk)
            if (batchRange(*chunk, TERRAIN_PASS_PRE_RENDER, 0, &first, &last))
                return true;
    }
    return false;
}

uint32_t CTerrain::morphRangeOf(const CTerrainDisplayList* list, float nearDistance, float farDistance,
                                uint32_t level, float plane[4]) {
    const float ratio = list->getMorphRatio();
    // e is where this level's distance band ends and s, half of it, where it starts. With a root
    // threshold of 800 and level 1, e is 800 and s is 400; a morph ratio of 0.5 puts the start of
    // morphing, m, at 600.
    const float e = std::ldexp(2.0f, -int(level % 32)) * list->getRootThreshold();
    const float s = 0.5f * e;
    const float m = s + (e - s) * ratio;
    const float span = e - m;
    const Vector4& direction = list->getDirection();
    if (span > 0.0f) {
        // Scaled so that a point's product with the plane is its morph weight: 0 at distance m and
        // 1 at e. In the example, distance 700 gives 0.5.
        plane[0] = direction[0] / span;
        plane[1] = 0.0f;
        plane[2] = direction[2] / span;
        plane[3] = (direction[3] - m) / span;
    } else {
        // A ratio of 1 leaves no span to morph over; the zero plane avoids the division and gives
        // weight 0 everywhere.
        plane[0] = plane[1] = plane[2] = plane[3] = 0.0f;
    }
    // Range 3 lies wholly beyond the morph. Range 1 ends before m, which the next return spells
    // out in another form, and range 2 is what touches the part between.
    if (nearDistance >= e)
        return 3;
    return farDistance < s * (1.0f - ratio) + ratio * e ? 1 : 2;
}

// ---- drawing ----

void CTerrain::drawList(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList* list, CShader* shader,
                        ITerrainRenderer* renderer, int32_t passKind) {
    // begin is tested last, so it runs only when the other arguments are usable, and this early
    // return needs no matching end.
    if (context == nullptr || list == nullptr || list->getCount() == 0 || shader == nullptr || renderer == nullptr ||
        !shader->begin())
        return;
    const bool morph = usesLodMorph();
    renderer->reset();
    const uint32_t passes = shader->getPassCountCommitted();
    for (uint32_t p = 0; p < passes; ++p) {
        if (!shader->setPass(int32_t(p))) {
            // The shader is ended so that no state it changed stays behind.
            shader->end();
            return;
        }
        renderer->beginPass(context, passKind, int32_t(p));
        renderer->setTerrainParameters(&m_parameters);
        renderer->setTerrainData(m_textureSet1, m_layers, m_layerExtras);
        for (uint32_t e = 0; e < list->getCount(); ++e) {
            const S_TERRAIN_LIST_ENTRY& entry = list->entry(e);
            if (entry.chunk == nullptr)
                continue;
            const S_TERRAIN_CHUNK& chunk = *entry.chunk;
            // Indexed without a check: the loader refuses chunks whose material is outside the
            // table.
            const S_TERRAIN_MATERIAL* material = &m_materials[chunk.material];
            uint32_t morphRange = 0;
            if (morph) {
                float plane[4];
                morphRange = morphRangeOf(list, entry.nearDistance, entry.farDistance, chunk.level, plane);
                renderer->setMorphPlane(plane, chunk.level);
            }
            uint32_t first = 0, last = 0;
            // Chunks with no batches for this pass are left before material and buffers are bound.
            if (!batchRange(chunk, passKind, morphRange, &first, &last))
                continue;
            renderer->setMaterial(material, list->getWorldMatrix(), m_parameters.materialScale());
            context->setVertexDeclaration(m_declaration);
            // Chunks share one vertex buffer, so the stream is rebound at each chunk's byte
            // offset.
            context->setVertexStream(0, m_vertexStream, m_vertexStride, m_vertexBase + chunk.vertexOffset);
            context->setIndexStream(m_indexStream);
            for (uint32_t b = first; b < last; ++b) {
                const S_TERRAIN_BATCH* batch = &m_batches[b];
                // The renderer can turn a batch down, and it is given the position within the
                // range, counted from 0. endBatch follows only for accepted batches.
                if (!renderer->beginBatch(context, batch, b - first))
                    continue;
                renderer->setBatch(batch, material);
                // Applied after setBatch, so the batch's parameters are in place for the draw.
                shader->apply();
                // The start is counted in indices, not bytes: the batch's offset in its chunk,
                // plus the buffer base, plus the chunk's own start.
                context->drawIndexedPrimitive(batch->drawsPatches() ? kTerrainTopologyPatches : kTerrainTopologyStrip,
                                              uint32_t(batch->firstIndex) + m_indexBase + chunk.firstIndex,
                                              uint32_t(batch->indexCount));
                renderer->endBatch(context);
            }
        }
        shader->clearPass();
    }
    shader->flushDeferredParameters();
    shader->end();
    // Drops the renderer's pointers to this terrain's tables, which go away with the terrain.
    renderer->setTerrainData(nullptr, nullptr, nullptr);
}

// ---- the terrains' draw operations ----

void CBlendMapTerrain::drawWithTextures(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                                        const S_TEXTURE_DATA* const* textures, uint32_t count) {
    const S_TEXTURE_DATA* t[4] = {};
    // Slots past count stay null, and textures beyond the fourth are ignored.
    for (uint32_t i = 0; i < 4 && textures != nullptr && i < count; ++i)
        t[i] = textures[i];
    draw(context, list, t[0], t[1], t[2], t[3]);
}

void CBlendMapTerrain::draw(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                            const S_TEXTURE_DATA* t0, const S_TEXTURE_DATA* t1, const S_TEXTURE_DATA* t2,
                            const S_TEXTURE_DATA* t3) {
    if (m_shader == nullptr)
        return;
    const S_TEXTURE_DATA* external[4] = {t0, t1, t2, t3};
    m_shader->setTextureSets(m_textureSet2, m_textureSet3, m_textureSet4);
    m_shader->setExternalTextures(external, 4);
    // The shader object serves both as shader and as renderer. Its sets and external textures are
    // given before the draw and cleared after it, so it keeps no pointers between draws.
    drawList(context, list, m_shader, m_shader, TERRAIN_PASS_MAIN);
    m_shader->setTextureSets(nullptr, nullptr, nullptr);
    m_shader->setExternalTextures(nullptr, 0);
}

void CBlendMapTerrain::preRender(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list) {
    if (m_shader == nullptr)
        return;
    m_shader->setTextureSets(m_textureSet2, nullptr, nullptr);
    // The bias counts only while it is marked valid; onCreated sets it together with that mark.
    m_shader->setDepthBias(isDepthBiasValid() ? m_depthBias : 0.0f);
    drawList(context, list, m_shader, m_shader, TERRAIN_PASS_PRE_RENDER);
    m_shader->setTextureSets(nullptr, nullptr, nullptr);
}

void CBlendMapTerrain::preRenderWithDepthPrepass(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                                                 bool colourWritesOff) {
    if (m_shader == nullptr || context == nullptr)
        return;
    // The prepass changes state for all bound targets, so the values are copied out of the cache
    // before the first setter runs and put back after use.
    const auto& cache = context->getRecordCache();
    constexpr uint32_t kTargets = 8;
    uint8_t savedMasks[kTargets];
    bool savedBlends[kTargets];
    for (uint32_t t = 0; t < kTargets; ++t) {
        savedMasks[t] = cache.writeMask[t];
        savedBlends[t] = cache.blendEnable[t];
    }
    const bool savedAlphaTest = cache.alphaTest;
    const bool savedDepthWrite = cache.depthWrite;
    const S_RENDER_TARGET_SET* targets = context->getRenderTargetSet();
    // Without a target set one target is assumed; a negative count becomes 0 and a large one is
    // held to the 8 saved slots.
    const uint32_t bound = targets != nullptr ? std::min<uint32_t>(uint32_t(std::max(targets->colorCount, 0)), kTargets) : 1;
    for (uint32_t t = 0; t < bound; ++t) {
        const bool on = !colourWritesOff;
        context->setColorWriteMask(t, on, on, on, on);
        context->setBlendEnable(t, false);
    }
    context->setAlphaTestEnable(false);
    m_shader->findStateIndexByKey(kKeyDepthPass);
    drawList(context, list, m_shader, m_shader, TERRAIN_PASS_DEPTH_PREPASS);
    m_shader->clearForcedState();
    for (uint32_t t = 0; t < bound; ++t) {
        const uint8_t mask = savedMasks[t];
        // Bits 0 to 3 of the saved mask are the four channel switches: a mask of 7 restores the
        // first three as on and the fourth as off.
        context->setColorWriteMask(t, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        context->setBlendEnable(t, savedBlends[t]);
    }
    context->setAlphaTestEnable(savedAlphaTest);
    const float bias = m_depthBias;
    // preRender reads m_depthBias, so the member is zeroed for that one call and restored
    // afterwards.
    m_depthBias = 0.0f;
    // The first draw has dealt with depth, so the second one tests against it without writing.
    context->setDepthWriteEnable(false);
    preRender(context, list);
    m_depthBias = bias;
    context->setDepthWriteEnable(savedDepthWrite);
}

void CBlendMapTerrain::drawShadowMap(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list) {
    if (m_shadowShader == nullptr)
        return;
    // Uses each chunk's first batch and no texture sets.
    drawList(context, list, m_shadowShader, m_shadowShader, TERRAIN_PASS_SHADOW_MAP);
}

void CCoverTerrain::drawWithTextures(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list,
                                     const S_TEXTURE_DATA* const*, uint32_t) {
    // The cover terrain takes no external textures, so the arguments are dropped.
    draw(context, list, nullptr, nullptr, nullptr, nullptr);
}

void CCoverTerrain::draw(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list, const S_TEXTURE_DATA*,
                         const S_TEXTURE_DATA*, const S_TEXTURE_DATA*, const S_TEXTURE_DATA*) {
    if (m_shader == nullptr)
        return;
    // The cover terrain's texture set 4 reaches its shader as the fourth set.
    m_shader->setTextureSets(nullptr, nullptr, m_textureSet4);
    drawList(context, list, m_shader, m_shader, TERRAIN_PASS_COVER_MAIN);
    m_shader->setTextureSets(nullptr, nullptr, nullptr);
}

void CCoverTerrain::drawShadowMap(CDX11SynergisticGraphicsContext* context, CTerrainDisplayList* list) {
    if (m_shadowShader == nullptr)
        return;
    // Same batch choice as the blend-map shadow pass, through batchRange.
    drawList(context, list, m_shadowShader, m_shadowShader, TERRAIN_PASS_SHADOW_MAP);
}

} // namespace vxgl
