// The height fog shader and the horizon-based occlusion shader on a graphics device: their
// setters, key words, rows, pass lists and targets per pass.
#include "../shader/ShaderDeviceFixture.h"
#include "../dx11/Dx11TestSupport.h"
#include "../shader/ShaderTestSupport.h"
#include "PassRecording.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/figure/FigurePlane.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/posteffect/HeightFogShader.h"
#include "vxgl/posteffect/HorizonBasedAmbientOcclusionShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace screen_fog_occlusion_test {

using Fog = vxgl::CHeightFogShader;
using Hbao = vxgl::CHorizonBasedAmbientOcclusionShader;

// A row of a program's constant block: its name, offset, size and element count.
struct BlockRow {
    // The names are the ones the shader's parameter table uses, such as "mV2W". A row whose name
    // does not match has no place in the block and is not written there.
    const char* name;
    // Offset and size are in bytes from the start of the block. Tests build the expected constant
    // handle from the same offset, so changing a layout means changing the handles that are looked
    // up.
    uint32_t offset;
    uint32_t size;
    // Zero declares a plain variable, a count declares an array of that many elements. vSMOf, for
    // example, is 64 bytes with 4 elements, one 16-byte register per element.
    uint32_t elements = 0;
};

// A vertex program with the fog's one-row block at b1 and a pixel-stage block of the given rows
// at b2, the shape the hand-over cases bind.
std::vector<uint8_t> vertexWithPixelStage(uint32_t blockBytes, std::initializer_list<BlockRow> rows) {
    // The one-row block at b1 stands for the program's own constants, so a test can tell writes to
    // slot 1 from writes to the pixel-stage block in slot 2.
    platform::gpu::ProgramBuilder builder(0);
    builder.constantBuffer("HeightFog", 16, 1)
        .variable("hfogStart", 0, 4)
        .constantBuffer(vxgl::kPixelStageBlockName, blockBytes, 2);
    // The builder adds variables to the block opened last. The pixel-stage block therefore has to
    // be the last one opened before this loop, or the rows would land in the fog's own block.
    for (const BlockRow& row : rows)
        builder.variable(row.name, row.offset, row.size, row.elements);
    return builder.input("POSITION", 0, 0).build();
}

// Fixture for the tests that need a device. The shaders it makes take their camera from m_camera
// and the state table m_table, which tests change in place between draws, so expected values
// follow from the numbers set in placeCamera. Shaders and textures handed out by the helpers
// belong to the test, which releases them itself.
class ScreenFogAndOcclusionShadersTest : public materialtest::ShaderDeviceFixture {
protected:
    // Identity matrices make a moved view or a replaced projection the sole source of any other
    // number. The scalars are chosen for easy arithmetic: near 1 and far 100 give divisors of 99,
    // a field of view of 1 gives tan(0.5), and the aspect of 2 tells the horizontal term from the
    // vertical one.
    void placeCamera() override {
        m_camera.view = Matrix4::identity();
        m_camera.projection = Matrix4::identity();
        m_camera.viewProjection = Matrix4::identity();
        m_camera.nearPlane = 1.0f;
        m_camera.farPlane = 100.0f;
        m_camera.fov = 1.0f;
        m_camera.aspect = 2.0f;
    }

    // A shader over a file of passes pixel passes with one stored parameter set of setBytes bytes
    // whose first byte is firstByte (a set the shader's writes must match to be committed).
    // The programs read the given constants in both stages.
    template <class T> T* makeShader(uint32_t passes, uint32_t setBytes, uint8_t firstByte = 0,
                                     std::vector<shaderfile::TextureSlotEntry> slots = {},
                                     const std::vector<std::string>& constants = {}) {
        // Both stages get the same constant list. With an empty list neither program reads a row,
        // which suits tests that look at words and stored values and never look at the table rows.
        return makeShaderOver<T>(shaderfile::programContainer(0, constants), shaderfile::programContainer(1, constants),
                                 passes, setBytes, firstByte, std::move(slots));
    }
    // The same over the given vertex and pixel program containers.
    template <class T> T* makeShaderOver(std::vector<uint8_t> vertex, std::vector<uint8_t> pixel, uint32_t passes,
                                         uint32_t setBytes, uint8_t firstByte = 0,
                                         std::vector<shaderfile::TextureSlotEntry> slots = {},
                                         vxgl::CShaderParamBlock* shared = nullptr, uint64_t generalRows = 0) {
        // The file is put together in memory, serialized and loaded again, so the shader is
        // created through the same loader as a stored file would be.
        shaderfile::ShaderFileDesc desc;
        desc.version = "3000";
        // One bit per row of the manager's general block. A row whose bit is not set is not
        // selected by this shader; the default 0 selects none.
        desc.usageMask = generalRows;
        desc.passCount = passes;
        desc.programs[0].push_back(std::move(vertex));
        desc.programs[1].push_back(std::move(pixel));
        desc.parameterSetSize = setBytes;
        // A size of 0 stores no set. The check also guards the write to element 0 below, which
        // needs at least one byte. The remaining bytes of the set stay zero.
        if (setBytes != 0) {
            desc.parameterSets.push_back(std::vector<uint8_t>(setBytes));
            desc.parameterSets.back()[0] = firstByte;
        }
        // One slot block is added even when no slots are given.
        shaderfile::TextureSlotBlock block;
        block.entries = std::move(slots);
        desc.blocks.push_back(block);
        // The pass records are identical, so passes differ by their index alone. What a pass does
        // is decided by the shader class, not by this file.
        for (uint32_t p = 0; p < passes; ++p)
            desc.techniques.push_back(shaderfile::PassRecord{0, 0, -1, -1, -1, -1, 0});
        // A file that does not load gives null here, and the callers assert on that before they
        // use the shader.
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        // At most one shared block is passed, as an array of length one. Without one, both the
        // count and the array are empty. The shader takes its own reference on a shared block, so
        // the test still has to give up the reference it holds.
        return static_cast<T*>(vxgl::createShader<T>(m_device, file, shared != nullptr ? 1 : 0,
                                                     shared != nullptr ? &shared : nullptr, &m_allocator, true,
                                                     m_manager));
    }
    // The uav argument is needed for textures that a compute pass writes; plain draw targets leave
    // it off. The caller owns the returned reference.
    vxgl::CDX11Texture* target(uint32_t width, uint32_t height, bool uav = false) {
        return m_device->createRenderTargetEx(width, height, 1, 1, 0, 0, uav, 0, false);
    }
    // The pointer goes into the table's own storage and is not a copy. After another apply it
    // shows the new numbers, so a test may fetch it once and read it again after each apply.
    static const float* rowFloats(vxgl::CShader* shader, uint32_t row) {
        return reinterpret_cast<const float*>(shader->getParameterTable()->row(row).elements());
    }
    // Setters raise this flag when they change a word of the parameter set. It tells a real change
    // from a call that stored what was already there.
    static bool edited(const vxgl::CShader* shader) {
        return (shader->getFlags() & vxgl::CShader::FLAG_PARAMETER_SET_EDITED) != 0;
    }
    // Clears this one flag and keeps the others. Tests call it before a setter, because the flag
    // stays up from earlier calls and would hide that the setter did nothing.
    static void clearEdited(vxgl::CShader* shader) {
        shader->setFlags(shader->getFlags() & ~uint32_t(vxgl::CShader::FLAG_PARAMETER_SET_EDITED));
    }

};

// ---- height fog ----

const std::vector<std::string> kFogRows = {"hfogStart",  "vP2V",       "mV2W",    "hfogFadeIn",
                                           "hfogParams", "hfogColors", "uvOffset"};

