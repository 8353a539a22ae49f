// Shader objects, vertex declarations and input-layout sets.
#include "Dx11TestSupport.h"
#include "vxgl/VxglProbe.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/InputLayoutSet.h"
#include "vxgl/dx11/VertexDeclaration.h"

#include "shaderprograms/ShaderPrograms.h"

namespace {

using dx11test::GpuFixture;
using platform::gpu::Call;

class ShaderObjectTest : public GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        m_context = makeContext();
    }
};

// Passes bind a texture at the slot of the sampler of a given name: the texture's own name never
// answers, and a texture sharing the sampler's name does not move the slot off the sampler's.
TEST_F(ShaderObjectTest, SamplerSlotsAreFoundByTheSamplersNameOnly) {
    const std::span<const uint8_t> compiled = shaderprograms::findProgram("posteffect_copy_scene");
    ASSERT_FALSE(compiled.empty());
    vxgl::CDX11HLPixelShader* copy =
        vxgl::createPixelShader(m_services.get(), compiled.data(), compiled.size());
    ASSERT_NE(copy, nullptr);
    uint32_t slot = 99;
    EXPECT_TRUE(copy->findSamplerSlot("sScene", &slot));
    EXPECT_EQ(slot, 0u);
    EXPECT_FALSE(copy->findSamplerSlot("tScene", &slot));
    EXPECT_FALSE(copy->findSamplerSlot(nullptr, &slot));
    copy->release();

    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(4)
                                           .resource("sIn", platform::gpu::kInputTexture, 1)
                                           .resource("tIn", platform::gpu::kInputTexture, 2)
                                           .resource("sIn", platform::gpu::kInputSampler, 2)
                                           .build();
    vxgl::CDX11HLPixelShader* shared = vxgl::createPixelShader(m_services.get(), bytes.data(), bytes.size());
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->findSamplerSlot("sIn", &slot));
    EXPECT_EQ(slot, 2u);
    EXPECT_FALSE(shared->findSamplerSlot("tIn", &slot));
    shared->release();
}

TEST_F(ShaderObjectTest, ConstantHandlesPackSlotCountAndOffset) {
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(4)
                                           .constantBuffer("First", 16, 0)
                                           .variable("vOne", 0, 16)
                                           .constantBuffer("Second", 96, 2)
                                           .variable("vPad", 0, 32)
                                           .variable("vArray", 32, 64, 4)
                                           .variable("vATest", 16, 4)
                                           .build();
    vxgl::CDX11HLPixelShader* shader = vxgl::createPixelShader(m_services.get(), bytes.data(), bytes.size());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getConstantHandle("vArray"), 0x20040020u);
    EXPECT_EQ(shader->getConstantHandle("vOne"), vxgl::makeConstantHandle(0, 0, 1));
    EXPECT_EQ(shader->getConstantHandle("missing"), 0u);
    // The library's own constant is refused by name but kept for the context.
    EXPECT_EQ(shader->getConstantHandle("vATest"), 0u);
    EXPECT_EQ(shader->getAlphaTestLocation(), vxgl::makeConstantHandle(2, 16, 1));
    ASSERT_EQ(shader->getBlockCount(), 2u);
    EXPECT_EQ(shader->getBlocks()[1].slot, 2);
    EXPECT_EQ(shader->getBlocks()[1].size, 96);
    EXPECT_EQ(shader->getBlocks()[1].buffer->GetDesc().Usage, uint32_t(platform::gpu::kUsageDynamic));
    uint32_t slot = 99;
    const std::vector<uint8_t> sampled = dx11test::basicPixelProgram();
    vxgl::CDX11HLPixelShader* withSampler = vxgl::createPixelShader(m_services.get(), sampled.data(), sampled.size());
    EXPECT_TRUE(withSampler->findSamplerSlot("sampler0", &slot));
    EXPECT_EQ(slot, 0u);
    EXPECT_FALSE(withSampler->findSamplerSlot("Material", &slot));
    withSampler->release();
    shader->release();
}

