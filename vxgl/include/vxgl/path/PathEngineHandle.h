// What callers outside the path code hold: a handle that creates the path engine together with a
// use of the engine system, forwards every query and command to the engine, its mesh or its
// obstacles, and adds a little logic of its own (floors by height, mesh records, settings).
#pragma once

#include <cstdint>

#include "vxgl/path/PathEngine.h"
#include "vxgl/path/PathTracker.h"

namespace vxgl {

class IInputStream;

class CPathEngineHandle {
public:
    static constexpr uint8_t kNoFloor = 255;

    // Acquires the engine system (creating it with the system param's allocator, else the given
    // one), then creates the engine; null when neither a system nor an allocator exists, or when
    // the engine cannot be made (the system use is given back then).
    static CPathEngineHandle* create(IInputStream* stream, const S_PATH_ENGINE_PARAM* param,
                                     IMemoryAllocator* allocator, IMemoryAllocator* systemAllocator);
    // Releases the engine's reference (paths keep it alive), then the engine-system use.
    void release();
    static void releaseSystem();

    CPathEngine* engine() const { return m_engine; }

    // ---- forwards ----
    float update(float budgetSeconds) { return m_engine->update(budgetSeconds); }
    bool requestPath(CPathTracker* holder, S_POINT2 start, int32_t startFloor, S_POINT2 goal,
                     int32_t goalFloor, int32_t priority) {
        return m_engine->requestPath(holder, start, startFloor, goal, goalFloor, priority);
    }
    bool findPath(CPathTracker* holder, S_POINT2 start, int32_t startFloor, S_POINT2 goal,
                  int32_t goalFloor) {
        return m_engine->findPath(holder, start, startFloor, goal, goalFloor);
    }
    bool makeStraightPath(CPathTracker* holder, S_POINT2 start, S_POINT2 goal, int32_t floor) {
        return m_engine->makeStraightPath(holder, start, goal, floor);
    }
    bool retargetPath(CPathTracker* holder, S_POINT2 goal, int32_t floor) {
        return m_engine->retargetPath(holder, goal, floor);
    }
    bool findCell(S_POINT2 p, int32_t floor, float* height) {
        return m_engine->findCell(p, floor, height) >= 0;
    }
    bool walkSegment(S_POINT2 p, S_POINT2 q, int32_t floor, float radius);
    bool walkSegmentCached(S_POINT2 p, S_POINT2 q, int32_t floor, float radius, int32_t* startCell,
                           int32_t* endCell);
    bool clipSegment(S_POINT2& out, S_POINT2 p, S_POINT2 q, int32_t floor, float radius) {
        return m_engine->clipSegment(out, p, q, floor, radius);
    }
    bool nearestReachablePoint(S_POINT2& out, S_POINT2 p, S_POINT2 q, int32_t floor);
    bool ringSearch(S_POINT2& out, S_POINT2 centre, int32_t floor, float angle);
    int32_t findMeshCell(S_POINT2 p, int32_t floor);
    int32_t findMeshCellToward(S_POINT2 p, S_POINT2 q, int32_t floor);
    bool heightAt(S_POINT2 p, int32_t floor, float* height);
    int32_t attributeAt(S_POINT2 p, int32_t floor);
    bool setLinkOneWay(int32_t link, bool oneWay, uint8_t side) {
        return m_engine->setLinkOneWay(link, oneWay, side);
    }
    S_BASE_OBSTACLE* createCircleObstacle(float radius) { return m_engine->createCircleObstacle(radius); }
    S_BASE_OBSTACLE* createPolygonObstacle(const S_POINT2* corners, int32_t count);
    void destroyObstacle(S_BASE_OBSTACLE* obstacle);
    void detachAllObstacles() { m_engine->detachAllObstacles(); }
    void moveObstacle(S_BASE_OBSTACLE* o, S_POINT2 p, int32_t floor, float angle) {
        m_engine->moveObstacle(o, p, floor, angle);
    }
    void moveObstacleByDirection(S_BASE_OBSTACLE* o, S_POINT2 p, int32_t floor, S_POINT2 direction) {
        m_engine->moveObstacleByDirection(o, p, floor, direction);
    }
    int32_t getObstacleShape(const S_BASE_OBSTACLE* o, float* radius, int32_t* count, S_POINT2* corners) {
        return m_engine->getObstacleShape(o, radius, count, corners);
    }
    bool getObstacleTransform(const S_BASE_OBSTACLE* o, S_POINT2* p, int32_t* floor, S_POINT2* rotation) {
        return m_engine->getObstacleTransform(o, p, floor, rotation);
    }
    bool isPointBlocked(S_POINT2 p, int32_t floor, float r, const S_BASE_OBSTACLE* o) {
        return m_engine->isPointBlocked(p, floor, r, o);
    }
    bool isSegmentBlocked(S_POINT2 p, S_POINT2 q, int32_t floor, float r, const S_BASE_OBSTACLE* o) {
        return m_engine->isSegmentBlocked(p, q, floor, r, o);
    }
    void forEachObstacleEdge(const S_BASE_OBSTACLE* o, void (*callback)(S_POINT2, S_POINT2, void*),
                             void* user) {
        m_engine->forEachObstacleEdge(o, callback, user);
    }
    int32_t exportVertices(int32_t floor, S_POINT4* out, int32_t capacity) const {
        return m_engine->mesh().exportVertices(floor, out, capacity);
    }
    int32_t exportIndices(int32_t floor, int32_t* out, int32_t capacity) const {
        return m_engine->mesh().exportIndices(floor, out, capacity);
    }
    bool visitCellAt(S_POINT2 p, int32_t floor, PathCellCornersCallback callback, void* user);
    bool visitCellIndicesAt(S_POINT2 p, int32_t floor, PathCellIndicesCallback callback, void* user);
    void visitEdgesWithPortalFlag(int32_t floor, PathEdgeFlagCallback callback, void* user) const {
        m_engine->mesh().visitEdgesWithPortalFlag(floor, callback, user);
    }
    void visitCells(int32_t floor, PathCellCornersCallback callback, void* user) const {
        m_engine->mesh().visitCells(floor, callback, user);
    }
    void visitEdges(int32_t floor, PathEdgeCallback callback, void* user) const {
        m_engine->mesh().visitEdges(floor, callback, user);
    }
    void visitCellIndices(int32_t floor, PathCellIndicesCallback callback, void* user) const {
        m_engine->mesh().visitCellIndices(floor, callback, user);
    }

