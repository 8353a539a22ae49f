// The shadow mapper and the cascaded mapper on a recording graphics device: caster feeding, target
// binding, the clear-once-then-skip passes, atlas and separate-target layouts, cascade collection
// and the rows receiving shaders get; and one frame end to end.
#include "../shader/ShaderDeviceFixture.h"
#include "DisplayListText.h"
#include "../dx11/Dx11TestSupport.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/RenderTargetSet.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/memory/FrameAllocator.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/shadow/CascadeShadowMapper.h"
#include "vxgl/shadow/CubeShadowMapper.h"
#include "vxgl/shadow/LSPShadowMapper.h"
#include "vxgl/shadow/ShadowFitting.h"
#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace shadow_mapper_test {

using vxgl::CCascadeLSPShadowMapper;
using vxgl::CCascadeShadowMapper;
using vxgl::CCubeShadowMapper;
using vxgl::CLSPShadowMapper;
using vxgl::CShadowMapper;

constexpr int32_t kColorCode = 1;
constexpr int32_t kDepthCode = 20;
constexpr int32_t kNoClassCode = 100;

// A frame allocator over a vector; it can be made to run dry.
class VectorFrame final : public vxgl::IFrameAllocator {
public:
    explicit VectorFrame(size_t bytes) : m_bytes(bytes) {}
    void* allocateFrameBlock(size_t bytes) override {
        if (m_used + bytes > m_bytes.size())
            return nullptr;
        void* block = m_bytes.data() + m_used;
        m_used += (bytes + 3) & ~size_t(3);
        return block;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_used = 0;
};

vxgl::S_CASTER_BOUNDS bounds(const Vector4& min, const Vector4& max) { return {min, max, nullptr}; }

// A shader whose receiver record names a shadow kind and a shadow-map kind.
class ReceiverShader final : public vxgl::CShader {
public:
    ReceiverShader(int32_t kind, int32_t mapKind, int32_t samplerKind = 0) {
        m_tablePresence = 1;
        m_lightConfiguration.words[8] = kind;
        m_lightConfiguration.words[9] = mapKind;
        m_lightConfiguration.words[10] = samplerKind;
    }
    // The context and state manager an applied shader has (references held until it dies).
    void attach(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::CShaderStateManager* manager) {
        context->addRef();
        manager->addRef();
        m_context = context;
        m_manager = manager;
    }
};

class ShadowMapperTest : public materialtest::ShaderDeviceFixture {
protected:
    void placeCamera() override { m_camera = makeCamera(); }
    void TearDown() override {
        for (vxgl::CResource* r : m_resources)
            r->release();
        ShaderDeviceFixture::TearDown();
    }
    static vxgl::S_CAMERA makeCamera() {
        vxgl::S_CAMERA c{};
        c.eye = Vector4(0, 4, -30, 1);
        c.target = Vector4(0, 0, 0, 1);
        c.up = Vector4(0, 1, 0, 0);
        c.nearPlane = 1.0f;
        c.farPlane = 80.0f;
        c.fov = 1.0471976f;
        c.aspect = 2.0f;
        Matrix4::lookAtRH(&c.view, Vector3(0, 4, -30), Vector3(0, 0, 0), Vector3(0, 1, 0));
        Matrix4::perspectiveFovRH(&c.projection, c.fov, c.aspect, c.nearPlane, c.farPlane);
        Matrix4::multiply(&c.viewProjection, c.view, c.projection);
        return c;
    }
    template <class T> T* keep(T* r) {
        if (r != nullptr)
            m_resources.push_back(r);
        return r;
    }
    vxgl::CDX11Texture* target(uint32_t w, uint32_t h, int32_t code) {
        return keep(m_device->createRenderTarget(w, h, 1, code, 0, 0));
    }
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    int countSince(const uint32_t* from, const std::string& name) const {
        const std::vector<uint32_t> words(from, cursor());
        std::istringstream lines(
            testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(name, 0) == 0 && line.rfind(name + "_", 0) != 0)
                ++count;
        return count;
    }
    static const float* biasRow(const CShadowMapper& m) {
        return reinterpret_cast<const float*>(m.getParameterTable()->row(0).elements());
    }
    const float* generalRow(const char* name) const {
        vxgl::CShaderParamBlock* general = m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_GENERAL);
        return reinterpret_cast<const float*>(general->row(uint32_t(general->findRow(name))).elements());
    }
    bool generalDirty(const char* name) const {
        vxgl::CShaderParamBlock* general = m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_GENERAL);
        return general->isDirty(uint32_t(general->findRow(name)));
    }
    void clearGeneralDirty() {
        m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_GENERAL)->dirtyMask = 0;
        m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_TRANSFORM)->dirtyMask = 0;
    }
    // One directional frame: ground and boxes fed, gathered, collected and fitted (by default under
    // a slanted directional light).
    void feedFrame(CShadowMapper* m, const std::vector<vxgl::S_CASTER_BOUNDS>& casters,
                   const vxgl::S_SHADOW_LIGHT* given = nullptr, int32_t fitMode = CShadowMapper::kFitDirectional) {
        VectorFrame frame(1 << 18);
        vxgl::S_SHADOW_LIGHT light{};
        light.direction = Vector4(0.3f, -1.0f, 0.2f, 0.0f);
        if (given != nullptr)
            light = *given;
        ASSERT_TRUE(m->beginCasterFrame(&frame, uint32_t(casters.size()), m_camera, light, fitMode));
        for (const auto& c : casters)
            ASSERT_TRUE(m->addCasterBox(c));
        m->gatherBounds();
        if (m->beginCascadeCollection(&frame, uint32_t(casters.size())))
            for (const auto& c : casters)
                m->collectCaster(c);
        m->computeMatrices();
    }

    std::vector<vxgl::CResource*> m_resources;
};

const std::vector<vxgl::S_CASTER_BOUNDS> kScene = {
    bounds(Vector4(-40, -1, -40, 1), Vector4(40, 0, 60, 1)), // the ground
    bounds(Vector4(2, 0, 0, 1), Vector4(4, 4, 2, 1)),
    bounds(Vector4(-5, 0, 4, 1), Vector4(-3, 2, 6, 1)),
};

TEST_F(ShadowMapperTest, CasterBoxesAndTheirCapacity) {
    const Matrix4 plain = vxgl::casterBoxFromBounds(bounds(Vector4(1, 2, 3, 1), Vector4(5, 4, 9, 1)));
    EXPECT_TRUE(plain.row(0) == Vector4(2, 0, 0, 0));
    EXPECT_TRUE(plain.row(1) == Vector4(0, 1, 0, 0));
    EXPECT_TRUE(plain.row(2) == Vector4(0, 0, 3, 0));
    EXPECT_TRUE(plain.row(3) == Vector4(3, 3, 6, 1));
    Matrix4 turn;
    Matrix4::rotationAxis(&turn, Vector3(0, 1, 0), 1.5707963f);
    turn.row(3) = Vector4(10, 0, 0, 1);
    const Matrix4 turned = vxgl::casterBoxFromBounds({Vector4(-1, -1, -2, 1), Vector4(1, 1, 2, 1), &turn});
    EXPECT_NEAR(turned.at(2, 0), 2.0f * turn.at(2, 0), 1e-6f);
    EXPECT_NEAR(turned.at(3, 0), 10.0f, 1e-5f);

    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    VectorFrame frame(4096);
    vxgl::S_SHADOW_LIGHT light{};
    light.direction = Vector4(0, -1, 0, 0);
    ASSERT_TRUE(m->beginCasterFrame(&frame, 2, m_camera, light));
    EXPECT_TRUE(m->addCasterBox(kScene[0]));
    EXPECT_TRUE(m->addCasterBox(kScene[1]));
    EXPECT_FALSE(m->addCasterBox(kScene[2])) << "the frame holds room for two boxes only";
    EXPECT_EQ(m->getCasterCount(), 2u);
    VectorFrame dry(16);
    EXPECT_FALSE(m->beginCasterFrame(&dry, 100, m_camera, light));
    m->setFitMode(7);
    EXPECT_FALSE(m->resetBounds());
    m->release();
}

