// The field's path map, its wall meshes and its ground mesh.
#include "ambrix/field/FieldPathMap.h"

#include <string>
#include <vector>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/field/BvhMeshBuilder.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/path/PathEngineHandle.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"

namespace ambrix {

namespace {

// 16-bit vertex numbers: at most 65,535 vertices or indices per mesh.
constexpr uint32_t kMaxMeshEntries = 0xFFFF;

// The lookup's result is not examined: where it writes no height, the ground counts as 0.
float groundHeight(vxgl::PathMap& map, float x, float z, int32_t layer) {
    float height = 0.0f;
    map.heightAt(x, z, layer, &height);
    return height;
}

vxgl::IMemoryAllocator* defaultAllocator(vxgl::IMemoryAllocator* allocator) {
    return allocator != nullptr ? allocator : getHeapByKind(HEAP_KIND_VXGL_SYSTEM);
}

} // namespace

// Gathers the wall edges by area category in a first pass, then builds one mesh per category.
// Every entry of meshes is overwritten without being released, so earlier meshes must be let go
// beforehand, as load does. An entry is null when its category has no walls or its mesh could not
// be made.
void buildWallMeshes(vxgl::CResource* meshes[kPathAreaCategoryCount], vxgl::PathMap& map,
                     const S_WALL_PARAMETERS& parameters) {
    vxgl::IMemoryAllocator* allocator = defaultAllocator(parameters.allocator);
    std::vector<S_WALL_RECORD> walls[kPathAreaCategoryCount];
    const int32_t layer = parameters.layer;
    const int32_t polygons = map.polygonCount(layer);
    for (int32_t p = 0; p < polygons; ++p) {
        const vxgl::S_PATH_AREA* area = map.area(map.areaIndex(layer, p));
        // The category is used as an array index below, so records outside the range are dropped
        // here.
        if (area == nullptr || area->walkable != 1 || area->category < 0 || area->category >= kPathAreaCategoryCount)
            continue;
        const int32_t edges = map.vertexCount(layer, p);
        for (int32_t e = 0; e < edges; ++e) {
            // An edge with -1 has no polygon behind it and is the rim of the map.
            const int32_t across = map.neighbour(layer, p, e);
            bool wall = across == -1;
            if (!wall) {
                const vxgl::S_PATH_AREA* other = map.area(map.areaIndex(layer, across));
                // A neighbour that cannot be walked on makes a wall; one without an area record
                // does not. Only the walkable side gets this far, so such an edge yields one wall,
                // not two.
                wall = other != nullptr && other->walkable < 1;
            }
            // The higher of the two heights wins, so an area can raise its walls above the general
            // height but not lower them.
            if (wall)
                walls[area->category].push_back({p, e, std::max(area->wallHeight, parameters.wallHeight), 0});
        }
    }
    for (int32_t category = 0; category < kPathAreaCategoryCount; ++category) {
        meshes[category] = nullptr;
        const uint64_t n = walls[category].size();
        if (n == 0)
            continue;
        // Six indices per wall are the tighter limit: 10,922 walls need 65,532 indices and pass,
        // while 10,923 need 65,538. A category above it is left without walls, and the others are
        // still built.
        if (n * 4 > kMaxMeshEntries || n * 6 > kMaxMeshEntries) {
            vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, "pathmap",
                           "category %d has %llu walls, more than one mesh holds; no walls built\n", category,
                           static_cast<unsigned long long>(n));
            continue;
        }
        std::vector<S_MESH_VERTEX> vertices;
        std::vector<uint32_t> indices;
        vertices.reserve(n * 4);
        indices.reserve(n * 6);
        for (const S_WALL_RECORD& wall : walls[category]) {
            const int32_t count = map.vertexCount(layer, wall.polygon);
            const vxgl::S_PATH_POINT2 a = map.vertex(layer, wall.polygon, wall.edge);
            // The remainder closes the outline: edge 4 of a five-sided polygon runs from corner 4
            // to corner 0.
            const vxgl::S_PATH_POINT2 b = map.vertex(layer, wall.polygon, (wall.edge + 1) % count);
            // Each end is measured separately, so the wall follows sloping ground.
            const float ha = groundHeight(map, a.x, a.z, layer);
            const float hb = groundHeight(map, b.x, b.z, layer);
            const uint32_t k = uint32_t(vertices.size());
            // Corner order is top a, bottom a, bottom b, top b, which the index lists below rely
            // on. With ground at 2, top 3 and depth 1 the wall reaches from 5 down to 1.
            vertices.push_back({a.x, ha + wall.top, a.z, 1.0f});
            vertices.push_back({a.x, ha - parameters.depth, a.z, 1.0f});
            vertices.push_back({b.x, hb - parameters.depth, b.z, 1.0f});
            vertices.push_back({b.x, hb + wall.top, b.z, 1.0f});
            if (wall.flags != 0)
                indices.insert(indices.end(), {k, k + 2, k + 1, k, k + 3, k + 2});
            else
                indices.insert(indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
        }
        meshes[category] = buildBvhMesh(allocator, vertices.data(), uint32_t(vertices.size()), indices.data(),
                                        uint32_t(indices.size()), kBvhMaxChildren, true);
    }
}

// Covers each polygon with a fan of triangles around its middle, which gives the ground one more
// height sample than the corners alone. Polygons share no vertices, so a four-cornered one costs
// five vertices and four triangles.
vxgl::CBvhResource* buildGroundMesh(vxgl::PathMap& map, vxgl::IMemoryAllocator* allocator, int32_t layer) {
    std::vector<S_MESH_VERTEX> vertices;
    std::vector<uint32_t> indices;
    const int32_t polygons = map.polygonCount(layer);
    for (int32_t p = 0; p < polygons; ++p) {
        const int32_t count = map.vertexCount(layer, p);
        // Fewer than three corners enclose no area.
        if (count < 3)
            continue;
        const uint32_t first = uint32_t(vertices.size());
        float cx = 0.0f;
        float cz = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const vxgl::S_PATH_POINT2 v = map.vertex(layer, p, i);
            vertices.push_back({v.x, groundHeight(map, v.x, v.z, layer), v.z, 1.0f});
            cx += v.x;
            cz += v.z;
        }
        // The average of the corners lies inside a convex polygon, so the fan covers it without
        // overlapping.
        cx /= float(count);
        cz /= float(count);
        const uint32_t centre = uint32_t(vertices.size());
        vertices.push_back({cx, groundHeight(map, cx, cz, layer), cz, 1.0f});
        // The last triangle wraps to the first corner: with corners 0 to 3 and centre 4, k = 3
        // gives 4, 0, 3.
        for (int32_t k = 0; k < count; ++k)
            indices.insert(indices.end(), {centre, first + uint32_t((k + 1) % count), first + uint32_t(k)});
    }
    if (vertices.size() > kBvhMaxVertices)
        return nullptr;
    return buildBvhMesh(defaultAllocator(allocator), vertices.data(), uint32_t(vertices.size()), indices.data(),
                        uint32_t(indices.size()), kBvhMaxChildren, true);
}