// Follows three results of the camera and the fade-in range: the fade mapping, the start distance
// turned into a depth, and the terms that turn depth back into view space. The setter stores the
// mapping at once, while the depth values appear in the rows after apply.
TEST_F(ScreenFogAndOcclusionShadersTest, FogStartFadeInAndDepthTermsFollowTheCamera) {
    // The constant list matters here, since a row that neither program reads is not computed and
    // the checks below would see start values.
    Fog* fog = makeShader<Fog>(1, 32, 0, {}, kFogRows);
    ASSERT_NE(fog, nullptr);
    ASSERT_TRUE(fog->begin()) << "the pass binds the rows its programs read";
    EXPECT_EQ(fog->getFadeIn()[0], 1.0f);
    EXPECT_EQ(fog->getLayerParams(3)[0], 1.0f) << "layers start as (1, 0)";

    // The return value is the state before the call, so the first call answers false although it
    // turns the fade on. The range 500 to 400 is reversed and cannot be mapped, yet the start
    // distance is still stored.
    EXPECT_FALSE(fog->setFadeIn(true, 500.0f, 400.0f));
    EXPECT_EQ(fog->getFadeIn()[0], 1.0f) << "start >= end: (1, 0)";
    EXPECT_EQ(fog->getFadeIn()[1], 0.0f);
    EXPECT_EQ(fog->getFogStart(), 500.0f);
    EXPECT_EQ(fog->getWord(Fog::WORD_FADE_IN), 1);
    EXPECT_TRUE(fog->setFadeIn(true, 10.0f, 30.0f)) << "answers the previous word";
    // The mapping is scale and offset: 1 / (30 - 10) = 0.05 and -10 / 20 = -0.5. Distance 10 gives
    // 0.05 * 10 - 0.5 = 0, and distance 30 gives 1.
    EXPECT_FLOAT_EQ(fog->getFadeIn()[0], 0.05f);
    EXPECT_FLOAT_EQ(fog->getFadeIn()[1], -0.5f);

    // A projection with P[2][2] = 2, P[3][2] = 3, P[2][3] = 1: depth (-2s + 3) / (-s + 1).
    m_camera.projection = Matrix4(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 2, 1), Vector4(0, 0, 3, 0));
    // Covers the cases of the start depth. A start of 0.5 lies before the near plane and gives 0;
    // 100 lies on the far plane and 500 beyond it, and both give 1. A start of 10 goes through the
    // projection: z is -20 + 3 = -17, w is -10 as the last matrix element is 0, so the depth is
    // 1.7 and is not clamped.
    const struct {
        float start;
        float depth;
    } starts[] = {{0.5f, 0.0f}, {100.0f, 1.0f}, {500.0f, 1.0f}, {10.0f, (-20.0f + 3.0f) / -10.0f}};
    for (const auto& c : starts) {
        // The end is kept 10 past the start so that the range stays valid in every case and the
        // start alone decides the result.
        fog->setFadeIn(true, c.start, c.start + 10.0f);
        fog->apply();
        EXPECT_FLOAT_EQ(rowFloats(fog, Fog::ROW_FOG_START)[0], c.depth) << c.start;
    }
    // Half of the field of view of 1. The horizontal term is this times the aspect, the vertical
    // one is this alone.
    const float t = std::tan(0.5f);
    fog->apply();
    const float* p2v = rowFloats(fog, Fog::ROW_PROJECTION_TO_VIEW);
    // Far over near minus far, that is 100 / -99. The second term is near times far over far minus
    // near, 100 / 99.
    EXPECT_FLOAT_EQ(p2v[0], 100.0f / (1.0f - 100.0f));
    EXPECT_FLOAT_EQ(p2v[1], 100.0f / (100.0f - 1.0f));
    EXPECT_FLOAT_EQ(p2v[2], t * 2.0f);
    EXPECT_FLOAT_EQ(p2v[3], t);
    // The flag is set in the camera the table already refers to, and the next apply picks it up.
    // With near and far exchanged the first term becomes 1 / 99 and the second 100 / -99. The
    // pointer p2v is read again without being fetched anew.
    m_camera.flags = vxgl::S_CAMERA::kReversedDepth;
    fog->apply();
    EXPECT_FLOAT_EQ(p2v[0], 1.0f / (100.0f - 1.0f)) << "near and far exchanged";
    EXPECT_FLOAT_EQ(p2v[1], 100.0f / (1.0f - 100.0f));

    // With the fade off the range is ignored even though 10 to 30 is valid: the start returns to
    // 0, the mapping to (1, 0) and the word to 0.
    fog->setFadeIn(false, 10.0f, 30.0f);
    EXPECT_EQ(fog->getFogStart(), 0.0f);
    EXPECT_EQ(fog->getFadeIn()[0], 1.0f);
    EXPECT_EQ(fog->getWord(Fog::WORD_FADE_IN), 0);
    fog->end();
    fog->release();
}

// A row the programs do not read is not computed: programs reading only the fog start leave the
// depth terms and the fade-in as they were.
TEST_F(ScreenFogAndOcclusionShadersTest, FogRowsAreComputedOnlyWhereTheProgramsReadThem) {
    // Same shader as before but with one constant in its programs, so what is computed can differ
    // through the constant list alone.
    Fog* fog = makeShader<Fog>(1, 32, 0, {}, {"hfogStart"});
    ASSERT_NE(fog, nullptr);
    ASSERT_TRUE(fog->begin());
    m_camera.projection = Matrix4(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 2, 1), Vector4(0, 0, 3, 0));
    fog->setFadeIn(true, 10.0f, 30.0f);
    fog->apply();
    // The start is still worked out, -17 / -10 = 1.7. This shows that apply ran and that the zeros
    // below come from the rows being skipped.
    EXPECT_FLOAT_EQ(rowFloats(fog, Fog::ROW_FOG_START)[0], (-20.0f + 3.0f) / -10.0f);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(rowFloats(fog, Fog::ROW_PROJECTION_TO_VIEW)[c], 0.0f) << c;
    // The setter did store 0.05 and -0.5 in the shader, but the table row is filled by apply, and
    // apply leaves out a row that is not read.
    EXPECT_EQ(rowFloats(fog, Fog::ROW_FADE_IN)[0], 0.0f) << "the fade-in row keeps its start value";
    fog->end();
    fog->release();
}

