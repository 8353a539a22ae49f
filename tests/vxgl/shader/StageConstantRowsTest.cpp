// Parameter rows on their whole way to the stage programs: bound from real program objects, set,
// uploaded into a recording context, executed on an executing context and drawn; the bytes each
// stage program's own constant buffer holds at the draw are read back from the device.
#include "ShaderParamTestSupport.h"

#include "../dx11/RecorderTestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/VertexDeclaration.h"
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

std::vector<uint8_t> program(int stage) {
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
        const std::vector<uint8_t> vs = program(0);
        const std::vector<uint8_t> ps = program(4);
        m_vs = keep(vxgl::createVertexShader(m_services.get(), vs.data(), vs.size()));
        m_ps = keep(vxgl::createPixelShader(m_services.get(), ps.data(), ps.size()));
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

    // Uploads the block's changed rows through the recorder, runs the words on the executing
    // context and draws there; answers the bytes of the vertex and pixel programs' "Draw" buffers.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> uploadAndDraw(CShaderParamBlock* block) {
        const uint32_t* from = m_recorder->getCursor();
        block->upload(m_recorder, block->dirtyMask & block->usedMask);
        block->dirtyMask = 0;
        std::vector<uint32_t> words = wordsSince(from);
        EXPECT_TRUE(vxgl::executeDisplayList(*m_executing, words.data(), words.data() + words.size()));
        m_executing->setVertexShader(m_vs);
        m_executing->setPixelShader(m_ps);
        m_executing->setVertexDeclaration(m_declaration);
        m_executing->setVertexBuffer(0, m_stream, 24, 0, 1);
        m_test->clearDraws();
        m_executing->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
        EXPECT_EQ(m_test->draws().size(), 1u);
        return {drawBuffer(m_vs, 0), drawBuffer(m_ps, 4)};
    }

    // The bytes of the program's "Draw" buffer, which the draw must have had bound at b1.
    std::vector<uint8_t> drawBuffer(vxgl::CDX11ShaderConstTable* shader, int stage) {
        for (uint32_t i = 0; i < shader->getBlockCount(); ++i) {
            const vxgl::S_CONSTANT_BLOCK& block = shader->getBlocks()[i];
            if (uint32_t(block.slot) != kDrawSlot)
                continue;
            if (!m_test->draws().empty()) {
                EXPECT_EQ(m_test->draws().back().constantBuffers[stage][kDrawSlot], block.buffer->id())
                    << "stage " << stage << " drew with another buffer at b1";
            }
            return m_test->subresourceBytes(block.buffer, 0);
        }
        ADD_FAILURE() << "no block at b1";
        return {};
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

} // namespace
