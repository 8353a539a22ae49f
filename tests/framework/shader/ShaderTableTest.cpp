// The shader table through the real resource loader: rows created in order from written shader
// files (shared files, Type 30, out-of-range slots, duplicate names,
// variant names that name no row, refraction accessories), then every scene binding over them.
#include "ResourceTestSupport.h"
#include "ShaderFileWriter.h"
#include "TestTextures.h"

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/layout/AXPrimShaders2D.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/render/EffectRendererShader.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/shader/ShaderCreateArgs.h"
#include "ambrix/shader/ShaderTable.h"
#include "ambrix/shader/FrameworkShaders.h"
#include "ambrix/shader/ShaderTypes.h"
#include "platform/display/GpuDisplay.h"
#include "screenlayout/LayoutShader.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/model/Scene.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderDecorator.h"
#include "vxgl/shader/ShaderParameterDescriptions.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/water/RiverShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace ambrix;
using Row = ShaderManager::TableRow;

namespace {

// The textures set on the refraction accessories: shader, usage kind, binding, texture.
struct TextureSet {
    vxgl::CShader* shader;
    int32_t kind;
    // Compared by address, so an expected entry must point at the texture's own data, not at a
    // copy of it.
    const vxgl::S_TEXTURE_DATA* binding;
    vxgl::CResource* texture;
    bool operator==(const TextureSet&) const = default;
};
// Global because the loader builds the accessories and the tests hold no pointer to them. Entries
// pile up across calls, so a test clears the list before the calls it wants to check.
std::vector<TextureSet> g_texturesSet;

// Does nothing but log each texture handed to it, in call order. With two of these on one shader,
// each call to the shader leaves two equal entries.
class PlainAccessory final : public vxgl::CShaderAccessory {
public:
    void setTexture(int32_t kind, const vxgl::S_TEXTURE_DATA* binding, vxgl::CResource* texture,
                    vxgl::CShader* shader) override {
        g_texturesSet.push_back({shader, kind, binding, texture});
    }
};

// Stands in for the refraction accessories the table looks for by name.
class NamedCreator final : public vxgl::CShaderAccessoryCreator {
public:
    // The name is what a shader file's accessory record is matched against. The fixture does
    // nothing more than construct these objects for the loader to find them.
    explicit NamedCreator(const char* name) : vxgl::CShaderAccessoryCreator(name) {}
    // Must be the size of the type that construct places, since the caller provides the memory
    // from this figure.
    uint32_t getAccessorySize(const vxgl::S_SHADER_ACCESSORY_RECORD*) const override { return sizeof(PlainAccessory); }
    // Builds in place in the caller's memory and does not allocate. Null memory yields a null
    // accessory.
    vxgl::CShaderAccessory* construct(void* memory, const vxgl::S_SHADER_ACCESSORY_RECORD*,
                                      const vxgl::CShaderFile*) override {
        return memory != nullptr ? new (memory) PlainAccessory() : nullptr;
    }
};

// The float in a named row of the shader's own table; NaN when the row is absent.
float ownFloat(vxgl::CShader* shader, const char* name) {
    vxgl::CShaderParamBlock* table = shader->getParamTable();
    const int32_t row = table != nullptr ? table->findRow(name) : -1;
    // NaN compares unequal to every number, so a missing row fails an equality check instead of
    // passing as zero.
    if (row < 0)
        return std::numeric_limits<float>::quiet_NaN();
    float value = 0;
    // Copies the first four bytes of the row's storage, which avoids reading it through a float
    // pointer.
    std::memcpy(&value, table->row(uint32_t(row)).value, sizeof value);
    return value;
}

// Builds the smallest file the tests need: one program in each of the first two stages, one zeroed
// 16-byte parameter set, and whatever accessories and vertex formats the caller passes.
std::vector<uint8_t> shaderFile(std::vector<shaderfile::Accessory> accessories = {},
                                std::vector<std::vector<uint8_t>> formats = {}) {
    shaderfile::ShaderFileDesc desc;
    desc.name = "table";
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.states[3] = std::move(formats);
    // One technique per vertex format, but at least one: no formats still gives one technique, two
    // formats give two. The count is read from desc because formats has already been moved from.
    for (size_t i = 0; i < std::max<size_t>(desc.states[3].size(), 1); ++i)
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
    desc.parameterSetSize = 16;
    desc.parameterSets.push_back(std::vector<uint8_t>(16, 0));
    desc.accessories = std::move(accessories);
    return shaderfile::writeShaderFile(desc);
}

// Fills only the common fields. Variant names, the outline mark and the shadow exclusion keep the
// Row defaults until a test sets them on the row it just added.
Row row(int32_t type, int32_t id, const char* name, const char* file, int32_t autoload = 1) {
    Row r;
    r.type = type;
    r.id = id;
    r.name = name;
    r.file = file;
    r.autoload = autoload;
    return r;
}

// Gives each test a working resource loader, a graphics device and a set of written shader files.
// A test then loads its own rows and reads the results by position with at().
class ShaderTableTest : public restest::ResourceLoaderTest {
protected:
    // The base class comes first, since the files are written through it. The device must exist
    // before any table is loaded, because shaders are created on it.
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        for (const char* name :
             {"toon.g1s", "toon2.g1s", "gb.g1s", "general.g1s", "layout.g1s", "shadow.g1s", "river.g1s"})
            writeResource(std::string("Shader/") + name, shaderFile());
        // The only file that asks for both accessories. This is what later sets row 5 apart from
        // row 6 in the pre-pass binding and in the texture test.
        writeResource("Shader/glassA.g1s", shaderFile({{"Refraction", 0, {}}, {"RefractionPrePass", 0, {}}}));
        writeResource("Shader/glassB.g1s", shaderFile({{"Refraction", 0, {}}}));
        writeResource("Shader/optional.g1s", shaderFile({{"NoSuchAccessory", 0, {}}}));
        // The 2 marks the accessory as required and the 0 above as optional. With the same unknown
        // name, row 12 still gets a plain shader while row 13 gets none.
        writeResource("Shader/required.g1s", shaderFile({{"NoSuchAccessory", 2, {}}}));
        // No table row names the two outline files; the loader fetches them along with the table.
        // The second asks for an accessory, so its shader comes out decorated while the first
        // stays plain.
        writeResource("Shader/Outline.g1s", shaderFile());
        writeResource("Shader/OutlineC.g1s", shaderFile({{"Refraction", 0, {}}}));
    }
    // Shaders go before the device they were created on, and the loader of the base class goes
    // last. A test may already have destroyed its tables, so that call has to tolerate being
    // repeated.
    void TearDown() override {
        destroyShaderTables();
        releaseOutlineShaders();
        // The published and handed-over pointers outlive the tables; clear them for later tests.
        fillWellKnownShaders();
        setPrimShaders2D(nullptr, nullptr, nullptr);
        if (m_device != nullptr)
            m_device->release();
        ResourceLoaderTest::TearDown();
    }
    // Null covers two cases: no resource at that position, or a resource that is not a shader.
    // Tests that need to tell a missing handle from a failed shader look at the table entry as
    // well.
    static vxgl::CShader* at(size_t position) { return dynamic_cast<vxgl::CShader*>(getResourceByIndex(position)); }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    // As members, both creators exist before SetUp runs and outlast TearDown, so they are in place
    // for every load and every destroy.
    NamedCreator m_refraction{"Refraction"};
    NamedCreator m_prePass{"RefractionPrePass"};
};