TEST_F(ShadowMapperTest, BiasRowAndLightSize) {
    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    EXPECT_EQ(m->getParameterTable()->findRow("sbias"), 0);
    EXPECT_FLOAT_EQ(biasRow(*m)[3], 0.8f);
    struct Case {
        bool invert;
        float sign;
    };
    for (const Case& c : {Case{false, 1.0f}, Case{true, -1.0f}}) {
        m->setBiasInverted(c.invert);
        m->setDepthBias(3.0f, 0.25f);
        EXPECT_FLOAT_EQ(biasRow(*m)[0], c.sign * 1.5f);
        EXPECT_FLOAT_EQ(biasRow(*m)[1], c.sign * 0.25f);
        EXPECT_FLOAT_EQ(biasRow(*m)[2], 1.0f);
        EXPECT_FLOAT_EQ(biasRow(*m)[3], 0.8f);
        EXPECT_FLOAT_EQ(m->getBiasDistance(), -1.0f);
    }

    VectorFrame frame(64);
    vxgl::S_SHADOW_LIGHT light{};
    light.direction = Vector4(0.0f, -2.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m->beginCasterFrame(&frame, 0, m_camera, light));
    m->setLightSize(3.0f);
    const Vector4 u = m->getLightTangentU();
    const Vector4 v = m->getLightTangentV();
    EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 9.0f, 1e-4f);
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 9.0f, 1e-4f);
    EXPECT_NEAR(u[1], 0.0f, 1e-6f) << "across the light's axis";
    EXPECT_NEAR(v[1], 0.0f, 1e-6f);
    EXPECT_NEAR(u[0] * v[0] + u[2] * v[2], 0.0f, 1e-4f);

    light.direction = Vector4(0, 0, 0, 0);
    ASSERT_TRUE(m->beginCasterFrame(&frame, 0, m_camera, light));
    m->setLightSize(5.0f);
    EXPECT_TRUE(m->getLightTangentU() == u) << "a zero axis keeps the tangents";

    Vector4 rows[2] = {Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8)};
    Matrix4 singular = Matrix4::identity();
    singular.at(2, 2) = 0.0f;
    m->computeDepthToLightZ(rows, singular);
    EXPECT_TRUE(rows[0] == Vector4(1, 2, 3, 4)) << "a singular texture matrix keeps the rows";
    m->release();
}

TEST_F(ShadowMapperTest, TargetBindingChecksFormatClasses) {
    CCascadeShadowMapper* m = CCascadeShadowMapper::create(&m_allocator);
    vxgl::CDX11Texture* a = target(32, 32, kColorCode);
    vxgl::CDX11Texture* b = target(32, 32, kColorCode);
    vxgl::CDX11Texture* depth = target(32, 32, kDepthCode);
    vxgl::CDX11Texture* odd = target(32, 32, kNoClassCode);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(depth, nullptr);
    vxgl::CDX11Texture* pair[2] = {a, b};
    ASSERT_TRUE(m->setRenderTargets(pair, nullptr, 2));
    EXPECT_EQ(m->getDirtyMask() & 3u, 3u);
    const int32_t countBefore = a->getRefCount();
    vxgl::CDX11Texture* mixed[2] = {a, depth};
    EXPECT_FALSE(m->setRenderTargets(mixed, nullptr, 2));
    if (odd != nullptr) {
        vxgl::CDX11Texture* unknown[2] = {odd, b};
        EXPECT_FALSE(m->setRenderTargets(unknown, nullptr, 2));
    }
    EXPECT_EQ(m->getTarget(0), a);
    EXPECT_EQ(m->getTarget(1), b);
    EXPECT_EQ(a->getRefCount(), countBefore);
    EXPECT_EQ(a->getData().getSamplerWord() & 0xFu, 5u);

    vxgl::CDX11Texture* extras[8] = {a, a, a, a, a, a, a, a};
    EXPECT_TRUE(m->setExtraTargets(extras, 2, -1));
    EXPECT_FALSE(m->setExtraTargets(extras, 8, -1));
    EXPECT_EQ(m->getExtraTargetCount(), 2u);
    EXPECT_TRUE(m->setExtraTargets(nullptr, 0, -1));
    vxgl::CDX11Texture* none[4] = {};
    EXPECT_TRUE(m->setRenderTargets(none, nullptr, 4));
    m->release();
}

// A bound face that stays without casters is cleared once, then skipped until casters return.
TEST_F(ShadowMapperTest, DirtyFaceIsClearedOnceThenSkipped) {
    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    vxgl::CDX11Texture* map = target(64, 64, kDepthCode);
    ASSERT_NE(map, nullptr);
    m->setRenderTarget(map, nullptr);
    ASSERT_TRUE(m->isDepthTarget());
    ASSERT_TRUE(m->beginCasterFrame(nullptr, 0, m_camera, vxgl::S_SHADOW_LIGHT{}));
    m->computeMatrices();
    const uint32_t* from = cursor();
    EXPECT_FALSE(m->beginShadowPass(m_device, 0));
    EXPECT_EQ(countSince(from, "PUSH_RENDER_TARGETS"), 1);
    EXPECT_EQ(countSince(from, "POP_RENDER_TARGETS"), 1);
    from = cursor();
    EXPECT_FALSE(m->beginShadowPass(m_device, 0));
    EXPECT_EQ(countSince(from, "PUSH_RENDER_TARGETS"), 0) << "a clean face without casters is neither cleared nor drawn";
    EXPECT_FALSE(m->beginShadowPass(m_device, 1)) << "beyond the map count";

    // With casters the pass opens: depth bias from "sbias", scissor inside the outer texel ring.
    feedFrame(m, kScene);
    ASSERT_EQ(m->getContentMask(), 1u);
    m->setDepthBias(2.0f, 0.001f);
    m->setBiasDistance(0.5f);
    from = cursor();
    ASSERT_TRUE(m->beginShadowPass(m_device, 0));
    EXPECT_EQ(countSince(from, "DEPTH_BIAS"), 1);
    const vxgl::S_RENDER_TARGET_SET* set = m_device->getRenderTargetSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->scissors[0].x, 1);
    EXPECT_EQ(set->scissors[0].width, 62);
    EXPECT_GE(biasRow(*m)[1], 0.001f) << "the automatic bias never drops below the constant bias";
    m->endShadowPass(m_device);
    EXPECT_FALSE(m_device->getRecordCache().scissorTest);
    m->setRenderTarget(nullptr, nullptr);
    m->release();
}

// The base mapper's collectors note the nearest light-space depth of each caster they take, and
// each open pass holds a reference on the mapper, so a release while it draws frees it only at
// the pass's end.
TEST_F(ShadowMapperTest, CollectorsNoteTheCastersDepthAndAnOpenPassHoldsTheMapper) {
    for (const int32_t mode : {CShadowMapper::kFitDirectional, CShadowMapper::kFitPoint, CShadowMapper::kFitSpot}) {
        SCOPED_TRACE(testing::Message() << "fit mode " << mode);
        CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
        vxgl::S_SHADOW_LIGHT light{};
        light.direction = Vector4(0.3f, -1.0f, 0.2f, 0.0f);
        light.position = Vector4(0.0f, 30.0f, 0.0f, 1.0f);
        light.second = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
        light.rangeSquared = 100.0f * 100.0f;
        light.coneAngle = 2.0f;
        VectorFrame frame(1 << 18);
        ASSERT_TRUE(m->beginCasterFrame(&frame, uint32_t(kScene.size()), m_camera, light, mode));
        for (const auto& c : kScene)
            ASSERT_TRUE(m->addCasterBox(c));
        m->gatherBounds();
        CShadowMapper::CasterCallback collect = m->getCasterCollector(mode, &frame, uint32_t(kScene.size()));
        ASSERT_NE(collect, nullptr);
        const Matrix4 box = vxgl::casterBoxFromBounds(kScene[1]);
        // What the mode's fitting answers for the box on the bounds as they stand.
        float nearest = 0.0f;
        uint32_t taken = 0;
        if (mode == CShadowMapper::kFitDirectional) {
            vxgl::S_DIRECTIONAL_BOUNDS copy = m->directionalBounds();
            taken = vxgl::collectDirectionalCaster(&copy, m->getLightView(), box, &nearest);
        } else if (mode == CShadowMapper::kFitPoint) {
            vxgl::S_POINT_BOUNDS copy = m->pointBounds();
            taken = vxgl::collectPointCaster(&copy, m->getLightView(), box, true, &nearest);
        } else {
            vxgl::S_SPOT_BOUNDS copy = m->spotBounds();
            taken = vxgl::collectSpotCaster(&copy, m->getLightView(), box, true, &nearest);
        }
        ASSERT_EQ(taken, 1u);
        m->lastCasterDepthSlot()[0] = -12345.0f;
        ASSERT_EQ(collect(m, box), 1u);
        EXPECT_NE(nearest, -12345.0f);
        EXPECT_FLOAT_EQ(m->getLastCasterDepth(0), nearest);
        m->release();
    }

    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    vxgl::CDX11Texture* map = target(64, 64, kDepthCode);
    ASSERT_NE(map, nullptr);
    m->setRenderTarget(map, nullptr);
    feedFrame(m, kScene);
    ASSERT_TRUE(m->beginPass(m_device, 0));
    ASSERT_TRUE(m->beginPass(m_device, 0));
    EXPECT_EQ(m->getRefCount(), 3);
    m->endPass(m_device);
    EXPECT_EQ(m->getRefCount(), 2);
    m->setRenderTarget(nullptr, nullptr);
    m->release();
    EXPECT_EQ(m->getRefCount(), 1) << "the open pass still holds it";
    m->endPass(m_device); // frees it
}

