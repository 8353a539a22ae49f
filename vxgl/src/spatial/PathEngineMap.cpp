// The path map over the path engine: layers are floors, polygons are a floor's cells (numbered
// from the floor's first cell), areas are the attribute records ({category, walkable, wall height}
// in their first three words).
#include <algorithm>
#include <climits>

#include "vxgl/path/PathEngineHandle.h"
#include "vxgl/spatial/PathMap.h"

namespace vxgl {

namespace {

// Adapts a path engine handle to the PathMap interface. Callers name a polygon by its layer and
// its number within that layer, while the engine numbers cells across the whole map, so global()
// converts polygon inputs and local() converts the cells found. In both directions -1 stands for
// no polygon. The segment queries share the radius last given to setParameter, and heightAt uses
// the installed height callback, so both have to be set before the queries that depend on them.
// createEnginePathMap makes the handle, and the map releases it in its destructor.
class EnginePathMap final : public PathMap {
public:
    // Takes over the caller's reference without adding one. The handle must not be null, since the
    // methods and the destructor use it unchecked.
    explicit EnginePathMap(CPathEngineHandle* handle) : m_handle(handle) {}
    ~EnginePathMap() override { m_handle->release(); }

    CPathEngineHandle* pathEngine() override { return m_handle; }
    void setLinkCostCallback(PathCostCallback callback) override { m_handle->setCostCallback(callback); }