// Only required look-ups that find nothing are counted: plain look-ups, the context's own
// constants looked up at creation and required look-ups that find their name are not; a name the
// stage refuses counts as a miss when it is required.
TEST_F(ShaderObjectTest, RequiredLookUpsThatFindNothingAreCountedOnTheServices) {
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(4)
                                           .constantBuffer("First", 32, 0)
                                           .variable("vOne", 0, 16)
                                           .variable("vATest", 16, 4)
                                           .resource("sIn", platform::gpu::kInputTexture, 1)
                                           .resource("sIn", platform::gpu::kInputSampler, 2)
                                           .build();
    vxgl::CDX11HLPixelShader* shader = vxgl::createPixelShader(m_services.get(), bytes.data(), bytes.size());
    ASSERT_NE(shader, nullptr);
    shader->setDebugName("test_pixel");
    EXPECT_EQ(m_services->getMissedConstantTotal(), 0u);
    EXPECT_EQ(shader->getConstantHandle("missing"), 0u);
    uint32_t slot = 99;
    EXPECT_FALSE(shader->findSamplerSlot("tIn", &slot));
    EXPECT_EQ(m_services->getMissedConstantTotal(), 0u);

    EXPECT_EQ(shader->requireConstantHandle("vOne"), vxgl::makeConstantHandle(0, 0, 1));
    EXPECT_TRUE(shader->requireSamplerOrTextureSlot("sIn", "tNone", &slot));
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(m_services->getMissedConstantTotal(), 0u);

    EXPECT_EQ(shader->requireConstantHandle("missing"), 0u);
    EXPECT_EQ(shader->requireConstantHandle("vATest"), 0u);
    EXPECT_FALSE(shader->requireSamplerOrTextureSlot("sNone", "tNone", &slot));
    EXPECT_EQ(shader->requireConstantHandle(nullptr), 0u);
    EXPECT_EQ(m_services->getMissedConstantTotal(), 4u);
    shader->release();
}

TEST_F(ShaderObjectTest, GeometryProgramsRefuseTheirPointConstantsByName) {
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(3)
                                           .constantBuffer("Points", 64, 1)
                                           .variable("vxglPointSize", 0, 4)
                                           .variable("vxglPointSpriteEnable", 4, 4)
                                           .variable("vxglPointScale", 8, 8)
                                           .variable("vsgClipPlane", 16, 48, 12)
                                           .build();
    vxgl::CDX11HLGeometryShader* shader = vxgl::createGeometryShader(m_services.get(), bytes.data(), bytes.size());
    ASSERT_NE(shader, nullptr);
    for (const char* name : {"vxglPointSize", "vxglPointScale", "vxglPointSpriteEnable", "vsgClipPlane"})
        EXPECT_EQ(shader->getConstantHandle(name), 0u) << name;
    EXPECT_EQ(shader->getPointSizeLocation(), vxgl::makeConstantHandle(1, 0, 1));
    EXPECT_EQ(shader->getPointScaleLocation(), vxgl::makeConstantHandle(1, 8, 1));
    // Twelve planes declared, eight used.
    EXPECT_EQ(shader->getClipPlanes().count, 8u);
    // Bound, the program receives the point size (1.0 by default) and the sprite switch.
    m_context->setGeometryShader(shader);
    m_context->setPointSize(3.0f);
    m_context->setViewportSize(200.0f, 100.0f);
    float size;
    float scale[2];
    std::memcpy(&size, VxglProbe::constantShadow(*m_context, 3, 1), 4);
    std::memcpy(scale, VxglProbe::constantShadow(*m_context, 3, 1) + 8, 8);
    EXPECT_EQ(size, 3.0f);
    EXPECT_EQ(scale[0], 1.0f / 200.0f);
    EXPECT_EQ(scale[1], 1.0f / 100.0f);
    m_context->setGeometryShader(nullptr);
    shader->release();
}