// Shadow kinds 0 to 3 get the texel rows and the matrices only; kind 9 also the depth rows and the
// light size.
TEST_F(ShadowMapperTest, ReceiverRowsByShadowKind) {
    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    vxgl::CDX11Texture* map = target(64, 32, kDepthCode);
    ASSERT_NE(map, nullptr);
    m->setRenderTarget(map, nullptr);
    feedFrame(m, kScene);
    struct Case {
        int32_t kind;
        bool depthRows;
    };
    for (const Case& c : {Case{0, false}, Case{3, false}, Case{9, true}}) {
        ReceiverShader shader(c.kind, 0);
        clearGeneralDirty();
        m->setupReceiverShader(&shader);
        EXPECT_FLOAT_EQ(generalRow("scSM")[0], 1.0f / 64.0f) << c.kind;
        EXPECT_FLOAT_EQ(generalRow("scSM")[3], 32.0f) << c.kind;
        EXPECT_TRUE(m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_TRANSFORM)
                        ->isDirty(vxgl::CShaderStateManager::ROW_W2S));
        EXPECT_EQ(generalDirty("vS2LZ"), c.depthRows) << c.kind;
        EXPECT_EQ(generalDirty("fLSize"), c.depthRows) << c.kind;
        EXPECT_FALSE(generalDirty("vLPlane")) << c.kind;
    }
    EXPECT_FLOAT_EQ(generalRow("fLSize")[0], 0.003f);
    m->setRenderTarget(nullptr, nullptr);
    m->release();
}

// The disassembled push lines written since from.
std::vector<std::string> pushLines(const uint32_t* from, const uint32_t* to) {
    const std::vector<uint32_t> words(from, to);
    std::istringstream lines(testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
    std::vector<std::string> pushes;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("PUSH_RENDER_TARGETS", 0) == 0)
            pushes.push_back(line);
    return pushes;
}

// A colour map drawn with an extra target: a dirty face clears each entry alone (the map white,
// the extra target zero) and the set itself then clears no colour; a face that is no longer dirty
// is pushed once without a clear.
TEST_F(ShadowMapperTest, ColourMapWithExtraTargetsClearsEachEntryAlone) {
    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    vxgl::CDX11Texture* map = target(64, 64, kColorCode);
    vxgl::CDX11Texture* depth = target(64, 64, kDepthCode);
    vxgl::CDX11Texture* extra = target(64, 64, kColorCode);
    ASSERT_TRUE(map != nullptr && depth != nullptr && extra != nullptr);
    m->setRenderTarget(map, depth);
    ASSERT_FALSE(m->isDepthTarget());
    ASSERT_TRUE(m->setExtraTargets(&extra, 1, -1));
    feedFrame(m, kScene);
    ASSERT_EQ(m->getContentMask(), 1u);

    const uint32_t* from = cursor();
    ASSERT_TRUE(m->beginShadowPass(m_device, 0));
    std::vector<std::string> pushes = pushLines(from, cursor());
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_EQ(countSince(from, "POP_RENDER_TARGETS"), 2) << "each lone clear is popped again";
    const vxgl::S_RENDER_TARGET_SET* set = m_device->getRenderTargetSet();
    ASSERT_NE(set, nullptr);
    m->endShadowPass(m_device);
    EXPECT_FALSE(m_device->hasRenderTargets());

    // The recorded pushes as the context replays them: count | whole << 8 | clear flags << 16,
    // then the clear colour.
    std::vector<uint32_t> words(from, cursor());
    std::vector<std::pair<uint32_t, uint32_t>> recorded; // (clear flags, colour)
    for (size_t w = 0; w + 2 < words.size(); ++w)
        if ((words[w] & 0xFFFF) == vxgl::DLCMD_PUSH_RENDER_TARGETS && (words[w + 1] & 0xFF) <= 2 &&
            (words[w + 1] >> 8 & 0xFF) == 1)
            recorded.emplace_back(words[w + 1] >> 16 & 0xFF, words[w + 2]);
    ASSERT_GE(recorded.size(), 3u);
    EXPECT_EQ(recorded[0], std::make_pair(1u, 0xFFFFFFu)) << "the map clears to white alone";
    EXPECT_EQ(recorded[1], std::make_pair(1u, 0u)) << "the extra target clears to zero alone";
    EXPECT_EQ(recorded[2].first & vxgl::CLEAR_COLOR, 0u) << "the set clears no colour any more";
    EXPECT_NE(recorded[2].first & vxgl::CLEAR_DEPTH, 0u);

    // Drawn content keeps the face dirty; without casters it is cleared once more, then skipped.
    m->setRenderTarget(map, depth);
    ASSERT_TRUE(m->setExtraTargets(&extra, 1, -1));
    from = cursor();
    EXPECT_FALSE(m->beginShadowPass(m_device, 0));
    EXPECT_EQ(pushLines(from, cursor()).size(), 3u);
    from = cursor();
    EXPECT_FALSE(m->beginShadowPass(m_device, 0));
    EXPECT_TRUE(pushLines(from, cursor()).empty());
    m->setExtraTargets(nullptr, 0, -1);
    m->setRenderTarget(nullptr, nullptr);
    m->release();
}

// The auxiliary texture: made once (one mip, sampler low bits 5, nothing above bit 9), bound to
// pixel slot 15 directly and by a soft-shadow receiver (kind 8) whose sampler kind is 2 only; the
// soft-shadow receiver also gets its sample count and the light axis in the jitter row.
TEST_F(ShadowMapperTest, AuxiliaryTextureAndSoftShadowReceiver) {
    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    m->bindAuxiliaryTexture(m_device);
    EXPECT_EQ(m_device->getRecordCache().views[4][15], nullptr) << "nothing to bind yet";
    EXPECT_FALSE(m->createAuxiliaryTexture(nullptr));
    ASSERT_TRUE(m->createAuxiliaryTexture(m_device));
    vxgl::CDX11Texture* aux = m->getAuxiliaryTexture();
    ASSERT_NE(aux, nullptr);
    EXPECT_TRUE(m->createAuxiliaryTexture(m_device));
    EXPECT_EQ(m->getAuxiliaryTexture(), aux) << "an existing texture is kept";
    EXPECT_EQ(aux->getMipCount(), 1u);
    EXPECT_EQ(aux->getWidth(), aux->getHeight());
    EXPECT_EQ(aux->getSamplerWord() & 0xFu, 5u);
    EXPECT_EQ(aux->getSamplerWord() & 0xFC00u, 0u);

    vxgl::CDX11Texture* map = target(64, 64, kDepthCode);
    ASSERT_NE(map, nullptr);
    m->setRenderTarget(map, nullptr);
    feedFrame(m, kScene);
    struct Case {
        int32_t samplerKind;
        bool bound;
    };
    for (const Case& c : {Case{0, false}, Case{2, true}}) {
        m_device->setPixelTexture(15, nullptr);
        ReceiverShader shader(8, 0, c.samplerKind);
        shader.attach(m_device, m_manager);
        clearGeneralDirty();
        m->setupReceiverShader(&shader);
        EXPECT_EQ(m_device->getRecordCache().views[4][15] != nullptr, c.bound) << c.samplerKind;
        EXPECT_EQ(*reinterpret_cast<const int32_t*>(generalRow("nSSLoop")), 12);
        EXPECT_TRUE(generalDirty("vLPlane"));
    }
    // "jitter" = the light axis through the texture matrix (not the jittered kinds' radius row).
    Vector4 axis;
    Matrix4::transformVector4(&axis, CShadowMapper::textureMatrix(m->getViewProjection()), m->getLight().direction);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(generalRow("jitter")[i], axis[i]) << i;
    m_device->setPixelTexture(15, nullptr);
    m->setRenderTarget(nullptr, nullptr);
    m->release();
}

