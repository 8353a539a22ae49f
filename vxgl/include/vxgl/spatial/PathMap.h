// A field's navigation map as the framework's path-map wrapper uses it: layers of convex polygons
// with their neighbours across each edge and their area records, ground heights, point lookups and
// segment queries. By default a map is the path engine over the ".g1pf" data (layer = floor,
// polygon = the floor's cell, area = attribute record); tests may install a factory of their own.
#pragma once

#include <cstdint>

#include "vxgl/file/Stream.h"
#include "vxgl/path/PathTypes.h"

namespace vxgl {

class CPathEngineHandle;

// What a polygon's area says: its category (0 to 13), whether it can be walked on, the height of
// the walls along its border.
struct S_PATH_AREA {
    int32_t category;
    int32_t walkable;
    float wallHeight;
};

// Creation record: two words passed on to the engine and a memory budget in bytes.
struct S_PATH_MAP_CREATE {
    uint32_t word0;
    uint32_t word1;
    uint32_t memoryBudget;
};

struct S_PATH_POINT2 {
    float x;
    float z;
};

// Answers the ground height at (x, z) in a layer into height; true when there is ground.
using PathHeightCallback = bool (*)(float x, float z, int32_t layer, float* height);

class PathMap {
public:
    virtual ~PathMap() = default;

    // The ground height at (x, z) in a layer into height; answers the polygon index or -1.
    virtual int32_t heightAt(float x, float z, int32_t layer, float* height) = 0;
    // The polygon holding (x, z) in a layer, or -1 (two lookups of the engine).
    virtual int32_t polygonAt(float x, float z, int32_t layer) = 0;
    virtual int32_t pointLookup(float x, float z, int32_t layer) = 0;
    virtual int32_t layerCount() = 0;
    virtual int32_t polygonCount(int32_t layer) = 0;
    // The count of every polygon of the map (sizes per-polygon tables).
    virtual int32_t wholeMapCount(int32_t layer) = 0;
    virtual int32_t vertexCount(int32_t layer, int32_t polygon) = 0;
    virtual S_PATH_POINT2 vertex(int32_t layer, int32_t polygon, int32_t index) = 0;
    // The polygon across edge i (vertex i to vertex i + 1), -1 at the map's border.
    virtual int32_t neighbour(int32_t layer, int32_t polygon, int32_t edge) = 0;
    virtual int32_t areaIndex(int32_t layer, int32_t polygon) = 0;
    virtual int32_t areaCount() = 0;
    // The record of an area index, or null.
    virtual const S_PATH_AREA* area(int32_t index) = 0;
    virtual void setHeightCallback(PathHeightCallback callback) = 0;
    virtual void setParameter(float value) = 0;
    // Segment queries: 1 for yes.
    virtual int32_t segmentQuery(float x0, float z0, float x1, float z1, int32_t value) = 0;
    virtual int32_t segmentQueryWithRecord(float x0, float z0, float x1, float z1, int32_t value, void* record) = 0;
    // Write the result point and answer 1 when there is one.
    virtual int32_t segmentResult(float x0, float z0, float x1, float z1, float* outX, float* outZ) = 0;
    virtual int32_t segmentResultInLayer(float x0, float z0, float x1, float z1, int32_t layer, float* outX,
                                         float* outZ) = 0;
    // The extra cost of a move between links, handed the requesting tracker's user value.
    virtual void setLinkCostCallback(PathCostCallback) {}
    // The path engine behind the map, or null.
    virtual CPathEngineHandle* pathEngine() { return nullptr; }
};

using PathMapFactory = PathMap* (*)(IInputStream* stream, const S_PATH_MAP_CREATE& create);

// A path map from a ".g1pf" stream, or null (bad data, or no memory for the engine).
PathMap* createPathMap(IInputStream* stream, const S_PATH_MAP_CREATE& create);
void destroyPathMap(PathMap* map);
// Null restores the default: the path engine.
void setPathMapFactory(PathMapFactory factory);
// The default factory: the path engine with the record's words as its creation parameters (most
// paths, most obstacles, memory grant); the engine system's allocator serves it.
PathMap* createEnginePathMap(IInputStream* stream, const S_PATH_MAP_CREATE& create);

} // namespace vxgl
