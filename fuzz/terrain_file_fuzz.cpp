// Fuzzes the terrain file reader: the input is a blend-map or cover terrain file read through the
// kind-picking creation function on a graphics device. An accepted terrain is culled from two
// cameras and with a filter (every link and chunk it walks must lie in its block), asked for its
// technique keys and released; the allocator must then get back every block the load took.
#include <cfloat>
#include <cstdint>
#include <cstdlib>

#include "FuzzDeviceSupport.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/terrain/TerrainDisplayList.h"

#include "platform/display/GpuDisplay.h"

namespace {

class EveryBox final : public vxgl::ITerrainCullFilter {
public:
    uint32_t test(const vxgl::S_TERRAIN_BOX&) override { return 0x3F; }
};

vxgl::S_CAMERA camera(float eyeX, float eyeZ) {
    vxgl::S_CAMERA made{};
    made.view = Matrix4::identity();
    made.view.at(3, 0) = -eyeX;
    made.view.at(3, 2) = -eyeZ;
    made.projection = Matrix4::identity();
    made.viewProjection = made.view;
    made.eye = Vector4(eyeX, 10.0f, eyeZ, 1.0f);
    made.nearPlane = 0.5f;
    made.farPlane = 100000.0f;
    made.fov = 1.5f;
    made.aspect = 1.0f;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::LockedTrackingHeap* heap = new fuzzsupport::LockedTrackingHeap;
    static vxgl::CDX11GraphicsDevice* device = fuzzsupport::makeFuzzDevice(heap);
    const size_t before = heap->live();
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, size);
    vxgl::CTerrain* terrain = vxgl::CTerrain::CreateTerrain(&stream, device, heap, nullptr, nullptr);
    if (terrain != nullptr) {
        const uint32_t capacity = terrain->getLeafCount() < 4096 ? terrain->getLeafCount() : 4096;
        vxgl::CTerrainDisplayList* list = vxgl::createTerrainDisplayList(capacity, heap);
        vxgl::CTerrainDisplayList* filtered = vxgl::createTerrainDisplayList(capacity, heap);
        if (list != nullptr && filtered != nullptr) {
            terrain->cull(list, camera(0.0f, -1000.0f), Matrix4::identity(), 0.0f);
            terrain->cull(list, camera(500.0f, 500.0f), Matrix4::identity(), 1.0f);
            EveryBox filter;
            terrain->cullFiltered(list, filtered, &filter, 0.0f);
            for (uint32_t i = 0; i < list->getCount(); ++i) {
                float plane[4];
                const vxgl::S_TERRAIN_CHUNK* chunk = list->entry(i).chunk;
                if (chunk != nullptr)
                    vxgl::CTerrain::morphRangeOf(list, list->entryNear(i), list->entryFar(i), chunk->level, plane);
            }
        }
        if (list != nullptr)
            list->release();
        if (filtered != nullptr)
            filtered->release();
        uint32_t keys[16];
        terrain->getTechniqueKeys(keys, sizeof keys);
        terrain->release();
    }
    device->processReleaseQueue();
    if (heap->live() != before)
        std::abort();
    return 0;
}