// A receiver applied again (its flag bit 10 set by the first apply) gets its rows uploaded at
// once: nothing is left dirty; a first apply leaves them for the shader's own commit.
TEST_F(ShadowMapperTest, ReappliedReceiverCommitsAtOnce) {
    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    vxgl::CDX11Texture* map = target(64, 32, kDepthCode);
    ASSERT_NE(map, nullptr);
    m->setRenderTarget(map, nullptr);
    feedFrame(m, kScene);
    ReceiverShader shader(9, 0);
    shader.attach(m_device, m_manager);
    for (bool reapplied : {false, true}) {
        shader.setFlags(reapplied ? shader.getFlags() | vxgl::CShader::FLAG_SHADOW_TEXTURES
                                  : shader.getFlags() & ~uint32_t(vxgl::CShader::FLAG_SHADOW_TEXTURES));
        clearGeneralDirty();
        m->setRenderTarget(map, nullptr); // new texel rows and depth rows to write
        m->setupReceiverShader(&shader);
        EXPECT_FLOAT_EQ(generalRow("fLSize")[0], 0.003f);
        EXPECT_EQ(generalDirty("fLSize") || generalDirty("scSM") || generalDirty("vS2LZ"), !reapplied) << reapplied;
    }
    m->setRenderTarget(nullptr, nullptr);
    m->release();
}

// The jitter volume: 32 cubed, four bytes a texel, two offsets per texel on the slice group's ring
// (radius squared within 0.125 of (7 - group + 0.5) / 8, never negative for the last group).
TEST_F(ShadowMapperTest, JitterVolumeHoldsRingOffsets) {
    CShadowMapper* m = CShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription());
    EXPECT_EQ(m->getJitterTexture(), nullptr);
    EXPECT_FALSE(m->createJitterTexture(nullptr));
    ASSERT_TRUE(m->createJitterTexture(m_device));
    vxgl::CDX11VolumeTexture* volume = m->getJitterVolume();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(m->getJitterTexture(), &volume->getData());
    EXPECT_EQ(volume->getWidth(), 32);
    EXPECT_EQ(volume->getDepth(), 32u);
    EXPECT_EQ(volume->getFormatCode(), 1u);
    EXPECT_EQ(volume->getSamplerWord() & ~0x03C0u, 0u);
    vxgl::S_VOLUME_PITCHES pitches{};
    void* memory = nullptr;
    volume->lock(pitches, &memory, 0, vxgl::S_VOLUME_ORIGIN{0, 0, 0}, 0);
    ASSERT_NE(memory, nullptr);
    const float quantum = 2.0f / 255.0f;
    for (uint32_t k = 0; k < 32; ++k) {
        const float ring = (float(7 - int32_t(k / 4)) + 0.5f) * 0.125f;
        const float lo = std::sqrt(std::max(ring - 0.125f, 0.0f)) - 2.0f * quantum;
        const float hi = std::sqrt(ring + 0.125f) + 2.0f * quantum;
        float sum = 0.0f;
        const uint8_t* slice = static_cast<const uint8_t*>(memory) + size_t(k) * pitches.depthPitch;
        for (uint32_t y = 0; y < 32; ++y) {
            const uint8_t* texel = slice + size_t(y) * pitches.rowPitch;
            for (uint32_t x = 0; x < 32; ++x, texel += 4) {
                for (int j = 0; j < 2; ++j) {
                    const float u = texel[2 * j] / 255.0f * 2.0f - 1.0f;
                    const float v = texel[2 * j + 1] / 255.0f * 2.0f - 1.0f;
                    const float r = std::sqrt(u * u + v * v);
                    ASSERT_GE(r, lo) << k;
                    ASSERT_LE(r, hi) << k;
                    sum += u;
                }
            }
        }
        // Random angles all round the circle: the offsets average out near zero.
        EXPECT_LT(std::fabs(sum / 2048.0f), 0.1f) << k;
    }
    volume->unlock(0);
    EXPECT_TRUE(m->createJitterTexture(m_device));
    EXPECT_EQ(m->getJitterVolume(), volume) << "an existing texture is kept";
    m->release();
}

TEST_F(ShadowMapperTest, AtlasLayoutsAndTextureRects) {
    CCascadeShadowMapper* m = CCascadeShadowMapper::create(&m_allocator);
    struct Layout {
        int32_t w, h;
        uint32_t cascades;
        vxgl::S_CASCADE_RECT expected[4];
    };
    const Layout layouts[] = {
        {4096, 1024, 4, {{1, 1, 1022, 1022}, {1025, 1, 1022, 1022}, {2049, 1, 1022, 1022}, {3073, 1, 1022, 1022}}},
        {2048, 2048, 4, {{1, 1, 1022, 1022}, {1025, 1, 1022, 1022}, {1, 1025, 1022, 1022}, {1025, 1025, 1022, 1022}}},
        {1024, 4096, 4, {{1, 1, 1022, 1022}, {1, 1025, 1022, 1022}, {1, 2049, 1022, 1022}, {1, 3073, 1022, 1022}}},
        {1024, 1024, 2, {{1, 1, 1022, 510}, {1, 513, 1022, 510}, {0, 0, 1, 1}, {0, 0, 1, 1}}},
    };
    const float splits[4] = {10, 30, 60, 100};
    for (const Layout& l : layouts) {
        m->setDefaultTargetSize(l.w, l.h);
        m->setCascades(l.cascades, splits);
        for (uint32_t i = 0; i < 4; ++i) {
            const vxgl::S_CASCADE_RECT& r = m->getCascadeRect(i);
            EXPECT_EQ(r.x, l.expected[i].x) << l.w << "x" << l.h << " cascade " << i;
            EXPECT_EQ(r.y, l.expected[i].y) << l.w << "x" << l.h << " cascade " << i;
            EXPECT_EQ(r.w, l.expected[i].w) << l.w << "x" << l.h << " cascade " << i;
            EXPECT_EQ(r.h, l.expected[i].h) << l.w << "x" << l.h << " cascade " << i;
        }
    }
    // A cell of 1022 inside a 1024 target spans the whole texture, offset by half a texel.
    m->setDefaultTargetSize(1024, 1024);
    m->setKeepRects(true);
    m->setCascadeRect(0, {1, 1, 1022, 1022});
    m->setCascades(1, splits);
    EXPECT_FLOAT_EQ(m->getCascadeUvRect(0)[0], 1.0f);
    EXPECT_FLOAT_EQ(m->getCascadeUvRect(0)[2], 0.5f / 1024.0f);

    // Count clamped to 1..4; splits never fall; kinds outside the table sample no cascade.
    const float falling[2] = {50, 20};
    m->setCascades(9, falling);
    EXPECT_EQ(m->getCascadeCount(), 4u);
    EXPECT_FLOAT_EQ(m->getPublication().splitDistances[1], 50.0f);
    EXPECT_FLOAT_EQ(m->getPublication().splitDistances[3], 50.0f);
    m->setCascades(0, falling);
    EXPECT_EQ(m->getCascadeCount(), 1u);
    EXPECT_EQ(CCascadeShadowMapper::cascadeCountForKind(8), 4u);
    EXPECT_EQ(CCascadeShadowMapper::cascadeCountForKind(19), 0u);
    EXPECT_EQ(CCascadeShadowMapper::cascadeCountForKind(20), 0u);
    EXPECT_EQ(CCascadeShadowMapper::cascadeCountForKind(-1), 0u);
    m->release();
}