// A vertex program with a pixel-stage block gets the fog's pixel rows written there, at its own
// layout, while they keep their stage: the pixel program here reads no constants, so nothing goes
// to the pixel stage, and the rows count as used (so computed) because the vertex program asks.
TEST_F(ScreenFogAndOcclusionShadersTest, FogPixelRowsReachTheVertexProgramsPixelStageBlock) {
    constexpr uint32_t kOwnSlot = 1;
    constexpr uint32_t kPixelSlot = 2;
    // The first block holds rows of the vertex stage, the second those of the pixel stage.
    // hfogParams has 4 elements of two floats at a stride of 16, so it takes 3 * 16 + 8 = 56 bytes
    // from 80 and ends at 136; the colours start at the next register, 144, and end at 208.
    const std::vector<uint8_t> vertex = platform::gpu::ProgramBuilder(0)
                                            .constantBuffer("HeightFog", 48, kOwnSlot)
                                            .variable("hfogStart", 0, 4)
                                            .variable("vP2V", 16, 16)
                                            .variable("uvOffset", 32, 8)
                                            .constantBuffer(vxgl::kPixelStageBlockName, 208, kPixelSlot)
                                            .variable("mV2W", 0, 64)
                                            .variable("hfogFadeIn", 64, 8)
                                            .variable("hfogParams", 80, 56, 4)
                                            .variable("hfogColors", 144, 64, 4)
                                            .input("POSITION", 0, 0)
                                            .build();
    Fog* fog = makeShaderOver<Fog>(vertex, platform::gpu::ProgramBuilder(4).build(), 1, 32);
    ASSERT_NE(fog, nullptr);
    ASSERT_TRUE(fog->begin());
    // A view moved by (4, 0, 0): its inverse moves back.
    m_camera.view = Matrix4::identity();
    // Row 3 holds the translation in this row-vector layout, so the inverse carries -4 at the same
    // place, float 12.
    m_camera.view.at(3, 0) = 4.0f;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    fog->setLayer(1, 1, 0.0f, 10.0f, colour);
    fog->setFadeIn(true, 10.0f, 30.0f);
    // Recording starts after begin and the setters, so the list holds what apply sends.
    passtest::Recording recording(m_manager->getContext());
    fog->apply();
    const std::vector<passtest::Command> commands = recording.take();
    EXPECT_TRUE(passtest::only(commands, "CONSTANTS_PS").empty());
    EXPECT_TRUE(passtest::only(commands, "CONSTANT_ARRAY_PS").empty());

    // Finds a plain write by its exact handle and length. Word 0 is the handle and the values
    // follow, so a matrix is 17 words long. No match gives an empty vector, which fails the
    // comparison in the caller instead of passing unnoticed.
    const auto valueAt = [&](uint32_t offset, uint32_t words) -> std::vector<float> {
        for (const passtest::Command& c : passtest::only(commands, "CONSTANTS_VS"))
            if (c.words.size() == 1 + words && c.words[0] == vxgl::makeConstantHandle(kPixelSlot, offset, 1)) {
                std::vector<float> values(words);
                std::memcpy(values.data(), &c.words[1], 4 * words);
                return values;
            }
        return {};
    };
    std::vector<float> inverse(16, 0.0f);
    inverse[0] = inverse[5] = inverse[10] = inverse[15] = 1.0f;
    inverse[12] = -4.0f;
    EXPECT_EQ(valueAt(0, 16), inverse) << "the inverse view, computed and written at the block's own place";
    // The fade-in row is declared with 8 bytes, so two words are sent and not a whole register.
    EXPECT_EQ(valueAt(64, 2), (std::vector<float>{0.05f, -0.5f}));
    std::vector<float> colours;
    for (const passtest::Command& c : passtest::only(commands, "CONSTANT_ARRAY_VS"))
        if (c.words.size() >= 2 && c.words[0] == vxgl::makeConstantHandle(kPixelSlot, 144, 4)) {
            // The second word of an array write packs the element count in its upper half and the
            // first element in its lower half. The colour data starts after these two words.
            EXPECT_EQ(c.words[1] >> 16, 4u) << "all four layers";
            colours.resize(c.words.size() - 2);
            std::memcpy(colours.data(), &c.words[2], 4 * colours.size());
        }
    // Has to stop the test when the size is wrong, because the next statement forms iterators up
    // to element 8. Sixteen floats are four layers of four; layer 1 is floats 4 to 7.
    ASSERT_EQ(colours.size(), 16u);
    EXPECT_EQ(std::vector<float>(colours.begin() + 4, colours.begin() + 8),
              std::vector<float>(colour, colour + 4));
    // The rows keep their stages: the pixel rows never reach the vertex program's own block.
    for (const passtest::Command& c : passtest::only(commands, "CONSTANTS_VS"))
        if (vxgl::getConstantHandleSlot(c.words[0]) == kOwnSlot)
            EXPECT_TRUE(vxgl::getConstantHandleOffset(c.words[0]) == 0 ||
                        vxgl::getConstantHandleOffset(c.words[0]) == 16 ||
                        vxgl::getConstantHandleOffset(c.words[0]) == 32)
                << std::hex << c.words[0];
    // Sending the row through the vertex program must not change the shared description, which
    // other shaders of this class use as well.
    EXPECT_EQ(Fog::getParameterDescription()->rows[Fog::ROW_VIEW_TO_WORLD].stageMask, vxgl::PARAM_STAGE_MASK_PIXEL);

    // Applied again with nothing changed, no single value is sent again.
    fog->apply();
    // Taking the commands empties the recording, so this list covers the second apply alone. Array
    // writes are not part of this check.
    EXPECT_TRUE(passtest::only(recording.take(), "CONSTANTS_VS").empty());
    fog->end();
    fog->release();
}

// The places of the last vertex program's pixel-stage block are taken away when a program
// without one is bound: a row of the manager's shared tables that the first program's block named
// is not written into the second's constants, and reaches the first again when it is bound again.
TEST_F(ScreenFogAndOcclusionShadersTest, APixelStageBlocksPlacesGoWithItsProgram) {
    constexpr uint32_t kPixelSlot = 2;
    // The block needs 80 bytes: 64 for the matrix and 16 for ambLit. The matrix is a row of the
    // fog itself, while ambLit comes from the manager's shared tables, and it is the second kind
    // that outlives a change of shader.
    const std::vector<uint8_t> vertex = vertexWithPixelStage(80, {{"mV2W", 0, 64}, {"ambLit", 64, 16}});
    Fog* asking = makeShaderOver<Fog>(vertex, platform::gpu::ProgramBuilder(4).build(), 1, 32);
    Fog* plain = makeShader<Fog>(1, 32, 0, {}, kFogRows);
    ASSERT_TRUE(asking != nullptr && plain != nullptr);
    // Collects the float4 writes at offset 64 of slot 2. Keeping them all, not just the last, lets
    // the test see a second, needless write.
    const auto ambientWrites = [](const std::vector<passtest::Command>& commands) {
        std::vector<std::vector<float>> found;
        for (const passtest::Command& c : passtest::only(commands, "CONSTANTS_VS"))
            if (c.words.size() == 5 && c.words[0] == vxgl::makeConstantHandle(kPixelSlot, 64, 1))
                found.push_back({c.floatAt(1), c.floatAt(2), c.floatAt(3), c.floatAt(4)});
        return found;
    };
    // The table is handed to the manager again after the change, so that the new ambient value
    // reaches the shared row.
    const auto ambient = [&](float level) {
        m_table.ambient = Vector4(level, level, level, 1.0f);
        m_manager->setStateTable(&m_table);
    };
    passtest::Recording recording(m_manager->getContext());
    ambient(0.25f);
    ASSERT_TRUE(asking->begin());
    asking->apply();
    asking->end();
    EXPECT_EQ(ambientWrites(recording.take()), (std::vector<std::vector<float>>{{0.25f, 0.25f, 0.25f, 1.0f}}));

    // The ambient value changes while this shader is bound. A place left over from the first
    // program would now receive that changed row in slot 2, which this program does not declare.
    ASSERT_TRUE(plain->begin());
    plain->apply();
    ambient(0.5f);
    plain->apply();
    plain->end();
    for (const passtest::Command& c : recording.take())
        if (c.name == "CONSTANTS_VS" || c.name == "CONSTANT_ARRAY_VS")
            EXPECT_NE(vxgl::getConstantHandleSlot(c.words.at(0)), kPixelSlot) << "a place of the other program";

    // No new value is set before this draw. The 0.5 was stored while the other program was bound,
    // so it arrives here because the row's place is established again with the program.
    ASSERT_TRUE(asking->begin());
    asking->apply();
    asking->end();
    EXPECT_EQ(ambientWrites(recording.take()), (std::vector<std::vector<float>>{{0.5f, 0.5f, 0.5f, 1.0f}}));
    asking->release();
    plain->release();
}

