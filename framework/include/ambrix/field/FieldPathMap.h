// A field's navigation map: loaded from "RES:Field/<field>/<field>.g1pf", it answers ground
// height and navigation queries about points of the field and, at load time, turns the border of
// the walkable area into invisible wall meshes, one bounding-volume hierarchy per area category.
#pragma once

#include <cstdint>

#include "vxgl/spatial/BvhResource.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/spatial/PathMap.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

inline constexpr int32_t kPathAreaCategoryCount = 14;
// Memory the path engine gets beyond the file's size.
inline constexpr uint32_t kPathMapMemorySlack = 0x40000;

struct S_WALL_PARAMETERS {
    static constexpr float kDefaultWallHeight = 400.0f;
    static constexpr float kDefaultDepth = 150.0f;

    // Null: the VXGL-System heap.
    vxgl::IMemoryAllocator* allocator = nullptr;
    // Height of the walls above ground (at least; an area may ask for more) and depth below it.
    float wallHeight = kDefaultWallHeight;
    float depth = kDefaultDepth;
    int32_t layer = 0;
};

// One wall: the polygon edge it stands on and its height above ground.
struct S_WALL_RECORD {
    int32_t polygon = -1;
    int32_t edge = -1;
    float top = -1.0f;
    // Set: the triangles wind the other way.
    uint8_t flags = 0;
};

// Builds a wall mesh per area category along every edge of a walkable polygon that borders nothing
// or an area that cannot be walked on. A category whose walls need more vertices or indices than
// 16-bit numbers hold gets no mesh (it is refused, not wrapped). meshes receives 14 entries.
void buildWallMeshes(vxgl::CResource* meshes[kPathAreaCategoryCount], vxgl::PathMap& map,
                     const S_WALL_PARAMETERS& parameters = {});
// One hierarchy of every polygon of a layer, fanned from its centre at ground height.
vxgl::CBvhResource* buildGroundMesh(vxgl::PathMap& map, vxgl::IMemoryAllocator* allocator, int32_t layer);

class FieldPathMap {
public:
    FieldPathMap() = default;
    ~FieldPathMap();
    FieldPathMap(const FieldPathMap&) = delete;
    FieldPathMap& operator=(const FieldPathMap&) = delete;

    // Opens the file whole, creates the map from it, installs the callbacks and builds the wall
    // meshes. True when the file opened (the map may still fail to be created). The link-cost
    // callback prices the moves of path searches (null: plain lengths).
    bool load(const char* name, vxgl::PathHeightCallback heightCallback,
              vxgl::PathCostCallback linkCostCallback = nullptr);
    // Destroys the map and releases the wall meshes.
    void release();
    bool hasMap() const { return m_map != nullptr; }
    vxgl::PathMap* getMap() const { return m_map; }
    // The path engine behind the map, or null.
    vxgl::CPathEngineHandle* getPathEngine() const { return m_map != nullptr ? m_map->pathEngine() : nullptr; }
    // Advances queued path requests for up to budgetSeconds; answers the seconds spent (0 without
    // an engine).
    float update(float budgetSeconds);
    vxgl::CResource* getWallMesh(int32_t category) const;

    void setMapParameter(float value);
    // -1 without a map or ground.
    float heightAt(const ::Vector3& position, int32_t layer) const;
    bool isOnMap(const ::Vector3& position, int32_t layer) const;
    int32_t polygonAt(const ::Vector3& position, int32_t layer) const;
    const vxgl::S_PATH_AREA* areaRecord(int32_t index) const;
    // The layer whose ground at x, z lies at or below y and closest to it (the later on ties); -1
    // when none.
    int32_t layerAt(const ::Vector3& position) const;
    // The segment queries and hasGroundAt report true without a map.
    bool hasGroundAt(const ::Vector3& position, int32_t layer) const;
    bool segmentQuery(const ::Vector3& to, const ::Vector3& from, int32_t value) const;
    bool segmentQueryWithRecord(const ::Vector3& to, const ::Vector3& from, int32_t value, void* record) const;
    // On success the x and z of position become the map's result point.
    bool segmentResult(::Vector3& position, const ::Vector3& from, const ::Vector3& to) const;
    bool segmentResultInLayer(::Vector3& position, const ::Vector3& from, const ::Vector3& to,
                              int32_t layer) const;
    // Hooks the field world calls; nothing to do here.
    void onEnter() {}
    void onLeave() {}
    void onUpdate() {}
    void onRender() {}

private:
    vxgl::PathMap* m_map = nullptr;
    vxgl::CResource* m_walls[kPathAreaCategoryCount] = {};
};

} // namespace ambrix
