// The demo monster: a beast of its own (longer than it is tall, unlike the upright figure) drawn as
// a skinned entry on a skeleton of three bones, at the model set its character rows name; and the
// demo set's model and scene containers, whose sections the resource cache enters by name alone.
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "HeapTestSupport.h"

#include "ambrix/resource/ContainerFiles.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace demobattlemodels {

class DeviceHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

struct Heap {
    Heap() : memory(1u << 20) { allocator.init(memory.data(), memory.size(), 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

TEST(DemoBattleModelsTest, TheMonsterIsASkinnedBeastInItsOwnModelSet) {
    const std::vector<uint8_t> bytes = demodata::demoMonsterModel(demodata::kCharacterShader);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    Heap modelHeap;
    DeviceHeap deviceHeap;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &deviceHeap);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    vxgl::CModelData* model = vxgl::CModelData::CreateModelData(stream, device, &modelHeap.allocator, nullptr);
    ASSERT_NE(model, nullptr);
    const Vector4 low = model->getBoxMin();
    const Vector4 high = model->getBoxMax();
    EXPECT_GT(high[2] - low[2], high[1] - low[1]) << "a beast on four legs, longer than it is tall";
    // A monster's turn opens on a close-up whose eye stands 100 field units ahead of the monster's
    // origin and then pulls back to 175 and 225; the battle camera's near plane is 10. The beast's
    // snout must stay clear of that first eye, or the turn opens inside its head; and from the
    // pulled-back eye the whole beast fits in the shot's 45-degree view.
    constexpr float kFirstEye = 100.0f, kPulledBackEye = 175.0f, kNearPlane = 10.0f;
    EXPECT_LT(high[2] + kNearPlane, kFirstEye) << "the snout reaches the close-up's first eye";
    const float halfHeight = (kPulledBackEye - high[2]) * std::tan(22.5f * 3.14159265f / 180.0f);
    EXPECT_LT(high[1] - low[1], 2.0f * halfHeight) << "the beast is taller than the pulled-back close-up shows";
    const vxgl::S_MODEL_MESH_GROUP_TABLE* groups = model->getMeshGroups();
    ASSERT_NE(groups, nullptr);
    const vxgl::S_MODEL_MESH_GROUP* colour = groups->groupOfKind(0, 0);
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->entryCount(), 1u);
    EXPECT_EQ(colour->entries()[0]->meshKind, 1u) << "skinned, so its palette places it";
    // It casts as the party does: a group for the shadow and light-injection passes, the same
    // skinned entry through the characters' solid shadow-map row (its atlas is opaque).
    const vxgl::S_MODEL_MESH_GROUP* shadow = groups->groupOfKind(1, 0);
    ASSERT_NE(shadow, nullptr) << "a group for the shadow passes";
    ASSERT_EQ(shadow->entryCount(), 1u);
    EXPECT_EQ(shadow->entries()[0]->nameHash,
              vxgl::hashName(demodata::kCharacterSolidShadowMapShader, vxgl::CScene::kSlotNameLength));
    EXPECT_EQ(shadow->entries()[0]->meshKind, 1u) << "moved by the same palette as the beast";
    vxgl::CModelObject object;
    object.setup(nullptr, model, nullptr);
    ASSERT_EQ(object.getBoneCount(), 3u);
    std::vector<Matrix4> bones(3);
    object.setBoneMatrices(bones.data());
    // At rest each bone's palette element leaves its vertices where the model holds them (they are
    // in model space): legs, body and head stay together.
    object.resetBindPose();
    object.updateWorldMatrices(nullptr);
    std::vector<float> palette(8 * 12, -1.0f);
    object.palette = reinterpret_cast<uint8_t*>(palette.data());
    object.paletteBytes = uint32_t(palette.size() * sizeof(float));
    object.drawGroup = 0;
    object.buildSkinningMatrices();
    for (int element = 0; element < 3; ++element)
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(palette[size_t(element) * 12 + size_t(i)], i % 5 == 0 ? 1.0f : 0.0f, 1e-4f)
                << "bone " << element << " value " << i;
    object.palette = nullptr;

    demodata::DemoDataSet set;
    demodata::writeDemoBattleModels(set);
    std::vector<std::string> names;
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        names.push_back(entry.input.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "\\data\\x64\\chara100\\chara100.ambrix.gz"), names.end());
    object.releaseModelData();
    model->release();
    device->release();
}

// The resource cache keys a container's sections by their names alone: a second container with a
// section of a name already entered gets the first one's resource. A name two of the set's
// containers share must therefore hold the same bytes, or one of them draws the other's model (the
// dressing room's stand once drew as the figure, whose section is "default.g1m").
TEST(DemoBattleModelsTest, SectionsOfOneNameHoldTheSameBytesInEveryModelAndSceneContainer) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    demodata::DemoDataSet set;
    demodata::writeDemoModels(set);
    demodata::writeDemoBattleModels(set);
    demodata::writeFieldScenes(set);
    struct FirstHolder {
        std::string file;
        std::vector<uint8_t> bytes;
    };
    std::map<std::string, FirstHolder> entered;
    int containers = 0;
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        const std::string& name = entry.input.name;
        if (name.size() < 10 || name.compare(name.size() - 10, 10, ".ambrix.gz") != 0)
            continue;
        std::vector<ambrix::UnpackedSection> sections;
        ASSERT_TRUE(ambrix::unpackContainer(entry.input.data.data(), entry.input.data.size(), true, sections)) << name;
        ++containers;
        for (const ambrix::UnpackedSection& section : sections) {
            const auto [found, first] = entered.try_emplace(section.name, FirstHolder{name, section.data});
            if (!first) {
                EXPECT_TRUE(found->second.bytes == section.data)
                    << "\"" << section.name << "\" of " << name << " differs from that of " << found->second.file;
            }
        }
    }
    EXPECT_GE(containers, 5) << "the figure, the stand, the monster and the maps";
    EXPECT_EQ(entered.count("default.g1m"), 1u) << "the figure's model";
}

} // namespace demobattlemodels