TEST_F(ShadowMapperTest, SeparateTargetsOverlapTheirScissorsByOneRow) {
    CCascadeShadowMapper* m = CCascadeShadowMapper::create(&m_allocator);
    vxgl::CDX11Texture* maps[3] = {target(64, 64, kDepthCode), target(64, 64, kDepthCode), target(64, 64, kDepthCode)};
    ASSERT_NE(maps[2], nullptr);
    const float splits[3] = {10, 30, 80};
    m->setCascades(3, splits);
    ASSERT_TRUE(m->setRenderTargets(maps, nullptr, 3));
    feedFrame(m, kScene);
    ASSERT_EQ(m->getContentMask(), 7u) << "every cascade sees the ground";
    const vxgl::S_SURFACE_VIEWPORT expected[3] = {{1, 1, 62, 63}, {1, 0, 62, 64}, {1, 0, 62, 63}};
    for (int32_t a = 0; a < 3; ++a) {
        ASSERT_TRUE(m->beginShadowPass(m_device, a));
        const vxgl::S_SURFACE_VIEWPORT& s = m_device->getRenderTargetSet()->scissors[0];
        EXPECT_EQ(s.x, expected[a].x) << a;
        EXPECT_EQ(s.y, expected[a].y) << a;
        EXPECT_EQ(s.width, expected[a].width) << a;
        EXPECT_EQ(s.height, expected[a].height) << a;
        m->endShadowPass(m_device);
    }
    vxgl::CDX11Texture* none[3] = {};
    m->setRenderTargets(none, nullptr, 3);
    m->release();
}

// A face whose pass drew nothing holds only its clear, and a frame with nothing for it may leave
// its pass out; not so for the cascades of one atlas, which is cleared as a whole by the first.
TEST_F(ShadowMapperTest, AFaceThatDrewNothingHoldsOnlyItsClear) {
    CCascadeShadowMapper* m = CCascadeShadowMapper::create(&m_allocator);
    vxgl::CDX11Texture* maps[2] = {target(64, 64, kDepthCode), target(64, 64, kDepthCode)};
    ASSERT_NE(maps[1], nullptr);
    const float splits[2] = {10, 80};
    m->setCascades(2, splits);
    ASSERT_TRUE(m->setRenderTargets(maps, nullptr, 2));
    feedFrame(m, kScene);
    ASSERT_EQ(m->getContentMask(), 3u);
    EXPECT_FALSE(m->holdsOnlyItsClear(1)) << "bound, not yet cleared";
    for (int32_t a = 0; a < 2; ++a) {
        ASSERT_TRUE(m->beginShadowPass(m_device, a));
        m->endShadowPass(m_device);
    }
    EXPECT_FALSE(m->holdsOnlyItsClear(1)) << "a face with casters may hold their draws";
    m->noteFaceDrewNothing(1);
    EXPECT_TRUE(m->holdsOnlyItsClear(1));
    EXPECT_FALSE(m->holdsOnlyItsClear(0));
    EXPECT_FALSE(m->holdsOnlyItsClear(2)) << "beyond the cascade count";
    // Its casters' next pass opens it again, and it may hold their draws after.
    ASSERT_TRUE(m->beginShadowPass(m_device, 1));
    m->endShadowPass(m_device);
    EXPECT_FALSE(m->holdsOnlyItsClear(1));

    // One atlas: no cascade clears apart from the others.
    ASSERT_TRUE(m->setRenderTarget(maps[0], nullptr));
    feedFrame(m, kScene);
    for (int32_t a = 0; a < 2; ++a)
        if (m->beginShadowPass(m_device, a))
            m->endShadowPass(m_device);
    m->noteFaceDrewNothing(1);
    EXPECT_FALSE(m->holdsOnlyItsClear(1));
    m->setRenderTarget(nullptr, nullptr);
    m->release();
}

// Casters only in cascades 0 and 2: the atlas is laid out for two cells, cascade 1 gets no space
// and publishes the zero matrix.
TEST_F(ShadowMapperTest, CascadesWithoutCastersTakeNoAtlasSpace) {
    CCascadeShadowMapper* m = CCascadeShadowMapper::create(&m_allocator);
    m->setDefaultTargetSize(2048, 1024);
    const float splits[3] = {10, 30, 80};
    m->setCascades(3, splits);
    VectorFrame frame(1 << 16);
    vxgl::S_SHADOW_LIGHT light{};
    light.direction = Vector4(0.0f, -1.0f, 0.1f, 0.0f);
    const std::vector<vxgl::S_CASTER_BOUNDS> receivers = {bounds(Vector4(-40, -1, -40, 1), Vector4(40, 0, 60, 1))};
    ASSERT_TRUE(m->beginCasterFrame(&frame, 1, m_camera, light));
    m->addCasterBox(receivers[0]);
    m->gatherBounds();
    ASSERT_EQ(m->getEnabledMask(), 7u);
    ASSERT_TRUE(m->beginCascadeCollection(&frame, 2));
    // A small caster near the eye lies in cascade 0; one far away only in cascade 2.
    const uint32_t nearHit = m->collectCaster(bounds(Vector4(-0.5f, 0, -22, 1), Vector4(0.5f, 1, -21, 1)));
    const uint32_t farHit = m->collectCaster(bounds(Vector4(-1, 0, 40, 1), Vector4(1, 2, 42, 1)));
    EXPECT_EQ(nearHit, 1u);
    EXPECT_EQ(farHit, 4u);
    m->computeMatrices();
    ASSERT_EQ(m->getContentMask(), 5u);
    EXPECT_EQ(m->getCascadeRect(0).w, 1022);
    EXPECT_EQ(m->getCascadeRect(2).x, 1025);
    EXPECT_EQ(m->getCascadeRect(1).w, 1);
    EXPECT_EQ(m->getCascadeRect(1).x, 0);
    EXPECT_FLOAT_EQ(m->getCascadeUvRect(2)[2], 1024.0f / 2048.0f + 0.5f / 2048.0f);
    const Matrix4 empty = m->getCascadeMatrix(1);
    EXPECT_TRUE(Matrix4::isEqual(empty, vxgl::shadowSentinelMatrix()));
    EXPECT_FALSE(Matrix4::isEqual(m->getCascadeMatrix(2), vxgl::shadowSentinelMatrix()));
    m->release();
}

