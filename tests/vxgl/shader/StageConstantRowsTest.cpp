// Parameter rows on their whole way to the stage programs: bound from real program objects, set,
// uploaded into a recording context, executed on an executing context and drawn; the bytes each
// stage program's own constant buffer holds at the draw are read back from the device.
#include "ShaderParamTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/StageProgramBinding.h"

#include "platform/gpu/GpuProgram.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

using shadertest::OwnedBlock;
using vxgl::CShaderParamBlock;
using vxgl::S_PARAM_ROW_DESC;
using vxgl::S_PARAM_SET_DESC;

// One table whose integer and float rows belong to the vertex stage, the pixel stage or both.
enum Row : uint32_t { ROW_PARAM, ROW_VERTEX_INT, ROW_VERTEX_FLOAT, ROW_PIXEL_INT, ROW_PIXEL_FLOAT, ROW_BOTH_INT };
const S_PARAM_ROW_DESC kRows[] = {
    {"vParam", 0x03, vxgl::PARAM_TYPE_FLOAT4, 0, 0},
    {"nVertexCount", 0x01, vxgl::PARAM_TYPE_INT, 0, 0},
    {"fVertexScale", 0x01, vxgl::PARAM_TYPE_FLOAT, 0, 0},
    {"nPixelCount", 0x02, vxgl::PARAM_TYPE_INT, 0, 0},
    {"fPixelScale", 0x02, vxgl::PARAM_TYPE_FLOAT, 0, 0},
    {"nBothCount", 0x03, vxgl::PARAM_TYPE_INT, 0, 0},
};
const S_PARAM_SET_DESC kDesc = {nullptr, 0, 6, kRows};

// Where both programs keep the rows: the whole block "Draw" at b1 (after a block at b0), laid out
// as a compiler packs it, scalars sharing registers.
constexpr uint32_t kOffsets[] = {0, 16, 20, 24, 28, 32};
constexpr uint32_t kDrawSlot = 1;

std::vector<uint8_t> programBytes(int stage) {
    platform::gpu::ProgramBuilder builder(stage);
    builder.constantBuffer("Frame", 64, 0).variable("mFrame", 0, 64);
    builder.constantBuffer("Draw", 48, kDrawSlot);
    for (uint32_t i = 0; i < 6; ++i)
        builder.variable(kRows[i].name, kOffsets[i], kRows[i].type == vxgl::PARAM_TYPE_FLOAT4 ? 16 : 4);
    if (stage == 0)
        builder.input("POSITION", 0, 0).input("TEXCOORD", 0, 1);
    return builder.build();
}

class StageConstantRowsTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        bindRenderTarget();
        m_executing = makeContext();
        const std::vector<uint8_t> vs = programBytes(0);
        const std::vector<uint8_t> ps = programBytes(4);
        m_vs = program(vs, &vxgl::createVertexShader);
        m_ps = program(ps, &vxgl::createPixelShader);
        ASSERT_TRUE(m_vs != nullptr && m_ps != nullptr);
        m_declaration = new vxgl::CDX11VertexDeclaration(nullptr, dx11test::kBasicElements, 2,
                                                         vxgl::hashVertexElements(dx11test::kBasicElements, 2));
        m_declaration->addRef();
        keep(m_declaration);
        platform::gpu::BufferDesc desc;
        desc.ByteWidth = 24 * 3;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        platform::gpu::Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
        m_stream = keep(new vxgl::CDX11VertexStream(buffer));
        m_stream->addRef();
        buffer->Release();
    }

    void TearDown() override {
        for (vxgl::CStageProgramBinding* binding : m_bindings)
            vxgl::destroyStageProgramBinding(binding);
        if (m_executing != nullptr)
            m_executing->release();
        RecorderFixture::TearDown();
    }

    // The block's rows placed in the vertex stage (row stage 0) and the pixel stage (row stage 1).
    void bindStages(CShaderParamBlock* block) {
        const std::pair<int, vxgl::CDX11ShaderConstTable*> stages[] = {{vxgl::SHADER_STAGE_VERTEX, m_vs},
                                                                         {vxgl::SHADER_STAGE_PIXEL, m_ps}};
        for (const auto& [stage, shader] : stages) {
            vxgl::CStageProgramBinding* binding =
                vxgl::createStageProgramBinding(block->stageRowCounts[stage], shader, &m_allocator);
            ASSERT_NE(binding, nullptr);
            m_bindings.push_back(binding);
            ASSERT_TRUE(binding->bindRows(stage, block, 0, ~uint64_t(0)));
            if (stage == vxgl::SHADER_STAGE_VERTEX)
                block->bindVertexLocations(binding, 0, false);
            else
                block->bindPixelLocations(binding, 0, false);
        }
    }

    // Uploads the block's changed rows through the recorder, then draws what was recorded.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> uploadAndDraw(CShaderParamBlock* block) {
        const uint32_t* from = m_recorder->getCursor();
        block->upload(m_recorder, block->dirtyMask & block->usedMask);
        block->dirtyMask = 0;
        m_executing->setVertexShader(m_vs);
        m_executing->setPixelShader(m_ps);
        return drawRecorded(from);
    }

    // Runs the words recorded since `from` on the executing context and draws there; answers the
    // bytes the vertex and pixel stages drew with at b1.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> drawRecorded(const uint32_t* from) {
        std::vector<uint32_t> words = wordsSince(from);
        EXPECT_TRUE(vxgl::executeDisplayList(*m_executing, words.data(), words.data() + words.size()));
        m_executing->setVertexDeclaration(m_declaration);
        m_executing->setVertexBuffer(0, m_stream, 24, 0, 1);
        m_test->clearDraws();
        m_executing->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
        EXPECT_EQ(m_test->draws().size(), 1u);
        return {drawnBuffer(0), drawnBuffer(4)};
    }

    // The bytes of the buffer the last draw had bound at b1 of the stage: the "Draw" block of one
    // of the programs made here (a draw may keep another program's buffer while nothing changed).
    std::vector<uint8_t> drawnBuffer(int stage) {
        if (m_test->draws().empty())
            return {};
        const uint64_t bound = m_test->draws().back().constantBuffers[stage][kDrawSlot];
        for (vxgl::CDX11ShaderConstTable* shader : m_programs)
            for (uint32_t i = 0; i < shader->getBlockCount(); ++i) {
                const vxgl::S_CONSTANT_BLOCK& block = shader->getBlocks()[i];
                if (uint32_t(block.slot) == kDrawSlot && block.buffer->id() == bound)
                    return m_test->subresourceBytes(block.buffer, 0);
            }
        ADD_FAILURE() << "stage " << stage << " drew with no program's buffer at b1";
        return {};
    }

    template <typename T> T* program(const std::vector<uint8_t>& bytes, T* (*create)(vxgl::CDX11DeviceServices*, const void*, size_t)) {
        T* shader = keep(create(m_services.get(), bytes.data(), bytes.size()));
        if (shader != nullptr)
            m_programs.push_back(shader);
        return shader;
    }

    static uint32_t wordAt(const std::vector<uint8_t>& bytes, uint32_t row) {
        uint32_t word = 0;
        if (bytes.size() >= kOffsets[row] + 4)
            std::memcpy(&word, bytes.data() + kOffsets[row], 4);
        return word;
    }

    vxgl::CDX11GraphicsContext* m_executing = nullptr;
    vxgl::CDX11HLVertexShader* m_vs = nullptr;
    vxgl::CDX11HLPixelShader* m_ps = nullptr;
    vxgl::CDX11VertexDeclaration* m_declaration = nullptr;
    vxgl::CDX11VertexStream* m_stream = nullptr;
    std::vector<vxgl::CStageProgramBinding*> m_bindings;
    std::vector<vxgl::CDX11ShaderConstTable*> m_programs;
};

