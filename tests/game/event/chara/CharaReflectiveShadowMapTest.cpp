// The light propagation's reflective shadow map drawn for real on the Vulkan executor: a demo
// lantern placed as a field object and the demo figure built as a character stand under the main
// light in front of the camera; one frame of the light propagation manager draws them with the
// demo set's reflective-shadow-map shaders ("RsmObject" for the object, "RsmChara", placed by the
// bones, for the figure) in the slots their shadow entries name, after the frame's scene pass has
// taken the camera and the lights, and the map's three targets are read back: the flux, the normal on the light's side and the presence where the light sees a
// caster, the clear everywhere else; the flux follows the object's model colour.
#include "DemoDataSet.h"
#include "DemoTables.h"
#include "PackArchiveTestSupport.h"

#include "ambrix/env/EnvData.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/render/FrameStack.h"
#include "ambrix/render/LPVManager.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/resource/ResourceLoader.h"
#include "event/chara/Chara.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/ReflectiveShadowMapShader.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The demo shader table's slots of the shadow-map rows the figure's and the lantern's shadow
// entries name (the characters' row, and the placed objects' row for casters without cut-outs).
constexpr uint32_t kCharaShadowSlot = 48;
constexpr uint32_t kObjectShadowSlot = 51;
constexpr uint32_t kSize = ambrix::LPVManager::kRsmSize;
// The main light travels down and away from the camera; towards it is the other way.
constexpr float kToLight[3] = {0.0f, 1.0f, 0.3f};

// The bytes of a shader file the demo set writes (its stored name ends in the file's name).
std::vector<uint8_t> demoShaderFile(const std::string& file) {
    demodata::DemoDataSet set;
    demodata::writeDemoShaderFiles(set);
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        const std::string& name = entry.input.name;
        if (name.size() >= file.size() && name.compare(name.size() - file.size(), file.size(), file) == 0)
            return entry.input.data;
    }
    return {};
}

// One texel of a read-back target: its four channels as floats.
struct Texel {
    float c[4];
};