// The general rows a shader file selects reach a vertex program's pixel-stage block like any
// pixel-stage row: the cascade lookup rows the shadow mapper writes (pixel-stage rows of the
// manager's general block, which the lighting passes hand on from their vertex programs).
TEST_F(ScreenFogAndOcclusionShadersTest, SelectedGeneralPixelRowsReachTheVertexProgramsPixelStageBlock) {
    using Manager = vxgl::CShaderStateManager;
    constexpr uint32_t kPixelSlot = 2;
    // The three rows lie at 0, 16 and 32 and fill the 96 bytes, the last as an array of 4
    // registers.
    const std::vector<uint8_t> vertex =
        vertexWithPixelStage(96, {{"vS2VZ", 0, 16}, {"vSMDF", 16, 16}, {"vSMOf", 32, 64, 4}});
    // One bit for each row index. Without these bits the rows are not selected, and the places in
    // the vertex program's block would stay unwritten.
    const uint64_t lookupRows = uint64_t(1) << Manager::ROW_S2VZ | uint64_t(1) << Manager::ROW_SMDF |
                                uint64_t(1) << Manager::ROW_SMOF;
    Fog* fog = makeShaderOver<Fog>(vertex, platform::gpu::ProgramBuilder(4).build(), 1, 32, 0, {}, nullptr,
                                   lookupRows);
    ASSERT_NE(fog, nullptr);
    vxgl::CShaderParamBlock* general = m_manager->getBlock(Manager::BLOCK_GENERAL);
    const float lookup[4] = {0.5f, -0.25f, 2.0f, -3.0f};
    const float splits[4] = {10.0f, 20.0f, 40.0f, 0.0f};
    // Written straight into the manager's block, as another part of the renderer would do it; the
    // fog shader has no setter for these rows. The third row is selected but given no value, and
    // the checks leave it out.
    general->setVector4(Manager::ROW_S2VZ, lookup);
    general->setVector4(Manager::ROW_SMDF, splits);
    passtest::Recording recording(m_manager->getContext());
    ASSERT_TRUE(fog->begin());
    fog->apply();
    const std::vector<passtest::Command> commands = recording.take();
    // Looks for exactly five words, a handle and one float4, and gives an empty vector when there
    // is no such write.
    const auto valueAt = [&](uint32_t offset) -> std::vector<float> {
        for (const passtest::Command& c : passtest::only(commands, "CONSTANTS_VS"))
            if (c.words.size() == 5 && c.words[0] == vxgl::makeConstantHandle(kPixelSlot, offset, 1))
                return {c.floatAt(1), c.floatAt(2), c.floatAt(3), c.floatAt(4)};
        return {};
    };
    EXPECT_EQ(valueAt(0), std::vector<float>(lookup, lookup + 4));
    EXPECT_EQ(valueAt(16), std::vector<float>(splits, splits + 4));
    EXPECT_TRUE(passtest::only(commands, "CONSTANTS_PS").empty()) << "the pixel program reads no constants";
    fog->end();
    fog->release();
}

// A table two shaders share keeps no place of a program bound while the table was not: the
// shader with the pixel-stage block draws, one without the table draws, and then one with the
// table but without the block writes nothing at the first program's places.
TEST_F(ScreenFogAndOcclusionShadersTest, ASharedTableKeepsNoPlaceOfAProgramBoundWithoutIt) {
    // The block is created from the address of these descriptions, so they are static and stay
    // valid for as long as the block may read them. The single row is a float4 of the pixel stage.
    static const vxgl::S_PARAM_ROW_DESC kSharedRows[] = {
        {"vShared", vxgl::PARAM_STAGE_MASK_PIXEL, vxgl::PARAM_TYPE_FLOAT4, 0, 0}};
    static const vxgl::S_PARAM_SET_DESC kShared = {nullptr, 0, 1, kSharedRows};
    // Creation leaves one reference with the test. The two shaders that receive the block add
    // their own.
    vxgl::CShaderParamBlock* shared = vxgl::CShaderParamBlock::create(&m_allocator, &kShared, 0);
    ASSERT_NE(shared, nullptr);
    constexpr uint32_t kPixelSlot = 2;
    const std::vector<uint8_t> asking = vertexWithPixelStage(16, {{"vShared", 0, 16}});
    const std::vector<uint8_t> pixel = platform::gpu::ProgramBuilder(4).build();
    // The first and third shaders share the block, but only the first has a program that names a
    // place for its row. The middle shader has neither the block nor a place.
    Fog* first = makeShaderOver<Fog>(asking, pixel, 1, 32, 0, {}, shared);
    Fog* without = makeShader<Fog>(1, 32, 0, {}, kFogRows);
    Fog* sharing = makeShaderOver<Fog>(shaderfile::programContainer(0, kFogRows), pixel, 1, 32, 0, {}, shared);
    ASSERT_TRUE(first != nullptr && without != nullptr && sharing != nullptr);
    // Counts single and array writes to slot 2 whatever their offset, so a stray write elsewhere
    // in the slot is noticed too.
    const auto writesAtThePlace = [](const std::vector<passtest::Command>& commands) {
        size_t found = 0;
        for (const passtest::Command& c : commands)
            if ((c.name == "CONSTANTS_VS" || c.name == "CONSTANT_ARRAY_VS") &&
                vxgl::getConstantHandleSlot(c.words.at(0)) == kPixelSlot)
                ++found;
        return found;
    };
    passtest::Recording recording(m_manager->getContext());
    const float value[4] = {1, 2, 3, 4};
    shared->setVector4(0, value);
    // The middle shader is the point of the sequence: when it is bound, the shared block is not
    // among its tables, so the block cannot learn from that bind that the first program is gone.
    for (Fog* fog : {first, without}) {
        ASSERT_TRUE(fog->begin());
        fog->apply();
        fog->end();
    }
    EXPECT_EQ(writesAtThePlace(recording.take()), 1u) << "the first program gets the shared row";
    const float other[4] = {5, 6, 7, 8};
    // The row must change before the third shader draws. An unchanged row might not be sent in any
    // case, and the count of zero would then prove nothing.
    shared->setVector4(0, other);
    ASSERT_TRUE(sharing->begin());
    sharing->apply();
    sharing->end();
    EXPECT_EQ(writesAtThePlace(recording.take()), 0u);
    for (Fog* fog : {first, without, sharing})
        fog->release();
    // Checked before the block is destroyed: a higher count would mean that a released shader
    // still refers to it.
    EXPECT_EQ(shared->referenceCount, 1u) << "the shaders gave their references back";
    // The test holds the last reference and ends the block itself.
    vxgl::CShaderParamBlock::destroy(shared);
}

// The bytes a vertex program reads from a slot at a draw: the recorded vertex-stage constant
// writes replayed in order into one block per slot, as the context keeps them.
std::map<uint32_t, std::vector<uint8_t>> replayVertexConstants(const std::vector<passtest::Command>& commands,
                                                               std::map<uint32_t, std::vector<uint8_t>> blocks) {
    // Writes words at a byte offset and lets the block grow as needed. Bytes that no write has
    // reached are zero, and a later write replaces an earlier one at the same place.
    const auto put = [&](uint32_t slot, uint32_t offset, const uint32_t* words, size_t count) {
        std::vector<uint8_t>& block = blocks[slot];
        if (block.size() < offset + 4 * count)
            block.resize(offset + 4 * count);
        std::memcpy(block.data() + offset, words, 4 * count);
    };
    // The order of the commands matters, because two programs may write the same bytes and the
    // last write is what a draw reads.
    for (const passtest::Command& c : commands) {
        if (c.name == "CONSTANTS_VS" && c.words.size() >= 2) {
            put(vxgl::getConstantHandleSlot(c.words[0]), vxgl::getConstantHandleOffset(c.words[0]), &c.words[1],
                c.words.size() - 1);
        } else if (c.name == "CONSTANT_ARRAY_VS" && c.words.size() >= 3) {
            // Float4 elements, one register each, from the first element named.
            const uint32_t first = c.words[1] & 0xFFFF;
            // Example: an array at offset 144 written from element 2 starts at 144 + 16 * 2 = 176.
            const uint32_t offset = vxgl::getConstantHandleOffset(c.words[0]) + 16 * first;
            put(vxgl::getConstantHandleSlot(c.words[0]), offset, &c.words[2], c.words.size() - 2);
        }
    }
    // The blocks come in by value and go out changed. Callers pass the result back in for the next
    // draw, so bytes from an earlier program stay until they are overwritten, as they do in the
    // device's slot.
    return blocks;
}