// Rows by position: what each one exercises.
std::vector<Row> tableRows() {
    // A row's position and its slot number, the second argument, agree except at position 4 (slot
    // 300) and position 9 (slot -1). Elsewhere the tests can use one number for both at() and the
    // scene slot.
    std::vector<Row> rows;
    rows.push_back(row(0, 0, "CharaToon", "toon.g1s"));             // 0 toon, G-buffer variant "GbToon"
    rows.back().gbufferName = "GbToon";
    rows.back().outline = 1;
    rows.push_back(row(30, 1, "Thirty", "none.g1s"));               // 1 no shader by Type
    rows.push_back(row(11, 2, "River", "river.g1s"));               // 2 the river shader
    // No file is written under "other/", so this row can only load by sharing what row 0 loaded.
    // The match is on the bare file name, without the directory.
    rows.push_back(row(7, 3, "Shared", "other/toon.g1s"));          // 3 same file name as row 0
    // Its slot number is unusable, yet its name is the G-buffer variant of row 0, so its shader is
    // still bound, in slot 0, when that variant is chosen.
    rows.push_back(row(0, 300, "GbToon", "gb.g1s"));                // 4 slot out of range
    rows.push_back(row(0, 5, "Rrahp-glass", "glassA.g1s"));         // 5 refraction group 0
    rows.push_back(row(0, 6, "Glass", "glassB.g1s"));               // 6 refraction group 1, shadow-excluded
    rows.back().shadowExcluded = 1;
    rows.push_back(row(0, 7, "CharaToon", "toon2.g1s", 0));         // 7 duplicate name, not autoloaded
    // A variant name that matches no row must lead to an empty slot, not to the row's ordinary
    // shader.
    rows.back().gbufferName = "NoSuchRow";
    rows.push_back(row(5, 8, "Shadow", "shadow.g1s"));              // 8 shadow map without a mapper
    rows.back().rsmName = "CharaToon";
    rows.push_back(row(26, -1, "LAYOUT", "layout.g1s"));            // 9 layout shader
    rows.push_back(row(99, 10, "Odd", "toon.g1s"));                 // 10 unknown Type
    rows.push_back(row(7, 11, "General", "general.g1s", 0));        // 11 RSM name on a Type other than 5
    // The same RSM name as row 8, but on a Type for which it must have no effect: the RSM step
    // below expects this row's own shader.
    rows.back().rsmName = "CharaToon";
    rows.push_back(row(0, 12, "Unknown", "optional.g1s", 0));       // 12 only unknown optional accessories
    rows.push_back(row(0, 13, "Required", "required.g1s", 0));      // 13 an unknown required accessory
    // Shares the handle of row 6 through the file name, and so gets a decorated shader although
    // its Type differs.
    rows.push_back(row(7, 14, "SharedGlass", "glassB.g1s", 0));     // 14 a Type 7 row on row 6's decorated file
    return rows;
}

