// The terrain shaders: the pre-render pass's opaque-then-blended batches and their biased view,
// the depth-bias term, the physically based variant's targets and tessellation parameters, and
// the shadow-map shader's material and morph rows.
#include "TerrainTestSupport.h"

#include "platform/gpu/GpuProgram.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderRegisterTable.h"
#include "vxgl/shadow/ShadowMapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace terrain_shader_test {

using terraintest::TerrainFixture;

// Adds only a parameter-row reader to the shared fixture; the device, allocator, state manager,
// scene table and camera come from TerrainFixture. Tests edit m_camera and m_table in place, then
// call setDepthBias or setStateTable so that the new values are taken up.
class TerrainShaderTest : public TerrainFixture {
protected:
    // Reinterprets the row's elements as floats, without copying or converting. Callers read the
    // values before the shader is released and fetch the row again after each setter.
    static const float* row(vxgl::CShader* shader, uint32_t n) {
        return reinterpret_cast<const float*>(shader->getParameterTable()->row(n).elements());
    }
};

// Position 0 of a chunk is the opaque layer: depth is written, blending and alpha test are off and
// the view is biased. Later positions reverse all of that. The test pins the bias arithmetic
// first, then the device state for each batch, then what end restores.
TEST_F(TerrainShaderTest, PreRenderDrawsTheFirstBatchOpaqueAndBiasedTheRestBlended) {
    auto* shader = makeShader({0x10000000, 0x2001});
    ASSERT_NE(shader, nullptr);
    m_camera.nearPlane = 1.0f;
    m_camera.farPlane = 1001.0f;
    shader->setDepthBias(0.5f);
    // The expected shift is bias * 2 * far * near / (far - near). Near 1 and far 1001 make the
    // divisor a round 1000, so the term is 1.001, well clear of the 1e-4 tolerance.
    const float term = 0.5f * 2.0f * 1001.0f * 1.0f / 1000.0f;
    // Matrices here keep their translation in row 3, so element (3, 2) is the constant added to
    // clip-space z. Comparing the difference with the plain matrix isolates the bias from whatever
    // projection the fixture set up.
    EXPECT_NEAR(shader->getBiasedViewProjection().at(3, 2) - m_camera.viewProjection.at(3, 2), term, 1e-4f);
    m_camera.flags = vxgl::S_CAMERA::kReversedDepth;
    // The bias is set again although its value is unchanged, because the camera flags have just
    // changed and the biased matrix has to be derived from the new ones.
    shader->setDepthBias(0.5f);
    EXPECT_NEAR(shader->getBiasedViewProjection().at(3, 2) - m_camera.viewProjection.at(3, 2), -term, 1e-4f)
        << "reversed depth moves the other way";
    shader->setDepthBias(0.0f);
    EXPECT_EQ(shader->getBiasedViewProjection().at(3, 2), m_camera.viewProjection.at(3, 2)) << "no bias, one matrix";
    m_camera.flags = 0;
    // Back to a nonzero bias under normal depth, which the batch checks below need in order to see
    // a biased view in use.
    shader->setDepthBias(0.5f);

    const auto& cache = m_device->getRecordCache();
    // Depth writes start enabled, so the check after end has a known state to find again once the
    // blended batches have switched them off.
    m_device->setDepthWriteEnable(true);
    ASSERT_TRUE(shader->begin());
    shader->beginPass(m_device, vxgl::TERRAIN_PASS_PRE_RENDER, 0);
    EXPECT_TRUE(cache.alphaTest);
    EXPECT_TRUE(cache.blendEnable[0]);
    EXPECT_EQ(cache.blendWords[0], vxgl::CBlendMapTerrainShader::kPreRenderBlendMode);
    EXPECT_EQ(cache.alphaFunc, 4u);
    vxgl::S_TERRAIN_BATCH batch{};
    // Two rounds, because the step from position 2 back to 0 matters as much as the one from 0 to
    // 1: the second chunk's first batch must undo the blended states and bring the biased view
    // back.
    for (uint32_t chunk = 0; chunk < 2; ++chunk) {
        for (uint32_t position : {0u, 1u, 2u}) {
            SCOPED_TRACE(position);
            EXPECT_TRUE(shader->beginBatch(m_device, &batch, position));
            const bool first = position == 0;
            EXPECT_EQ(cache.alphaTest, !first);
            EXPECT_EQ(cache.blendEnable[0], !first);
            EXPECT_EQ(cache.depthWrite, first);
            EXPECT_EQ(shader->isBiasInUse(), first);
            // The biased view is installed by pointing the state table at a different camera
            // object. Comparing addresses is enough to tell which view the scene has.
            EXPECT_EQ(m_manager->getStateTable()->camera != &m_camera, first) << "the scene sees the biased view";
        }
    }
    // Leaves the pass in its opaque, biased state, so that end itself has to take the biased view
    // out; after a blended batch the scene's view would already be back.
    shader->beginBatch(m_device, &batch, 0);
    shader->end();
    EXPECT_EQ(m_manager->getStateTable(), &m_table) << "end puts the scene's view back";
    EXPECT_TRUE(cache.depthWrite);
    EXPECT_FALSE(cache.blendEnable[0]);
    EXPECT_FALSE(cache.alphaTest);
    EXPECT_EQ(shader->getPassKind(), 0x7FFFFFFF);

    // Other passes leave the states alone.
    ASSERT_TRUE(shader->begin());
    // The bias is still 0.5 here, so a view left unbiased at position 0 is due to the pass kind
    // and not to a zero bias.
    shader->beginPass(m_device, vxgl::TERRAIN_PASS_SHADOW_MAP, 0);
    shader->beginBatch(m_device, &batch, 0);
    EXPECT_FALSE(shader->isBiasInUse());
    shader->end();
    shader->release();
}