// A stream-output declaration reaches the device as Direct3D's entries: usages become semantic
// names, and the rasterised stream is the stream of the last position entry.
TEST_F(ShaderObjectTest, StreamOutDeclarationsReachTheDeviceByUsageName) {
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(3).build();
    const uint32_t strides[2] = {32, 36};
    // Slot 0 takes stream 0, slot 1 stream 1 with two positions.
    const vxgl::S_STREAM_OUT_ENTRY entries[4] = {
        {0, 1, 0, 0, 4, 0, 0}, {1, 0, 0, 0, 4, 1, 0}, {0, 10, 2, 1, 3, 0, 0}, {1, 0, 1, 0, 4, 1, 0}};
    auto create = [&](const vxgl::S_STREAM_OUT_ENTRY* declared, uint32_t count, const uint32_t* sizes,
                      uint32_t sizeCount) {
        return vxgl::createGeometryShaderWithStreamOutput(m_services.get(), bytes.data(), bytes.size(), declared,
                                                          count, sizes, sizeCount);
    };
    vxgl::CDX11HLGeometryShader* shader = create(entries, 4, strides, 2);
    ASSERT_NE(shader, nullptr);
    const platform::gpu::StreamOutput* output = shader->getShader()->streamOutput();
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->entries.size(), 4u);
    EXPECT_EQ(output->entries[0].semanticName, "BLENDWEIGHT");
    EXPECT_EQ(output->entries[1].semanticName, "SV_Position");
    EXPECT_EQ(output->entries[2].semanticName, "COLOR");
    EXPECT_EQ(output->entries[2].semanticIndex, 2u);
    EXPECT_EQ(output->entries[2].startComponent, 1u);
    EXPECT_EQ(output->entries[2].componentCount, 3u);
    EXPECT_EQ(output->entries[3].outputSlot, 1u);
    EXPECT_EQ(output->rasterizedStream, 1u);
    EXPECT_EQ(output->strideCount, 2u);
    EXPECT_EQ(output->strides[1], 36u);
    EXPECT_EQ(m_test->countCalls(Call::CreateGeometryShaderWithStreamOutput), 1);
    shader->release();

    // Without a position entry nothing is rasterised.
    shader = create(entries, 1, strides, 1);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getShader()->streamOutput()->rasterizedStream, platform::gpu::kNoRasterizedStream);
    shader->release();

    // Malformed declarations never reach the device.
    struct Case {
        const char* what;
        vxgl::S_STREAM_OUT_ENTRY entry;
        uint32_t stride;
    };
    const Case malformed[] = {
        {"unknown usage", {0, 11, 0, 0, 4, 0, 0}, 16},   {"stream past 3", {4, 5, 0, 0, 4, 0, 0}, 16},
        {"slot without stride", {0, 5, 0, 0, 4, 1, 0}, 16}, {"no components", {0, 5, 0, 0, 0, 0, 0}, 16},
        {"past the fourth", {0, 5, 0, 2, 3, 0, 0}, 16},  {"stride of 6", {0, 5, 0, 0, 1, 0, 0}, 6},
        {"stride of 0", {0, 5, 0, 0, 1, 0, 0}, 0},
    };
    m_test->clearCalls();
    for (const Case& c : malformed)
        EXPECT_EQ(create(&c.entry, 1, &c.stride, 1), nullptr) << c.what;
    EXPECT_EQ(create(entries, 0, strides, 1), nullptr);
    EXPECT_EQ(m_test->countCalls(Call::CreateGeometryShaderWithStreamOutput), 0);
    // A device failure leaves nothing behind.
    m_test->failNext(Call::CreateGeometryShaderWithStreamOutput);
    EXPECT_EQ(create(entries, 1, strides, 1), nullptr);
}

// The domain stage answers its clip planes and the names of its exclusion list as absent by name;
// the vertex stage refuses only its clip planes.
TEST_F(ShaderObjectTest, DomainProgramsRefuseTheirExcludedConstantsByName) {
    auto program = [](int stage) {
        return platform::gpu::ProgramBuilder(stage)
            .constantBuffer("Planes", 128, 0)
            .variable("vizClipPlane", 0, 16)
            .variable("vsgClipPlane", 16, 32, 2)
            .variable("vTess", 48, 16)
            .build();
    };
    const std::vector<uint8_t> domainBytes = program(2);
    vxgl::CDX11HLDomainShader* domain =
        vxgl::createDomainShader(m_services.get(), domainBytes.data(), domainBytes.size());
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->getConstantHandle("vizClipPlane"), 0u);
    EXPECT_EQ(domain->getConstantHandle("vsgClipPlane"), 0u);
    EXPECT_EQ(domain->getConstantHandle("vTess"), vxgl::makeConstantHandle(0, 48, 1));
    domain->release();
    const std::vector<uint8_t> vertexBytes = program(0);
    vxgl::CDX11HLVertexShader* vertex =
        vxgl::createVertexShader(m_services.get(), vertexBytes.data(), vertexBytes.size());
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->getConstantHandle("vizClipPlane"), vxgl::makeConstantHandle(0, 0, 1));
    EXPECT_EQ(vertex->getConstantHandle("vsgClipPlane"), 0u);
    vertex->release();
}

