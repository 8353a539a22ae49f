// Work data layout, following and skinning choice of the framework's model objects.
#include "ambrix/model/AXClothModelObject.h"

#include <algorithm>
#include <cstring>

namespace ambrix {

uint64_t AXClothModelObject::paletteBytesOf(const vxgl::S_MODEL_GROUP& group) const {
    return uint64_t(group.paletteEntryCount) * paletteRows() * kPaletteRowBytes;
}

uint32_t AXClothModelObject::nodeCountOf(const vxgl::S_MODEL_GROUP& group) const {
    // The model data checks this when it is made; the bind pose of a model object set up from it
    // has every node.
    return std::min<uint32_t>(group.nodeCount, getBoneCount());
}

uint64_t AXClothModelObject::getWorkSize(int32_t group) const {
    const vxgl::CModelData* data = getModelData();
    const vxgl::S_MODEL_GROUP* g = data != nullptr ? data->getGroup(group) : nullptr;
    if (g == nullptr)
        return 0;
    const uint64_t k = paletteHistoryMode != 0 ? 2 : 1;
    return uint64_t(nodeCountOf(*g)) * kNodeMatrixBytes + k * paletteBytesOf(*g);
}

uint64_t AXClothModelObject::getSubWorkSize(int32_t group) const {
    const vxgl::CModelData* data = getModelData();
    const vxgl::S_MODEL_GROUP* g = data != nullptr ? data->getGroup(group) : nullptr;
    return g != nullptr ? uint64_t(nodeCountOf(*g)) * kNodeMatrixBytes : 0;
}

bool AXClothModelObject::setupWork(int32_t group, WorkArena& arena) {
    const vxgl::CModelData* data = getModelData();
    const vxgl::S_MODEL_GROUP* g = data != nullptr ? data->getGroup(group) : nullptr;
    if (g == nullptr)
        return false;
    groupIndex = group;
    skinningMode = uint8_t(g->skinningMode());
    const uint64_t p = paletteBytesOf(*g);
    const uint32_t nodes = nodeCountOf(*g);
    const uint64_t n = uint64_t(nodes) * kNodeMatrixBytes;
    uint8_t* block = nullptr;
    if (paletteHistoryMode != 0 && palette != nullptr) {
        block = arena.allocate(n + 2 * p);
        if (block != nullptr) {
            uint8_t* area = block + n;
            const uint8_t* previous = palette;
            const uint64_t previousBytes = std::min<uint64_t>(paletteBytes, p);
            if (paletteHistoryMode == 1) {
                std::memcpy(area + p, previous, previousBytes);
            } else {
                // Each run of bone-set entries on one palette set gets the set's block twice. A
                // set that comes back after another would write past the area, so the walk
                // stops at its end.
                const uint64_t entryBytes = uint64_t(paletteRows()) * kPaletteRowBytes;
                uint64_t position = 0;
                int32_t last = -1;
                for (const vxgl::S_MODEL_MESH& mesh : g->meshes) {
                    if (mesh.kind == vxgl::S_MODEL_MESH::kKindNoPalette)
                        continue;
                    for (const int32_t set : mesh.boneSets) {
                        if (set == last)
                            continue;
                        last = set;
                        const std::vector<int32_t>* entries = data->getPaletteSet(set);
                        const uint64_t size = entries != nullptr ? entries->size() * entryBytes : 0;
                        if (position + 2 * size > 2 * p)
                            break;
                        std::memmove(area + position + size, area + position, size);
                        position += 2 * size;
                    }
                }
            }
            setNodeMatrices(reinterpret_cast<Matrix4*>(block), nodes);
            palette = area;
            paletteBytes = uint32_t(p);
            paletteFlags |= 1;
        }
    } else {
        block = arena.allocate(n + p);
        setNodeMatrices(reinterpret_cast<Matrix4*>(block), block != nullptr ? nodes : 0);
        palette = block != nullptr ? block + n : nullptr;
        paletteBytes = block != nullptr ? uint32_t(p) : 0;
        paletteFlags = 0;
    }
    if (block == nullptr)
        setNodeMatrices(nullptr, 0);
    workCounter = 0;
    return block != nullptr;
}

bool AXClothModelObject::setupSubWork(int32_t group, WorkArena& arena) {
    const vxgl::CModelData* data = getModelData();
    const vxgl::S_MODEL_GROUP* g = data != nullptr ? data->getGroup(group) : nullptr;
    if (g == nullptr)
        return false;
    groupIndex = group;
    skinningMode = 0;
    const uint32_t nodes = nodeCountOf(*g);
    uint8_t* block = arena.allocate(uint64_t(nodes) * kNodeMatrixBytes);
    setNodeMatrices(reinterpret_cast<Matrix4*>(block), block != nullptr ? nodes : 0);
    palette = nullptr;
    paletteBytes = 0;
    workCounter = 0;
    return block != nullptr;
}

void AXClothModelObject::follow(vxgl::CModelObject* target) {
    followed = target;
    cachedAttachIndex = -1;
    attachMatrix = nullptr;
    if (vxgl::ClothObjectSet* set = getClothObjectSet())
        set->adoptSecondModelData();
}

void AXClothModelObject::setAttachMatrix(const Matrix4* matrix) {
    attachMatrix = matrix;
    cachedAttachIndex = -1;
}

void AXClothModelObject::detach() {
    followed = nullptr;
    cachedAttachIndex = -1;
    attachMatrix = nullptr;
    if (vxgl::ClothObjectSet* set = getClothObjectSet())
        set->requestReset();
}

void AXClothModelObject::updateSkinning() {
    if (skinningMode == 0)
        buildSkinningMatrices();
    else if (skinningMode == 1)
        secondSkinningFlag == 0 ? buildSkinningDualQuaternions() : buildSkinningDualQuaternionsScaled();
}

void AXClothModelObject::getModelBox(Vector4* min, Vector4* max) const {
    const vxgl::CModelData* data = getModelData();
    if (data == nullptr)
        return;
    *min = data->getBoxMin();
    *max = data->getBoxMax();
}

} // namespace ambrix