// End to end: boxes on a plane under a directional light, two cascades into separate targets;
// casters are drawn into both and receivers get the cascades' rows.
TEST_F(ShadowMapperTest, TwoCascadesEndToEnd) {
    CCascadeShadowMapper* m = CCascadeShadowMapper::create(&m_allocator);
    m->setSinglePush(true);
    m->setAlphaThreshold(100.0f / 255.0f);
    vxgl::CDX11Texture* maps[2] = {target(64, 64, kDepthCode), target(64, 64, kDepthCode)};
    ASSERT_NE(maps[1], nullptr);
    const float splits[2] = {20, 80};
    m->setCascades(2, splits);
    ASSERT_TRUE(m->setRenderTargets(maps, nullptr, 2));
    EXPECT_FALSE(m->isSinglePush()) << "separate targets push one by one";
    feedFrame(m, kScene);
    ASSERT_EQ(m->getContentMask(), 3u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(m->getCascadeBounds(i).hasCasters, 1);
    const uint32_t* from = cursor();
    for (int32_t a = 0; a < 2; ++a) {
        ASSERT_TRUE(m->beginShadowPass(m_device, a));
        EXPECT_EQ(m->getCurrentCascadeIndex(), a);
        const auto& cache = m_device->getRecordCache();
        EXPECT_TRUE(cache.depthBias);
        EXPECT_EQ(cache.alphaReference, 100u);
        m->endShadowPass(m_device);
    }
    EXPECT_EQ(countSince(from, "PUSH_RENDER_TARGETS"), 2);
    EXPECT_EQ(countSince(from, "POP_RENDER_TARGETS"), 2);
    EXPECT_FALSE(m_device->getRecordCache().depthBias) << "the pass state is restored";

    clearGeneralDirty();
    m->setupReceiverShader(nullptr);
    EXPECT_FLOAT_EQ(generalRow("scSMD")[0], 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(generalRow("scSMD")[7], 64.0f);
    EXPECT_FLOAT_EQ(generalRow("scSM2D")[4], -1.5f / 64.0f);
    EXPECT_FALSE(generalDirty("vSMOf")) << "a shader without a receiver record gets no cascade offsets";
    vxgl::CShaderParamBlock* transform = m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_TRANSFORM);
    EXPECT_TRUE(transform->isDirty(vxgl::CShaderStateManager::ROW_W2S));
    // The published texture matrix of cascade 1 maps a point of the ground into [0, 1]^2.
    const float* w2s = reinterpret_cast<const float*>(transform->row(vxgl::CShaderStateManager::ROW_W2S).elements());
    Matrix4 t1;
    std::copy_n(w2s + 16, 16, t1.raw());
    Vector4 p;
    Matrix4::transformVector4(&p, t1, Vector4(0, 0, 30, 1));
    EXPECT_GE(p[0] / p[3], 0.0f);
    EXPECT_LE(p[0] / p[3], 1.0f);
    EXPECT_GE(p[1] / p[3], 0.0f);
    EXPECT_LE(p[1] / p[3], 1.0f);
    vxgl::CDX11Texture* none[2] = {};
    m->setRenderTargets(none, nullptr, 2);
    m->release();
}

// A cascaded soft-shadow receiver (kind 8) gets the sample count and, for sampler kind 2, the
// auxiliary texture at pixel slot 15, as the single mapper's does; the fit publishes the lookup
// rows: cascade 0's shadow-map coordinates back to the view depth beyond split 0, and the
// splits' distances from split 0.
TEST_F(ShadowMapperTest, CascadedSoftShadowReceiverAndTheLookupRows) {
    CCascadeShadowMapper* m = CCascadeShadowMapper::create(&m_allocator);
    vxgl::CDX11Texture* maps[2] = {target(64, 64, kDepthCode), target(64, 64, kDepthCode)};
    ASSERT_NE(maps[1], nullptr);
    const float splits[3] = {20, 50, 80};
    m->setCascades(3, splits);
    ASSERT_TRUE(m->setRenderTargets(maps, nullptr, 2));
    ASSERT_TRUE(m->createAuxiliaryTexture(m_device));
    feedFrame(m, kScene);
    const float* difference = m->getPublication().lookup[1].raw();
    EXPECT_FLOAT_EQ(difference[0], 30.0f);
    EXPECT_FLOAT_EQ(difference[1], 60.0f);
    // A ground point seen through cascade 0's texture matrix comes back as its view depth - 20.
    const Vector4 ground(0, 0, -15, 1);
    Vector4 s;
    Matrix4::transformVector4(&s, CShadowMapper::textureMatrix(m->getCascadeMatrix(0)), ground);
    Vector4 viewPoint;
    Matrix4::transformVector4(&viewPoint, m_camera.view, ground);
    const Vector4& row = m->getPublication().lookup[0];
    const float back = s[0] / s[3] * row[0] + s[1] / s[3] * row[1] + s[2] / s[3] * row[2] + row[3];
    EXPECT_NEAR(back, viewPoint[2] - 20.0f, 1e-2f);

    for (const int32_t samplerKind : {0, 2}) {
        m_device->setPixelTexture(15, nullptr);
        ReceiverShader shader(8, 0, samplerKind);
        shader.attach(m_device, m_manager);
        clearGeneralDirty();
        m->setupReceiverShader(&shader);
        EXPECT_EQ(m_device->getRecordCache().views[4][15] != nullptr, samplerKind == 2) << samplerKind;
        EXPECT_EQ(*reinterpret_cast<const int32_t*>(generalRow("nSSLoop")), 12) << samplerKind;
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(generalRow("vS2VZ")[k], row[k]) << k;
    }
    m_device->setPixelTexture(15, nullptr);
    vxgl::CDX11Texture* none[2] = {};
    m->setRenderTargets(none, nullptr, 2);
    m->release();
}

// ---- light-space perspective, cube and cascaded light-space perspective mappers ----

// The slanted light as a unit vector, as the warp's angle test and light space take it.
vxgl::S_SHADOW_LIGHT sunLight(float x = 0.3f) {
    vxgl::S_SHADOW_LIGHT light{};
    const float inv = 1.0f / std::sqrt(x * x + 1.0f + 0.04f);
    light.direction = Vector4(x * inv, -inv, 0.2f * inv, 0.0f);
    return light;
}

// The light along the view takes the uniform path and its AABB collector; a slanted light the warp
// and a point collector with room for 48 points per caster, which a dry frame cannot give.
TEST_F(ShadowMapperTest, LspMapperPicksItsPathByTheAngleToTheLight) {
    auto* m = static_cast<CLSPShadowMapper*>(
        CLSPShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription()));
    const Vector4 view(0.0f, -4.0f / std::sqrt(916.0f), 30.0f / std::sqrt(916.0f), 0.0f);
    struct Case {
        Vector4 direction;
        uint8_t collectorKind;
        bool warped;
    };
    const Vector4 slanted = sunLight().direction;
    for (const Case& c : {Case{view, 0, false}, Case{slanted, 0, true}, Case{slanted, 2, true}}) {
        m->lspSettings().collectorKind = c.collectorKind;
        VectorFrame frame(1 << 18);
        vxgl::S_SHADOW_LIGHT light{};
        light.direction = c.direction;
        ASSERT_TRUE(m->beginCasterFrame(&frame, uint32_t(kScene.size()), m_camera, light));
        for (const auto& b : kScene)
            m->addCasterBox(b);
        m->gatherBounds();
        EXPECT_EQ(m->isWarped(), c.warped);
        ASSERT_TRUE(m->beginCascadeCollection(&frame, uint32_t(kScene.size())));
        const vxgl::S_LSP_STATE& state = m->lspState();
        if (c.warped) {
            EXPECT_EQ(state.casterPointCapacity, 48u * kScene.size());
            EXPECT_EQ(reinterpret_cast<uintptr_t>(state.casterPoints) & 15u, 0u);
        }
        uint32_t hits = 0;
        for (const auto& b : kScene)
            hits += m->collectCaster(b);
        EXPECT_GE(hits, 1u);
        EXPECT_EQ(state.casterPointCount > 0, c.warped) << "only the warped collectors keep points";
        m->computeMatrices();
        EXPECT_EQ(m->getContentMask(), 1u);
        // A point on top of the box under the camera lands inside the map.
        Vector4 p;
        Matrix4::transformVector4(&p, m->getViewProjection(), Vector4(3, 4, 1, 1));
        EXPECT_LE(std::fabs(p[0] / p[3]), 1.0001f);
        EXPECT_LE(std::fabs(p[1] / p[3]), 1.0001f);
    }
    // A frame allocator that cannot hold the points gives no collector.
    VectorFrame dry(kScene.size() * sizeof(Matrix4) + 64);
    const vxgl::S_SHADOW_LIGHT light = sunLight();
    ASSERT_TRUE(m->beginCasterFrame(&dry, uint32_t(kScene.size()), m_camera, light));
    for (const auto& b : kScene)
        m->addCasterBox(b);
    m->gatherBounds();
    EXPECT_FALSE(m->beginCascadeCollection(&dry, uint32_t(kScene.size())));
    m->setFitMode(CShadowMapper::kFitPoint);
    EXPECT_FALSE(m->resetBounds()) << "only a directional frame";
    m->release();
}

// The point light between the two boxes of the scene, fed as a point-light frame.
vxgl::S_SHADOW_LIGHT pointLight() {
    vxgl::S_SHADOW_LIGHT light{};
    light.position = Vector4(0.0f, 3.0f, 1.0f, 1.0f);
    light.rangeSquared = 30.0f * 30.0f;
    return light;
}