    // ---- link states ----
    bool isLinkOpen(int32_t link) const { return m_engine->isLinkOpen(link); }
    bool setLinkOpen(int32_t link, bool open) { return m_engine->setLinkOpen(link, open); }
    bool getLinkOneWay(int32_t link, uint8_t* side) const;

    // ---- settings ----
    bool setRestrictionCircle(S_POINT2 centre, float radius) {
        return m_engine->setRestrictionCircle(centre, radius);
    }
    void clearRestrictionCircle() { m_engine->clearRestrictionCircle(); }
    bool hasRestrictionCircle() const { return m_engine->hasRestrictionCircle(); }
    const float* getRestrictionCentre() const { return m_engine->restrictionCentre(); }
    float getRestrictionRadius() const { return m_engine->restrictionRadius(); }
    void setCostCallback(PathCostCallback callback) { m_engine->setCostCallback(callback); }
    PathCostCallback getCostCallback() const { return m_engine->costCallback(); }
    void setCostOnWarps(bool flag) { m_engine->setCostOnWarps(flag); }
    bool getCostOnWarps() const { return m_engine->costOnWarps(); }
    void setWideClearance(bool flag) { m_engine->setWideClearance(flag); }
    bool getWideClearance() const { return m_engine->wideClearance(); }
    uint32_t getWorkSize() const { return m_engine->workSize(); }
    uint64_t getBytesInUse() const { return m_engine->fragments().bytesInUse(); }

    // ---- mesh records (indices are checked: -1, 0, null or false for a bad one) ----
    float getExtentX() const { return m_engine->mesh().header().extentX; }
    float getExtentY() const { return m_engine->mesh().header().extentY; }
    int32_t getFloorCount() const { return m_engine->mesh().floorCount(); }
    int32_t getCellCount() const { return m_engine->mesh().cellCount(); }
    int32_t getLinkCount() const { return m_engine->mesh().linkCount(); }
    int32_t getAttributeRecordCount() const { return m_engine->mesh().header().attributeRecords; }
    int32_t getAttributeRecordSize() const { return m_engine->mesh().header().attributeRecordSize; }
    const uint32_t* getAttributeRecord(int32_t attribute) const {
        return m_engine->mesh().attributeRecord(attribute);
    }
    int32_t getFloorCellCount(int32_t floor) const;
    int32_t getFloorFirstCell(int32_t floor) const;
    int32_t getVertexCount(int32_t floor) const;
    int32_t getTriangleIndexCount(int32_t floor) const { return m_engine->mesh().triangleIndexCount(floor); }
    int32_t getCellCornerCount(int32_t cell) const;
    int32_t getCellNeighbour(int32_t cell, int32_t edge) const;
    const S_PATH_VERTEX* getCellVertex(int32_t cell, int32_t corner) const;
    bool getCellEdge(int32_t cell, int32_t edge, S_PATH_VERTEX* a, S_PATH_VERTEX* b) const;
    int32_t getCellAttribute(int32_t cell) const;
    float getCellHeightAt(int32_t cell, S_POINT2 p) const { return m_engine->mesh().heightOnCell(cell, p); }
    // The cell's plane normal (nx, ny, nz in a row); null for a bad cell.
    const float* getCellPlaneNormal(int32_t cell) const;
    // The attribute record of the attribute found at (p, floor); null for none.
    const uint32_t* getAttributeRecordAt(S_POINT2 p, int32_t floor);
    // The floor record's vertex-index count, or the header's for a negative floor.
    int32_t getVertexIndexCount(int32_t floor) const;

    // ---- links (a bad index: false, kNoFloor or -1) ----
    bool getLinkVertices(int32_t link, S_PATH_VERTEX* a, S_PATH_VERTEX* b) const;
    // The first floor whose running sum of link counts passes the index.
    uint8_t getLinkFloor(int32_t link) const;
    // The attribute of the corridor of the link's cell on a side (0 or 1); -1 at any missing step.
    int32_t getLinkSideAttribute(int32_t link, int32_t side) const;
    bool getLinkSideAttributes(int32_t link, int32_t* side0, int32_t* side1) const;

    // Bytes of a floor's grid block: n = columns + rows sets of w = (cells + 31) / 32 words, after
    // the block's header; a relocatable block (version 0x02020000) also keeps n pointers, two
    // more sets and its own header words.
    static uint64_t gridBlockBytes(int32_t floorCells, int32_t columns, int32_t rows, bool relocatable);

    // ---- floors by height ----
    uint8_t findFloorNearest(S_POINT2 p, float height);
    uint8_t findFloorBelow(S_POINT2 p, float height);
    bool findCellHinted(S_POINT2 p, int32_t floor, int32_t hint, int32_t* cell, float* height);

private:
    friend class CPathEngine;
    CPathEngine* m_engine = nullptr;
};

} // namespace vxgl