TEST_F(ShaderTableTest, RowsAreCreatedInOrderAndKeepTheirPositions) {
    ASSERT_TRUE(loadShaderTable(tableRows()));
    const std::vector<ShaderTableEntry>& entries = shaderTableEntries();
    ASSERT_EQ(entries.size(), 15u);
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].position, int32_t(i));

    auto* toon = dynamic_cast<CCorvaneToonShaderFU_2Pass*>(at(0));
    ASSERT_NE(toon, nullptr);
    EXPECT_NE(toon->getFlags() & CCorvaneToonShaderFU_2Pass::kFlagAllPassesPerObject, 0u);
    EXPECT_EQ(entries[1].handle, nullptr) << "Type 30 has no shader";
    EXPECT_NE(dynamic_cast<vxgl::CDX11RiverShader*>(at(2)), nullptr) << "Type 11 makes the river shader";
    EXPECT_EQ(entries[3].handle, entries[0].handle) << "one handle for two rows naming one file, whatever the Type";
    // Rows 0 and 3 hold the two references. Row 10 names toon.g1s as well, but its unknown Type
    // leaves it without a handle, so it adds none.
    EXPECT_EQ(entries[0].handle->getRefCount(), 2);
    EXPECT_EQ(at(3), toon);
    EXPECT_NE(dynamic_cast<vxgl::CShaderDecorator<vxgl::scl::CLayoutShader>*>(findResourceByName("LAYOUT")), nullptr)
        << "the layout shader is made in its decorator";
    EXPECT_NE(entries[8].handle, nullptr);
    EXPECT_EQ(at(8), nullptr) << "a shadow-map row without the shared mapper settles without a shader";
    EXPECT_EQ(entries[10].handle, nullptr);
    EXPECT_EQ(findResourceByName("CharaToon"), toon) << "the first of two rows of one name";
    // The second CharaToon is hidden from lookup by name but was created from its own file and
    // stays reachable by position.
    EXPECT_NE(at(7), nullptr);
    EXPECT_NE(at(7), toon);
    EXPECT_NE(dynamic_cast<CCorvaneToonShaderFU_2Pass*>(at(12)), nullptr);
    EXPECT_EQ(dynamic_cast<vxgl::CShaderDecorator<CCorvaneToonShaderFU_2Pass>*>(at(12)), nullptr)
        << "unknown optional accessories build the plain class";
    // A handle with no shader behind it means the file was requested and the creation failed, as
    // in rows 8 and 13. Rows 1 and 10 have no handle because nothing was requested.
    EXPECT_NE(entries[13].handle, nullptr);
    EXPECT_EQ(at(13), nullptr) << "an unknown required accessory refuses the shader";

    const ShaderTableSummary& summary = getShaderTableSummary();
    EXPECT_EQ(summary.rows, 15);
    // Fifteen rows less the four without a shader (1, 8, 10 and 13) leave eleven. Rows that share
    // a shader are each counted.
    EXPECT_EQ(summary.shaders, 11);    // rows 0, 2, 3, 4, 5, 6, 7, 9, 11, 12, 14
    EXPECT_EQ(summary.decorated, 3);   // the two glass rows and the Type 7 row sharing the second
    EXPECT_EQ(summary.accessories, 4);
    EXPECT_EQ(summary.typesNotBuilt, 0) << "every Type with a class has it now";
    EXPECT_EQ(summary.outlineShaders, 2);
    EXPECT_TRUE(summary.ready2D);
    ASSERT_NE(dynamic_cast<AXOutlineShader*>(getOutlineShader()), nullptr);
    // Indexes start at 0, so 13 is the first one after thirteen base rows.
    EXPECT_EQ(getOutlineShader()->getParamIndex("cvColor"), 13) << "the colour follows the outline base's rows";
    EXPECT_NE(dynamic_cast<vxgl::CShaderDecorator<AXOutlineShader>*>(getOutlineCShader()), nullptr)
        << "an outline file that asks for accessories is decorated";
    EXPECT_TRUE(are2DShadersReady());

    std::vector<vxgl::CResource*> toons;
    collectToonShaders(toons);
    // Every row of Type 0 in table order, whatever its slot number or autoload mark. Row 13 keeps
    // its place as a null, so callers must expect null entries.
    EXPECT_EQ(toons, (std::vector<vxgl::CResource*>{at(0), at(4), at(5), at(6), at(7), at(12), nullptr}));
    std::vector<vxgl::CResource*> all;
    collectAllShaders(all);
    // One entry per row, including the rows that have no shader.
    EXPECT_EQ(all.size(), entries.size());

    destroyShaderTables();
    EXPECT_TRUE(shaderTableEntries().empty());
    EXPECT_FALSE(are2DShadersReady());
    EXPECT_EQ(findResourceByName("LAYOUT"), nullptr);
}