float halfToFloat(uint16_t h) {
    const uint32_t sign = uint32_t(h >> 15) << 31, exponent = (h >> 10) & 31, mantissa = h & 1023;
    if (exponent == 0)
        return std::ldexp(float(mantissa), -24) * (sign ? -1.0f : 1.0f);
    if (exponent == 31)
        return sign ? -INFINITY : INFINITY;
    const uint32_t bits = sign | (exponent + 112) << 23 | mantissa << 13;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

class CharaReflectiveShadowMapTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
        m_loader = true;
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem()->getAllocator();
        m_device = vxgl::createGraphicsDevice(nullptr, allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        ASSERT_EQ(platform::gpu::deviceExecutor(*m_device->getGpuDevice()), platform::gpu::Executor::Vulkan);
        m_stateManager = vxgl::CShaderStateManager::create(m_device, nullptr);
        ASSERT_TRUE(ambrix::createSharedRenderResources());
        ASSERT_TRUE(ambrix::getSharedRenderResources()->initialize());
        m_parameter = vxgl::CLPVParameter::create(nullptr);
        ASSERT_NE(m_parameter, nullptr);
        vxgl::setLPVParameter(m_parameter);
        m_scene = vxgl::CScene::create(m_device, nullptr);
        m_context = vxgl::CSceneContext::create(vxgl::CSceneContext::descriptor(2, 4, 0, 1, true), nullptr);
        ASSERT_NE(m_scene, nullptr);
        ASSERT_NE(m_context, nullptr);
        m_words.assign(1 << 16, 0u);
        m_stack.init(m_words.data(), m_words.size() * 4);

        // The camera a metre above the origin looking down -z; the main light, white, from above
        // and a little behind the camera.
        vxgl::CCamera camera;
        camera.setLookAt(Vector4(0.0f, 100.0f, 0.0f, 1.0f), Vector3(0.0f, 100.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f),
                         0.0f, 1.0f, 10.0f, 3000.0f, 2.0f, 0.0f);
        m_view = camera.getBlock();
        vxgl::S_DIRECTIONAL_LIGHT sun{};
        sun.direction = Vector4(-kToLight[0], -kToLight[1], -kToLight[2], 0.0f);
        sun.color = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
        m_context->setDirLights(1, &sun);

        m_manager = ambrix::LPVManager::acquire();
        ambrix::EnvLPV block;
        block.width = block.height = block.depth = 8;
        block.voxelSize = 200.0f;
        block.iterationNum = 1;
        block.cascadeScale = 1.0f;
        m_manager->readEnvironment(block);
        ASSERT_NE(m_manager->getRsmMapper(), nullptr);

        // The demo set's reflective-shadow-map shaders, made as the shader table makes their rows
        // (with the reflective shadow map's mapper), stand in the slots the shadow entries name:
        // the table's pass swaps them in for the shadow-map rows, which are not loaded here.
        for (const auto& [path, slot, name] :
             {std::tuple{"demo_rsm_object.g1s", kObjectShadowSlot, demodata::kMapObjectSolidShadowMapShader},
              std::tuple{"demo_rsm_chara.g1s", kCharaShadowSlot, demodata::kCharacterShadowMapShader}}) {
            const std::vector<uint8_t> bytes = demoShaderFile(path);
            ASSERT_FALSE(bytes.empty()) << path;
            vxgl::CByteArrayInputStream stream;
            stream.setBuffer(bytes.data(), 0, bytes.size());
            vxgl::CShader* shader = vxgl::loadShadowMapShader<vxgl::CReflectiveShadowMapShader>(
                m_device, &stream, m_manager->getRsmMapper(), 0, nullptr, allocator, true, nullptr, nullptr);
            ASSERT_NE(shader, nullptr) << path;
            m_shaders.push_back(shader);
            m_scene->setNamedSlot(slot, name);
            m_scene->setShader(slot, shader);
        }
        m_memory.resize(16u << 20);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
    }
    void TearDown() override {
        delete m_object;
        m_object = nullptr;
        if (m_manager != nullptr)
            ambrix::LPVManager::release();
        for (vxgl::CShader* shader : m_shaders)
            shader->release();
        if (m_context != nullptr)
            m_context->release();
        if (m_scene != nullptr)
            m_scene->release();
        vxgl::setLPVParameter(nullptr);
        if (m_parameter != nullptr)
            m_parameter->release();
        ambrix::destroySharedRenderResources();
        if (m_stateManager != nullptr)
            m_stateManager->release();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        if (m_loader)
            ambrix::terminateResourceLoader();
        FileSystemTest::TearDown();
    }

    // The model data of a demo model file, registered as a resource of that name.
    ambrix::AXResourceHandle* registerModel(const char* name, const std::vector<uint8_t>& bytes) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CModelData* model = vxgl::CModelData::CreateModelData(stream, m_device, &m_heap, nullptr);
        EXPECT_NE(model, nullptr) << name;
        return model != nullptr ? ambrix::registerResource(name, model, 0) : nullptr;
    }

    void frame() {
        for (ambrix::AXModelBase* model : m_models) {
            model->animateIfActive(0.0f);
            model->updateIfActive();
        }
        ASSERT_TRUE(m_device->beginFrame());
        // The frame's scene pass takes the camera and the scene context's lights first, as the
        // G-buffer pass does before the light propagation's stages.
        ASSERT_TRUE(m_scene->beginScene(&m_view, nullptr, m_context));
        m_scene->endScene();
        m_manager->beginFrame(&m_view, m_scene, m_context);
        m_manager->collect(&m_models, &m_stack);
        m_manager->renderGeometry();
        m_manager->renderLight();
        m_device->endFrame();
        m_device->present();
        m_device->waitDispatcherFinished();
    }

    // The texels of RSM target i, row by row.
    std::vector<Texel> target(uint32_t i) {
        vxgl::CDX11Texture* texture = m_manager->getRsmTarget(i);
        std::vector<Texel> out;
        if (texture == nullptr)
            return out;
        platform::gpu::GpuTest gpu(m_device->getGpuDevice());
        const std::vector<uint8_t> bytes = gpu.subresourceBytes(texture->getSurface(0)->m_texture, 0);
        const bool half = i < 2;
        const size_t texelBytes = half ? 8 : 4;
        if (bytes.size() < size_t(kSize) * kSize * texelBytes)
            return out;
        const size_t pitch = bytes.size() / kSize;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint8_t* at = bytes.data() + y * pitch + x * texelBytes;
                Texel t{};
                for (int k = 0; k < 4; ++k) {
                    if (half) {
                        uint16_t h;
                        std::memcpy(&h, at + 2 * k, 2);
                        t.c[k] = halfToFloat(h);
                    } else {
                        t.c[k] = float(at[k]) / 255.0f;
                    }
                }
                out.push_back(t);
            }
        return out;
    }

    // Where the light's view puts a world point in the map, in texels.
    std::pair<int, int> texelOf(const Vector4& world) const {
        Vector4 clip;
        Matrix4::transformVector4(&clip, m_manager->getRsmMapper()->getViewProjection(), world);
        const float x = clip[0] / clip[3], y = clip[1] / clip[3];
        return {int(std::floor((x * 0.5f + 0.5f) * float(kSize))), int(std::floor((0.5f - y * 0.5f) * float(kSize)))};
    }

    // What the map holds: per caster (in the order given) the texels inside its box as the light
    // sees it and their mean flux; texels outside every box or clear texels that hold anything
    // (stray), caster texels without flux (unlit) and with a normal away from the light or not
    // marked written (away).
    struct Survey {
        int texels[2] = {0, 0};
        std::array<double, 3> flux[2] = {};
        int stray = 0, unlit = 0, away = 0;
    };
    Survey survey(const std::vector<const ambrix::AXModelBase*>& casters) {
        Survey out;
        const std::vector<Texel> flux = target(0), normal = target(1), presence = target(2);
        EXPECT_EQ(flux.size(), size_t(kSize) * kSize);
        if (flux.size() != size_t(kSize) * kSize || normal.size() != flux.size() || presence.size() != flux.size()) {
            out.stray = -1;
            return out;
        }
        struct Area {
            int x0 = int(kSize), y0 = int(kSize), x1 = -1, y1 = -1;
        };
        std::vector<Area> boxes;
        for (const ambrix::AXModelBase* model : casters) {
            Area a;
            for (int corner = 0; corner < 8; ++corner) {
                Vector4 p(model->m_bounds.centre[0], model->m_bounds.centre[1], model->m_bounds.centre[2], 1.0f);
                for (int axis = 0; axis < 3; ++axis) {
                    const float s = (corner >> axis & 1) != 0 ? 1.0f : -1.0f;
                    for (int k = 0; k < 3; ++k)
                        p[k] += s * model->m_bounds.halfExtents[axis] * model->m_bounds.axes[axis][k];
                }
                const auto [x, y] = texelOf(p);
                a.x0 = std::min(a.x0, x - 1), a.y0 = std::min(a.y0, y - 1);
                a.x1 = std::max(a.x1, x + 1), a.y1 = std::max(a.y1, y + 1);
            }
            boxes.push_back(a);
        }
        const float length = std::sqrt(kToLight[0] * kToLight[0] + kToLight[1] * kToLight[1] + kToLight[2] * kToLight[2]);
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x) {
                const size_t i = size_t(y) * kSize + size_t(x);
                if (presence[i].c[0] == 0.0f) {
                    for (int k = 0; k < 4; ++k)
                        if (flux[i].c[k] != 0.0f || normal[i].c[k] != 0.0f || presence[i].c[k] != 0.0f) {
                            ++out.stray;
                            break;
                        }
                    continue;
                }
                int owner = -1;
                for (size_t b = 0; b < boxes.size(); ++b)
                    if (x >= boxes[b].x0 && x <= boxes[b].x1 && y >= boxes[b].y0 && y <= boxes[b].y1)
                        owner = int(b);
                if (owner < 0) {
                    ++out.stray;
                    continue;
                }
                ++out.texels[owner];
                for (int k = 0; k < 3; ++k)
                    out.flux[owner][k] += flux[i].c[k];
                if (!(flux[i].c[0] > 0.0f || flux[i].c[1] > 0.0f || flux[i].c[2] > 0.0f))
                    ++out.unlit;
                float facing = 0.0f;
                for (int k = 0; k < 3; ++k)
                    facing += (normal[i].c[k] * 2.0f - 1.0f) * kToLight[k] / length;
                if (normal[i].c[3] != 1.0f || presence[i].c[1] != 1.0f || facing < -0.01f)
                    ++out.away;
            }
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k < 3; ++k)
                out.flux[b][k] /= std::max(out.texels[b], 1);
        return out;
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_stateManager = nullptr;
    vxgl::CLPVParameter* m_parameter = nullptr;
    vxgl::CScene* m_scene = nullptr;
    vxgl::CSceneContext* m_context = nullptr;
    std::vector<uint32_t> m_words;
    ambrix::FrameStack m_stack;
    vxgl::S_CAMERA m_view{};
    ambrix::LPVManager* m_manager = nullptr;
    std::vector<vxgl::CShader*> m_shaders;
    std::vector<uint8_t> m_memory;
    vxgl::CMemoryAllocator m_heap;
    std::vector<ambrix::AXModelBase*> m_models;
    ambrix::AXFieldObject* m_object = nullptr;
    bool m_loader = false;
    ScopedVariable m_executor{"NERITH_GPU", "vulkan"};
    ScopedVariable m_frames{"NERITH_GPU_RENDER_FRAMES", nullptr};
};