FieldPathMap::~FieldPathMap() { release(); }

// False means only that the file could not be opened. A map refused by the path engine still
// answers true and leaves m_map null, a state the queries below handle. The previous map is gone
// in either case.
bool FieldPathMap::load(const char* name, vxgl::PathHeightCallback heightCallback,
                        vxgl::PathCostCallback linkCostCallback) {
    release();
    AXBufferedFileInputStreamMemory stream;
    stream.open(name, 0, AXBufferedFileInputStreamMemory::kDefaultPriority);
    if (!stream.isOpened())
        return false;
    const vxgl::S_PATH_MAP_CREATE create{1, 0, uint32_t(stream.getSize()) + kPathMapMemorySlack};
    // Drops a reason left by an earlier failure, so the text taken after creation belongs to this
    // map.
    vxgl::takeRefusal();
    m_map = vxgl::createPathMap(&stream, create);
    stream.close();
    if (m_map == nullptr) {
        const std::string why = vxgl::takeRefusal();
        // A map entered again reads its file again: the file is named once a run.
        if (vxgl::isFirstRefusalOf(std::string("path map ") + name))
            debugPrintf("field: %s is refused: %s; the map has no navigation\n", name,
                        why.empty() ? "the path engine did not take it" : why.c_str());
    } else {
        // The callbacks are set before the walls are built, because wall building already asks the
        // map for heights.
        m_map->setHeightCallback(heightCallback);
        m_map->setLinkCostCallback(linkCostCallback);
        buildWallMeshes(m_walls, *m_map);
    }
    return true;
}

// Leaves every pointer null, so queries made afterwards see no map and a second call does not
// release a wall mesh twice.
void FieldPathMap::release() {
    vxgl::destroyPathMap(m_map);
    m_map = nullptr;
    for (vxgl::CResource*& wall : m_walls) {
        if (wall != nullptr)
            wall->release();
        wall = nullptr;
    }
}

// Steps the path engine from getPathEngine, not this map alone, so it runs even when no map is
// loaded. Without an engine it answers 0.
float FieldPathMap::update(float budgetSeconds) {
    vxgl::CPathEngineHandle* engine = getPathEngine();
    return engine != nullptr ? engine->update(budgetSeconds) : 0.0f;
}