TEST_F(StageConstantRowsTest, IntegerRowsReachTheVertexProgramAsFloatRowsAndThePixelProgramsDo) {
    OwnedBlock block(&kDesc);
    bindStages(block.get());
    ASSERT_EQ(block->usedMask, 0b111111u);

    // Each value is new, so each row is sent; a second round with other values is sent again
    // (a value stuck from the first round shows there).
    for (const int32_t base : {37, 64}) {
        const float param[4] = {0.5f, 1.5f, 2.5f, 3.5f};
        block->setVector4(ROW_PARAM, param);
        block->setInt(ROW_VERTEX_INT, base);
        block->setFloat(ROW_VERTEX_FLOAT, float(base) + 0.25f);
        block->setInt(ROW_PIXEL_INT, base + 1);
        block->setFloat(ROW_PIXEL_FLOAT, float(base) + 0.75f);
        block->setInt(ROW_BOTH_INT, base + 2);
        const auto [vertex, pixel] = uploadAndDraw(block.get());
        SCOPED_TRACE(base);

        EXPECT_EQ(wordAt(vertex, ROW_VERTEX_INT), uint32_t(base));
        EXPECT_EQ(wordAt(vertex, ROW_VERTEX_FLOAT), std::bit_cast<uint32_t>(float(base) + 0.25f));
        EXPECT_EQ(wordAt(vertex, ROW_BOTH_INT), uint32_t(base + 2));
        EXPECT_EQ(wordAt(pixel, ROW_PIXEL_INT), uint32_t(base + 1));
        EXPECT_EQ(wordAt(pixel, ROW_PIXEL_FLOAT), std::bit_cast<uint32_t>(float(base) + 0.75f));
        EXPECT_EQ(wordAt(pixel, ROW_BOTH_INT), uint32_t(base + 2));
        for (const auto* bytes : {&vertex, &pixel}) {
            ASSERT_GE(bytes->size(), 16u);
            float uploaded[4];
            std::memcpy(uploaded, bytes->data(), 16);
            EXPECT_EQ(std::vector<float>(uploaded, uploaded + 4), std::vector<float>(param, param + 4));
        }
        // A stage's rows stay out of the other stage's buffer.
        EXPECT_EQ(wordAt(vertex, ROW_PIXEL_INT), 0u);
        EXPECT_EQ(wordAt(vertex, ROW_PIXEL_FLOAT), 0u);
        EXPECT_EQ(wordAt(pixel, ROW_VERTEX_INT), 0u);
        EXPECT_EQ(wordAt(pixel, ROW_VERTEX_FLOAT), 0u);
    }
    expectNoValidationErrors();
}

// Two shaders whose own tables both keep an integer row at the same place of b1 take turns, as
// the passes of a frame do: the first one's value must be in both stages' buffers again when it
// draws again, though its own table did not change in between.
TEST_F(StageConstantRowsTest, AShadersUnchangedRowsAreInItsBuffersAfterAnotherShaderDrewOverThem) {
    vxgl::CShaderStateManager* manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
    ASSERT_NE(manager, nullptr);
    // Neither shader uses a general row.
    manager->getBlock(vxgl::CShaderStateManager::BLOCK_GENERAL)->selectRows(0);
    struct Drawer {
        OwnedBlock table{&kDesc};
        vxgl::CDX11ShaderConstTable* programs[2] = {};
        vxgl::CStageProgramBinding* bindings[2] = {};
    };
    Drawer drawers[2];
    for (Drawer& drawer : drawers) {
        const std::vector<uint8_t> vs = programBytes(0);
        const std::vector<uint8_t> ps = programBytes(4);
        drawer.programs[0] = program(vs, &vxgl::createVertexShader);
        drawer.programs[1] = program(ps, &vxgl::createPixelShader);
        for (int stage : {vxgl::SHADER_STAGE_VERTEX, vxgl::SHADER_STAGE_PIXEL}) {
            const int32_t base = manager->getRegisterBase(stage, nullptr);
            vxgl::CStageProgramBinding* binding = vxgl::createStageProgramBinding(
                uint32_t(base) + drawer.table->stageRowCounts[stage], drawer.programs[stage], &m_allocator);
            ASSERT_NE(binding, nullptr);
            m_bindings.push_back(binding);
            ASSERT_TRUE(manager->bindSystemRows(stage, binding, nullptr));
            ASSERT_TRUE(binding->bindRows(stage, drawer.table.get(), uint32_t(base), ~uint64_t(0)));
            drawer.bindings[stage] = binding;
        }
    }
    drawers[0].table->setInt(ROW_BOTH_INT, 64);
    drawers[1].table->setInt(ROW_BOTH_INT, 7);
    for (const int turn : {0, 1, 0, 1}) {
        Drawer& drawer = drawers[turn];
        const uint32_t* from = m_recorder->getCursor();
        manager->setBlockSlot(vxgl::CShaderStateManager::kSystemBlockCount, drawer.table.get());
        manager->setVertexProgram(drawer.bindings[0]);
        manager->setPixelProgram(drawer.bindings[1]);
        manager->commit();
        const auto [vertex, pixel] = drawRecorded(from);
        SCOPED_TRACE(turn);
        EXPECT_EQ(wordAt(vertex, ROW_BOTH_INT), turn == 0 ? 64u : 7u);
        EXPECT_EQ(wordAt(pixel, ROW_BOTH_INT), turn == 0 ? 64u : 7u);
    }
    manager->setBlockSlot(vxgl::CShaderStateManager::kSystemBlockCount, nullptr);
    manager->setVertexProgram(nullptr);
    manager->setPixelProgram(nullptr);
    manager->release();
    expectNoValidationErrors();
}

} // namespace