TEST_F(CharaReflectiveShadowMapTest, TheLightSeesTheObjectAndTheFigureInTheMapsTargetsAndNothingElse) {
    // The lantern, placed as the field places a casting object, to the left; the figure, built as
    // a character, to the right. Neither is told it casts light: the placement and the character's
    // shadow decide.
    m_object = new ambrix::AXFieldObject();
    m_object->applyPlacementOptions(0);
    m_object->m_request.model[0] = registerModel("lantern.g1m", demodata::demoLanternModel());
    m_object->getLayers()[0].translation = Vector3(-120.0f, 0.0f, -500.0f);
    m_object->getLayers().changed = true;
    ASSERT_TRUE(m_object->load(m_scene));
    auto figure = std::make_unique<Chara>(0, 0);
    figure->m_request.model[0] = registerModel("figure.g1m", demodata::demoCharacterModel("CharaToon"));
    figure->build(m_scene);
    ASSERT_TRUE(figure->isModelBuilt());
    figure->setPosition(Vector3(120.0f, 0.0f, -500.0f));
    m_models = {m_object, figure.get()};
    frame();
    ASSERT_EQ(m_manager->getCasters().size(), 2u) << "both bounce the light";
    EXPECT_GE(m_manager->getRsmCasters(), 2) << "both drawn into the map";
    const Survey both = survey({m_object, figure.get()});
    EXPECT_EQ(both.stray, 0) << "texels written outside the casters, or a clear texel with something in it";
    EXPECT_GT(both.texels[0], 50) << "the lantern";
    EXPECT_GT(both.texels[1], 50) << "the figure, placed by its bones";
    EXPECT_EQ(both.unlit, 0) << "caster texels without flux";
    EXPECT_EQ(both.away, 0) << "caster texels whose normal turns away from the light";

    // The object's model colour tints what it sends back, channel by channel; the figure's stays.
    m_object->setColor(Vector4(0.5f, 0.25f, 1.0f, 1.0f));
    frame();
    const Survey tinted = survey({m_object, figure.get()});
    EXPECT_EQ(tinted.texels[0], both.texels[0]);
    EXPECT_EQ(tinted.texels[1], both.texels[1]);
    const double colour[3] = {0.5, 0.25, 1.0};
    for (int k = 0; k < 3; ++k) {
        ASSERT_GT(both.flux[0][k], 0.0) << "channel " << k;
        EXPECT_NEAR(tinted.flux[0][k], both.flux[0][k] * colour[k], 0.01 * both.flux[0][k] + 1e-3) << "channel " << k;
        EXPECT_NEAR(tinted.flux[1][k], both.flux[1][k], 0.01 * both.flux[1][k] + 1e-3) << "channel " << k;
    }

    // A figure whose shadow is hidden sends nothing back: the map holds the lantern alone.
    figure->setShadowDisplay(false);
    frame();
    EXPECT_EQ(m_manager->getCasters().size(), 1u);
    const Survey alone = survey({m_object});
    EXPECT_EQ(alone.stray, 0);
    EXPECT_GT(alone.texels[0], 50);
    m_models.clear();
}

} // namespace