// The loader hands a shadow-map row the shared cascade mapper, whose maps its shader draws the
// casters into; without it the row settles without a shader (above).
TEST_F(ShaderTableTest, AShadowMapRowIsMadeForTheSharedCascadeMapper) {
    // The shared resources must be ready before the table is loaded, since the mapper is handed
    // over while the row's shader is made.
    ASSERT_TRUE(createSharedRenderResources());
    ASSERT_TRUE(getSharedRenderResources()->initialize());
    ASSERT_TRUE(loadShaderTable({row(5, 8, "Shadow", "shadow.g1s")}));
    auto* shadow = dynamic_cast<vxgl::CShadowMapShader*>(at(0));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getMapper(), getSharedRenderResources()->getFirst());
    // The shadow shader refers to the shared mapper, so the tables go first and the mapper's owner
    // after them.
    destroyShaderTables();
    destroySharedRenderResources();
}

TEST_F(ShaderTableTest, ApplyingAnEnvironmentSetsBothOutlineShaders) {
    ASSERT_TRUE(loadShaderTable(tableRows()));
    ambrix::AXResourceEnvPtr env(ambrix::createDefaultEnvironment());
    // Only the decay ratio and the third colour component are changed, and these are the two
    // values read back from each shader.
    env->current.outline.zDecayRatio = 3.5f;
    env->current.outline.colorScaler[2] = 0.25f;
    ambrix::RenderManager manager;
    ambrix::applyEnvironment(env.get(), &manager);
    using O = vxgl::COutlineShader;
    // One of the two shaders is plain and the other decorated, so this also shows that the rows
    // are reached through a decorator.
    for (vxgl::CShader* shader : {getOutlineShader(), getOutlineCShader()}) {
        ASSERT_NE(shader, nullptr);
        const vxgl::CShaderParamBlock* table = shader->getParameterTable();
        float zDecay = 0.0f, colour[3] = {};
        std::memcpy(&zDecay, table->row(O::ROW_Z_DECAY).elements(), 4);
        // Twelve bytes are the three floats of the colour scaler; the decay row above is a single
        // float.
        std::memcpy(colour, table->row(O::ROW_COLOR_SCALER).elements(), 12);
        EXPECT_EQ(zDecay, 3.5f);
        EXPECT_EQ(colour[2], 0.25f);
    }
}

