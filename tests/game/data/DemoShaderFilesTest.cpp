// The demo set's shader files: one for each file the shader table names (and the outline shader
// of its outline flag), each a newest-layout file the shader file reader accepts, with programs
// of accepted profiles; the layout shader's file carries its parameters and selects its variants.
#include "DemoDataSet.h"
#include "DemoTables.h"

#include "platform/display/GpuDisplay.h"
#include "screenlayout/LayoutShader.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/FurShaders.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/MultiBRDFData.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/SceneFile.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

class DemoShaderHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return allocateAligned(size, 16, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        ++live;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override {
        --live;
        std::free(pointer);
    }
    // The graphics device asks for an allocator that any thread may use.
    bool isThreadSafe() override { return true; }
    std::atomic<int> live{0};
};

// The bytes the demo set holds under a name (empty when it holds none).
std::vector<uint8_t> fileBytes(const demodata::DemoDataSet& set, const std::string& name) {
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        if (entry.input.name == name)
            return entry.input.data;
    }
    return {};
}

TEST(DemoShaderFilesTest, EveryShaderTheTableNamesIsAReadableFile) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    std::map<std::string, std::vector<uint8_t>> files;
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        files[entry.input.name] = entry.input.data;
    DemoShaderHeap heap;
    // The file, its name and the pixel program of its first technique (the layout file's first
    // parameter set draws without shader parameters, through its second pixel program).
    const struct {
        const char* path;
        const char* name;
        int16_t firstPixel;
    } expected[] = {
        {"\\data\\x64\\shader\\demo_chara_toon.g1s", "CharaToon", 0},
        {"\\data\\x64\\shader\\demo_layout.g1s", "Layout", 1},
        {"\\data\\x64\\shader\\outline.g1s", "Outline", 0},
    };
    for (const auto& [path, name, firstPixel] : expected) {
        SCOPED_TRACE(path);
        auto found = files.find(path);
        ASSERT_NE(found, files.end());
        EXPECT_TRUE(vxgl::CShaderFile::isShaderFile(found->second.data()));
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(found->second.data(), 0, found->second.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->header().version, vxgl::CShaderFile::kVersion3000);
        EXPECT_STREQ(file->getName(), name);
        EXPECT_EQ(file->getPassCount(), 1u);
        EXPECT_TRUE(vxgl::checkShaderProfiles(file->getProfile(0), file->getProfile(1), 0, 0, 0, 0));
        ASSERT_NE(file->getTechniqueRecord(0, 0, 0, 0, 0, 0, 0), nullptr);
        EXPECT_EQ(file->getTechniqueRecord(0, 0, 0, 0, 0, 0, 0)->pixel, firstPixel);
        file->release();
    }
    EXPECT_EQ(heap.live, 0);
}

TEST(DemoShaderFilesTest, CharacterShaderNamesTheToneMapAndLightPropagationAccessories) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    const std::vector<uint8_t> bytes = fileBytes(set, "\\data\\x64\\shader\\demo_chara_toon.g1s");
    DemoShaderHeap heap;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->getAccessoryCount(), 2u);
    EXPECT_STREQ(file->getAccessory(0)->name(), "ToneMap");
    const int32_t* type = vxgl::findShaderParameter(file->getAccessory(0), "Type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type[1], 2);
    EXPECT_NE(vxgl::findShaderParameter(file->getAccessory(0), "Exposure"), nullptr);
    EXPECT_STREQ(file->getAccessory(1)->name(), "LPV");
    file->release();
    EXPECT_EQ(heap.live, 0);
}

// The rivers' file names, in its wave block, the parameter set of the surface without the
// reflection's look-up, so the water shader draws it while no reflection copy is bound; that set's
// pass takes the second pixel program, the first set's the full one.
TEST(DemoShaderFilesTest, TheRiverFileNamesItsUnreflectedSet) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    const std::vector<uint8_t> bytes = fileBytes(set, "\\data\\x64\\shader\\demo_river_gb.g1s");
    ASSERT_FALSE(bytes.empty());
    DemoShaderHeap heap;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->getAccessoryCount(), 1u);
    EXPECT_STREQ(file->getAccessory(0)->name(), "OcWave");
    const int32_t* unreflected = vxgl::findShaderParameter(file->getAccessory(0), "Unreflected");
    ASSERT_NE(unreflected, nullptr);
    EXPECT_EQ(unreflected[1], 1);
    EXPECT_EQ(vxgl::findShaderParameter(file->getAccessory(0), "Shoaling"), nullptr);
    ASSERT_EQ(file->getParameterSetCount(), 2u);
    for (const int16_t n : {0, 1}) {
        ASSERT_NE(file->getTechniqueRecord(uint32_t(n)), nullptr) << n;
        EXPECT_EQ(file->getTechniqueRecord(uint32_t(n))->pixel, n) << n;
    }
    file->release();
    EXPECT_EQ(heap.live, 0);
}