// Hands out the stored pointer without adding a reference. The map drops its own reference on the
// next load or release.
vxgl::CResource* FieldPathMap::getWallMesh(int32_t category) const {
    return category >= 0 && category < kPathAreaCategoryCount ? m_walls[category] : nullptr;
}

// A value given while no map is loaded is not kept for a later one.
void FieldPathMap::setMapParameter(float value) {
    if (m_map != nullptr)
        m_map->setParameter(value);
}

// Answers -1 without a map or on a failed lookup. Ground may really lie at -1, so hasGroundAt or
// isOnMap is the way to tell the cases apart.
float FieldPathMap::heightAt(const ::Vector3& p, int32_t layer) const {
    float height = -1.0f;
    if (m_map == nullptr || m_map->heightAt(p.xConst(), p.zConst(), layer, &height) < 0)
        return -1.0f;
    return height;
}

// Without a map the answer is false, the opposite of hasGroundAt.
bool FieldPathMap::isOnMap(const ::Vector3& p, int32_t layer) const {
    return m_map != nullptr && m_map->pointLookup(p.xConst(), p.zConst(), layer) >= 0;
}

int32_t FieldPathMap::polygonAt(const ::Vector3& p, int32_t layer) const {
    return m_map != nullptr ? m_map->polygonAt(p.xConst(), p.zConst(), layer) : -1;
}

const vxgl::S_PATH_AREA* FieldPathMap::areaRecord(int32_t index) const {
    if (m_map == nullptr || index < 0 || index >= m_map->areaCount())
        return nullptr;
    return m_map->area(index);
}

// Finds the highest ground that is not above the point. With layers at 0, 4 and 9 and a point at
// height 5 the answer is layer 1; a point below all of them gets -1.
int32_t FieldPathMap::layerAt(const ::Vector3& p) const {
    if (m_map == nullptr)
        return -1;
    int32_t best = -1;
    float bestHeight = 0.0f;
    for (int32_t layer = 0; layer < m_map->layerCount(); ++layer) {
        float height = 0.0f;
        if (m_map->heightAt(p.xConst(), p.zConst(), layer, &height) < 0 || height > p.yConst())
            continue;
        // On equal heights the later layer wins.
        if (best < 0 || height >= bestHeight) {
            best = layer;
            bestHeight = height;
        }
    }
    return best;
}

// With no map loaded every place counts as having ground, so a field without navigation does not
// hold its callers back.
bool FieldPathMap::hasGroundAt(const ::Vector3& p, int32_t layer) const {
    float height = 0.0f;
    return m_map == nullptr || m_map->heightAt(p.xConst(), p.zConst(), layer, &height) >= 0;
}

// Takes the end point before the start, unlike segmentResult. True without a map; otherwise only
// an answer of exactly 1 counts.
bool FieldPathMap::segmentQuery(const ::Vector3& to, const ::Vector3& from, int32_t value) const {
    return m_map == nullptr || m_map->segmentQuery(to.xConst(), to.zConst(), from.xConst(), from.zConst(), value) == 1;
}

bool FieldPathMap::segmentQueryWithRecord(const ::Vector3& to, const ::Vector3& from, int32_t value,
                                          void* record) const {
    // Without a map the record is not filled in, although the answer is true.
    return m_map == nullptr ||
           m_map->segmentQueryWithRecord(to.xConst(), to.zConst(), from.xConst(), from.zConst(), value, record) == 1;
}

// Without a map this answers true and leaves position alone, so the caller should put a usable
// point there first. On success only x and z are written and the height stays as it was.
bool FieldPathMap::segmentResult(::Vector3& position, const ::Vector3& from, const ::Vector3& to) const {
    if (m_map == nullptr)
        return true;
    float x = 0.0f;
    float z = 0.0f;
    // The result goes into locals, so a failed query does not disturb position.
    if (m_map->segmentResult(from.xConst(), from.zConst(), to.xConst(), to.zConst(), &x, &z) != 1)
        return false;
    position.x() = x;
    position.z() = z;
    return true;
}

// The same contract as segmentResult, limited to one layer.
bool FieldPathMap::segmentResultInLayer(::Vector3& position, const ::Vector3& from, const ::Vector3& to,
                                        int32_t layer) const {
    if (m_map == nullptr)
        return true;
    float x = 0.0f;
    float z = 0.0f;
    if (m_map->segmentResultInLayer(from.xConst(), from.zConst(), to.xConst(), to.zConst(), layer, &x, &z) != 1)
        return false;
    position.x() = x;
    position.z() = z;
    return true;
}

} // namespace ambrix