// A colour cube shares one depth target between its faces: it is cleared again before each face
// drawn after another; the one-pass draw publishes the six face matrices and their content bits.
TEST_F(ShadowMapperTest, CubeFacesShareTheirDepthAndDrawInOnePass) {
    auto* m = static_cast<CCubeShadowMapper*>(
        CCubeShadowMapper::create(&m_allocator, vxgl::getCubeShadowMapParameterDescription()));
    vxgl::CDX11CubeTexture* cube = keep(m_device->createCubeRenderTarget(32, 0, 1, kColorCode, 0, 0));
    vxgl::CDX11Texture* depth = target(32, 32, kDepthCode);
    ASSERT_TRUE(cube != nullptr && depth != nullptr);
    EXPECT_FALSE(m->setRenderTarget(depth, nullptr)) << "a cube binds only as a cube";
    ASSERT_TRUE(m->setCubeTarget(cube, depth));
    EXPECT_FALSE(m->isDepthTarget());
    EXPECT_EQ(m->getDirtyMask(), 0x1000003Fu);
    const vxgl::S_SHADOW_LIGHT light = pointLight();
    feedFrame(m, kScene, &light, CShadowMapper::kFitPoint);
    const uint32_t content = m->getContentMask();
    ASSERT_EQ(content & 3u, 3u) << "the box on +x and the box on -x";

    const uint32_t* from = cursor();
    for (int32_t face = 0; face < 2; ++face) {
        ASSERT_TRUE(m->beginShadowPass(m_device, face));
        const float* w2p = reinterpret_cast<const float*>(m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_TRANSFORM)
                                                              ->row(vxgl::CShaderStateManager::ROW_W2P)
                                                              .elements());
        EXPECT_TRUE(std::equal(w2p, w2p + 16, m->getFaceViewProjection(uint32_t(face)).raw())) << face;
        m->endShadowPass(m_device);
    }
    std::vector<uint32_t> words(from, cursor());
    std::vector<uint32_t> clears;
    for (size_t w = 0; w + 1 < words.size(); ++w)
        if ((words[w] & 0xFFFF) == vxgl::DLCMD_PUSH_RENDER_TARGETS && (words[w + 1] & 0xFF) == 1)
            clears.push_back(words[w + 1] >> 16 & 0xFF);
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_NE(clears[1] & vxgl::CLEAR_DEPTH, 0u) << "the shared depth is cleared before face 1";
    EXPECT_NE(m->getDirtyMask() & CCubeShadowMapper::kCompanionDirty, 0u);

    // Receivers: the cube's width on both axes and the light rows.
    clearGeneralDirty();
    m->setupReceiverShader(nullptr);
    EXPECT_FLOAT_EQ(generalRow("scSM")[1], 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(generalRow("scSM")[3], 32.0f);
    const float* cubeRows = generalRow("vCbW2S");
    EXPECT_FLOAT_EQ(cubeRows[0], -light.position[0]);
    EXPECT_FLOAT_EQ(cubeRows[1], -light.position[1]);
    EXPECT_GT(cubeRows[3], 0.0f);
    EXPECT_FLOAT_EQ(cubeRows[4], m->getDepthParams()[0]);

    // All faces in one pass into a depth cube.
    vxgl::CDX11CubeTexture* depthCube = keep(m_device->createCubeRenderTarget(32, 0, 1, kDepthCode, 0, 0));
    ASSERT_NE(depthCube, nullptr);
    ASSERT_TRUE(m->setCubeTarget(depthCube, nullptr));
    ASSERT_TRUE(m->isDepthTarget());
    feedFrame(m, kScene, &light, CShadowMapper::kFitPoint);
    ASSERT_TRUE(m->beginShadowPass(m_device, CCubeShadowMapper::kAllFaces));
    EXPECT_TRUE(m_device->getRecordCache().depthBias);
    const vxgl::CShaderParamBlock* table = m->getParameterTable();
    const float* matrices = reinterpret_cast<const float*>(table->row(2).elements());
    for (uint32_t f = 0; f < 6; ++f)
        EXPECT_TRUE(std::equal(matrices + 16 * f, matrices + 16 * f + 16, m->getFaceViewProjection(f).raw())) << f;
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(table->row(3).elements()), int32_t(m->getContentMask()));
    EXPECT_FLOAT_EQ(biasRow(*m)[2], m->getDepthParams()[0]) << "the depth scale replaces the bias row's z";
    m->endShadowPass(m_device);
    EXPECT_FALSE(m_device->getRecordCache().depthBias);
    EXPECT_FALSE(m->beginShadowPass(m_device, 6));
    m->setCubeTarget(nullptr, nullptr);
    m->release();
}

TEST_F(ShadowMapperTest, CascadeLspAtlasRowsFollowTheNeighboursContent) {
    auto* m = static_cast<CCascadeLSPShadowMapper*>(
        CCascadeLSPShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription()));
    vxgl::CDX11Texture* atlas = target(2048, 512, kDepthCode);
    ASSERT_NE(atlas, nullptr);
    const float splits[3] = {10, 30, 80};
    m->setCascades(3, splits);
    ASSERT_TRUE(m->setRenderTarget(atlas, nullptr));
    for (uint32_t i = 0; i < 3; ++i) {
        const vxgl::S_CASCADE_RECT& r = m->getCascadeRect(i);
        EXPECT_EQ(r.x, 1 + 682 * int32_t(i));
        EXPECT_EQ(r.y, 1);
        EXPECT_EQ(r.w, 680);
        EXPECT_EQ(r.h, 510);
    }
    const vxgl::S_SHADOW_LIGHT sun = sunLight();
    feedFrame(m, kScene, &sun);
    EXPECT_TRUE(m->isWarped());
    ASSERT_EQ(m->getContentMask(), 7u) << "the ground casts into every cascade";
    EXPECT_FLOAT_EQ(m->getViewBlock().nearPlane, m_camera.nearPlane) << "restored after the preparation";
    EXPECT_FLOAT_EQ(m->getViewBlock().farPlane, m_camera.farPlane);
    // Each pass's viewport: a neighbour with content takes the shared row; the texture-space
    // rectangle covers exactly that viewport.
    struct Rows {
        int32_t y, height;
    };
    const Rows expected[3] = {{1, 511}, {1, 510}, {0, 511}};
    for (int32_t a = 0; a < 3; ++a) {
        ASSERT_TRUE(m->beginShadowPass(m_device, a));
        const vxgl::S_VIEWPORT v = m_device->getViewport();
        EXPECT_EQ(v.x, 682 * a) << a;
        EXPECT_EQ(v.width, 682) << a;
        EXPECT_EQ(v.y, expected[a].y) << a;
        EXPECT_EQ(v.height, expected[a].height) << a;
        const Vector4& uv = m->getCascadeUvRect(uint32_t(a));
        EXPECT_FLOAT_EQ(uv[0] * 2048.0f, float(v.width)) << a;
        EXPECT_FLOAT_EQ(uv[1] * 512.0f, float(v.height)) << a;
        EXPECT_FLOAT_EQ(uv[2] * 2048.0f, float(v.x)) << a;
        EXPECT_FLOAT_EQ(uv[3] * 512.0f, float(v.y)) << a;
        EXPECT_EQ(m_device->getRecordCache().alphaFunc, 4u);
        m->endShadowPass(m_device);
    }
    EXPECT_FALSE(m_device->getRecordCache().depthBias);

    // Shadow kind 9 gets depth rows recomputed for the new matrices after every frame.
    ReceiverShader shader(9, 7);
    std::vector<float> previous;
    for (float x : {0.3f, -0.5f}) {
        const vxgl::S_SHADOW_LIGHT light = sunLight(x);
        feedFrame(m, kScene, &light);
        m->setupReceiverShader(&shader);
        const float* rows = generalRow("vS2LZ");
        for (uint32_t i = 0; i < 3; ++i) {
            Vector4 expect[2] = {};
            m->computeDepthToLightZ(expect, CShadowMapper::textureMatrix(m->getCascadeMatrix(i)));
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(rows[8 * i + k], expect[0][k]) << i;
                EXPECT_FLOAT_EQ(rows[8 * i + 4 + k], expect[1][k]) << i;
            }
        }
        std::vector<float> now(rows, rows + 24);
        EXPECT_NE(now, previous);
        previous = now;
    }
    m->setRenderTarget(nullptr, nullptr);
    m->release();
}

// Separate targets: every cascade after the first grows its scissor by a row, every cascade before
// the last by one more row upward; the colour write of a depth map is off during the pass.
TEST_F(ShadowMapperTest, CascadeLspSeparateTargetScissors) {
    auto* m = static_cast<CCascadeLSPShadowMapper*>(
        CCascadeLSPShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription()));
    vxgl::CDX11Texture* maps[3] = {target(64, 64, kDepthCode), target(64, 64, kDepthCode), target(64, 64, kDepthCode)};
    ASSERT_NE(maps[2], nullptr);
    const float splits[3] = {10, 30, 80};
    m->setCascades(3, splits);
    ASSERT_TRUE(m->setRenderTargets(maps, nullptr, 3));
    EXPECT_FALSE(m->setRenderTargetSlice(maps[0], 0, nullptr));
    const vxgl::S_SHADOW_LIGHT sun = sunLight();
    feedFrame(m, kScene, &sun);
    ASSERT_EQ(m->getContentMask(), 7u);
    const vxgl::S_SURFACE_VIEWPORT expected[3] = {{1, 0, 62, 63}, {1, 0, 62, 64}, {1, 1, 62, 63}};
    for (int32_t a = 0; a < 3; ++a) {
        ASSERT_TRUE(m->beginShadowPass(m_device, a));
        const vxgl::S_SURFACE_VIEWPORT& sc = m_device->getRenderTargetSet()->scissors[0];
        EXPECT_EQ(sc.x, expected[a].x) << a;
        EXPECT_EQ(sc.y, expected[a].y) << a;
        EXPECT_EQ(sc.width, expected[a].width) << a;
        EXPECT_EQ(sc.height, expected[a].height) << a;
        EXPECT_EQ(m_device->getRecordCache().writeMask[0] & 0xFu, 0u) << a;
        m->endShadowPass(m_device);
        EXPECT_EQ(m->getCurrentCascadeIndex(), a) << "the cascade stays current after its pass";
    }
    vxgl::CDX11Texture* none[3] = {};
    m->setRenderTargets(none, nullptr, 3);
    m->release();
}