// Parts of the shader's name choose its features: "Rtt2" adds a second render target and "Tss"
// turns tessellation on. The four names cover each combination, which shows that the two are
// independent except for blending on target 2, which needs both.
TEST_F(TerrainShaderTest, PhysicallyBasedTargetsAndTessellationFollowTheName) {
    using Terrain = vxgl::CPhysicallyBasedBlendMapTerrainShader;
    const struct {
        const char* name;
        bool second;
        bool tessellates;
    } cases[] = {{"terrain", false, false}, {"terrainRtt2", true, false}, {"terrainTss", false, true},
                 {"terrainRtt2Tss", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* shader = makeShader<Terrain>({0x10000000}, c.name);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getTerrainShaderKind(), 1);
        EXPECT_EQ(shader->getTargetCount(), c.second ? 2 : 1);
        EXPECT_EQ(shader->getTargetRole(0), 1);
        // Role 2 is what an index without a target reports: index 1 gives it when there is one
        // target, and index 7 gives it for all four names. With "Rtt2" index 1 is a real target
        // and reports 0.
        EXPECT_EQ(shader->getTargetRole(1), c.second ? 0 : 2);
        EXPECT_EQ(shader->getTargetRole(7), 2);
        EXPECT_EQ(row(shader, Terrain::ROW_TESS_FACTOR)[0], c.tessellates ? 32.0f : 0.0f)
            << "the default record only for tessellating shaders";

        const auto& cache = m_device->getRecordCache();
        // Blending on targets 1 and 2 starts off, so a true value below can only come from the
        // shader, and end has a known state to return to.
        m_device->setBlendEnable(1, false);
        m_device->setBlendEnable(2, false);
        ASSERT_TRUE(shader->begin());
        shader->beginPass(m_device, vxgl::TERRAIN_PASS_PRE_RENDER, 0);
        vxgl::S_TERRAIN_BATCH batch{};
        shader->beginBatch(m_device, &batch, 1);
        EXPECT_EQ(cache.blendEnable[1], c.second);
        EXPECT_EQ(cache.blendEnable[2], c.second && c.tessellates);
        // Going to position 0 must clear the extra targets too. The following batch at position 1
        // turns them on again where the name allows it, so that end is tested from the blended
        // state.
        shader->beginBatch(m_device, &batch, 0);
        EXPECT_FALSE(cache.blendEnable[1] || cache.blendEnable[2]);
        shader->beginBatch(m_device, &batch, 1);
        shader->end();
        EXPECT_FALSE(cache.blendEnable[1] || cache.blendEnable[2]) << "end restores targets 1 and 2";
        shader->release();
    }
}

// Feeds raw seven-float records in and reads the derived rows back. The values are chosen at or
// beyond the limits, where a plain copy or an unguarded division would give a different result.
TEST_F(TerrainShaderTest, TessellationParametersAreClampedAndGuarded) {
    using Terrain = vxgl::CPhysicallyBasedBlendMapTerrainShader;
    auto* shader = makeShader<Terrain>({0x10000000}, "terrainTss");
    ASSERT_NE(shader, nullptr);
    // The factor is clamped to 1..64, so 100 becomes 64 and 0 becomes 1. The edge pair holds
    // reciprocals of the fourth and fifth floats: 4 gives 0.25, 0.05 gives 20 and -1 gives -1, so
    // the sign is kept. A 0 stays 0 instead of being divided by.
    const struct {
        float record[7];
        float factor;
        float edge[2];
    } cases[] = {
        {{100.0f, 5000.0f, 0.2f, 0.0f, 0.05f, 1.8325957f, 0.5f}, 64.0f, {0.0f, 20.0f}},
        {{0.0f, 5000.0f, 0.2f, 4.0f, -1.0f, 1.8325957f, 0.5f}, 1.0f, {0.25f, -1.0f}},
    };
    for (const auto& c : cases) {
        shader->setTessellationParameters(c.record);
        EXPECT_EQ(row(shader, Terrain::ROW_TESS_FACTOR)[0], c.factor);
        EXPECT_EQ(row(shader, Terrain::ROW_TESS_EDGE)[0], c.edge[0]) << "a term of 0 stays 0";
        EXPECT_FLOAT_EQ(row(shader, Terrain::ROW_TESS_EDGE)[1], c.edge[1]);
    }
    // Drives the remaining guards at once. The negative distance is raised to a tiny positive
    // floor, and the fraction 2 makes 1 - fraction equal to -1, which is floored before the
    // division; the reciprocal is then about 83886 and not -1.
    const float negative[7] = {8.0f, -5.0f, -3.0f, 0.0f, 0.0f, 0.0f, 2.0f};
    shader->setTessellationParameters(negative);
    EXPECT_EQ(row(shader, Terrain::ROW_TESS_CULL)[0], 0.0f) << "the term is never negative";
    EXPECT_FLOAT_EQ(row(shader, Terrain::ROW_TESS_CULL)[1], 1.0f) << "cos 0";
    EXPECT_FLOAT_EQ(row(shader, Terrain::ROW_TESS_DISTANCE)[0], 1.1920929e-05f) << "the distance's floor";
    EXPECT_FLOAT_EQ(row(shader, Terrain::ROW_TESS_DISTANCE)[2], 1.0f / 1.1920929e-05f) << "1 - fraction floored";
    shader->release();
}