TEST_F(ShaderTableTest, BindingsFollowTheRowsAndNeverLeaveTheSlotRange) {
    ASSERT_TRUE(loadShaderTable(tableRows()));
    vxgl::CShader* toon = at(0);
    vxgl::CShader* gbToon = at(4);
    vxgl::CShader* glassA = at(5);
    vxgl::CShader* glassB = at(6);
    vxgl::CScene scene;

    bindAutoloadShaders(scene);
    EXPECT_EQ(scene.getShader(0), toon);
    // Binding also names the slot, with the row's name hashed under the scene's own length limit.
    // A lookup has to use the same limit to get the same hash.
    EXPECT_EQ(scene.getSlotHash(0), vxgl::hashName("CharaToon", vxgl::CScene::kSlotNameLength));
    EXPECT_EQ(scene.getShader(1), nullptr) << "a row without handle is not bound";
    EXPECT_EQ(scene.getSlotHash(1), 0u);
    EXPECT_EQ(scene.getShader(2), at(2)) << "the river row";
    EXPECT_EQ(scene.getShader(7), nullptr) << "not autoloaded";
    std::vector<int32_t> groups;
    for (size_t i = 0; i < shaderTableEntries().size(); ++i)
        groups.push_back(getRefractionGroup(i));
    // The stored number is one higher than the group passed to bindRefractionGroup: row 5 reads 1
    // and is bound by group 0, row 6 reads 2 and is bound by group 1. Zero means no group, which
    // row 14 keeps despite sharing row 6's file.
    EXPECT_EQ(groups, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Binding one entry by position ignores the autoload mark, so slot 7 is filled now although
    // the autoload pass left it empty.
    bindShaderEntry(scene, 7);
    EXPECT_EQ(scene.getShader(7), at(7));

    // One binding call and the slots worth checking after it. Slots not listed are not checked in
    // that step.
    struct Step {
        const char* label;
        void (*bind)(vxgl::CScene&);
        std::vector<std::pair<uint32_t, vxgl::CShader*>> expected;
    };
    // All steps work on one scene, so their order matters: the shadow-excluded step only removes
    // slot 6 and expects glassA still in slot 5 from the step before. G-buffer variant 2 looks up
    // each row's variant name, giving slot 0 the shader of row 4 and emptying slots with no usable
    // name; variant 1 restores the rows' own shaders. RSM variant 1 puts the CharaToon shader in
    // slot 8, and variant 0 returns to row 8's own, which is null.
    const Step steps[] = {
        {"G-buffer variant 2", [](vxgl::CScene& s) { bindGBufferVariant(2, s); },
         {{0, gbToon}, {3, nullptr}, {7, nullptr}, {5, nullptr}}},
        {"G-buffer variant 1", [](vxgl::CScene& s) { bindGBufferVariant(1, s); }, {{0, toon}, {3, toon}, {7, at(7)}}},
        {"RSM variant 1", [](vxgl::CScene& s) { bindRsmVariant(1, s); }, {{8, toon}, {11, at(11)}}},
        {"RSM variant 0", [](vxgl::CScene& s) { bindRsmVariant(0, s); }, {{8, nullptr}}},
        {"refraction group 0", [](vxgl::CScene& s) { bindRefractionGroup(s, 0); },
         {{0, nullptr}, {5, glassA}, {6, nullptr}, {7, at(7)}}},
        {"refraction group 1", [](vxgl::CScene& s) { bindRefractionGroup(s, 1); }, {{5, nullptr}, {6, glassB}}},
        {"all refraction", [](vxgl::CScene& s) { bindAllRefractionShaders(s); },
         {{0, nullptr}, {5, glassA}, {6, glassB}}},
        {"shadow-excluded", [](vxgl::CScene& s) { unbindScmShaders(s); }, {{5, glassA}, {6, nullptr}}},
        {"pre-pass", [](vxgl::CScene& s) { bindRefractionPrePassShaders(s); }, {{5, glassA}, {6, nullptr}, {0, nullptr}}},
        {"outline", [](vxgl::CScene& s) { bindOutlineShaders(s); }, {{0, getOutlineShader()}, {5, nullptr}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.bind(scene);
        // The structured binding also takes null shaders, so an expected empty slot is checked as
        // strictly as a filled one.
        for (const auto& [slot, shader] : step.expected)
            EXPECT_EQ(scene.getShader(slot), shader) << "slot " << slot;
    }
}

// A render manager names its scene's slots after the autoloaded rows when it starts, before any
// model binds its mesh entries to them: an entry whose name finds no slot would never draw.
TEST_F(ShaderTableTest, ARenderManagersSceneCarriesTheAutoloadedRowsFromItsStart) {
    ASSERT_TRUE(loadShaderTable(tableRows()));
    // Declared outside the inner block so that it outlives the manager that is given a pointer to
    // it.
    vxgl::CScene scene;
    {
        RenderManager manager;
        manager.scene = &scene;
        manager.initialize(nullptr, RenderManager::kObjectCapacity);
        // Slot 0 is a valid result here, so a caller cannot treat zero as "not found".
        EXPECT_EQ(scene.findSlot(vxgl::hashName("CharaToon", vxgl::CScene::kSlotNameLength)), 0);
        EXPECT_EQ(scene.getShader(0), at(0));
        EXPECT_EQ(scene.findSlot(vxgl::hashName("Rrahp-glass", vxgl::CScene::kSlotNameLength)), 5);
        // A zero hash marks an unnamed slot. Row 7 has the same name as row 0, but the name leads
        // to slot 0 alone.
        EXPECT_EQ(scene.getSlotHash(7), 0u) << "a row that is not autoloaded names nothing";
    }
    // The manager is gone by now while the scene lives on, so the scene must not keep a mapper
    // pointer set during the manager's start.
    scene.setShadowMapper(nullptr);
}

TEST_F(ShaderTableTest, TwoDRowsAreHandedOverAndPublished) {
    for (const char* name : {"2d_tex.g1s", "2d_tex_hdr_off.g1s", "2d_color.g1s"})
        writeResource(std::string("Shader/") + name, shaderFile());
    // The rows are recognised by name, not by position: the textured shader is found at 1, the one
    // for HDR off at 3 and the untextured one at 0.
    std::vector<Row> rows = {row(7, 0, "VERTEX_COLOR_ONLY_2D", "2d_color.g1s"),
                             row(7, 1, "VERTEX_COLOR_MOD_TEX_2D", "2d_tex.g1s"),
                             row(1, 2, "G1E", "glassB.g1s"),
                             row(7, 3, "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D", "2d_tex_hdr_off.g1s"),
                             row(0, 4, "WID", "toon.g1s")};
    ASSERT_TRUE(loadShaderTable(rows));
    ASSERT_NE(at(0), nullptr);
    EXPECT_NE(dynamic_cast<AXShaderBase*>(at(1)), nullptr);
    EXPECT_EQ(getPrimShader2D(kPrimShaderTextured), at(1));
    EXPECT_EQ(getPrimShader2D(kPrimShaderTexturedHdrOff), at(3));
    EXPECT_EQ(getPrimShader2D(kPrimShaderUntextured), at(0));
    // The index is -1 because the minimal file has no such parameter. Code that uses these indexes
    // has to check for it before writing.
    EXPECT_EQ(getPrimShaderParams2D(kPrimShaderTextured).materialColor, -1) << "the file declares none";
    // Type 1 makes the effect shader, and because glassB.g1s asks for an accessory it is wrapped
    // in the decorator.
    auto* effect = dynamic_cast<vxgl::CShaderDecorator<AXEffectShader>*>(at(2));
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(at(2)->findAccessory("Refraction"), nullptr) << "found through the shader part";
    EXPECT_EQ(getEffectRendererShader(), at(2)) << "the effect shader hands over its shader part";
    // The shader part is a base class at some offset inside the effect object, so the two
    // addresses differ. Casting to void pointers matters: comparing typed pointers would convert
    // one to the other and report them equal.
    EXPECT_NE(static_cast<void*>(getEffectRendererShader()), static_cast<void*>(effect))
        << "the shader part is not where the effect shader starts";
    EXPECT_EQ(getEffectShader(), static_cast<vxgl::CVXGLEffectShaderBase*>(effect))
        << "the effect service draws its display lists with the whole effect shader";
    EXPECT_TRUE(are2DShadersReady());
    EXPECT_EQ(getWellKnownShader(kShaderVertexColorOnly2D), at(0));
    EXPECT_EQ(getWellKnownShader(kShaderWid), at(4));
    EXPECT_EQ(getWellKnownShader(kShaderDsCll), nullptr) << "a missing row publishes null";
    // Destroying the tables must also withdraw the pointers handed to the effect renderer and the
    // effect service, which would otherwise dangle.
    destroyShaderTables();
    EXPECT_EQ(getEffectRendererShader(), nullptr);
    EXPECT_EQ(getEffectShader(), nullptr) << "no display list is drawn with a shader that is gone";
}

TEST_F(ShaderTableTest, RefractionShadersTakeTheTwoSceneTargets) {
    ASSERT_TRUE(loadShaderTable(tableRows()));
    vxgl::CShader* glassA = at(5);
    vxgl::CShader* glassB = at(6);
    testsupport::TestTexture targetA(4, 4);
    testsupport::TestTexture targetB(4, 4);
    vxgl::CScene scene;
    // Cleared right before the call so that the comparison sees this call's entries and nothing
    // left from earlier.
    g_texturesSet.clear();
    setRefractionTextures(scene, targetA.get(), targetB.get());
    // glassA carries two accessories, each told of both kinds; the shaders without a refraction
    // accessory are left alone.
    const std::vector<TextureSet> expected = {
        {glassA, 34, &targetA->getData(), targetA.get()}, {glassA, 34, &targetA->getData(), targetA.get()},
        {glassA, 35, &targetB->getData(), targetB.get()}, {glassA, 35, &targetB->getData(), targetB.get()},
        {glassB, 34, &targetA->getData(), targetA.get()}, {glassB, 35, &targetB->getData(), targetB.get()},
    };
    // Order is part of the check: for each shader, kind 34 with the first target goes to all its
    // accessories before kind 35 with the second. Row 14 shares glassB's shader, yet that shader
    // is told just once.
    EXPECT_EQ(g_texturesSet, expected);
    g_texturesSet.clear();
    // With no texture there is no data to point at either, so both pointers arrive as null.
    setTargetTexture(glassB, 34, nullptr);
    EXPECT_EQ(g_texturesSet, (std::vector<TextureSet>{{glassB, 34, nullptr, nullptr}})) << "a null target clears the kind";
    // A null shader is accepted and ignored, so the list still holds the single entry from the
    // call before.
    setTargetTexture(nullptr, 34, targetA.get());
    EXPECT_EQ(g_texturesSet.size(), 1u);
}

TEST_F(ShaderTableTest, LoadAdjustmentsFollowTheRowType) {
    // Two formats, with masks 0 and 0x1111. The file writer adds a technique for each, so either
    // one can be selected.
    const std::vector<std::vector<uint8_t>> formats = {shaderfile::recordBytes(vxgl::S_VERTEX_FORMAT_RECORD{0, 0}),
                                                       shaderfile::recordBytes(vxgl::S_VERTEX_FORMAT_RECORD{0, 0x1111})};
    // The same contents are written under two names on purpose of the check: rows naming one file
    // share a handle, and then the two Types could not end up with different selections.
    writeResource("Shader/format7.g1s", shaderFile({}, formats));
    writeResource("Shader/format0.g1s", shaderFile({}, formats));
    writeResource("Shader/eye.g1s", shaderFile());
    ASSERT_TRUE(loadShaderTable({row(7, 0, "Format", "format7.g1s"), row(0, 1, "SameFileAsToon", "format0.g1s"),
                                 row(25, 2, "Eye", "eye.g1s")}));

    ASSERT_NE(at(0), nullptr);
    EXPECT_EQ(at(0)->getVertexFormat().mask, 0x1111u) << "Type 7 selects the 0x1111 format variant";
    // Index 3 is the state list the file writer put the formats in, and 1 is the second format,
    // the one with mask 0x1111.
    EXPECT_EQ(at(0)->getSelection(3), 1);
    ASSERT_NE(at(1), nullptr);
    EXPECT_EQ(at(1)->getVertexFormat().mask, 0u) << "another Type keeps the file's first format";

    auto* eye = dynamic_cast<AXEyeTShader*>(at(2));
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(ownFloat(eye, "mTwinkleRGBScale"), 5.0f);
    EXPECT_EQ(ownFloat(eye, "mTwinkleAlphaScale"), 1.0f);
    // Five base rows take indexes 0 to 4, so the colour lands on 5.
    EXPECT_EQ(eye->getParamIndex("cvColor"), 5) << "the eye shader's colour follows its base's five rows";

    // The grass clip distances are written only when they differ.
    writeResource("Shader/grass.g1s", shaderFile());
    // Loading again replaces the earlier rows, so position 0 now means the grass shader and the
    // pointers taken above must not be used any more.
    ASSERT_TRUE(loadShaderTable({row(10, 0, "GrassPBS", "grass.g1s")}));
    vxgl::CShader* grass = at(0);
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(grass->getParamIndex("g_fFarClipBegin"), 3);
    // The minimal file supplies no clip distances, so these values come from the adjustment made
    // while loading.
    EXPECT_EQ(ownFloat(grass, "g_fFarClipBegin"), 2500.0f);
    EXPECT_EQ(ownFloat(grass, "g_fFarClipEnd"), 5000.0f);
    EXPECT_EQ(ownFloat(grass, "g_fNearClip"), 10.0f);
    vxgl::CShaderParamBlock* table = grass->getParamTable();
    EXPECT_TRUE(table->isDirty(5));
    // Wipes the marks left by loading, so that a bit found afterwards can only come from the
    // repeated adjustment.
    table->dirtyMask = 0;
    applyShaderLoadAdjustment(kShaderTypeGrass, grass);
    EXPECT_EQ(table->dirtyMask, 0u) << "the same values again mark nothing changed";
    // Only has to return: a row whose shader failed to load leaves nothing to adjust.
    applyShaderLoadAdjustment(kShaderTypeGrass, nullptr);
}

} // namespace

// The sky plane and cloud particle Types read no external tables whatever the argument block
// holds; another Type built the same way takes them.
TEST_F(ShaderTableTest, SkyPlaneAndCloudParticlesTakeNoExternalTables) {
    // One table is offered to all three shaders. The test holds the first reference and destroys
    // the table itself at the end.
    vxgl::CShaderParamBlock* table = vxgl::CShaderParamBlock::create(
        vxgl::getSystem()->getAllocator(), vxgl::getWavingSharedParameterDescription(), 0);
    ASSERT_NE(table, nullptr);
    const std::vector<uint8_t> bytes = shaderFile();
    const struct {
        int32_t type;
        bool takesTable;
    } cases[] = {{kShaderTypeSkyPlane, false}, {kShaderTypeCloudParticle, false}, {kShaderTypeFormatVariant, true}};
    // Each case gets its own stream, since creating a shader reads through it, and its own
    // argument block.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        ShaderCreateArgs args;
        ASSERT_TRUE(args.build(m_device, nullptr, nullptr, nullptr, 1, &table, false));
        // Goes straight to the class registered for the Type, without the loader, so the test
        // decides exactly which tables are offered.
        vxgl::CShader* shader = getShaderTypeClass(c.type)->create(&stream, args);
        ASSERT_NE(shader, nullptr);
        // Compares two truth values, so it fails both when an excluded Type takes the table and
        // when the ordinary Type does not.
        EXPECT_EQ(shader->getStageParameterTable(0) == table, c.takesTable);
        shader->release();
    }
    // Back to the test's own reference: the shader that took the table returned its reference on
    // release, so the table can be destroyed.
    EXPECT_EQ(table->referenceCount, 1u);
    vxgl::CShaderParamBlock::destroy(table);
}