TEST_F(ShaderObjectTest, LargeBlocksGrowTheDeviceSlotToWholeKilobytes) {
    const std::vector<uint8_t> bytes =
        platform::gpu::ProgramBuilder(0).constantBuffer("Big", 1040, 4).variable("v", 0, 16).build();
    EXPECT_EQ(m_services->getConstantBufferSize(0, 4), 0u);
    vxgl::CDX11HLVertexShader* shader = vxgl::createVertexShader(m_services.get(), bytes.data(), bytes.size());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(m_services->getConstantBufferSize(0, 4), 2048u);
    EXPECT_EQ(VxglProbe::constantShadowSize(*m_context, 0, 4), 2048u);
    // A smaller block needs no growth.
    const std::vector<uint8_t> small =
        platform::gpu::ProgramBuilder(0).constantBuffer("Small", 64, 4).variable("v", 0, 16).build();
    vxgl::CDX11HLVertexShader* second = vxgl::createVertexShader(m_services.get(), small.data(), small.size());
    EXPECT_EQ(m_services->getConstantBufferSize(0, 4), 2048u);
    second->release();
    shader->release();
}

// Programs are file data: what they declare is bounded before any object is made.
TEST_F(ShaderObjectTest, ProgramsBeyondTheLimitsAreRefusedLeavingNothing) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"block above 64 KB", platform::gpu::ProgramBuilder(4).constantBuffer("Huge", 65552, 0).build()},
        {"bind point above 13", platform::gpu::ProgramBuilder(4).constantBuffer("High", 16, 14).build()},
        {"container of another stage", platform::gpu::ProgramBuilder(0).build()},
        {"no container", std::vector<uint8_t>{1, 2, 3}},
    };
    const size_t blocks = m_allocator.liveBlocks();
    const int64_t objects = platform::gpu::liveResourceObjects();
    for (const Case& c : cases) {
        EXPECT_EQ(vxgl::createPixelShader(m_services.get(), c.bytes.data(), c.bytes.size()), nullptr) << c.name;
        EXPECT_EQ(m_allocator.liveBlocks(), blocks) << c.name;
        EXPECT_EQ(platform::gpu::liveResourceObjects(), objects) << c.name;
    }
    EXPECT_EQ(m_services->getConstantBufferSize(4, 13), 0u);
}

// Each step of making a vertex program failed in turn: nothing of it stays, and the context that
// grew a shadow block gives it back when it goes.
TEST_F(GpuFixture, AFailureAtEveryShaderConstructionStepLeavesNothing) {
    const std::vector<uint8_t> bytes = dx11test::basicVertexProgram();
    struct Step {
        const char* name;
        Call call;
        int passesBefore; // calls (or engine allocations, for Count) that succeed first
    } steps[] = {
        {"GPU program", Call::CreateShader, 0},
        {"reflection", Call::Reflect, 0},
        {"object memory", Call::Count, 0},
        {"second constant buffer", Call::CreateBuffer, 1},
        {"growing the first slot's shadow", Call::Count, 1},
        {"growing the second slot's shadow", Call::Count, 2},
        {"input-layout set", Call::Count, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        m_services = std::make_unique<vxgl::CDX11DeviceServices>(&m_allocator, m_device);
        vxgl::S_CONTEXT_RESOURCE_CONFIG resources;
        resources.timestampQueries = 0;
        vxgl::CDX11GraphicsContext* context = makeContext(3, vxgl::S_CONTEXT_CONFIG{}, resources);
        if (step.call == Call::Count)
            m_allocator.refuseAfter(step.passesBefore);
        else
            m_test->failAfter(step.call, step.passesBefore);
        EXPECT_EQ(vxgl::createVertexShader(m_services.get(), bytes.data(), bytes.size()), nullptr);
        m_allocator.refuseNext(0);
        context->release();
        m_services.reset();
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline);
    }
    m_services = std::make_unique<vxgl::CDX11DeviceServices>(&m_allocator, m_device);
}