// The height scale and offset can reach the program through the world matrix or through the
// "scale" row. This checks that they go through the row alone, since applying them in both places
// would count them twice.
TEST_F(TerrainShaderTest, ShadowMapMaterialLeavesTheMatrixAndFillsTheScaleRow) {
    using TerrainShadow = vxgl::CBlendMapTerrainShadowMapShaderBase<vxgl::CShadowMapShader>;
    // One mapper serves both versions. Each shader is created with a pointer to it and released
    // inside the loop, so the mapper is released last.
    vxgl::CShadowMapper* mapper = vxgl::CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    ASSERT_NE(mapper, nullptr);
    vxgl::S_TERRAIN_MATERIAL material{};
    material.heightScale = 2.0f;
    material.heightOffset = 5.0f;
    // Shader files from "1000" on (all the shader-file reader takes) leave the height to the "scale" row.
    for (const char* version : {"2000", "3000"}) {
        SCOPED_TRACE(version);
        // A minimal file: one vertex and one pixel program, one zeroed 16-byte parameter set,
        // which makes the key 0, and one technique that runs program 0 of both stages, with -1 for
        // the stages left out.
        shaderfile::ShaderFileDesc desc;
        desc.version = version;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = 16;
        desc.parameterSets.push_back(std::vector<uint8_t>(16, 0));
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
        const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CShader* shader = vxgl::loadShadowMapShader<TerrainShadow>(m_device, &stream, mapper, 0, nullptr,
                                                                         &m_allocator, true, m_manager, nullptr);
        ASSERT_NE(shader, nullptr);
        // The loader returns the general shader type, while setMaterial and setMorphPlane are
        // called through the terrain interface. The dynamic cast also proves that the loaded
        // object implements that interface.
        auto* renderer = dynamic_cast<vxgl::ITerrainRenderer*>(shader);
        ASSERT_NE(renderer, nullptr);
        renderer->setMaterial(&material, Matrix4::identity(), 0.25f);
        // The uploaded matrix is transposed, so the translation sits at the end of each group of
        // four: index 5 is the Y scale and index 7 the Y translation. Had the material gone into
        // the matrix, they would read 2 and 5 instead of 1 and 0.
        const float* transposed = reinterpret_cast<const float*>(
            m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_TRANSFORM)
                ->row(vxgl::CShaderStateManager::ROW_L2W)
                .elements());
        EXPECT_EQ(transposed[5], 1.0f) << "the Y axis as the world matrix has it";
        EXPECT_EQ(transposed[7], 0.0f) << "no height offset in the translation";
        const float* scale = row(shader, uint32_t(shader->getParamIndex("scale")));
        // The third setMaterial argument, 0.25, fills x and z; the material's height scale 2 goes
        // to y and its height offset 5 to w.
        EXPECT_EQ(std::vector<float>(scale, scale + 4), (std::vector<float>{0.25f, 2.0f, 0.25f, 5.0f}));
        const float plane[4] = {1, 2, 3, 4};
        renderer->setMorphPlane(plane, 2);
        EXPECT_EQ(row(shader, uint32_t(shader->getParamIndex("gMrpRng")))[3], 4.0f);
        shader->release();
    }
    mapper->release();
}

// Places per-batch textures directly, as setBatch would from a terrain's texture sets.
TEST_F(TerrainShaderTest, TerrainParametersPutTheSceneBlockBackToTheEmptyDefault) {
    // Each field checked below is first given a value other than its default, so that the reset
    // can be seen. Otherwise an untouched block would pass as well.
    auto* shader = makeShader({0x10000000});
    ASSERT_NE(shader, nullptr);
    // A model draw leaves its material and texture set on the shader.
    vxgl::CDX11TexContext* textures = m_device->createTexContext(2);
    ASSERT_NE(textures, nullptr);
    vxgl::S_MATERIAL_TEXTURE_LIST model{};
    model.totalCount = 2;
    model.primaryCount = 1;
    model.specialIndex = 1;
    model.entries[0] = vxgl::S_MATERIAL_TEXTURE_LIST_ENTRY{0, 0, 1, 1, 4, 4};
    model.entries[1] = vxgl::S_MATERIAL_TEXTURE_LIST_ENTRY{1, 0, 3, 0, 0, 0};
    ASSERT_TRUE(shader->setTextureList(model, textures, 0));
    // Taken after setTextureList, so the count includes the reference the shader holds; one less
    // after the reset means exactly that reference was dropped. The test's own reference keeps the
    // object alive for the check.
    const int32_t held = textures->getRefCount();

    vxgl::S_TERRAIN_PARAMETERS parameters{};
    shader->setTerrainParameters(&parameters);
    const vxgl::S_MATERIAL_TEXTURE_LIST& block = shader->getTextureList();
    EXPECT_EQ(block.totalCount, 0u);
    EXPECT_EQ(block.primaryCount, 0u);
    EXPECT_EQ(block.specialIndex, -1) << "no sphere-map entry";
    EXPECT_EQ(shader->getTexContext(), nullptr);
    EXPECT_EQ(textures->getRefCount(), held - 1) << "the model's texture set is given back";
    // The same block every time.
    shader->setTerrainParameters(&parameters);
    EXPECT_EQ(shader->getTextureList().specialIndex, -1);
    textures->release();
    shader->release();
}

