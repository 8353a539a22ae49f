// A navigation map for ground-grid tests and benchmarks: square polygons of 250 units over a
// rectangle, the ground at height x / 10 + z, a hole where holeX and holeZ fall into one square,
// and the region of each square from a function of its column.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/spatial/PathMap.h"

class GroundGridPathMap final : public vxgl::PathMap {
public:
    static constexpr float kSquare = 250.0f;

    GroundGridPathMap(int32_t columns, int32_t rows) : m_columns(columns), m_rows(rows) {}

    // Areas: 0 walkable, 1 not walkable; columns at or beyond blockedFrom are in area 1, and
    // column regionlessAt has no area at all.
    int32_t blockedFrom = 1 << 30;
    int32_t regionlessAt = -1;
    float holeX = -1.0f;
    float holeZ = -1.0f;
    int64_t queries = 0;

    int32_t heightAt(float x, float z, int32_t layer, float* height) override {
        const int32_t polygon = polygonAt(x, z, layer);
        if (polygon < 0)
            return -1;
        *height = x / 10.0f + z;
        return polygon;
    }
    int32_t polygonAt(float x, float z, int32_t layer) override {
        ++queries;
        if (layer != 0 || x < 0.0f || z < 0.0f || x >= float(m_columns) * kSquare || z >= float(m_rows) * kSquare)
            return -1;
        const int32_t cx = int32_t(x / kSquare);
        const int32_t cz = int32_t(z / kSquare);
        if (holeX >= 0.0f && cx == int32_t(holeX / kSquare) && cz == int32_t(holeZ / kSquare))
            return -1;
        return cz * m_columns + cx;
    }
    int32_t pointLookup(float x, float z, int32_t layer) override { return polygonAt(x, z, layer); }
    int32_t layerCount() override { return 1; }
    int32_t polygonCount(int32_t) override { return m_columns * m_rows; }
    int32_t wholeMapCount(int32_t) override { return m_columns * m_rows; }
    int32_t vertexCount(int32_t, int32_t) override { return 4; }
    vxgl::S_PATH_POINT2 vertex(int32_t, int32_t, int32_t) override { return {0.0f, 0.0f}; }
    int32_t neighbour(int32_t, int32_t, int32_t) override { return -1; }
    int32_t areaIndex(int32_t, int32_t polygon) override {
        const int32_t column = polygon % m_columns;
        if (column == regionlessAt)
            return 5;  // beyond the area records
        return column >= blockedFrom ? 1 : 0;
    }
    int32_t areaCount() override { return 2; }
    const vxgl::S_PATH_AREA* area(int32_t index) override {
        return index >= 0 && index < 2 ? &m_areas[size_t(index)] : nullptr;
    }
    void setHeightCallback(vxgl::PathHeightCallback) override {}
    void setParameter(float) override {}
    int32_t segmentQuery(float, float, float, float, int32_t) override { return 0; }
    int32_t segmentQueryWithRecord(float, float, float, float, int32_t, void*) override { return 0; }
    int32_t segmentResult(float, float, float, float, float*, float*) override { return 0; }
    int32_t segmentResultInLayer(float, float, float, float, int32_t, float*, float*) override { return 0; }

private:
    int32_t m_columns;
    int32_t m_rows;
    std::vector<vxgl::S_PATH_AREA> m_areas{{0, 1, 0.0f}, {1, 0, 0.0f}};
};