TEST(VertexDeclaration, StreamsAreListedInOrderOfFirstUse) {
    const vxgl::S_VERTEX_ELEMENT elements[3] = {
        {1, 0, 3, 0, 0, 0},
        {0, 0, 1, 0, 5, 0},
        {1, 16, 13, 0, 10, 0},
    };
    auto* declaration = new vxgl::CDX11VertexDeclaration(nullptr, elements, 3, vxgl::hashVertexElements(elements, 3));
    declaration->addRef();
    ASSERT_EQ(declaration->getStreamCount(), 2u);
    EXPECT_EQ(declaration->getStreams()[0], 1u);
    EXPECT_EQ(declaration->getStreams()[1], 0u);
    EXPECT_EQ(vxgl::CDX11InputLayoutSet::getLayoutSlotCount(declaration), 4u);
    EXPECT_EQ(vxgl::CDX11InputLayoutSet::getLayoutSlotCount(nullptr), 1u);
    vxgl::S_VERTEX_ELEMENT copy[3];
    EXPECT_EQ(declaration->copyElements(copy), 3u);
    EXPECT_EQ(copy[2].offset, 16u);
    EXPECT_EQ(vxgl::getDeclarationRecordSize(3), 92u);
    declaration->release();
}

class InputLayoutTest : public ShaderObjectTest {
protected:
    vxgl::CDX11HLVertexShader* makeVertex(const std::vector<uint8_t>& bytes) {
        vxgl::CDX11HLVertexShader* shader = vxgl::createVertexShader(m_services.get(), bytes.data(), bytes.size());
        EXPECT_NE(shader, nullptr);
        return shader;
    }
    vxgl::CDX11VertexDeclaration* makeDeclaration(const vxgl::S_VERTEX_ELEMENT* elements, uint32_t count) {
        auto* declaration =
            new vxgl::CDX11VertexDeclaration(nullptr, elements, count, vxgl::hashVertexElements(elements, count));
        declaration->addRef();
        return declaration;
    }
    int32_t m_stepFlags[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

TEST_F(InputLayoutTest, StepFlagsOfTheStreamsSelectTheLayoutSlot) {
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(0)
                                           .input("POSITION", 0, 0)
                                           .input("TEXCOORD", 0, 1)
                                           .input("COLOR", 0, 2)
                                           .build();
    vxgl::CDX11HLVertexShader* shader = makeVertex(bytes);
    const vxgl::S_VERTEX_ELEMENT elements[3] = {
        {1, 0, 3, 0, 0, 0},
        {0, 0, 1, 0, 5, 0},
        {1, 16, 13, 0, 10, 0},
    };
    vxgl::CDX11VertexDeclaration* declaration = makeDeclaration(elements, 3);
    vxgl::CDX11InputLayoutSet* set = shader->getInputLayoutSet();
    // Stream 0 per vertex, stream 1 per instance: slot 2.
    m_stepFlags[1] = 0;
    platform::gpu::InputLayout* instanced = set->getInputLayout(declaration, m_stepFlags, shader);
    ASSERT_NE(instanced, nullptr);
    ASSERT_EQ(instanced->elements().size(), 3u);
    EXPECT_EQ(instanced->elements()[0].semanticName, "POSITION");
    EXPECT_EQ(instanced->elements()[0].desc.InputSlot, 1u);
    EXPECT_EQ(instanced->elements()[0].desc.InputSlotClass, uint32_t(platform::gpu::kInputPerInstance));
    EXPECT_EQ(instanced->elements()[0].desc.InstanceDataStepRate, 1u);
    EXPECT_EQ(instanced->elements()[1].desc.InputSlotClass, uint32_t(platform::gpu::kInputPerVertex));
    EXPECT_EQ(instanced->elements()[2].desc.Format, uint32_t(platform::gpu::kFormatR8G8B8A8Unorm));
    // Found again without a new layout; all per vertex is another slot.
    EXPECT_EQ(set->getInputLayout(declaration, m_stepFlags, shader), instanced);
    m_stepFlags[1] = 1;
    platform::gpu::InputLayout* plain = set->getInputLayout(declaration, m_stepFlags, shader);
    EXPECT_NE(plain, instanced);
    EXPECT_EQ(m_test->countCalls(Call::CreateInputLayout), 2);
    EXPECT_EQ(set->getNodeCount(), 1u);
    // Releasing the declaration's node releases its layouts.
    const int64_t layouts = platform::gpu::liveObjects(platform::gpu::Kind::InputLayout);
    EXPECT_TRUE(set->removeDeclaration(declaration));
    EXPECT_FALSE(set->removeDeclaration(declaration));
    EXPECT_EQ(platform::gpu::liveObjects(platform::gpu::Kind::InputLayout), layouts - 2);
    declaration->release();
    shader->release();
}

TEST_F(InputLayoutTest, MissingInputsReadTheFirstElementAndUnreadElementsAreLeftOut) {
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(0)
                                           .input("POSITION", 0, 0)
                                           .input("TEXCOORD", 1, 1)
                                           .build();
    vxgl::CDX11HLVertexShader* shader = makeVertex(bytes);
    const vxgl::S_VERTEX_ELEMENT elements[3] = {
        {0, 0, 3, 0, 0, 0},  // POSITION
        {0, 16, 3, 0, 3, 0}, // NORMAL, not read
        {0, 32, 1, 0, 5, 0}, // TEXCOORD0, not read
    };
    vxgl::CDX11VertexDeclaration* declaration = makeDeclaration(elements, 3);
    platform::gpu::InputLayout* layout = shader->getInputLayoutSet()->getInputLayout(declaration, m_stepFlags, shader);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->elements().size(), 2u);
    EXPECT_EQ(layout->elements()[1].semanticName, "TEXCOORD");
    EXPECT_EQ(layout->elements()[1].desc.SemanticIndex, 1u);
    EXPECT_EQ(layout->elements()[1].desc.AlignedByteOffset, 0u) << "fed from the first element";
    declaration->release();
    shader->release();
}

TEST_F(InputLayoutTest, UnknownSemanticsAndTooManyStreamsGetNoLayout) {
    // An input named outside the semantic table gets no element, so the GPU refuses the layout;
    // the draw is skipped and the next one tries again.
    const std::vector<uint8_t> bytes =
        platform::gpu::ProgramBuilder(0).input("POSITION", 0, 0).input("CUSTOM", 0, 1).build();
    vxgl::CDX11HLVertexShader* shader = makeVertex(bytes);
    vxgl::CDX11VertexDeclaration* basic = makeDeclaration(dx11test::kBasicElements, 2);
    EXPECT_EQ(shader->getInputLayoutSet()->getInputLayout(basic, m_stepFlags, shader), nullptr);
    EXPECT_EQ(shader->getInputLayoutSet()->getInputLayout(basic, m_stepFlags, shader), nullptr);
    EXPECT_EQ(m_test->countCalls(Call::CreateInputLayout), 2);
    // Nine streams would need 512 slots per node: refused before any allocation.
    std::vector<vxgl::S_VERTEX_ELEMENT> nine;
    for (uint16_t stream = 0; stream < 9; ++stream)
        nine.push_back({stream, 0, 3, 0, 0, uint8_t(stream)});
    vxgl::CDX11VertexDeclaration* wide = makeDeclaration(nine.data(), 9);
    const std::vector<uint8_t> positions = platform::gpu::ProgramBuilder(0).input("POSITION", 0, 0).build();
    vxgl::CDX11HLVertexShader* plain = makeVertex(positions);
    const size_t blocks = m_allocator.liveBlocks();
    EXPECT_EQ(plain->getInputLayoutSet()->getInputLayout(wide, m_stepFlags, plain), nullptr);
    EXPECT_EQ(m_allocator.liveBlocks(), blocks);
    EXPECT_TRUE(vxgl::wasIgnoredInputReported(vxgl::IgnoredInput::TooManyStreams));
    wide->release();
    plain->release();
    basic->release();
    shader->release();
}

TEST_F(InputLayoutTest, SetsAreSharedBySignatureAndGoWithTheirLastProgram) {
    const std::vector<uint8_t> first = platform::gpu::ProgramBuilder(0).input("POSITION", 0, 0).input("NORMAL", 0, 1).build();
    const std::vector<uint8_t> swapped =
        platform::gpu::ProgramBuilder(0).input("NORMAL", 0, 1).input("POSITION", 0, 0).build();
    const std::vector<uint8_t> other = platform::gpu::ProgramBuilder(0).input("POSITION", 0, 0).build();
    vxgl::CDX11HLVertexShader* a = makeVertex(first);
    vxgl::CDX11HLVertexShader* b = makeVertex(swapped);
    vxgl::CDX11HLVertexShader* c = makeVertex(other);
    EXPECT_EQ(a->getInputLayoutSet(), b->getInputLayoutSet());
    EXPECT_NE(a->getInputLayoutSet(), c->getInputLayoutSet());
    EXPECT_EQ(a->getInputLayoutSet()->getRefCount(), 2);
    a->release();
    EXPECT_EQ(b->getInputLayoutSet()->getRefCount(), 1);
    b->release();
    c->release();
    EXPECT_EQ(m_services->getInputLayoutSets(), nullptr);
}

} // namespace