// Opens the inherited per-batch texture array to the test. It stores the bare pointer and does not
// check the index, so callers keep n below 8 and keep the texture alive while the shader may use
// it.
class UsageProbeShader : public vxgl::CBlendMapTerrainShader {
public:
    void place(uint32_t n, const vxgl::S_TEXTURE_DATA* texture) { m_batchTextures[n] = texture; }
};

// Each usage kind gets its own pixel slot, and each batch entry its own texture object. After
// apply, the pointer found in a slot therefore tells which batch texture was routed to that kind,
// and the table compares this routing across file versions and key classes.
TEST_F(TerrainShaderTest, BatchTexturesReachTheUsageKindsOfTheFileVersionAndKeyClass) {
    // One slot per usage kind the terrain binds.
    const int16_t kinds[] = {3, 64, 65, 66, 67, 68, 69, 70};
    shaderfile::TextureSlotBlock block;
    // The slot number is the third field and equals the position in kinds, so kind 3 lands in slot
    // 0, kind 64 in slot 1 and so on. The register-entry check in the loop below confirms this
    // before any texture is compared.
    for (int16_t i = 0; i < 8; ++i)
        block.entries.push_back({kinds[i], 0, i, 0, "t" + std::to_string(kinds[i])});
    std::vector<vxgl::CDX11Texture*> textures;
    for (int i = 0; i < 8; ++i)
        textures.push_back(vxgl::createTerrainWhiteTexture(m_device));
    for (vxgl::CDX11Texture* texture : textures)
        ASSERT_NE(texture, nullptr);

    // Per usage kind (in the order above) the per-batch texture it receives, -1 for none.
    const struct {
        const char* version;
        uint32_t key;
        int expected[8];
    } cases[] = {
        {"3000", 0x10000000, {3, 0, 1, -1, 5, 4, -1, -1}},
        {"3000", 0x1001, {3, 0, 1, 2, 5, 4, -1, -1}},
        {"3000", 0x3001, {3, 0, 1, 7, 5, 4, -1, 6}},
        {"3000", 0x4001, {3, 0, 1, 7, 5, 4, -1, -1}},
        {"1000", 0x10000000, {3, 5, 0, 1, -1, -1, 4, -1}},
        {"1000", 0x1001, {3, 5, 0, 1, 2, -1, 4, -1}},
        {"1000", 0x2001, {3, 5, 0, 1, 6, -1, 4, -1}},
        {"1000", 0x3001, {3, 5, 0, 1, 6, 7, 4, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " key " + std::to_string(c.key));
        auto* shader = makeShader<UsageProbeShader>({c.key}, "terrain", c.version, &block);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->isOldFile(), std::string(c.version) == "1000");
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(shader->getRegisterEntry(uint32_t(kinds[i])), i);
        vxgl::S_TERRAIN_BATCH batch{};
        // The order counts: setBatch is what normally fills the per-batch textures, so the direct
        // placements follow it to have the last word, and apply comes after both because it binds
        // what the array holds then.
        shader->setBatch(&batch, nullptr);
        for (uint32_t n = 0; n < 8; ++n)
            shader->place(n, &textures[n]->getData());
        shader->apply();
        // The texture index a slot holds; -1 for none of the placed ones (an unbound slot keeps
        // the shader's own marker).
        auto held = [&](uint32_t slot) {
            for (int n = 0; n < 8; ++n)
                if (shader->getPixelTexture(slot) == &textures[n]->getData())
                    return n;
            return -1;
        };
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(held(uint32_t(i)), c.expected[i]) << "usage kind " << kinds[i];
        shader->end();
        shader->release();
    }
    // Released after the loop, once the last shader that was handed bare pointers to these
    // textures is gone.
    for (vxgl::CDX11Texture* texture : textures)
        texture->release();
}

// A shader working in terrain space needs the eye there too, but the camera block is shared with
// the rest of the scene. The test follows the eye row through begin, both views of the pre-render
// pass and end.
TEST_F(TerrainShaderTest, BeginPutsTheEyeInTerrainSpaceAndEndPutsItBack) {
    // Reads the manager's camera block anew on each call and returns a copy, so one result is not
    // altered by a later upload.
    auto eyeRow = [&] {
        const float* e = reinterpret_cast<const float*>(
            m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_CAMERA)->row(vxgl::CShaderStateManager::ROW_EYE).elements());
        return std::vector<float>(e, e + 4);
    };
    // The eye changes after the fixture has set up the camera, so the state table is set again to
    // carry it into the camera block.
    m_camera.eye = Vector4(10.0f, 20.0f, 30.0f, 1.0f);
    m_manager->setStateTable(&m_table);
    Matrix4 world = Matrix4::identity();
    // A pure translation keeps the inverse easy to check: the terrain-space eye is (10 - 1, 20 -
    // 2, 30 - 3) = (9, 18, 27). A shader with "L2w" in its name stays in world space and keeps
    // (10, 20, 30).
    world.at(3, 0) = 1.0f;
    world.at(3, 1) = 2.0f;
    world.at(3, 2) = 3.0f;
    vxgl::S_TERRAIN_MATERIAL material{};
    for (const char* name : {"terrain", "terrainL2w"}) {
        SCOPED_TRACE(name);
        const bool local = std::string(name) == "terrain";
        auto* shader = makeShader({0x10000000}, name);
        ASSERT_NE(shader, nullptr);
        shader->setMaterial(&material, world, 1.0f); // caches the inverse world
        // Needs to be nonzero, so that the batch at position 0 really switches to the biased view
        // and the scene is applied again in the middle of the pass.
        shader->setDepthBias(0.5f);
        ASSERT_TRUE(shader->begin());
        const std::vector<float> terrainEye = local ? std::vector<float>{9.0f, 18.0f, 27.0f, 1.0f}
                                                    : std::vector<float>{10.0f, 20.0f, 30.0f, 1.0f};
        EXPECT_EQ(eyeRow(), terrainEye);
        // Switching to the biased view re-applies the scene; the terrain-space eye stays.
        shader->beginPass(m_device, vxgl::TERRAIN_PASS_PRE_RENDER, 0);
        vxgl::S_TERRAIN_BATCH batch{};
        shader->beginBatch(m_device, &batch, 0);
        ASSERT_TRUE(shader->isBiasInUse());
        EXPECT_EQ(eyeRow(), terrainEye);
        shader->beginBatch(m_device, &batch, 1);
        EXPECT_EQ(eyeRow(), terrainEye);
        shader->end();
        EXPECT_EQ(eyeRow(), (std::vector<float>{10.0f, 20.0f, 30.0f, 1.0f})) << "end gives the scene its eye back";
        shader->release();
    }
}