// Two programs whose pixel-stage blocks share a slot and a place: the occlusion's vertex program
// hands on the depth terms, the fog's its inverse view. The occlusion drawn again after the fog,
// with its camera unchanged, must find its own depth terms in the slot, not the fog's matrix;
// and the same when the camera did change while the fog's program was still bound.
TEST_F(ScreenFogAndOcclusionShadersTest, APixelStageSlotSharedByTwoProgramsHoldsTheDrawnProgramsRows) {
    constexpr uint32_t kPixelSlot = 2;
    // vDepthParam lies at offset 0 of slot 2, the same bytes as the first row of the fog's mV2W.
    // Each program thus overwrites the other's values.
    const std::vector<uint8_t> occlusionVertex = platform::gpu::ProgramBuilder(0)
                                                     .constantBuffer("HorizonBasedOcclusion", 16, 1)
                                                     .variable("vResolutionParam", 0, 16)
                                                     .constantBuffer(vxgl::kPixelStageBlockName, 16, kPixelSlot)
                                                     .variable("vDepthParam", 0, 16)
                                                     .input("POSITION", 0, 0)
                                                     .build();
    const std::vector<uint8_t> fogVertex = vertexWithPixelStage(64, {{"mV2W", 0, 64}});
    const std::vector<uint8_t> pixel = platform::gpu::ProgramBuilder(4).build();
    Hbao* hbao = makeShaderOver<Hbao>(occlusionVertex, pixel, 7, 64, 1);
    Fog* fog = makeShaderOver<Fog>(fogVertex, pixel, 1, 32);
    ASSERT_TRUE(hbao != nullptr && fog != nullptr);
    vxgl::CDX11Texture* sceneDepth = target(64, 32);
    vxgl::CDX11Texture* linear = target(64, 32);
    hbao->setDepthInput(sceneDepth);
    hbao->setLinearDepthPass(true);
    hbao->setLinearDepthTarget(linear, false);
    // With half resolution off, and linear depth neither switched off nor made elsewhere, the
    // linear-depth pass stands first in the list, so index 0 selects it.
    hbao->setHalfResolution(false);

    passtest::Recording recording(m_manager->getContext());
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    // The depth terms the occlusion's linear-depth draw reads from the slot.
    const auto drawOcclusion = [&]() -> std::vector<float> {
        // The camera is set before every draw, changed or not. An unchanged camera gives equal
        // depth terms, and a row skipped for being equal is the case under test.
        hbao->setCamera(m_camera, vxgl::S_VIEWPORT{64, 32, 0, 0, 0.0f, 1.0f});
        EXPECT_TRUE(hbao->begin());
        // The count itself is not needed here, but the call comes between begin and setPass
        // wherever these tests select a pass.
        hbao->getPassCountCommitted();
        EXPECT_TRUE(hbao->setPass(0));
        EXPECT_EQ(hbao->getActivePass(), Hbao::PASS_LINEAR_DEPTH);
        hbao->apply();
        // Replayed while the pass is still bound, so the blocks are in the state the draw would
        // read.
        blocks = replayVertexConstants(recording.take(), blocks);
        hbao->clearPass2();
        hbao->end();
        // Stays zero when the slot has received fewer than 16 bytes, which then differs from the
        // expected terms.
        std::vector<float> read(4, 0.0f);
        if (blocks[kPixelSlot].size() >= 16)
            std::memcpy(read.data(), blocks[kPixelSlot].data(), 16);
        return read;
    };
    // Drawing the fog leaves its inverse view in slot 2, and the replay carries those bytes over
    // to the next draw of the occlusion.
    const auto drawFog = [&] {
        ASSERT_TRUE(fog->begin());
        fog->apply();
        fog->end();
        blocks = replayVertexConstants(recording.take(), blocks);
    };
    // Read from the shader at the time of the check, so it follows the camera after the far plane
    // changes.
    const auto expected = [&] {
        return std::vector<float>(hbao->getDepthParam(), hbao->getDepthParam() + 4);
    };
    m_camera.view = Matrix4::identity();
    // Moves the view so that the fog's matrix is not a plain identity. Its first row stays (1, 0,
    // 0, 0), which differs from the depth terms of about (-0.99, 1, 99.97).
    m_camera.view.at(3, 0) = 4.0f;
    m_manager->setStateTable(&m_table);

    std::vector<float> read = drawOcclusion();
    EXPECT_EQ(read, expected()) << "first draw";
    drawFog();
    read = drawOcclusion();
    EXPECT_EQ(read, expected()) << "drawn again after the fog, nothing changed";
    drawFog();
    // Changed after the fog drew, so the terms are recomputed while the fog's program is the last
    // one bound. The third term goes from 99.97 to 49.985.
    m_camera.farPlane = 50.0f;
    read = drawOcclusion();
    EXPECT_EQ(read, expected()) << "drawn again after the fog, the camera moved";
    // The fog, drawn after, reads its own matrix at the place again.
    drawFog();
    std::vector<float> inverse(4, 0.0f);
    // Copies the first 16 of the 64 matrix bytes, exactly the part that the depth terms had
    // overwritten.
    std::memcpy(inverse.data(), blocks[kPixelSlot].data(), 16);
    EXPECT_EQ(inverse, (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    hbao->release();
    fog->release();
    sceneDepth->release();
    linear->release();
}

// A general row that a shader selects again after one that did not select it drew, finds its
// value in the slot again: the other shader's program wrote its own row at the same place.
TEST_F(ScreenFogAndOcclusionShadersTest, AGeneralRowSelectedAgainIsWrittenAgainAtItsPixelStagePlace) {
    using Manager = vxgl::CShaderStateManager;
    constexpr uint32_t kPixelSlot = 2;
    const std::vector<uint8_t> lookupVertex = vertexWithPixelStage(16, {{"vS2VZ", 0, 16}});
    const std::vector<uint8_t> fogVertex = vertexWithPixelStage(64, {{"mV2W", 0, 64}});
    const std::vector<uint8_t> pixel = platform::gpu::ProgramBuilder(4).build();
    // The bit for ROW_S2VZ selects the general row. The fog below leaves its mask at 0, so while
    // it draws the row is not among those that are sent.
    Fog* lookup = makeShaderOver<Fog>(lookupVertex, pixel, 1, 32, 0, {}, nullptr, uint64_t(1) << Manager::ROW_S2VZ);
    Fog* fog = makeShaderOver<Fog>(fogVertex, pixel, 1, 32);
    ASSERT_TRUE(lookup != nullptr && fog != nullptr);
    const float value[4] = {0.5f, -0.25f, 2.0f, -3.0f};
    // Set once for the whole test. The later draws have to bring the value back without a change
    // that would mark it for sending.
    m_manager->getBlock(Manager::BLOCK_GENERAL)->setVector4(Manager::ROW_S2VZ, value);
    m_camera.view = Matrix4::identity();
    m_camera.view.at(3, 0) = 4.0f;
    m_manager->setStateTable(&m_table);
    passtest::Recording recording(m_manager->getContext());
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    // Returns the first float4 of slot 2 as the bound program would read it, carrying the bytes of
    // earlier draws along. The replay comes before end, as the slot's state at the draw is what
    // counts.
    const auto draw = [&](Fog* shader) {
        EXPECT_TRUE(shader->begin());
        shader->apply();
        blocks = replayVertexConstants(recording.take(), blocks);
        shader->end();
        std::vector<float> read(4, 0.0f);
        if (blocks[kPixelSlot].size() >= 16)
            std::memcpy(read.data(), blocks[kPixelSlot].data(), 16);
        return read;
    };
    const std::vector<float> expected(value, value + 4);
    EXPECT_EQ(draw(lookup), expected);
    EXPECT_EQ(draw(fog), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f})) << "the fog's inverse view";
    // Between the two draws the slot held (1, 0, 0, 0) from the other program. Treating the row as
    // already sent would leave that in place.
    EXPECT_EQ(draw(lookup), expected) << "selected again, unchanged";
    lookup->release();
    fog->release();
}