// The drawn map material carries the occlusion fader and the shadow mask, and the characters'
// G-buffer shader the hair highlight with its diffuse control and the emissive map, so the field's
// draws run them.
TEST(DemoShaderFilesTest, DrawnMaterialsCarryTheFaderHighlightAndMaskAccessories) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    const auto blocksOf = [&](const std::string& path, std::map<std::string, std::vector<int32_t>>* blocks) {
        const std::vector<uint8_t> bytes = fileBytes(set, path);
        ASSERT_FALSE(bytes.empty()) << path;
        DemoShaderHeap heap;
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
        ASSERT_NE(file, nullptr) << path;
        for (uint32_t i = 0; i < file->getAccessoryCount(); ++i) {
            const int32_t* diffuse = vxgl::findShaderParameter(file->getAccessory(i), "DiffuseControl");
            (*blocks)[file->getAccessory(i)->name()].push_back(diffuse != nullptr ? diffuse[1] : -1);
        }
        file->release();
        EXPECT_EQ(heap.live, 0);
    };
    std::map<std::string, std::vector<int32_t>> map;
    std::map<std::string, std::vector<int32_t>> characters;
    blocksOf("\\data\\x64\\shader\\demo_pbb_map.g1s", &map);
    blocksOf("\\data\\x64\\shader\\demo_chara_toon_gb.g1s", &characters);
    EXPECT_EQ(map.count("OccFader"), 1u);
    EXPECT_EQ(map.count("ShadowMask"), 1u);
    EXPECT_EQ(characters["HairHighlight"], std::vector<int32_t>{1}) << "the diffuse control row is declared";
    EXPECT_EQ(characters.count("EmiMap"), 1u) << "the glow the G-buffer program writes";
}

// The state manager uploads a general row only to a shader whose file's usage mask names it, so
// the four lighting files name the cascade lookup the shadow mapper writes for them: without it
// their programs read the cascades' places in their targets as zero.
TEST(DemoShaderFilesTest, LightingFilesNameTheCascadeLookupRowsTheirProgramsRead) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    using Manager = vxgl::CShaderStateManager;
    const uint64_t lookup = (uint64_t(1) << Manager::ROW_S2VZ) | (uint64_t(1) << Manager::ROW_SMDF) |
                            (uint64_t(1) << Manager::ROW_SMOF);
    for (const char* path : {"\\data\\x64\\shader\\demo_ds_cll.g1s", "\\data\\x64\\shader\\demo_ds_cll_rr.g1s",
                             "\\data\\x64\\shader\\demo_ds_chara_cll.g1s", "\\data\\x64\\shader\\demo_ds_chara_s4_cll.g1s"}) {
        const std::vector<uint8_t> bytes = fileBytes(set, path);
        ASSERT_FALSE(bytes.empty()) << path;
        DemoShaderHeap heap;
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(file->getGeneralUsageMask() & lookup, lookup) << path;
        file->release();
    }
}

// The physically based family binds its multi ambient maps to the slots from the first one of
// their usage kind on, as many as the file's "Count" option: those slots must hold no other texture
// of the lighting files (the river's scene copy and the characters' ramp lie at t11), or the
// family's apply overwrites it.
TEST(DemoShaderFilesTest, TheLightingFilesMultiMapsTakeNoSlotAnotherTextureOfTheFileLiesAt) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    constexpr int16_t kMultiMapKind = 27;
    for (const char* path : {"\\data\\x64\\shader\\demo_ds_cll.g1s", "\\data\\x64\\shader\\demo_ds_cll_rr.g1s",
                             "\\data\\x64\\shader\\demo_ds_chara_cll.g1s", "\\data\\x64\\shader\\demo_ds_chara_s4_cll.g1s"}) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = fileBytes(set, path);
        ASSERT_FALSE(bytes.empty());
        DemoShaderHeap heap;
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
        ASSERT_NE(file, nullptr);
        int32_t count = -1;
        for (uint32_t i = 0; i < file->getAccessoryCount(); ++i)
            if (std::strcmp(file->getAccessory(i)->name(), "MultiAmbientSpecularMap") == 0)
                if (const int32_t* option = vxgl::findShaderParameter(file->getAccessory(i), "Count"))
                    count = option[1];
        EXPECT_GE(count, 1);
        const vxgl::S_SHADER_PASS_RECORD* pass = file->getTechniqueRecord(0, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(pass, nullptr);
        const vxgl::S_TEXTURE_SLOT_BLOCK* block = file->getTextureBlock(pass->textureBlockOffset);
        ASSERT_NE(block, nullptr);
        int32_t first = -1;
        for (uint32_t i = 0; i < block->entryCount; ++i)
            if (block->entries()[i].firstCode == kMultiMapKind)
                first = block->entries()[i].slot;
        ASSERT_GE(first, 0);
        for (uint32_t i = 0; i < block->entryCount; ++i) {
            const vxgl::S_TEXTURE_SLOT_ENTRY& entry = block->entries()[i];
            if (entry.firstCode != kMultiMapKind) {
                EXPECT_FALSE(entry.slot >= first && entry.slot < first + count)
                    << file->getString(entry.nameOffset) << " at t" << entry.slot;
            }
        }
        file->release();
        EXPECT_EQ(heap.live, 0);
    }
}