// The four floats of the last pixel constant-array command recorded since `from` at a lighting
// row's pixel location; empty when none was recorded there.
std::vector<float> lightRowSent(vxgl::CShaderStateManager* manager, const uint32_t* from, const uint32_t* end,
                                uint32_t row) {
    // Location 0 means the row has no place in the pixel program. The loop below tests for it, so
    // that an unplaced row yields an empty result and does not match a command aimed at offset 0.
    const uint32_t location =
        manager->getBlock(vxgl::CShaderStateManager::BLOCK_LIGHTING)->row(row).location[vxgl::SHADER_STAGE_PIXEL];
    std::vector<float> sent;
    // Commands vary in length, so the walk advances by each command's own size in 32-bit words. A
    // size of 0 ends it, since adding 0 would loop forever.
    for (const uint32_t* at = from; at < end;) {
        const uint64_t size = vxgl::getDisplayListCommandSize(at, end);
        if (size == 0)
            break;
        // The low 16 bits of the first word name the command and the second word is the location.
        // The data begins at word 3, so four floats need at least 7 words. A later match
        // overwrites an earlier one.
        if ((at[0] & 0xFFFF) == vxgl::DLCMD_CONSTANT_ARRAY_PS && location != 0 && at[1] == location && size >= 7)
            sent.assign(reinterpret_cast<const float*>(at + 3), reinterpret_cast<const float*>(at + 7));
        at += size;
    }
    return sent;
}

// Checks the light rows as they are sent to the pixel stage, not just as they are stored, by
// scanning the commands that apply records. Shaders that stay in world space run through the same
// steps as a control.
TEST_F(TerrainShaderTest, LitClassesInTerrainSpaceTakeTheLightsThroughTheInverseWorld) {
    // The terrain lies scaled by 2, turned a quarter about y (its z along world x, its x along
    // world -z) and moved to x = 10.
    Matrix4 world = Matrix4::identity();
    // Row 0 is the image of the terrain's x axis and row 2 that of its z axis. Forwards, the
    // terrain point (-2, 0, 0) gives -2 * (0, 0, -2) + (10, 0, 0) = (10, 0, 4), the lamp's
    // position. The scale of 2 makes a missing normalisation visible, as the direction would come
    // out with length 0.5.
    world.at(0, 0) = 0.0f;
    world.at(0, 2) = -2.0f;
    world.at(1, 1) = 2.0f;
    world.at(2, 0) = 2.0f;
    world.at(2, 2) = 0.0f;
    world.at(3, 0) = 10.0f;
    vxgl::S_DIRECTIONAL_LIGHT sun = {Vector4(1, 0, 0, 0), Vector4(1, 1, 1, 1)};
    vxgl::S_POINT_LIGHT lamp = {Vector4(10, 0, 4, 1), Vector4(1, 1, 1, 1), Vector4(), Vector4(1, 0, 0, 0)};
    // The table keeps the addresses of these locals, so both lights must stay in scope for as long
    // as a shader applies the table.
    m_table.lightCounts[0] = 1;
    m_table.directionalLights = &sun;
    m_table.lightCounts[1] = 1;
    m_table.pointLights = &lamp;
    const std::vector<float> worldDir = {1, 0, 0, 0}, worldPos = {10, 0, 4, 1};
    // World x is the terrain's z at half length (normalised back to 1); (10, 0, 4) is the
    // terrain's (-2, 0, 0).
    const std::vector<float> terrainDir = {0, 0, 1, 0}, terrainPos = {-2, 0, 0, 1};
    // The lit key classes of a shader in terrain space; the pre-render class, a key above the
    // classes and a world-space ("L2w") shader take the lights as they are.
    const struct {
        const char* name;
        uint32_t key;
        bool terrainSpace;
    } cases[] = {
        {"terrain", 0x2001, true},  {"terrain", 0x3001, true},       {"terrain", 0x4001, true},
        {"terrain", 0x1001, false}, {"terrain", 0x10000000, false}, {"terrainL2w", 0x2001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " key " + std::to_string(c.key));
        shaderfile::ShaderFileDesc desc = shaderDesc({c.key}, c.name);
        // One directional and one point light; both programs read the two lighting rows (after a
        // first register, which the terrain's register tables leave for "no place").
        desc.states[0].push_back(shaderfile::wordRecord({0, 1, 1, 0, 0, 0, 0, 1}));
        for (int stage = 0; stage < 2; ++stage)
            desc.programs[stage] = {
                shaderfile::programContainerSized(stage, {{"vFirst", 16}, {"litDir", 16 * 24}, {"litPos", 16 * 16}})};
        auto* shader = makeShaderFrom(desc);
        ASSERT_NE(shader, nullptr);
        m_manager->setStateTable(&m_table); // the light records changed: the next upload sends them
        vxgl::S_TERRAIN_MATERIAL material{};
        shader->reset();
        shader->setMaterial(&material, world, 1.0f);
        ASSERT_TRUE(shader->begin());
        vxgl::S_TERRAIN_BATCH batch{};
        shader->setBatch(&batch, nullptr);
        // Marks the command position just before apply, so that the scan sees only what this apply
        // recorded and no uploads from the setup.
        const uint32_t* from = cursor();
        shader->apply();
        EXPECT_EQ(lightRowSent(m_manager, from, cursor(), vxgl::CShaderStateManager::ROW_LIT_DIR),
                  c.terrainSpace ? terrainDir : worldDir);
        EXPECT_EQ(lightRowSent(m_manager, from, cursor(), vxgl::CShaderStateManager::ROW_LIT_POS),
                  c.terrainSpace ? terrainPos : worldPos);
        // The upload cleared the rows' dirty bits: the next apply sends nothing.
        from = cursor();
        shader->apply();
        EXPECT_TRUE(lightRowSent(m_manager, from, cursor(), vxgl::CShaderStateManager::ROW_LIT_DIR).empty());
        shader->end();
        shader->release();
    }
}