TEST_F(ScreenFogAndOcclusionShadersTest, FogLayersWordsAndInputs) {
    // Neither program reads a constant and the shader is never begun: the setters store their
    // values directly, without a bound pass.
    Fog* fog = makeShader<Fog>(1, 32);
    ASSERT_NE(fog, nullptr);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Creation may leave the flag raised, so it is cleared to make the flag speak for the next
    // call alone.
    clearEdited(fog);
    // The kind goes into the word with the layer's index and is part of the parameter set. The
    // range 10 to 30 becomes (0.05, -0.5) by the same mapping as the fade-in.
    fog->setFogLayer(1, 2, 10.0f, 30.0f, red);
    EXPECT_TRUE(edited(fog));
    EXPECT_EQ(fog->getWord(1), 2);
    EXPECT_FLOAT_EQ(fog->getLayerParams(1)[0], 0.05f);
    EXPECT_FLOAT_EQ(fog->getLayerParams(1)[1], -0.5f);
    EXPECT_EQ(fog->getLayerColor(1)[0], 1.0f);
    clearEdited(fog);
    fog->setFogLayer(1, 2, 10.0f, 30.0f, red);
    EXPECT_FALSE(edited(fog)) << "the same kind again changes no word";

    // The new range 50 to 60 and the colour are both ignored for kind 0. The old mapping stays,
    // but with a zero colour.
    fog->setFogLayer(1, 0, 50.0f, 60.0f, red);
    EXPECT_EQ(fog->getLayerColor(1)[0], 0.0f) << "kind 0 clears the colour";
    EXPECT_FLOAT_EQ(fog->getLayerParams(1)[0], 0.05f) << "and keeps the mapping";
    // Start equals end, so the scale would divide by zero. The fallback is scale 0 and offset 1, a
    // constant 1, unlike the (1, 0) that setFadeIn falls back to.
    fog->setFogLayer(2, 1, 40.0f, 40.0f, red);
    EXPECT_EQ(fog->getLayerParams(2)[0], 0.0f) << "an empty range maps to (0, 1)";
    EXPECT_EQ(fog->getLayerParams(2)[1], 1.0f);
    // Valid layers are 0 to 3. The word at index 4 is checked because a missing range test would
    // write the kind there.
    fog->setFogLayer(4, 1, 0.0f, 1.0f, red);
    EXPECT_EQ(fog->getWord(4), 0) << "layer 4 does not exist";
    fog->setFogOption7(1);
    EXPECT_EQ(fog->getWord(Fog::WORD_BACKGROUND), 1);
    // Answers the previous state, so turning the flag on gives false and turning it off again
    // gives true.
    EXPECT_FALSE(fog->setKeyFlag16(true));
    EXPECT_TRUE(fog->setKeyFlag16(false));

    vxgl::CDX11Texture* colour = target(8, 8);
    vxgl::CDX11Texture* depth = target(8, 8);
    // The word for the colour source follows from whether a colour texture is given; there is no
    // separate setter call for it.
    fog->setFogTextures(colour, depth);
    EXPECT_EQ(fog->getWord(Fog::WORD_COLOR_SOURCE), 1);
    // Drops the test's reference, so the shader holds the last one. Setting the same texture again
    // would destroy it if the old reference were released before the new one was taken.
    depth->release();
    fog->setFogTexture(fog->getDepthInput());
    EXPECT_EQ(fog->getDepthInput()->getRefCount(), 1u) << "setting the held texture again keeps it alive";
    // Null is valid input for both textures: it lets go of what was held and sets the word back to
    // 0.
    fog->setFogTextures(nullptr, nullptr);
    EXPECT_EQ(fog->getWord(Fog::WORD_COLOR_SOURCE), 0);
    colour->release();
    fog->release();
}

// ---- horizon-based occlusion ----