// Cascade 0's matrix answers even without content; an empty warped slice is never enabled; the
// lookup turns cascade 0's map coordinates into the view depth beyond split 0.
TEST_F(ShadowMapperTest, CascadeLspMatricesAndLookup) {
    auto* m = static_cast<CCascadeLSPShadowMapper*>(
        CCascadeLSPShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription()));
    m->setDefaultTargetSize(1024, 512);
    const float splits[3] = {10, 5, 80};
    m->setCascades(3, splits);
    VectorFrame frame(1 << 18);
    const vxgl::S_SHADOW_LIGHT light = sunLight();
    ASSERT_TRUE(m->beginCasterFrame(&frame, 1, m_camera, light));
    m->addCasterBox(kScene[0]);
    m->gatherBounds();
    ASSERT_TRUE(m->isWarped());
    EXPECT_EQ(m->getEnabledMask(), 5u) << "split 1 is not beyond split 0";
    ASSERT_TRUE(m->beginCascadeCollection(&frame, 1));
    m->computeMatrices();
    EXPECT_EQ(m->getContentMask(), 0u);
    EXPECT_TRUE(Matrix4::isEqual(m->getCascadeMatrix(0), m->getPublication().viewProjections[0]));
    EXPECT_TRUE(Matrix4::isEqual(m->getCascadeMatrix(2), vxgl::shadowSentinelMatrix()));

    feedFrame(m, kScene, &light);
    ASSERT_NE(m->getContentMask() & 1u, 0u);
    const vxgl::S_CASCADE_PUBLICATION& pub = m->getPublication();
    EXPECT_FLOAT_EQ(pub.lookup[1][0], 0.0f);
    EXPECT_FLOAT_EQ(pub.lookup[1][1], 70.0f);
    // A point of the ground near the camera: its map coordinates of cascade 0 give back its view
    // depth (along the camera's forward axis) beyond split 0.
    const Vector4 p(0.5f, 0.0f, -24.0f, 1.0f);
    Vector4 t;
    Matrix4::transformVector4(&t, CShadowMapper::textureMatrix(pub.viewProjections[0]), p);
    const float lookup = pub.lookup[0][0] * t[0] + pub.lookup[0][1] * t[1] + pub.lookup[0][2] * t[2] +
                         pub.lookup[0][3] * t[3];
    const Vector4 forward(0.0f, -4.0f / std::sqrt(916.0f), 30.0f / std::sqrt(916.0f), 0.0f);
    const float depth = (p[0] - 0.0f) * forward[0] + (p[1] - 4.0f) * forward[1] + (p[2] + 30.0f) * forward[2];
    EXPECT_NEAR(lookup, depth - 10.0f, 1e-2f);
    m->release();
}

// End to end: a point light's cube and a cascaded light-space perspective light over the same
// boxes on a plane, drawn as recorded passes, then the receiver rows.
TEST_F(ShadowMapperTest, CubeAndCascadedLspEndToEnd) {
    auto* cube = static_cast<CCubeShadowMapper*>(
        CCubeShadowMapper::create(&m_allocator, vxgl::getCubeShadowMapParameterDescription()));
    vxgl::CDX11CubeTexture* cubeMap = keep(m_device->createCubeRenderTarget(64, 0, 1, kDepthCode, 0, 0));
    ASSERT_NE(cubeMap, nullptr);
    cube->setCubeTarget(cubeMap, nullptr);
    const vxgl::S_SHADOW_LIGHT point = pointLight();
    feedFrame(cube, kScene, &point, CShadowMapper::kFitPoint);
    const uint32_t faces = cube->getContentMask();
    ASSERT_NE(faces, 0u);
    const uint32_t* from = cursor();
    int drawn = 0;
    for (int32_t f = 0; f < 6; ++f) {
        if (cube->beginPass(m_device, f)) {
            ++drawn;
            cube->endPass(m_device);
        }
    }
    EXPECT_EQ(drawn, __builtin_popcount(faces));
    EXPECT_EQ(countSince(from, "PUSH_RENDER_TARGETS"), 6) << "faces without casters are cleared once";
    EXPECT_EQ(countSince(from, "POP_RENDER_TARGETS"), 6);
    from = cursor();
    for (int32_t f = 0; f < 6; ++f) {
        if (((faces >> f) & 1u) == 0) {
            EXPECT_FALSE(cube->beginPass(m_device, f));
        }
    }
    EXPECT_EQ(countSince(from, "PUSH_RENDER_TARGETS"), 0) << "and then skipped";
    clearGeneralDirty();
    cube->setupReceiverShader(nullptr);
    EXPECT_TRUE(generalDirty("vCbW2S"));
    // The distance rows: |xyz| + w of a world point is its light distance normalised.
    const float* rows = generalRow("vCbW2S");
    const Vector4 ground(3.0f, 0.0f, 4.0f, 1.0f);
    const float d = std::sqrt(std::pow(ground[0] + rows[0], 2.0f) + std::pow(ground[1] + rows[1], 2.0f) +
                              std::pow(ground[2] + rows[2], 2.0f));
    const float normalised = d * rows[3] + rows[4];
    EXPECT_GT(normalised, 0.0f);
    EXPECT_LT(normalised, 1.0f);

    auto* sun = static_cast<CCascadeLSPShadowMapper*>(
        CCascadeLSPShadowMapper::create(&m_allocator, vxgl::getShadowMapParameterDescription()));
    vxgl::CDX11Texture* atlas = target(256, 128, kDepthCode);
    ASSERT_NE(atlas, nullptr);
    const float splits[2] = {20, 80};
    sun->setCascades(2, splits);
    sun->setRenderTarget(atlas, nullptr);
    const vxgl::S_SHADOW_LIGHT light = sunLight();
    feedFrame(sun, kScene, &light);
    ASSERT_EQ(sun->getContentMask(), 3u);
    from = cursor();
    for (int32_t a = 0; a < 2; ++a) {
        ASSERT_TRUE(sun->beginPass(m_device, a));
        sun->endPass(m_device);
    }
    EXPECT_EQ(countSince(from, "PUSH_RENDER_TARGETS"), 2);
    ReceiverShader shader(2, 6);
    clearGeneralDirty();
    sun->setupReceiverShader(&shader);
    EXPECT_TRUE(generalDirty("vSMOf"));
    EXPECT_FLOAT_EQ(generalRow("vSMOf")[4], sun->getCascadeUvRect(1)[0]);
    // The shadow of the box's top corner on the ground, seen through cascade 1's texture matrix,
    // lands inside the map with the corner itself nearer the light.
    vxgl::CShaderParamBlock* transform = m_manager->getBlock(vxgl::CShaderStateManager::BLOCK_TRANSFORM);
    const float* w2s = reinterpret_cast<const float*>(transform->row(vxgl::CShaderStateManager::ROW_W2S).elements());
    Matrix4 t1;
    std::copy_n(w2s + 16, 16, t1.raw());
    const Vector4 corner(3.0f, 4.0f, 1.0f, 1.0f);
    const Vector4 shadow(3.0f + 4.0f * 0.3f, 0.0f, 1.0f + 4.0f * 0.2f, 1.0f);
    // Both lie beyond split 0, in cascade 1.
    Vector4 c;
    Vector4 s;
    Matrix4::transformVector4(&c, t1, corner);
    Matrix4::transformVector4(&s, t1, shadow);
    EXPECT_NEAR(c[0] / c[3], s[0] / s[3], 1e-3f);
    EXPECT_NEAR(c[1] / c[3], s[1] / s[3], 1e-3f);
    EXPECT_GE(s[0] / s[3], 0.0f);
    EXPECT_LE(s[0] / s[3], 1.0f);
    EXPECT_GE(s[1] / s[3], 0.0f);
    EXPECT_LE(s[1] / s[3], 1.0f);
    EXPECT_LT(c[2] / c[3], s[2] / s[3]);
    cube->setCubeTarget(nullptr, nullptr);
    cube->release();
    sun->setRenderTarget(nullptr, nullptr);
    sun->release();
}

} // namespace shadow_mapper_test