    int32_t heightAt(float x, float z, int32_t layer, float* height) override {
        float meshHeight = 0.0f;
        // Off the mesh the result is -1 and *height keeps its old value.
        const int32_t cell = m_handle->engine()->findCell({x, z}, layer, &meshHeight);
        if (cell < 0)
            return -1;
        if (height != nullptr) {
            // The callback can replace the height but not the polygon. When it returns false,
            // whatever it wrote to ground is dropped and the mesh height is used.
            float ground = 0.0f;
            *height =
                m_heightCallback != nullptr && m_heightCallback(x, z, layer, &ground) ? ground : meshHeight;
        }
        return local(cell, layer);
    }
    int32_t polygonAt(float x, float z, int32_t layer) override {
        return local(m_handle->findMeshCell({x, z}, layer), layer);
    }
    // Same engine lookup as in heightAt, with null passed because the height is not wanted;
    // polygonAt goes through the handle's findMeshCell instead.
    int32_t pointLookup(float x, float z, int32_t layer) override {
        return local(m_handle->engine()->findCell({x, z}, layer, nullptr), layer);
    }
    int32_t layerCount() override { return m_handle->getFloorCount(); }
    int32_t polygonCount(int32_t layer) override { return m_handle->getFloorCellCount(layer); }
    // The layer is ignored: the count covers the cells of all floors.
    int32_t wholeMapCount(int32_t) override { return m_handle->getCellCount(); }
    int32_t vertexCount(int32_t layer, int32_t polygon) override {
        return m_handle->getCellCornerCount(global(polygon, layer));
    }
    S_PATH_POINT2 vertex(int32_t layer, int32_t polygon, int32_t index) override {
        const S_PATH_VERTEX* v = m_handle->getCellVertex(global(polygon, layer), index);
        // A missing vertex comes back as (0, 0), which a caller cannot tell from a real corner at
        // the origin.
        return v != nullptr ? S_PATH_POINT2{v->x, v->y} : S_PATH_POINT2{0.0f, 0.0f};
    }
    int32_t neighbour(int32_t layer, int32_t polygon, int32_t edge) override {
        return local(m_handle->getCellNeighbour(global(polygon, layer), edge), layer);
    }
    int32_t areaIndex(int32_t layer, int32_t polygon) override {
        return m_handle->getCellAttribute(global(polygon, layer));
    }
    int32_t areaCount() override {
        // Records shorter than three words cannot be read as S_PATH_AREA, so they count as no
        // areas, and area() then returns null for every index.
        return m_handle->getAttributeRecordSize() >= 3 ? m_handle->getAttributeRecordCount() : 0;
    }
    const S_PATH_AREA* area(int32_t index) override {
        if (index < 0 || index >= areaCount())
            return nullptr;
        return reinterpret_cast<const S_PATH_AREA*>(m_handle->getAttributeRecord(index));
    }
    void setHeightCallback(PathHeightCallback callback) override { m_heightCallback = callback; }
    // The walker radius the segment queries test clearance against.
    void setParameter(float value) override { m_radius = value; }
    int32_t segmentQuery(float x0, float z0, float x1, float z1, int32_t layer) override {
        return m_handle->walkSegment({x0, z0}, {x1, z1}, layer, m_radius) ? 1 : 0;
    }
    // record: two int32 cells (start, end) kept between calls to speed up the lookups.
    int32_t segmentQueryWithRecord(float x0, float z0, float x1, float z1, int32_t layer,
                                   void* record) override {
        auto* cells = static_cast<int32_t*>(record);
        // Without a record the lookups start from -1, no known cell, and the cells found are
        // dropped on return.
        int32_t none[2] = {-1, -1};
        if (cells == nullptr)
            cells = none;
        return m_handle->walkSegmentCached({x0, z0}, {x1, z1}, layer, m_radius, &cells[0], &cells[1]) ? 1 : 0;
    }
    int32_t segmentResult(float x0, float z0, float x1, float z1, float* outX, float* outZ) override {
        return segmentResultInLayer(x0, z0, x1, z1, 0, outX, outZ);
    }
    // The farthest point of from -> to the walker reaches on the mesh; 0 when from is off it.
    int32_t segmentResultInLayer(float x0, float z0, float x1, float z1, int32_t layer, float* outX,
                                 float* outZ) override {
        // Tested before anything is written, so a start off the mesh leaves outX and outZ
        // untouched.
        if (m_handle->engine()->findCell({x0, z0}, layer, nullptr) < 0)
            return 0;
        // Starts as the target, so the target is reported if clipSegment leaves it as it is.
        S_POINT2 end{x1, z1};
        m_handle->clipSegment(end, {x0, z0}, {x1, z1}, layer, m_radius);
        if (outX != nullptr)
            *outX = end.x;
        if (outZ != nullptr)
            *outZ = end.y;
        return 1;
    }

private:
    int32_t local(int32_t cell, int32_t layer) const {
        // With a first cell of 120, cell 125 becomes polygon 5. A negative first cell counts as 0,
        // so it cannot shift the number upwards.
        return cell < 0 ? -1 : cell - std::max(m_handle->getFloorFirstCell(layer), 0);
    }
    int32_t global(int32_t polygon, int32_t layer) const {
        const int32_t first = m_handle->getFloorFirstCell(layer);
        // The upper bound keeps a polygon from running into the next floor: with first cell 120
        // and 30 cells, polygon 30 would be cell 150, so it gives -1.
        if (first < 0 || polygon < 0 || polygon >= m_handle->getFloorCellCount(layer))
            return -1;
        return first + polygon;
    }

    CPathEngineHandle* m_handle;
    PathHeightCallback m_heightCallback = nullptr;
    float m_radius = 0.0f;
};

} // namespace

PathMap* createEnginePathMap(IInputStream* stream, const S_PATH_MAP_CREATE& create) {
    // The engine takes signed values. Without the cap 0xFFFFFFFF would turn into -1; with it, it
    // becomes 2147483647.
    const S_PATH_ENGINE_PARAM param{int32_t(std::min<uint32_t>(create.word0, INT32_MAX)),
                                    int32_t(std::min<uint32_t>(create.word1, INT32_MAX)),
                                    int32_t(std::min<uint32_t>(create.memoryBudget, INT32_MAX))};
    CPathEngineHandle* handle = CPathEngineHandle::create(stream, &param, nullptr, nullptr);
    return handle != nullptr ? new EnginePathMap(handle) : nullptr;
}

} // namespace vxgl