// Places per-batch textures of the physically based shader directly.
class DomainProbeShader : public vxgl::CPhysicallyBasedBlendMapTerrainShader {
public:
    void place(uint32_t n, const vxgl::S_TEXTURE_DATA* texture) { m_batchTextures[n] = texture; }
};

// Bit 15 of the key switches domain-stage binding on, and the class bits beneath it decide whether
// external textures take part. Slots come from the file's key-to-slot list for stage 2.
TEST_F(TerrainShaderTest, KeyBit15BindsTexturesToTheDomainStageByUsageKey) {
    std::vector<vxgl::CDX11Texture*> textures;
    for (int i = 0; i < 6; ++i)
        textures.push_back(vxgl::createTerrainWhiteTexture(m_device));
    for (vxgl::CDX11Texture* texture : textures)
        ASSERT_NE(texture, nullptr);
    // Turns an expected index into the view the device should hold, with a negative index standing
    // for nothing bound.
    auto view = [&](int n) { return n < 0 ? nullptr : textures[size_t(n)]->getData().getSelectedView(); };
    const auto& cache = m_device->getRecordCache();

    // Usage keys 3, 129, 128, 130, 131 at domain slots 1 to 5; key 129's texture comes last in
    // the list to show the slot comes from the key.
    const struct {
        const char* what;
        uint32_t key;
        // Texture expected at domain slots 1-5 (-1: nothing bound).
        int expected[5];
    } cases[] = {
        {"no bit 15: nothing on the domain stage", 0x3001, {-1, -1, -1, -1, -1}},
        {"bit 15, class 0: no external textures", 0x8001, {0, 1, 2, -1, -1}},
        {"bit 15, class 0x3000: external 0 and 2 too", 0xB001, {0, 1, 2, 3, 5}},
        {"bit 15, class 0x4000", 0xC001, {0, 1, 2, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shaderfile::ShaderFileDesc desc;
        desc.name = "terrainRtt2Tss";
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = 16;
        std::vector<uint8_t> set(16, 0);
        // The shader's key is the first four bytes of its parameter set; the rest stays zero.
        std::memcpy(set.data(), &c.key, 4);
        desc.parameterSets.push_back(set);
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
        // Pairs of usage key and slot. With the textures placed below, key 3 brings texture 0 to
        // slot 1, key 129 texture 1 to slot 2, key 128 texture 2 to slot 3, key 130 texture 3 to
        // slot 4 and key 131 texture 5 to slot 5. Texture 4, the second external one, is expected
        // in no slot.
        desc.registerSlots[2] = {{3, 1}, {128, 3}, {130, 4}, {131, 5}, {129, 2}};
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        ASSERT_NE(file, nullptr);
        auto* shader = static_cast<DomainProbeShader*>(
            vxgl::createShader<DomainProbeShader>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
        ASSERT_NE(shader, nullptr);
        // The device outlives each shader, so views left by the previous case are cleared first;
        // otherwise a slot this case does not bind could still show an old texture.
        for (uint32_t slot = 0; slot < 6; ++slot)
            m_device->setTexture(2, slot, nullptr);

        const vxgl::S_TEXTURE_DATA* external[3] = {&textures[3]->getData(), &textures[4]->getData(),
                                                   &textures[5]->getData()};
        shader->setExternalTextures(external, 3);
        ASSERT_TRUE(shader->begin());
        shader->beginPass(m_device, vxgl::TERRAIN_PASS_MAIN, 0);
        vxgl::S_TERRAIN_BATCH batch{};
        // Set in all cases, so that the empty slots 4 and 5 for keys 0x8001 and 0xC001 are due to
        // the key's class and not to a batch without the flag.
        batch.flags = vxgl::S_TERRAIN_BATCH::kExternalTexture0;
        shader->setBatch(&batch, nullptr);
        shader->place(vxgl::CBlendMapTerrainShader::TEX_NORMAL0, &textures[0]->getData());
        shader->place(vxgl::CBlendMapTerrainShader::TEX_NORMAL1, &textures[1]->getData());
        shader->place(vxgl::CBlendMapTerrainShader::TEX_SET2, &textures[2]->getData());
        shader->apply();
        EXPECT_EQ(cache.views[2][0], nullptr) << "slot 0 is listed for no key";
        for (uint32_t slot = 1; slot <= 5; ++slot)
            EXPECT_EQ(cache.views[2][slot], view(c.expected[slot - 1])) << "domain slot " << slot;
        shader->end();
        shader->release();
    }
    // Unbinds the domain slots before the textures are released, so that the device is not left
    // with views of textures the test has given up.
    for (uint32_t slot = 0; slot < 6; ++slot)
        m_device->setTexture(2, slot, nullptr);
    for (vxgl::CDX11Texture* texture : textures)
        texture->release();
}

// A shader whose parameter set i (key keys[i]) runs vertex program programs[i] of the given
// compiled vertex programs.
vxgl::CBlendMapTerrainShader* makeLaidOutShader(vxgl::CDX11GraphicsDevice* device, dx11test::CountingAllocator& allocator,
                                                vxgl::CShaderStateManager* manager, const std::vector<uint32_t>& keys,
                                                const std::vector<int16_t>& programs,
                                                const std::vector<std::vector<uint8_t>>& vertexPrograms) {
    shaderfile::ShaderFileDesc desc;
    desc.name = "terrain";
    desc.programs[0] = vertexPrograms;
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.parameterSetSize = 16;
    // Set i and technique i are added together and so share an index. programs is read at each
    // index of keys and must be at least as long. Pixel program 0 serves all the techniques.
    for (size_t i = 0; i < keys.size(); ++i) {
        std::vector<uint8_t> set(16, 0);
        std::memcpy(set.data(), &keys[i], 4);
        desc.parameterSets.push_back(set);
        desc.techniques.push_back({programs[i], 0, -1, -1, -1, -1, -1});
    }
    vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &allocator);
    if (file == nullptr)
        return nullptr;
    // A failed creation comes back as null, which the cast keeps, so callers can test the result
    // directly.
    return static_cast<vxgl::CBlendMapTerrainShader*>(vxgl::createShader<vxgl::CBlendMapTerrainShader>(
        device, file, 0, nullptr, &allocator, true, manager));
}

// The same where each program declares the named constants in one buffer, 16 bytes apart from
// offset 0.
vxgl::CBlendMapTerrainShader* makeLaidOutShader(vxgl::CDX11GraphicsDevice* device, dx11test::CountingAllocator& allocator,
                                                vxgl::CShaderStateManager* manager, const std::vector<uint32_t>& keys,
                                                const std::vector<int16_t>& programs,
                                                const std::vector<std::vector<std::string>>& constants) {
    std::vector<std::vector<uint8_t>> vertexPrograms;
    for (const auto& names : constants)
        vertexPrograms.push_back(shaderfile::programContainer(0, names));
    return makeLaidOutShader(device, allocator, manager, keys, programs, vertexPrograms);
}

// The vertex-stage register offsets a table placed.
std::vector<uint32_t> vertexLocations(const vxgl::CShaderRegisterTable* table) {
    // Location 0 stands for an entry without a place and is skipped, as are null entries. Sorting
    // frees the comparisons from the order in which the table lists its rows.
    std::vector<uint32_t> locations;
    for (uint32_t g = 0; g < table->getStageEntryCount(0); ++g)
        if (const vxgl::S_REGISTER_TABLE_ENTRY* entry = table->getEntry(0, g); entry != nullptr && entry->location != 0)
            locations.push_back(entry->location);
    std::sort(locations.begin(), locations.end());
    return locations;
}

// Programs of the two pass kinds may put the same constant at different offsets, which one shared
// table could not express. The test checks which programs feed each table and then which table is
// bound during a pass.
TEST_F(TerrainShaderTest, RegisterTablesTakeThePassKindsProgramsAndFollowThePass) {
    // Program 0 puts "scale" at 0x10, program 1 at 0x20, program 2 puts "gMrpRng" at 0x30. Key class
    // 0x1000 goes to the pre-render table, other classes to the main one, keys above 0xFFFF to both.
    auto* shader = makeLaidOutShader(m_device, m_allocator, m_manager, {0x2001, 0x1001, 0x10001000}, {0, 1, 2},
                                     {{"x0", "scale"}, {"x0", "x1", "scale"}, {"x0", "x1", "x2", "gMrpRng"}});
    ASSERT_NE(shader, nullptr);
    vxgl::CShaderRegisterTable* main = shader->getRegisterTable(vxgl::CBlendMapTerrainShader::REGISTER_TABLE_MAIN);
    vxgl::CShaderRegisterTable* pre =
        shader->getRegisterTable(vxgl::CBlendMapTerrainShader::REGISTER_TABLE_PRE_RENDER);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(pre, nullptr);
    ASSERT_NE(main, pre);
    EXPECT_TRUE(main->isStageValid(0) && pre->isStageValid(0));
    // "scale" appears at 0x10 in one table and at 0x20 in the other, while 0x30 from the third
    // program is in both because its key is above 0xFFFF.
    EXPECT_EQ(vertexLocations(main), (std::vector<uint32_t>{0x10, 0x30}));
    EXPECT_EQ(vertexLocations(pre), (std::vector<uint32_t>{0x20, 0x30}));
    EXPECT_EQ(shader->getSelection(6), 0) << "the selection returns to the first set";

    // The state manager holds the pass kind's table while the pass runs; end lets it go.
    const struct {
        int32_t kind;
        vxgl::CShaderRegisterTable* table;
    } passes[] = {{vxgl::TERRAIN_PASS_MAIN, main}, {vxgl::TERRAIN_PASS_PRE_RENDER, pre}};
    for (const auto& p : passes) {
        SCOPED_TRACE(p.kind);
        ASSERT_TRUE(shader->begin());
        shader->beginPass(m_device, p.kind, 0);
        EXPECT_EQ(m_manager->getRegisterTable(), p.table);
        shader->beginPass(m_device, vxgl::TERRAIN_PASS_SHADOW_MAP, 0);
        EXPECT_EQ(m_manager->getRegisterTable(), p.table) << "other kinds leave the binding";
        shader->end();
        EXPECT_EQ(m_manager->getRegisterTable(), nullptr);
    }
    // A table the manager still holds outlives the shader (the fixture counts the blocks).
    ASSERT_TRUE(shader->begin());
    shader->beginPass(m_device, vxgl::TERRAIN_PASS_MAIN, 0);
    // The shader is released in the middle of a pass, without end, so the binding is still in
    // place. The manager's hold keeps the table valid until the null bind at the close of the test
    // drops it.
    shader->release();
    EXPECT_EQ(m_manager->getRegisterTable(), main);
    EXPECT_TRUE(main->isStageValid(0));
    m_manager->bindRegisterTable(nullptr);
}

// A location holds the buffer slot as well as the byte offset, with the slot starting at bit 28.
// Slot 1 at offset 0x10 is therefore 0x10000010, and "scale" at offset 0 of slot 1 is still
// nonzero and counts as placed.
TEST_F(TerrainShaderTest, RegisterTablesKeepTheConstantBufferSlotOfEachRow) {
    // The world-to-clip matrix in buffer b0 at 0x10, the shader's own "scale" and "gMrpRng" in b1 at
    // 0x00 and 0x10: the table places them in slot 1, and the pass binds them there.
    platform::gpu::ProgramBuilder builder(0);
    builder.constantBuffer("System", 0x50, 0).variable("x0", 0, 16).variable("mW2P", 0x10, 64);
    builder.constantBuffer("Terrain", 0x20, 1).variable("scale", 0, 16).variable("gMrpRng", 0x10, 16);
    builder.input("POSITION", 0, 0);
    // Spelling out the vector type selects the overload that takes compiled programs; the other
    // one builds its programs from constant names and uses a single buffer.
    auto* shader = makeLaidOutShader(m_device, m_allocator, m_manager, {0x2001}, {0},
                                     std::vector<std::vector<uint8_t>>{builder.build()});
    ASSERT_NE(shader, nullptr);
    constexpr uint32_t kSlot1 = 1u << 28;
    vxgl::CShaderRegisterTable* main = shader->getRegisterTable(vxgl::CBlendMapTerrainShader::REGISTER_TABLE_MAIN);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isStageValid(0));
    EXPECT_EQ(vertexLocations(main), (std::vector<uint32_t>{0x10, kSlot1, kSlot1 | 0x10}));

    ASSERT_TRUE(shader->begin());
    shader->beginPass(m_device, vxgl::TERRAIN_PASS_MAIN, 0);
    ASSERT_EQ(m_manager->getRegisterTable(), main);
    std::vector<uint32_t> own;
    const vxgl::CShaderParamBlock* table = shader->getParameterTable();
    ASSERT_NE(table, nullptr);
    // This block holds the shader's own rows, so "scale" and "gMrpRng" are expected but not the
    // world-to-clip matrix, which the table also places at 0x10 of buffer 0.
    for (uint32_t n = 0; n < table->rowCount; ++n)
        if (const uint32_t location = table->row(n).registerLocation[vxgl::SHADER_STAGE_VERTEX]; location != 0)
            own.push_back(location);
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<uint32_t>{kSlot1, kSlot1 | 0x10}));
    shader->end();
    shader->release();
}

// Constants lie 16 bytes apart whatever their real size, so a 64-byte matrix at 0x10 runs up to
// 0x50 and covers the next constant at 0x20. Creation must then return null and give back all it
// allocated.
TEST_F(TerrainShaderTest, ARegisterConflictInAPassProgramFailsThePreparation) {
    // The world-to-clip matrix at 0x10 takes registers 1 to 4; the world-to-shadow matrices at 0x20
    // land inside it.
    const size_t before = m_allocator.liveBlocks();
    EXPECT_EQ(makeLaidOutShader(m_device, m_allocator, m_manager, {0x2001}, {0}, {{"x0", "mW2P", "mW2S"}}), nullptr);
    EXPECT_EQ(m_allocator.liveBlocks(), before) << "nothing of the failed shader is kept";
    // The same conflict in a program no technique runs does not matter.
    auto* shader = makeLaidOutShader(m_device, m_allocator, m_manager, {0x2001}, {0},
                                     {{"x0", "scale"}, {"x0", "mW2P", "mW2S"}});
    ASSERT_NE(shader, nullptr);
    shader->release();
}

} // namespace terrain_shader_test