TEST(DemoShaderFilesTest, LayoutShaderReadsItsFourVariantsAndSevenParametersFromItsFile) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    const std::vector<uint8_t> bytes = fileBytes(set, "\\data\\x64\\shader\\demo_layout.g1s");
    ASSERT_FALSE(bytes.empty());
    DemoShaderHeap heap;
    {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &heap, nullptr);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->getParameterSetSize(), sizeof(vxgl::scl::S_LAYOUT_PARAMETER_SET));
        ASSERT_EQ(file->getParameterSetCount(), 4u);
        ASSERT_NE(file->getDefaults(), nullptr) << "a general section";
        EXPECT_EQ(file->getDefaults()->entryCount, 2u);
        ASSERT_EQ(file->getTextureItemCount(), 1u);
        EXPECT_STREQ(file->getTextureItem(0)->name(), "sStage0");
        // Set n: the shader-parameters selector is bit 0 of n, the instanced selector bit 1.
        for (uint32_t n = 0; n < 4; ++n) {
            vxgl::scl::S_LAYOUT_PARAMETER_SET image;
            std::memcpy(&image, file->getParameterSet(n), sizeof image);
            EXPECT_EQ(image.shaderParameters, int32_t(n & 1)) << n;
            EXPECT_EQ(image.instanced, int32_t(n >> 1)) << n;
            // The instanced sets read each vertex's matrix (vertex program 0), the others the one
            // matrix (1); the sets with shader parameters blend and interpolate (pixel program 0).
            const vxgl::S_SHADER_PASS_RECORD* pass = file->getTechniqueRecord(n);
            ASSERT_NE(pass, nullptr) << n;
            EXPECT_EQ(pass->vertex, int16_t((n >> 1) != 0 ? 0 : 1)) << n;
            EXPECT_EQ(pass->pixel, int16_t((n & 1) != 0 ? 0 : 1)) << n;
        }

        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        // The pixel program declares each of the layout shader's parameters.
        vxgl::CDX11ShaderConstTable* pixel = file->createProgram(1, device, 0);
        ASSERT_NE(pixel, nullptr);
        const uint32_t missing = pixel->getConstantHandle("NoSuchLayoutParameter");
        const vxgl::S_SHADER_EXTRA_DECL& table = vxgl::scl::CLayoutShader::getParameterTable();
        for (uint32_t i = 0; i < table.firstCount; ++i)
            EXPECT_NE(pixel->getConstantHandle(table.first[i].name), missing) << table.first[i].name;
        pixel->release();

        vxgl::scl::CLayoutShader* shader = vxgl::scl::CLayoutShader::create(&heap);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->initialize(device, file, nullptr));
        const struct {
            int32_t parameters, instanced, set;
        } cases[] = {{1, 0, 1}, {1, 1, 3}, {0, 1, 2}, {0, 0, 0}};
        for (const auto& c : cases) {
            shader->setShaderParametersSelector(c.parameters);
            shader->setInstancedSelector(c.instanced);
            shader->apply();
            EXPECT_EQ(shader->getSelectedParameterSet(), c.set) << c.parameters << c.instanced;
        }
        shader->release();
        file->release();
        device->release();
    }
    EXPECT_EQ(heap.live, 0);
}

TEST(DemoShaderFilesTest, MaterialSceneLoadsTheMultiBrdfAtlasAndTheFurShells) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    const std::vector<uint8_t> bytes = fileBytes(set, "\\data\\x64\\shader\\demo_material_scene.bin");
    ASSERT_FALSE(bytes.empty());
    DemoShaderHeap heap;
    {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(device, &heap);
        ASSERT_NE(manager, nullptr);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CScene* scene = vxgl::loadScene(&stream, device, &heap, 0, nullptr);
        ASSERT_NE(scene, nullptr);
        auto* brdf = dynamic_cast<vxgl::CMultiBRDFShader*>(scene->getShader(1));
        ASSERT_NE(brdf, nullptr);
        ASSERT_NE(brdf->getBrdfData(), nullptr) << "the file's atlas block";
        ASSERT_EQ(brdf->getBrdfData()->recordCount(), 4u);
        EXPECT_STREQ(brdf->getBrdfData()->nameAt(1), "metal");
        EXPECT_NE(dynamic_cast<vxgl::CFurUtilShader*>(scene->getShader(2)), nullptr);
        scene->release();
        manager->release();
        device->release();
    }
    EXPECT_EQ(heap.live, 0);
}

} // namespace