TEST_F(ScreenFogAndOcclusionShadersTest, OcclusionPassListFollowsTheSettings) {
    // In the lists 0 makes linear depth, 1 the half-resolution depth and 2 the occlusion; 3 and 4
    // blur in the pixel stage, 5 and 6 in the compute stage. Linear depth made elsewhere drops
    // pass 0, and full resolution drops pass 1. The compute blur needs both its setting and a
    // final target to write to.
    const struct {
        bool linearElsewhere, halfResolution, computeBlur, final;
        std::vector<int32_t> passes;
    } cases[] = {
        {false, true, true, false, {0, 1, 2, 3, 4}}, // compute blur without a final target: pixel blur
        {false, true, true, true, {0, 1, 2, 5, 6}},
        {true, false, false, false, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        Hbao* hbao = makeShader<Hbao>(7, 64, 1);
        ASSERT_NE(hbao, nullptr);
        hbao->setLinearDepthPass(true);
        vxgl::CDX11Texture* linear = target(16, 16);
        hbao->setLinearDepthTarget(linear, c.linearElsewhere);
        hbao->setHalfResolution(c.halfResolution);
        hbao->setComputeBlur(c.computeBlur);
        // Created with unordered access since the compute passes write to it. Null stands for no
        // final target and is passed on as it is.
        vxgl::CDX11Texture* final = c.final ? target(16, 16, true) : nullptr;
        hbao->setFinalOcclusionTarget(final);
        // Stops on a different length, so the loop below compares entries that exist on both
        // sides.
        ASSERT_EQ(hbao->getPassCountCommitted(), c.passes.size());
        for (uint32_t i = 0; i < c.passes.size(); ++i)
            EXPECT_EQ(hbao->getPassAt(i), c.passes[i]) << i;
        hbao->release();
        linear->release();
        if (final != nullptr)
            final->release();
    }
}

TEST_F(ScreenFogAndOcclusionShadersTest, OcclusionKernelRules) {
    const struct {
        int32_t width;
        bool gaussian;
        // Widths are limited to 33 and made odd, 12 becoming 13, so that a kernel has a centre
        // texel. Gaussian weights also need at least 13, so 10 becomes 13, while 11 without them
        // stays 11.
        int32_t result;
    } cases[] = {{40, false, 33}, {40, true, 33}, {10, true, 13}, {13, true, 13}, {12, false, 13}, {11, false, 11}};
    Hbao* hbao = makeShader<Hbao>(7, 64);
    ASSERT_NE(hbao, nullptr);
    for (const auto& c : cases) {
        // Set before the width, since the shape of the width depends on whether the weights are
        // on.
        hbao->setGaussianBlur(c.gaussian);
        hbao->setBlurKernel(c.width, false);
        EXPECT_EQ(hbao->getBlurKernel(), c.result) << c.width << " gaussian " << c.gaussian;
        EXPECT_EQ(hbao->getBlurKernelKey(), c.result);
    }
    // A dynamic width puts 0 in the key, so the choice of program no longer depends on the number.
    // The width itself is still kept and shaped.
    hbao->setBlurKernel(10, true);
    EXPECT_EQ(hbao->getBlurKernelKey(), 0) << "dynamic";
    // The width is stored while the weights are off, where no minimum of 13 applies. Turning them
    // on afterwards has to raise it without another call to setBlurKernel.
    hbao->setGaussianBlur(false);
    hbao->setBlurKernel(10, true);
    hbao->setGaussianBlur(true);
    EXPECT_EQ(hbao->getBlurKernel(), 13) << "turning the weights on reshapes the stored width";
    hbao->setRayCount(6, false);
    EXPECT_EQ(hbao->getRayCountKey(), 6);
    hbao->setRayCount(6, true);
    EXPECT_EQ(hbao->getRayCountKey(), 0);
    // Entry 0 is checked because an index of 8 wrapped to the range 0 to 7 would land there.
    hbao->setSwitchRef(8, 5);
    EXPECT_EQ(hbao->getSwitchRef(0), 0) << "layer 8 is ignored";
    hbao->release();
}

TEST_F(ScreenFogAndOcclusionShadersTest, OcclusionKeyFieldsExistByTheSetSize) {
    // The sizes decide which fields exist: 24 bytes end before the later key fields, 64 bytes hold
    // the ones used here.
    Hbao* small = makeShader<Hbao>(7, 24);
    Hbao* large = makeShader<Hbao>(7, 64);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // Both shaders get the same calls, so the differences below come from the size of the set
    // alone.
    for (Hbao* hbao : {small, large}) {
        hbao->setLayerCount(5);
        hbao->setLayerMode(63);
        hbao->setExtraInputMode(4);
        hbao->setKeyField52(7);
        hbao->setLinearDepthPass(false);
    }
    // A setter for a missing field does nothing and its getter gives a fixed default: 2 layers,
    // mode 0, and 3 for field 52.
    EXPECT_EQ(small->getLayerCount(), 2) << "absent: the default";
    EXPECT_EQ(small->getLayerMode(), 0);
    EXPECT_EQ(small->getKeyField52(), 3);
    EXPECT_FALSE(small->getKeyField32());
    EXPECT_EQ(large->getLayerCount(), 5);
    EXPECT_EQ(large->getLayerMode(), 63);
    EXPECT_EQ(large->getKeyField52(), 7);
    EXPECT_TRUE(large->getKeyField32()) << "the linear-depth pass off sets field 32";
    // Field 32 and the linear-depth setting are two views of one state with opposite sense, so a
    // change through either setter shows in the other.
    large->setKeyField32(false);
    EXPECT_TRUE(large->getLinearDepthPass()) << "field 32 off turns the linear-depth pass on";

    // Normal mode in use: the mode only with an input and normals on.
    vxgl::CDX11Texture* normals = target(8, 8);
    // The mode 3 is stored with the input but stays out of the key until normals are in use, so
    // the order of the two setters does not matter for the result.
    large->setNormalInput(normals, 3);
    EXPECT_EQ(large->getNormalModeKey(), 0);
    large->setUseNormals(true);
    EXPECT_EQ(large->getNormalModeKey(), 3);
    normals->release();
    small->release();
    large->release();
}

// Byte fields exist only once the set reaches past their whole word: a 34-byte set has no field
// 32, a 36-byte one has it.
TEST_F(ScreenFogAndOcclusionShadersTest, OcclusionByteFieldsNeedTheirWholeWord) {
    // Field 32 belongs to the word of bytes 32 to 35. A set of 34 bytes contains byte 32 itself
    // but not the whole word, and that is not enough.
    Hbao* short34 = makeShader<Hbao>(7, 34);
    Hbao* full36 = makeShader<Hbao>(7, 36);
    ASSERT_NE(short34, nullptr);
    ASSERT_NE(full36, nullptr);
    for (Hbao* hbao : {short34, full36}) {
        // Cleared before the call so that the flag shows whether this setter changed the set.
        clearEdited(hbao);
        hbao->setKeyField32(true);
    }
    EXPECT_FALSE(short34->getKeyField32());
    EXPECT_FALSE(edited(short34)) << "an absent field marks nothing";
    EXPECT_TRUE(full36->getKeyField32());
    short34->release();
    full36->release();
}

// The resolution row reaches the vertex program too; the depth and blur rows pixel and compute.
TEST(ScreenOcclusionRowsTest, RowStagesOfTheOcclusionTable) {
    const vxgl::S_PARAM_SET_DESC* d = Hbao::getParameterDescription();
    // Stops the test if the table has fewer rows, as the loop below indexes up to row 7.
    ASSERT_EQ(d->rowCount, 9u);
    // The mask 0x22 names the pixel and compute stages together, and 0x23 adds the bit 0x01 for
    // the vertex stage.
    const struct {
        uint32_t row;
        const char* name;
        uint8_t stages;
    } rows[] = {{0, "vResolutionParam", 0x23}, {1, "vDepthParam", 0x22}, {2, "vViewParam", 0x02},
                {6, "vBlurParam", 0x22},        {7, "nSwitchRef", 0x02}};
    for (const auto& r : rows) {
        EXPECT_STREQ(d->rows[r.row].name, r.name);
        EXPECT_EQ(d->rows[r.row].stageMask, r.stages) << r.name;
    }
}

TEST_F(ScreenFogAndOcclusionShadersTest, OcclusionCameraRowsTargetsAndDispatch) {
    Hbao* hbao = makeShader<Hbao>(7, 64, 1);
    ASSERT_NE(hbao, nullptr);
    m_camera.fov = 1.0f;
    m_camera.aspect = 2.0f;
    // The camera and the viewport are set before begin; the depth and view terms can be read from
    // the shader right away, without apply.
    hbao->setCamera(m_camera, vxgl::S_VIEWPORT{64, 32, 0, 0, 0.0f, 1.0f});
    // Points into the shader, so the second setCamera below shows through it.
    const float* depth = hbao->getDepthParam();
    // 1 / view depth = depth x + y: depth 0 at the near plane, 1 at the far one.
    EXPECT_FLOAT_EQ(depth[1], 1.0f / 1.0f);
    // With y = 1 / 1 the first term is 1 / 100 - 1 = -0.99, so a depth of 1 gives 0.01, one over
    // the far distance. The tolerance allows for the loss in this subtraction.
    EXPECT_NEAR(depth[0] + depth[1], 1.0f / 100.0f, 1e-6f);
    // About 99.97, just short of the far plane.
    EXPECT_FLOAT_EQ(depth[2], 100.0f * 0.9997f);
    const float t = std::tan(0.5f);
    // At distance 1 the view is 2t high and, with an aspect of 2, 4t wide. The vertical term is
    // negative, as texture rows run downwards while view y points up.
    EXPECT_FLOAT_EQ(hbao->getViewParam()[0], 4.0f * t);
    EXPECT_FLOAT_EQ(hbao->getViewParam()[1], -2.0f * t);
    // The sum x + y is the value at depth 1, which now is the near plane: 1 / 1 instead of 1 /
    // 100.
    m_camera.flags = vxgl::S_CAMERA::kReversedDepth;
    hbao->setCamera(m_camera, vxgl::S_VIEWPORT{64, 32, 0, 0, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(depth[0] + depth[1], 1.0f) << "reversed: depth 1 at the near plane";
    EXPECT_FLOAT_EQ(depth[2], 100.0f * 0.9997f) << "the far distance is never exchanged";

    // Compute blur with every target: the occlusion pass draws into the half-resolution target, the
    // compute passes dispatch over their outputs.
    vxgl::CDX11Texture* sceneDepth = target(64, 32);
    vxgl::CDX11Texture* linear = target(64, 32);
    vxgl::CDX11Texture* half = target(32, 16);
    vxgl::CDX11Texture* halfOcclusion = target(32, 16);
    // The odd sizes of this target and the next one serve the dispatch checks: 640 divides evenly
    // by 320, while 700 does not.
    vxgl::CDX11Texture* blur = target(640, 16, true);
    vxgl::CDX11Texture* final = target(64, 700, true);
    hbao->setDepthInput(sceneDepth);
    hbao->setLinearDepthPass(true);
    hbao->setLinearDepthTarget(linear, false);
    hbao->setHalfDepthTarget(half, false);
    hbao->setHalfOcclusionTarget(halfOcclusion);
    hbao->setBlurIntermediateTarget(blur);
    hbao->setFinalOcclusionTarget(final);
    hbao->setComputeBlur(true);
    ASSERT_TRUE(hbao->begin());
    // The list is 0, 1, 2, 5, 6. Half resolution is not set here and is on by default, so the
    // half-depth pass is included.
    ASSERT_EQ(hbao->getPassCountCommitted(), 5u);
    // The argument is a position in the list, not a pass number. At position 2 the two happen to
    // agree; at position 3 the pass is 5.
    ASSERT_TRUE(hbao->setPass(2));
    EXPECT_EQ(m_device->getRenderTarget(0), halfOcclusion->getSurface(0));
    hbao->apply();
    // The row holds width, height and their reciprocals, here of the 32 x 16 output and not of the
    // 64 x 32 viewport.
    const float* resolution = rowFloats(hbao, Hbao::ROW_RESOLUTION);
    EXPECT_EQ(resolution[0], 32.0f);
    EXPECT_EQ(resolution[3], 1.0f / 16.0f);
    const float* radius = rowFloats(hbao, Hbao::ROW_RADIUS);
    EXPECT_FLOAT_EQ(radius[0], 2500.0f);
    EXPECT_FLOAT_EQ(radius[3], 16.0f * 0.1f);
    const float* occlusion = rowFloats(hbao, Hbao::ROW_OCCLUSION);
    // The output width divided by the noise width, 32 / 1. Counting a missing texture as one texel
    // avoids a division by zero.
    EXPECT_EQ(occlusion[2], 32.0f) << "no noise texture counts as 1 x 1";
    // Unbinds the target. Direct3D 11 does not let a texture be read while it is bound as output,
    // and the blur passes read this one.
    hbao->clearPass2();
    EXPECT_EQ(m_device->getRenderTarget(0), nullptr);
    uint32_t x = 0, y = 0, z = 0;
    ASSERT_TRUE(hbao->setPass(3));
    EXPECT_EQ(hbao->getActivePass(), Hbao::PASS_COMPUTE_ROWS);
    // The row pass handles 320 texels per group along a row and one row per group: 640 / 320 = 2
    // groups by 16 rows.
    ASSERT_TRUE(hbao->getDispatchSize(&x, &y, &z));
    EXPECT_EQ(x, 2u);
    EXPECT_EQ(y, 16u);
    hbao->apply();
    EXPECT_EQ(rowFloats(hbao, Hbao::ROW_RESOLUTION)[0], 640.0f) << "a compute pass measures its output";
    hbao->clearPass2();
    ASSERT_TRUE(hbao->setPass(4));
    // The column pass swaps the axes: x counts groups along the height of 700 and y counts the 64
    // columns. The division rounds up, or the last 60 texels of each column would be left out.
    ASSERT_TRUE(hbao->getDispatchSize(&x, &y, &z));
    EXPECT_EQ(x, 3u) << "columns: ceil(700 / 320)";
    EXPECT_EQ(y, 64u);
    hbao->clearPass2();
    // Five passes have the positions 0 to 4, so 5 is refused and nothing is bound that would need
    // clearing.
    EXPECT_FALSE(hbao->setPass(5)) << "past the list";
    hbao->flushDeferredParameters();
    hbao->end();

    // Without a depth input the linear-depth pass has no target.
    hbao->setDepthInput(nullptr);
    ASSERT_TRUE(hbao->begin());
    hbao->getPassCountCommitted();
    EXPECT_FALSE(hbao->setPass(0));
    hbao->end();
    hbao->release();
    // The shader is released first, then the test gives up its own references to the textures.
    for (vxgl::CDX11Texture* t : {sceneDepth, linear, half, halfOcclusion, blur, final})
        t->release();
}

TEST_F(ScreenFogAndOcclusionShadersTest, OcclusionAtFullResolutionDrawsIntoItsOwnTarget) {
    Hbao* hbao = makeShader<Hbao>(7, 64, 1);
    ASSERT_NE(hbao, nullptr);
    hbao->setCamera(m_camera, vxgl::S_VIEWPORT{64, 32, 0, 0, 0.0f, 1.0f});
    vxgl::CDX11Texture* sceneDepth = target(64, 32);
    vxgl::CDX11Texture* full = target(64, 32);
    vxgl::CDX11Texture* blur = target(64, 32);
    vxgl::CDX11Texture* linear = target(64, 32);
    hbao->setDepthInput(sceneDepth);
    hbao->setLinearDepthPass(true);
    // The second argument says that linear depth is made elsewhere, so no pass for it is listed
    // even though its setting is on.
    hbao->setLinearDepthTarget(linear, true);
    hbao->setHalfResolution(false);
    hbao->setBlurIntermediateTarget(blur);
    // The list is the occlusion pass and the two pixel blur passes.
    ASSERT_TRUE(hbao->begin());
    ASSERT_EQ(hbao->getPassCountCommitted(), 3u);
    // A missing target does not shorten the list. The pass is counted and refused when it is
    // selected, so a caller has to check the result of setPass before drawing.
    EXPECT_FALSE(hbao->setPass(0)) << "no full-resolution target yet";
    hbao->end();

    hbao->setOcclusionTarget(full);
    // One reference of the test and one of the shader. The count of 1 after the release shows that
    // the shader gives its own back.
    EXPECT_EQ(full->getRefCount(), 2) << "the shader holds its target";
    ASSERT_TRUE(hbao->begin());
    hbao->getPassCountCommitted();
    // The same position that was refused before now binds the new target, which has the 64 x 32
    // size of the viewport.
    ASSERT_TRUE(hbao->setPass(0));
    EXPECT_EQ(m_device->getRenderTarget(0), full->getSurface(0));
    hbao->apply();
    EXPECT_EQ(rowFloats(hbao, Hbao::ROW_RESOLUTION)[0], 64.0f) << "measured on the full-resolution output";
    hbao->clearPass2();
    hbao->flushDeferredParameters();
    hbao->end();
    hbao->release();
    EXPECT_EQ(full->getRefCount(), 1) << "released with the shader";
    for (vxgl::CDX11Texture* t : {sceneDepth, full, blur, linear})
        t->release();
}

TEST_F(ScreenFogAndOcclusionShadersTest, NoiseTextureFromTheLinearGenerator) {
    vxgl::CDX11Texture* noise = Hbao::createNoiseTexture(m_device);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->getWidth(), 4u);
    EXPECT_EQ(noise->getFormatCode(), 1u);
    EXPECT_EQ(noise->getSamplerWord() & 0xFC0F, 0) << "addressing and filters cleared";
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    const std::vector<uint8_t> bytes = gpu.subresourceBytes(noise->getData().resource, 0);
    // Four by four texels of four bytes make 64, enough for the four bytes read below.
    ASSERT_GE(bytes.size(), 64u);
    // x1 = 69070 and x2 = 475628535: bytes 0 and 28 (blue-green-red-alpha order).
    EXPECT_EQ(bytes[2], 0);
    // Each texel takes the top byte of the next generator state. The step is x * 69069 + 1 modulo
    // 2^32: 1 gives 69070, whose top byte is 0, and 69070 gives 475628535, whose top byte is
    // 475628535 / 16777216, rounded down to 28.
    EXPECT_EQ(bytes[1], 28);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 0);
    noise->release();
}

TEST_F(ScreenFogAndOcclusionShadersTest, FigurePlaneCoversTheClipSquare) {
    vxgl::CFigurePlane* plane = vxgl::CFigurePlane::create(m_device, &m_allocator, 0xFFFFFFFFu, 2.0f, 2.0f);
    ASSERT_NE(plane, nullptr);
    // Two triangles without shared vertices. The static builder gives the same geometry as the
    // plane's arguments describe, so it can be checked without reading a buffer back.
    vxgl::S_FIGURE_VERTEX vertices[6];
    vxgl::CFigurePlane::buildVertices(vertices, 0xFFFFFFFFu, 2.0f, 2.0f);
    // Starting the extremes at 0 works because the square lies around the origin, from -1 to 1 on
    // both axes.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const vxgl::S_FIGURE_VERTEX& v : vertices) {
        minX = std::min(minX, v.position[0]);
        maxX = std::max(maxX, v.position[0]);
        minY = std::min(minY, v.position[1]);
        maxY = std::max(maxY, v.position[1]);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(minX, -1.0f);
    EXPECT_EQ(maxX, 1.0f);
    EXPECT_EQ(minY, -1.0f);
    EXPECT_EQ(maxY, 1.0f);
    // Clip y points up while texture v points down, so the lower right corner gets v = 1. Without
    // this flip a full-screen pass would draw its input upside down.
    EXPECT_EQ(vertices[2].uv[0], 1.0f) << "(1, -1) maps to (1, 1)";
    EXPECT_EQ(vertices[2].uv[1], 1.0f);
    EXPECT_TRUE(plane->draw());
    EXPECT_EQ(plane->getTopology(), 3u);
    plane->release();
}

} // namespace screen_fog_occlusion_test
