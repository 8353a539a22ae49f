// The framework render manager: the draw list, the frame (preparation, visibility, the job graph,
// the deferred and forward sequences, the hand-over to the post effects), the semi-transparent
// pass and the lighting blocks.
#include "ambrix/render/RenderManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/model/AXEffectManager.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/camera/AXCamera.h"
#include "ambrix/core/Framework.h"
#include "ambrix/field/AXField.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/AXSceneCoordinator.h"
#include "ambrix/render/EffectRenderTargets.h"
#include "ambrix/render/LPVManager.h"
#include "ambrix/render/PrimSetDraw.h"
#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ResourceLoader.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ambrix/shader/AmbientOcclusionRenderer.h"
#include "ambrix/shader/HeightFogRenderer.h"
#include "ambrix/shader/RenderResources.h"
#include "ambrix/shader/S4SkinRenderer.h"
#include "ambrix/shader/ShaderTable.h"
#include "vxgl/system/Log.h"
#include "vxgl/collision/BoxSeparatingAxis.h"
#include "vxgl/collision/Frustum.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/StateKeys.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFormats.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/accessory/LightMapAccessory.h"
#include "vxgl/accessory/MaterialMapAccessories.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/material/PhysicallyBasedShaderParameter.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/model/ModelNames.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/SimpleThread.h"
#include "vxgl/system/System.h"

namespace ambrix {

bool RenderManager::renderSemiTransZSort(vxgl::CDX11SynergisticGraphicsContext& context, int32_t passValue) {
    context.resetRenderStates();
    context.setCullMode(kSemiTransCullMode);
    context.setDepthFunc(kSemiTransDepthFunc);
    context.beginEventf("%s", kSemiTransEventName);
    // The map's lighting record: the shared lighting block, the light-propagation scale and the
    // light set, scaled.
    applyLightingBlockA();
    if (beginScene()) {
        context.setAlphaTestEnable(passValue != 0);
        // The sorted group's back group holds every translucent set of the frame, far to near; an
        // empty group draws nothing and touches no state.
        drawGroup(kSemiTransGroup, DrawGroup::Back);
        scene->endScene();
    }
    context.endEvent();
    // The light set goes back to its own, unscaled lights and its whole point-light list.
    m_lightSet.upload();
    endLightSet();
    return scene != nullptr && scene->setCurrentShader(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The frame.

namespace {

std::atomic<int32_t> g_renderPathSwitch{1};
std::mutex g_renderFiguresMutex;
RenderFigures g_renderFigures;

// A coordinator's kind and sizes: buckets, items, draw records.
struct CoordinatorSetup {
    const char* name;
    SceneCoordinatorKind kind;
    uint32_t buckets;
    uint32_t items;
    uint32_t drawRecords;
};

constexpr CoordinatorSetup kGroupSetups[RenderManager::kGroupCoordinators] = {
    {"objectOpaque", SceneCoordinatorKind::Opaque, 512, 512, 512},
    {"objectAdd", SceneCoordinatorKind::AlphaAdd, 512, 64, 64},
    {"objectSub", SceneCoordinatorKind::AlphaSub, 512, 32, 32},
    {"mapOpaque", SceneCoordinatorKind::Opaque, 512, 8192, 8192},
    {"mapAdd", SceneCoordinatorKind::AlphaAdd, 512, 64, 64},
    {"mapSub", SceneCoordinatorKind::AlphaSub, 512, 32, 32},
    {"semiTransZSort", SceneCoordinatorKind::SemiTransZSort, 512, 8192, 8192},
};
constexpr uint32_t kShadowFaceSetup[3] = {512, 1024, 1024};
// The default texture's load request: channel 1, scope -1.
constexpr int32_t kDefaultTextureChannel = 1;
constexpr int32_t kDefaultTextureScope = -1;

// The frame's jobs: pool (0 the parallel workers, 1 the single worker) and the jobs each waits for.
struct FrameJob {
    int32_t pool;
    std::vector<int32_t> dependencies;
};

const FrameJob kFrameJobTable[RenderManager::kFrameJobs] = {
    {0, {}},        // 0 draw lists into the coordinators
    {0, {}},        // 1 shadow casters per face
    {0, {}},        // 2 objects' field hooks
    {0, {}},        // 3 effects
    {1, {}},        // 4 terrain and grass (begins the scene of jobs 5 and 6)
    {1, {4, 0}},    // 5 map opaque into the G-buffer
    {1, {5, 2}},    // 6 object opaque into the G-buffer (ends the scene)
    {1, {6}},       // 7 ambient occlusion
    {1, {}},        // 8 decal calculation
    {1, {7, 8}},    // 9 decal drawing
    {1, {9}},       // 10 light culling
    {0, {}},        // 11 light-propagation update
    {1, {6, 11}},   // 12 light-propagation drawing
    {1, {1, 11, 6}}, // 13 shadow faces
};

// The timed pass each job records, by job (null: none of its own).
constexpr const char* kFrameJobPassNames[RenderManager::kFrameJobs] = {
    nullptr, nullptr, nullptr, nullptr, "TerrainGrass", "GBufferMap", "GBufferChara", "AmbientOcclusion",
    nullptr, "Decals", "LightCulling", nullptr, "LightPropagation", "ShadowMaps",
};

// Stencil comparison "always" and operation "replace".
constexpr uint32_t kGBufferCompareAlways = 7;
constexpr uint32_t kGBufferWriteReplace = 2;
// The screen layout's 3D layer: stencil compare "not equal" against reference 2 under mask 15.
constexpr uint32_t kLayer3DStencilCompare = 5;
constexpr uint32_t kLayer3DStencilReference = 2;
constexpr uint32_t kLayer3DStencilMask = 15;
constexpr uint32_t kLayer3DStencilPass = 0;
// The effect layer's composite: blend word 0x540100 through the built-in fill shader's program 3.
constexpr uint32_t kEffectLayerBlend = 0x540100;
constexpr uint32_t kEffectLayerProgramKind = 3;
// The forward blend passes' fill mode (render state 12).
constexpr uint32_t kForwardFillMode = 3;
// The final composite: scene target 0 where the stencil compare 2 against 0 under mask 255 passes,
// drawn with program 1.
constexpr uint32_t kCompositeStencilCompare = 2;
constexpr uint32_t kCompositeStencilMask = 255;
constexpr uint32_t kCompositeProgramKind = 1;
// The smallest alpha the interpolated alpha of 1 the composite's fill draws surely reaches: an
// alpha test whose threshold lies at or below it passes every pixel of the fill.
constexpr float kCompositeFillAlphaPassing = 0.99f;
// The custom 2D program kind (the program given with it is drawn).
constexpr uint32_t kCompositeGivenProgramKind = 5;

// Whether the composite's fill may read scene target 0 through the packed-float storage copy and
// write what program 1 writes: the target is a single-sampled 2D texture in the packed 11-11-10
// float format, made for unordered access and viewed in its own format, and the viewport covers it
// exactly from its origin, so each pixel lies on the middle of its own texel (the one a nearest
// read of the fill's coordinates picks). Program 1 under the fill's white writes that texel's
// colour with an alpha of 1, as the copy does.
bool compositeCopiesPackedTexels(const vxgl::CDX11Texture* scene, const vxgl::S_VIEWPORT& viewport) {
    if (scene == nullptr)
        return false;
    const vxgl::S_TEXTURE_DATA& data = scene->getData();
    const auto* texture = dynamic_cast<const platform::gpu::Texture2D*>(data.resource);
    const platform::gpu::View* view = data.getSelectedView();
    if (texture == nullptr || view == nullptr)
        return false;
    const platform::gpu::Texture2DDesc& desc = texture->GetDesc();
    const uint32_t viewFormat = view->desc().Format;
    return desc.Format == platform::gpu::kFormatR11G11B10Float &&
           (viewFormat == platform::gpu::kFormatUnknown || viewFormat == desc.Format) &&
           (desc.BindFlags & platform::gpu::kBindUnorderedAccess) != 0 && desc.SampleCount <= 1 &&
           desc.ArraySize == 1 && view->desc().MostDetailedMip == 0 && viewport.x == 0.0f && viewport.y == 0.0f &&
           viewport.width == float(desc.Width) && viewport.height == float(desc.Height);
}

// Clear flags of the G-buffer push: every target and the depth and stencil.
constexpr uint32_t kGBufferClearFlags = 63;
// The G-buffer's alpha test (greater-or-equal against 128) and cull mode (back faces).
constexpr uint32_t kGBufferAlphaComparison = 4;
constexpr uint32_t kGBufferAlphaReference = 128;
constexpr uint32_t kGBufferCullMode = 2;
constexpr int32_t kGBufferTargets = 5;
// The G-buffer targets the ground's programs write (albedo, specular, normal).
constexpr int32_t kGroundTargets = 3;
constexpr uint32_t kEffectClearFlags = 15;
constexpr uint32_t kEffectClearColor = 0xff000000u;

// Entry modes: split opaque and translucent primitives, or everything to the back group.
constexpr uint16_t kModeSplit = 0;
constexpr uint16_t kModeBack = 1;
constexpr uint16_t kModeFront = 2;
constexpr uint8_t kRowColour = 0;
constexpr uint8_t kRowShadow = 1;
// The draw flags of a character's first sub-model in the shadow faces (draw mode 2).
constexpr uint16_t kCasterFirstSubModelFlags = 2;
// Cascades whose clip points the caster stack holds, and the bytes of one caster box and clip
// point.
constexpr uint64_t kCasterCascades = 4;
constexpr uint64_t kCasterBoxBytes = 64;
constexpr uint64_t kClipPointBytes = 16;
constexpr uint64_t kClipPointsPerCaster = 48;

// Snapshot entries are read and blanked by the frame's threads and blanked by removeObject from
// any thread: each goes through an atomic view of its slot.
AXModelBase* loadEntry(AXModelBase*& entry) { return std::atomic_ref<AXModelBase*>(entry).load(std::memory_order_relaxed); }
void blankEntry(AXModelBase*& entry) { std::atomic_ref<AXModelBase*>(entry).store(nullptr, std::memory_order_relaxed); }

int32_t groupIndex(int32_t drawGroup) {
    return drawGroup < 0 || drawGroup >= RenderManager::kGroupCoordinators ? 0 : drawGroup;
}

vxgl::S_COLL_OBB toCollisionBox(const OrientedBox& box) {
    vxgl::S_COLL_OBB out{};
    out.centre = vxgl::fromVector4(Vector4(box.centre[0], box.centre[1], box.centre[2], 0.0f));
    vxgl::CollVector* axes[3] = {&out.axisX, &out.axisY, &out.axisZ};
    for (int i = 0; i < 3; ++i)
        *axes[i] = vxgl::fromVector4(Vector4(box.axes[i][0], box.axes[i][1], box.axes[i][2], 0.0f));
    out.halfExtents = vxgl::fromVector4(Vector4(box.halfExtents[0], box.halfExtents[1], box.halfExtents[2], 0.0f));
    return out;
}

} // namespace

namespace {
std::atomic<RenderManager*> g_eventTargets[2] = {};
} // namespace

void RenderManager::setEventRole(EventRole role) {
    if (m_eventRole != EventRole::None) {
        RenderManager* self = this;
        g_eventTargets[m_eventRole == EventRole::Battle ? 1 : 0].compare_exchange_strong(self, nullptr);
    }
    m_eventRole = role;
    if (role != EventRole::None)
        g_eventTargets[role == EventRole::Battle ? 1 : 0].store(this);
}

RenderManager* RenderManager::getEventTarget() {
    RenderManager* battle = g_eventTargets[1].load();
    return battle != nullptr ? battle : g_eventTargets[0].load();
}

int32_t getRenderPathSwitch() { return g_renderPathSwitch.load(std::memory_order_relaxed); }
void setRenderPathSwitch(int32_t value) { g_renderPathSwitch.store(value, std::memory_order_relaxed); }

// Each run of the depth-sorted coordinator loads the environment's character (kinds 0-2) or map
// block and draws in a scene of its own, begun after the block so that its tables take it in.
class RenderManager::SemiTransRunHost final : public ISemiTransRunHost {
public:
    explicit SemiTransRunHost(RenderManager& owner) : m_owner(owner) {}
    void loadCharacterParameters() override { m_owner.applyLightingBlockB(); }
    void loadFieldParameters() override { m_owner.applyLightingBlockA(); }
    void beginRunScene(vxgl::CScene* scene) override {
        // The pass's own scene gives way to the run's (a scene does not nest).
        if (scene != nullptr && scene->getBaseContext() != nullptr)
            scene->endScene();
        m_owner.beginScene();
    }
    void endRunScene(vxgl::CScene* scene) override {
        if (scene != nullptr)
            scene->endScene();
    }
    bool writesFieldSemiTransDepth() const override { return m_owner.getFieldSemiTransWriteDepth(); }

private:
    RenderManager& m_owner;
};

RenderManager::RenderManager() {
    for (int32_t face = 0; face < kShadowFaces; ++face)
        m_faceCoordinators[size_t(face)] =
            createSceneCoordinator(SceneCoordinatorKind::ShadowMap, "shadowFace" + std::to_string(face));
}

uint64_t RenderManager::frameStackBytes(int32_t index) {
    using Entry = AXCoordinatorTemplate::S_SC_ENTRY;
    const uint64_t n = kObjectCapacity;
    const uint64_t entryWords = FrameStack::blockWords(sizeof(Entry));
    const uint64_t tallyWords = FrameStack::blockWords(sizeof(vxgl::S_INSTANCE_BATCH));
    uint64_t words = 1 + FrameStack::kMarkWords;
    switch (index) {
    case 0: // every set may go to its group and to the depth-sorted group; one tally per model
        words += 2 * n * entryWords + 2 * n * tallyWords;
        break;
    case 1: // every set into each shadow face
        words += uint64_t(kShadowFaces) * n * (entryWords + tallyWords);
        break;
    case kLightPropagationStack: // every set into the voxelisation and the RSM coordinators, the
                                 // caster boxes, and the marks of both collections
        words += 2 * n * (entryWords + tallyWords) + 2 * FrameStack::kMarkWords +
                 FrameStack::blockWords(n * kCasterBoxBytes + 16) +
                 FrameStack::blockWords(kCasterCascades * n * kClipPointsPerCaster * kClipPointBytes + 16);
        break;
    default: // caster boxes and clip points, each with 16 bytes for its alignment
        words += FrameStack::blockWords(n * kCasterBoxBytes + 16) +
                 FrameStack::blockWords(kCasterCascades * n * kClipPointsPerCaster * kClipPointBytes + 16);
        break;
    }
    return words * 4;
}

RenderManager::~RenderManager() {
    // The workers and side threads go first: no job may run on a manager being taken apart.
    m_pool.stopWorkers();
    for (int32_t i = 0; i < kSideThreads; ++i)
        stopSideThread(i);
    // The pass objects this manager made go with it; ones handed in belong to their owners.
    if (m_ambientOcclusion == m_ownedAmbientOcclusion.get())
        m_ambientOcclusion = nullptr;
    m_ownedAmbientOcclusion.reset();
    if (m_heightFog == m_ownedHeightFog.get())
        m_heightFog = nullptr;
    m_ownedHeightFog.reset();
    if (m_skin == m_ownedSkin.get())
        m_skin = nullptr;
    m_ownedSkin.reset();
    if (m_shadowMapper != nullptr)
        m_shadowMapper->release();
    if (m_lightPropagation != nullptr) {
        LPVManager::release();
        m_lightPropagation = nullptr;
    }
    setEventRole(EventRole::None);
    if (m_field != nullptr && m_field->getRenderManager() == this)
        m_field->detachFromRenderManager();
    // Models that outlive the manager no longer name it.
    for (std::vector<AXModelBase*>& objects : m_objectLists)
        for (AXModelBase* model : objects)
            model->noteRegistration(this, false);
    for (std::unique_ptr<AXSceneCoordinator>& coordinator : m_groupCoordinators)
        if (coordinator != nullptr)
            coordinator->release();
    if (m_environmentResource != nullptr)
        m_environmentResource->release();
    if (m_lightingBlock != nullptr)
        m_lightingBlock->release();
    if (m_depthCopy != nullptr)
        m_depthCopy->release();
    if (m_reachMask != nullptr)
        m_reachMask->release();
    if (m_reachConstants != nullptr)
        m_reachConstants->release();
    if (m_defaultTexture != nullptr) {
        m_defaultTexture->cancelOrWaitUntilSettled();
        m_defaultTexture->release();
        m_defaultTexture = nullptr;
    }
    if (m_ownedScene != nullptr) {
        if (scene == m_ownedScene)
            scene = nullptr;
        m_ownedScene->release();
        m_ownedScene = nullptr;
    }
    if (m_ownedSceneContext != nullptr) {
        if (sceneContext == m_ownedSceneContext)
            sceneContext = nullptr;
        if (m_lightSet.getSceneContext() == m_ownedSceneContext)
            m_lightSet.setSceneContext(nullptr);
        m_ownedSceneContext->release();
        m_ownedSceneContext = nullptr;
    }
}

void RenderManager::initialize(AXCamera* cameraObject, int32_t) {
    camera = cameraObject;
    // The scene is made and bound under the framework's frame lock, which the frame's drawing and
    // the loading screen's thread hold while they draw: neither sees the device or the shader
    // table's slots half set up. The lock is not re-entrant, and no caller holds it: the field
    // stage's load, the battle's start, the gallery's and costume preview's set-up and a layout's
    // model node all run in a game mode's update or a load, never inside the frame's locked drawing
    // (its pre-render step rebuilds layout primitives, not nodes) nor the loading screen's.
    AXFramework::lockFrame();
    if (scene == nullptr && m_ownedScene == nullptr) {
        m_ownedScene = vxgl::CScene::create(vxgl::getGraphicsDevice(), nullptr);
        scene = m_ownedScene;
    }
    if (scene != nullptr) {
        // The slots carry the shader table's names before any model binds its mesh entries to them:
        // an entry whose name finds no slot is never drawn.
        bindAutoloadShaders(*scene);
        scene->setNameResolver(&RenderManager::onMissingShaderName, this);
        if (vxgl::CShadowMapper* mapper = getShadowMapper())
            scene->setShadowMapper(mapper);
    }
    AXFramework::unlockFrame();
    if (sceneContext == nullptr && m_ownedSceneContext == nullptr) {
        m_ownedSceneContext = vxgl::CSceneContext::create(
            // One hemisphere slot: the light set fills a hemisphere (sky/ground) light every frame,
            // and a context without the slot would drop it.
            vxgl::CSceneContext::descriptor(AXLightSet::kDirectionalSlots, AXLightSet::kPointSlots, 0, 1, true),
            nullptr);
        sceneContext = m_ownedSceneContext;
    }
    // The light set uploads its lights into the scene's context.
    m_lightSet.setSceneContext(sceneContext);
    {
        SpinLockGuard guard(&m_objectLock);
        m_objectLists[0].reserve(kObjectCapacity);
    }
    m_snapshot.reserve(kObjectCapacity);
    for (std::unique_ptr<AXSceneCoordinator>& face : m_faceCoordinators)
        if (!face->isInitialized())
            face->initialize(nullptr, kShadowFaceSetup[0], kShadowFaceSetup[1], kShadowFaceSetup[2]);
    for (int32_t i = 0; i < kGroupCoordinators; ++i) {
        if (m_groupCoordinators[size_t(i)] != nullptr)
            continue;
        const CoordinatorSetup& setup = kGroupSetups[i];
        std::unique_ptr<AXSceneCoordinator> coordinator = createSceneCoordinator(setup.kind, setup.name);
        if (setup.kind == SceneCoordinatorKind::SemiTransZSort) {
            if (m_semiTransRunHost == nullptr)
                m_semiTransRunHost = std::make_unique<SemiTransRunHost>(*this);
            static_cast<AXSceneCoordinatorSemiTransZSort&>(*coordinator).setHost(m_semiTransRunHost.get());
        }
        if (coordinator->initialize(nullptr, setup.buckets, setup.items, setup.drawRecords))
            m_groupCoordinators[size_t(i)] = std::move(coordinator);
    }
    for (int32_t i = 0; i < kFrameStacks; ++i) {
        HeapBytes& memory = m_frameStackWords[size_t(i)];
        if (!memory.empty())
            continue;
        // Without its words a stack stays empty: its marks answer null and nothing is collected.
        if (memory.take(frameStackBytes(i)))
            std::memset(memory.data(), 0, size_t(memory.size()));
        else
            debugPrintf("render: no room for frame stack %d (%llu bytes); it collects nothing\n", int(i),
                        static_cast<unsigned long long>(frameStackBytes(i)));
        m_frameStacks[size_t(i)].init(memory.data(), size_t(memory.size()));
    }
    // The white texture is loaded on channel 1; a file that cannot be read leaves the handle
    // settled without a texture, and initialize goes on.
    if (m_defaultTexture == nullptr && isResourceLoaderRunning()) {
        m_defaultTexture = loadTexture(kDefaultTexturePath, kDefaultTextureChannel, kDefaultTextureScope);
        if (m_defaultTexture != nullptr)
            m_defaultTexture->waitUntilSettled();
    }
    m_jobOrder.reserve(kFrameJobs);
    if (!m_pool.isRunning() && m_pool.getJobCount(0) + m_pool.getJobCount(1) == 0) {
        for (int32_t job = 0; job < kFrameJobs; ++job) {
            const FrameJob& entry = kFrameJobTable[job];
            m_pool.addJob(job, &RenderManager::runPooledJob, entry.dependencies.data(),
                          int32_t(entry.dependencies.size()), entry.pool == 1);
        }
        m_pool.startWorkers(this);
    }
    startSideThreads();
    createPassObjects();
    if (m_lightPropagation == nullptr) {
        m_lightPropagation = LPVManager::acquire();
        if (environment != nullptr)
            m_lightPropagation->readEnvironment(environment->lpv);
    }
    // The shaders the environment and light updates walk: the registered ones of kinds 8 and 14.
    m_shaders.clear();
    collectTypedResources(m_shaders);
    m_initialized = true;
}

void RenderManager::createPassObjects() {
    // Each is made once. One that cannot load its shader or make its targets stays and draws
    // nothing: its steps check for what they need.
    if (m_ownedAmbientOcclusion == nullptr) {
        m_ownedAmbientOcclusion = std::make_unique<AmbientOcclusionRenderer>();
        m_ownedAmbientOcclusion->create();
        if (m_ambientOcclusion == nullptr)
            m_ambientOcclusion = m_ownedAmbientOcclusion.get();
    }
    if (m_ownedHeightFog == nullptr) {
        m_ownedHeightFog = std::make_unique<HeightFogRenderer>();
        m_ownedHeightFog->create();
        if (m_heightFog == nullptr)
            m_heightFog = m_ownedHeightFog.get();
    }
    if (m_ownedSkin == nullptr) {
        m_ownedSkin = std::make_unique<S4SkinRenderer>();
        m_ownedSkin->initialise();
        if (m_skin == nullptr)
            m_skin = m_ownedSkin.get();
    }
    // An environment in force before initialize reaches them as well.
    if (environment != nullptr) {
        m_ownedAmbientOcclusion->setEnvironment(environment);
        m_ownedHeightFog->setEnvironment(environment->heightFog);
        m_ownedSkin->setEnvironment(environment);
    }
}

AXSceneCoordinator* RenderManager::getGroupCoordinator(int32_t index) const {
    return index >= 0 && index < kGroupCoordinators ? m_groupCoordinators[size_t(index)].get() : nullptr;
}

void RenderManager::setShadowMapper(vxgl::CShadowMapper* mapper) {
    if (mapper != nullptr)
        mapper->addRef();
    if (m_shadowMapper != nullptr)
        m_shadowMapper->release();
    m_shadowMapper = mapper;
    if (scene != nullptr)
        scene->setShadowMapper(mapper);
}

vxgl::CShadowMapper* RenderManager::getShadowMapper() const {
    if (m_shadowMapper != nullptr)
        return m_shadowMapper;
    const SharedRenderResources* shared = getSharedRenderResources();
    return shared != nullptr ? shared->getFirst() : nullptr;
}

int32_t RenderManager::getShadowFaceCount() const {
    const vxgl::CShadowMapper* mapper = getShadowMapper();
    return mapper != nullptr ? int32_t(std::min<uint32_t>(mapper->getMapCount(), kShadowFaces)) : 0;
}

void RenderManager::onMissingShaderName(uint32_t hash, int32_t, void* user) {
    auto* manager = static_cast<RenderManager*>(user);
    const char* name = vxgl::findModelName(hash);
    if (manager == nullptr || manager->scene == nullptr || name == nullptr)
        return;
    const std::string_view text(name);
    if (text.find("PBB-Mm0N") != std::string_view::npos || text.find("STD") != std::string_view::npos)
        manager->scene->setNamedSlot(kStandardMaterialSlot, name);
}

// ---------------------------------------------------------------------------------------------
// Side threads.

namespace {
// Spins before a waiter starts yielding its time slice between checks.
constexpr int32_t kSideWaitSpins = 1 << 12;
} // namespace

uint32_t RenderManager::sideThreadMain(vxgl::CDX11SimpleThread* thread, void* argument) {
    auto* job = static_cast<SideJob*>(argument);
    // The thread enters on its first wake, which is either a job or the stop.
    while (job->quit.load(std::memory_order_acquire) == 0) {
        if (job->callback != nullptr)
            job->callback(*job);
        thread->waitHandle();
    }
    return 0;
}

void RenderManager::startSideThreads() {
    vxgl::CDX11System* system = vxgl::getSystem();
    for (int32_t i = 0; i < kSideThreads; ++i) {
        stopSideThread(i);
        SideJob& job = m_sideJobs[size_t(i)];
        job.view = nullptr;
        job.callback = nullptr;
        job.frameTime = 0.0f;
        job.quit.store(0, std::memory_order_relaxed);
        job.done.store(1, std::memory_order_release);
        if (system != nullptr)
            m_sideThreads[size_t(i)] = system->createThread(&RenderManager::sideThreadMain, &job, kSideThreadStackSize,
                                                            RenderWorkerPool::kThreadPriorityIndex, kSideThreadName);
    }
}

void RenderManager::stopSideThread(int32_t index) {
    vxgl::CDX11SimpleThread*& thread = m_sideThreads[size_t(index)];
    if (thread == nullptr)
        return;
    // A job still running finishes before the record changes under it.
    waitSideJob(index);
    SideJob& job = m_sideJobs[size_t(index)];
    job.callback = nullptr;
    job.quit.store(1, std::memory_order_release);
    thread->wake();
    thread->join();
    thread->release();
    thread = nullptr;
}

void RenderManager::stopSideThreads() {
    if (m_snapshotPending)
        waitSnapshotAsync();
    for (int32_t i = 0; i < kSideThreads; ++i)
        stopSideThread(i);
}

void RenderManager::waitSideJob(int32_t index) {
    SideJob& job = m_sideJobs[size_t(index)];
    int32_t spins = 0;
    while (job.done.load(std::memory_order_acquire) == 0) {
        if (spins < kSideWaitSpins)
            ++spins;
        else
            platform::Sleep(0);
    }
    job.owner.store(nullptr, std::memory_order_relaxed);
}

void RenderManager::snapshotJob(SideJob& job) {
    if (RenderManager* owner = job.owner.load(std::memory_order_relaxed))
        owner->takeSnapshot();
    job.done.store(1, std::memory_order_release);
}

void RenderManager::startSnapshotAsync() {
    vxgl::CDX11SimpleThread* thread = m_sideThreads[0];
    if (thread == nullptr) {
        takeSnapshot();
        return;
    }
    // A snapshot job still running finishes before the record is reused.
    if (m_snapshotPending)
        waitSideJob(0);
    m_snapshotPending = true;
    SideJob& job = m_sideJobs[0];
    job.quit.store(0, std::memory_order_relaxed);
    job.owner.store(this, std::memory_order_relaxed);
    job.callback = &RenderManager::snapshotJob;
    job.done.store(0, std::memory_order_relaxed);
    thread->wake();
}

void RenderManager::waitSnapshotAsync() {
    waitSideJob(0);
    bool empty = false;
    {
        SpinLockGuard guard(&m_objectLock);
        empty = m_snapshot.empty();
    }
    if (empty)
        takeSnapshot();
    m_snapshotPending = false;
}

bool RenderManager::beginScene(const vxgl::S_FOG_RECORD* fog) {
    const vxgl::S_CAMERA* view = cameraBlock;
    if (view == nullptr && camera != nullptr)
        view = &camera->getCamera().getBlock();
    return scene != nullptr && scene->beginScene(view, fog, sceneContext);
}

void RenderManager::render(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (environment == nullptr)
        return;
    // The cluster light lists take this frame's clip range and lights.
    if (camera != nullptr)
        updateClusterDepthRange(camera->getCamera().getBlock());
    prepareLightCount();
    prepareFrame();
    m_coordinatorMask = kAllGroupsMask;
    if (m_listener != nullptr)
        m_listener->preRender();
    runFrameJobs(context);
    if (getRenderPathSwitch() != 0) {
        renderDeferred(context);
    } else {
        // A side job started during the jobs (a snapshot for the next frame) ends first.
        waitSideJob(0);
        markPass("Forward");
        renderForward(context);
    }

    if (vxgl::CDX11SynergisticGraphicsContext* rc = getRecordingContext(); rc != nullptr && postEffectManager != nullptr) {
        rc->markPass("PostEffects");
        AXPostEffectManager& owner = *postEffectManager;
        // The scene's result becomes shared target 2, the post effects' source (unless list 1
        // makes its own from the scene target, when the copy would go unread).
        const bool copyLeftOut = owner.endPostBefore(*rc, 1);
        // Each push takes target 2 as it is now: list 1 swaps targets 1 and 2 after every pass.
        auto pushSource = [rc] {
            vxgl::CDX11Texture* source = getSharedRenderTarget(2);
            vxgl::CDX11Texture* depth = getSharedDepthTarget();
            vxgl::CDX11Surface* target = source != nullptr ? source->getSurface(0) : nullptr;
            return target != nullptr && rc->pushRenderTargets(&target, depth != nullptr ? depth->getSurface(0) : nullptr,
                                                              1, true, 0, 0, 1.0f, 0);
        };
        if (pushSource()) {
            owner.renderList(*rc, 1);
            rc->popRenderTargets(0);
        } else if (copyLeftOut) {
            // List 1 does not run, so nothing replaces the source: it must hold the scene.
            owner.copySceneIntoSource(*rc);
        }
        // The overlay draws over the latest picture, the one the frame goes on with.
        if (m_overlay != nullptr && !m_overlay->isHidden() && pushSource()) {
            m_overlay->draw(*rc);
            rc->popRenderTargets(0);
        }
        if (m_layoutSystem != nullptr && !m_layoutSystem->isDrawList3Empty() && pushSource()) {
            // The 3D layer draws only where the scene's stencil is not the layer-mask value; the
            // test is switched off again so that the presentation after it is not masked.
            setStencilState(rc, true, kLayer3DStencilCompare, kLayer3DStencilReference, kLayer3DStencilMask,
                            kLayer3DStencilPass);
            m_layoutSystem->render3D();
            setStencilState(rc, false, kLayer3DStencilCompare, 0, 0, 0);
            rc->popRenderTargets(0);
        }
        owner.beginPost(*rc, false);
        owner.setPostPassDone(true);
    }
    // The frame's timed passes end here.
    markPass(nullptr);
    m_frameTime = 0.0f;
    {
        SpinLockGuard guard(&m_objectLock);
        m_snapshotTaken = false;
    }
    context.setIndexStream(nullptr);
    context.setVertexStream(0, nullptr, 0, 0);
}

void RenderManager::takeSnapshot() {
    SpinLockGuard guard(&m_objectLock);
    m_snapshotTaken = true;
    m_snapshot = m_objectLists[0];
}

void RenderManager::prepareFrame() {
    if (m_snapshotPending)
        waitSnapshotAsync();
    else
        takeSnapshot();
    VisibilityView view;
    view.cullingEnabled = m_cullingEnabled && camera != nullptr;
    view.maxDistance = m_maxObjectDistance;
    const OrientedBox* shadowBox = nullptr;
    if (camera != nullptr) {
        // Cameras build their matrices on demand: the frame sees the view as it stands now.
        camera->updateMatrices(false, false);
        const vxgl::CCamera& engineCamera = camera->getCamera();
        view.eye = Vector4(engineCamera.getEye()[0], engineCamera.getEye()[1], engineCamera.getEye()[2], 0.0f);
        vxgl::S_COLL_FRUSTUM frustum{};
        vxgl::buildFrustumPlanes(frustum, engineCamera.getViewProjection(), false, vxgl::kFrustumDepthZeroToOne);
        // The frustum's planes face outward; the visibility test wants them facing in.
        for (int i = 0; i < 6; ++i) {
            const vxgl::S_COLL_PLANE& p = frustum.plane[i];
            view.planes[i] = Vector4(-p.a, -p.b, -p.c, -p.d);
        }
        // The map's occluders build their volumes for this view before the objects are tested
        // (with culling off too: it only skips the frustum test).
        if (m_field != nullptr && m_field->getOccluder() != nullptr) {
            m_field->updateOccluderView(engineCamera.getBlock());
            view.occluders = m_field;
        }
        // Shadows are drawn out to the environment's far end of the shadow: the caster box is
        // built over the view cut there. A far end not beyond the near clip (no shadow settings)
        // keeps the camera's own far clip rather than a frustum of no depth.
        vxgl::S_COLL_FRUSTUM shadowFrustum = frustum;
        const float farEnd = environment != nullptr ? environment->shadowMap.eraseFarEnd : 0.0f;
        if (farEnd > engineCamera.getNear() && std::isfinite(farEnd)) {
            vxgl::CCamera cut = engineCamera;
            cut.setClip(engineCamera.getNear(), farEnd);
            cut.updateMatrices(false, true);
            vxgl::buildFrustumPlanes(shadowFrustum, cut.getViewProjection(), false, vxgl::kFrustumDepthZeroToOne);
        }
        // The box that holds every shadow caster: the shadow frustum turned into light space,
        // reaching toward the light by the shadow distance, turned back.
        Vector3 light = Vector3::fromVector4(m_lightSet.getDirectional(0).direction);
        const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
        if (length > 0.0f && std::isfinite(length)) {
            light = light * (1.0f / length);
            Quaternion q;
            Quaternion::fromArc(&q, Vector3(0.0f, 0.0f, 1.0f), light);
            const Quaternion qInverse(-q.x(), -q.y(), -q.z(), q.w());
            vxgl::CollVector corners[8];
            vxgl::getFrustumCorners(shadowFrustum, corners);
            Vector3 low(0.0f), high(0.0f);
            for (int k = 0; k < 8; ++k) {
                const Vector4 c = vxgl::toVector4(corners[k]);
                Vector3 local;
                rotateByQuaternion(&local, qInverse, Vector3(c[0], c[1], c[2]));
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = k == 0 ? local[axis] : std::min(low[axis], local[axis]);
                    high[axis] = k == 0 ? local[axis] : std::max(high[axis], local[axis]);
                }
            }
            low[2] -= m_shadowDistance;
            Vector3 centre;
            rotateByQuaternion(&centre, q, (high + low) * 0.5f);
            const Vector3 half = (high - low) * 0.5f;
            static const Vector3 kUnit[3] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
            m_shadowBox = OrientedBox{};
            for (int axis = 0; axis < 3; ++axis) {
                Vector3 turned;
                rotateByQuaternion(&turned, q, kUnit[axis]);
                for (int c = 0; c < 3; ++c)
                    m_shadowBox.axes[axis][c] = turned[c];
                m_shadowBox.centre[axis] = centre[axis];
                m_shadowBox.halfExtents[axis] = half[axis];
            }
            if (std::isfinite(half[0]) && std::isfinite(half[1]) && std::isfinite(half[2]))
                shadowBox = &m_shadowBox;
        }
    }
    m_shadowBoxValid = shadowBox != nullptr;
    runVisibility(view, shadowBox);
}

void RenderManager::runVisibility(const VisibilityView& view, const OrientedBox* shadowBox) {
    std::atomic<uint32_t> counter{0};
    for (SideJob& job : m_sideJobs) {
        job.view = &view;
        job.shadowBox = shadowBox;
        job.objects = &m_snapshot;
        job.counter = &counter;
        job.quit.store(0, std::memory_order_relaxed);
        job.frameTime = m_frameTime;
        job.callback = &RenderManager::cullJob;
        job.attachedOnly = false;
        job.owner.store(this, std::memory_order_relaxed);
        job.visible = 0;
        job.shadowCasters = 0;
    }
    // The side threads share the pass when there is something to share; a record left without a
    // thread counts as done at once.
    for (int32_t i = 0; i < kSideThreads; ++i) {
        SideJob& job = m_sideJobs[size_t(i)];
        if (m_sideThreads[size_t(i)] != nullptr && !m_snapshot.empty()) {
            job.done.store(0, std::memory_order_relaxed);
            m_sideThreads[size_t(i)]->wake();
        } else {
            job.done.store(1, std::memory_order_relaxed);
        }
    }
    SideJob& own = m_sideJobs[kSideJobs - 1];
    cullJob(own);
    uint32_t visible = own.visible;
    uint32_t casters = own.shadowCasters;
    for (int32_t i = 0; i < kSideThreads; ++i) {
        waitSideJob(i);
        visible += m_sideJobs[size_t(i)].visible;
        casters += m_sideJobs[size_t(i)].shadowCasters;
    }
    // Attached models go last, on this thread: their parents' updates, run above on any of the
    // three threads, write their matrices and boxes.
    counter.store(0, std::memory_order_relaxed);
    own.attachedOnly = true;
    own.visible = 0;
    own.shadowCasters = 0;
    cullJob(own);
    own.owner.store(nullptr, std::memory_order_relaxed);
    m_frameVisible = visible + own.visible;
    m_frameShadowCasters = casters + own.shadowCasters;
}

void RenderManager::runPooledJob(void* owner, int32_t job) {
    auto* manager = static_cast<RenderManager*>(owner);
    const int32_t slot = manager->m_startedCount.fetch_add(1, std::memory_order_relaxed);
    if (slot >= 0 && slot < kFrameJobs)
        manager->m_startedJobs[size_t(slot)].store(job, std::memory_order_relaxed);
    manager->runJob(job, *manager->m_jobContext);
}

void RenderManager::noteDeferredFrame() {
    std::lock_guard<std::mutex> lock(g_renderFiguresMutex);
    ++g_renderFigures.deferredFrames;
    g_renderFigures.skippedPasses = m_skippedPasses;
}

RenderFigures getRenderFigures() {
    std::lock_guard<std::mutex> lock(g_renderFiguresMutex);
    return g_renderFigures;
}

void RenderManager::noteCoordinatorUse() {
    std::lock_guard<std::mutex> lock(g_renderFiguresMutex);
    RenderFigures& figures = g_renderFigures;
    ++figures.frames;
    figures.jobs = int32_t(m_jobOrder.size());
    figures.workers = m_pool.isRunning() ? RenderWorkerPool::kThreadCount : 1;
    // The primitive sets (draw records) of the fullest coordinator; the sets this manager's
    // coordinators turned away since they were set up because they were full (entries without room
    // in the items or the frame stack, sets without a draw record). Primitives whose slot lies
    // outside the keys are not counted here: they have no shader to draw with.
    uint32_t dropped = 0;
    uint32_t sets = 0;
    auto note = [&figures, &dropped, &sets](const AXSceneCoordinator* coordinator) {
        if (coordinator == nullptr)
            return;
        sets += coordinator->getDrawRecordsUsed();
        figures.coordinatorPeak = std::max(figures.coordinatorPeak, coordinator->getDrawRecordsUsed());
        const AXCoordinatorTemplate::S_SC_DROPS& drops = coordinator->getDrops();
        dropped += drops.entries + drops.drawRecords;
    };
    for (const std::unique_ptr<AXSceneCoordinator>& coordinator : m_groupCoordinators)
        note(coordinator.get());
    for (const std::unique_ptr<AXSceneCoordinator>& face : m_faceCoordinators)
        note(face.get());
    figures.coordinatorDropped = std::max(figures.coordinatorDropped, dropped);
    figures.drawCommands = sets;
    figures.objects = int32_t(m_snapshot.size());
    figures.visible = int32_t(m_frameVisible);
    figures.shadowCasters = int32_t(m_frameShadowCasters);
    figures.passObjects = countPassObjects();
    figures.postEffectPasses = postEffectManager != nullptr ? 1 : 0;
    if (const vxgl::CShadowMapper* mapper = getShadowMapper()) {
        const auto* cascaded = dynamic_cast<const vxgl::CCascadeShadowMapper*>(mapper);
        figures.shadowCascades = cascaded != nullptr ? int32_t(cascaded->getCascadeCount()) : 1;
        figures.shadowSeparateTargets = cascaded != nullptr && cascaded->hasSeparateTargets();
        const vxgl::CDX11Texture* target = mapper->getTarget(0);
        figures.shadowTargetWidth = target != nullptr ? int32_t(target->getWidth()) : 0;
        figures.shadowTargetHeight = target != nullptr ? int32_t(target->getHeight()) : 0;
        figures.shadowFrames += m_frameMapperCasters > 0 ? 1 : 0;
        figures.shadowCasterPeak = std::max(figures.shadowCasterPeak, int32_t(m_frameMapperCasters));
    }
}

int32_t RenderManager::countPassObjects() const {
    const bool occlusion = m_ambientOcclusion != nullptr && m_ambientOcclusion->getShader() != nullptr;
    const bool fog = m_heightFog != nullptr && m_heightFog->getShader() != nullptr;
    const bool skin = m_skin != nullptr && m_skin->getShader() != nullptr && m_skin->getDiffuseTarget() != nullptr;
    return (occlusion ? 1 : 0) + (fog ? 1 : 0) + (skin ? 1 : 0);
}

void RenderManager::runFrameJobs(vxgl::CDX11SynergisticGraphicsContext& context) {
    m_jobOrder.clear();
    if (m_pool.isRunning()) {
        m_jobContext = &context;
        m_startedCount.store(0, std::memory_order_relaxed);
        m_pool.runWorkers();
        m_jobContext = nullptr;
        const int32_t started = std::min(m_startedCount.load(std::memory_order_acquire), kFrameJobs);
        for (int32_t i = 0; i < started; ++i)
            m_jobOrder.push_back(m_startedJobs[size_t(i)].load(std::memory_order_relaxed));
        noteCoordinatorUse();
        return;
    }
    // Without workers each job runs once its dependencies have run; the table's order already
    // satisfies them, and the loop still checks, so a job whose dependency did not run is left out
    // rather than run early.
    bool done[kFrameJobs] = {};
    for (int32_t job = 0; job < kFrameJobs; ++job) {
        bool ready = true;
        for (const int32_t dependency : kFrameJobTable[job].dependencies)
            ready = ready && done[dependency];
        if (!ready)
            continue;
        runJob(job, context);
        done[job] = true;
        m_jobOrder.push_back(job);
    }
    noteCoordinatorUse();
}

void RenderManager::markPass(const char* name) {
    if (vxgl::CDX11SynergisticGraphicsContext* rc = getRecordingContext())
        rc->markPass(name);
}

void RenderManager::runJob(int32_t job, vxgl::CDX11SynergisticGraphicsContext& context) {
    // The jobs that record on the render worker are timed passes of their own (the others record
    // nothing, or only into the pass that runs beside them).
    if (job >= 0 && job < kFrameJobs && kFrameJobPassNames[job] != nullptr && kFrameJobTable[job].pool == 1)
        markPass(kFrameJobPassNames[job]);
    switch (job) {
    case 0:
        coordinateDrawLists();
        break;
    case 1:
        coordinateShadowMaps();
        break;
    case 2:
        updateObjectsForField();
        break;
    case 3:
        updateEffects();
        break;
    case 4:
        renderTerrainAndGrass(context);
        break;
    case 5:
        // The map and its opaque objects into the G-buffer the terrain job pushed, unless an
        // overlay hides the map.
        if (getRenderPathSwitch() != 0 && !overlayHidesMap()) {
            vxgl::CDX11SynergisticGraphicsContext* rc = getRecordingContext();
            gBufferStencilBegin(rc, "SC_MAP_OPAQUE", kGBufferStencilMap);
            if (environment != nullptr)
                setEmissiveScale(environment->indirectStage);
            if (m_field != nullptr && m_sceneBegunForJobs) {
                installDiffuseScale(m_terrainDiffuseScale);
                m_field->drawOpaqueMap(context);
                installDiffuseScale(m_objectDiffuseScale);
            }
            drawOpaqueGroup(3);
            if (scene != nullptr && m_sceneBegunForJobs)
                scene->setCurrentShader(nullptr);
            gBufferStencilEnd(rc);
        }
        break;
    case 6:
        if (getRenderPathSwitch() != 0) {
            vxgl::CDX11SynergisticGraphicsContext* rc = getRecordingContext();
            gBufferStencilBegin(rc, "SC_OPAQUE", kGBufferStencilChara);
            if (environment != nullptr)
                setEmissiveScale(environment->indirectChara);
            drawOpaqueGroup(0);
            if (scene != nullptr && m_sceneBegunForJobs)
                scene->setCurrentShader(nullptr);
            gBufferStencilEnd(rc);
        }
        if (m_sceneBegunForJobs) {
            scene->endScene();
            m_sceneBegunForJobs = false;
        }
        // The pop refreshes the depth's readable copy: the lighting passes read this frame's depth.
        if (m_gBufferPushed) {
            context.popRenderTargets(vxgl::kPopCopyDepth);
            m_gBufferPushed = false;
        }
        // The passes after the G-buffer draw with the table's own shaders again.
        if (scene != nullptr)
            bindGBufferVariant(1, *scene);
        break;
    case 7:
        // Ambient occlusion over the G-buffer the opaque jobs wrote, while the field's settings
        // switch it on.
        if (getRenderPathSwitch() != 0 && m_ambientOcclusion != nullptr && m_ambientOcclusionEnabled) {
            const vxgl::S_CAMERA* view = cameraBlock;
            if (view == nullptr && camera != nullptr)
                view = &camera->getCamera().getBlock();
            if (view != nullptr)
                m_ambientOcclusion->render(*view);
        }
        break;
    case 8:
    case 9:
        // The field's decals, on the deferred path only: the CPU cull, then the cluster sort and
        // the G-buffer edit.
        if (AXDecalSystem* decals = m_field != nullptr ? m_field->getDecals() : nullptr;
            decals != nullptr && getRenderPathSwitch() != 0) {
            const vxgl::S_CAMERA* view = cameraBlock;
            if (view == nullptr && camera != nullptr)
                view = &camera->getCamera().getBlock();
            vxgl::CDX11SynergisticGraphicsContext* rc = getRecordingContext();
            if (rc == nullptr)
                break;
            rc->beginEventf("%s", job == 8 ? "DecalCalc" : "DecalRender");
            if (job == 8) {
                decals->update(view);
            } else {
                decals->cullPass(view, rc);
                decals->gbufferEditPass(scene, view, sceneContext, rc);
            }
            rc->endEvent();
        }
        break;
    case 10:
        lightCullingPass();
        break;
    case 13:
        shadowPass();
        break;
    case 11:
        // The light propagation's first stages: the volume, the casters, voxels and the RSM's
        // collection.
        if (m_lightPropagation != nullptr) {
            const vxgl::S_CAMERA* view = cameraBlock;
            if (view == nullptr && camera != nullptr)
                view = &camera->getCamera().getBlock();
            FrameStack& stack = m_frameStacks[kLightPropagationStack];
            m_lightPropagation->beginFrame(view, scene, sceneContext);
            {
                // Light bounces off models the camera does not see: the casters are picked from
                // every registered model, not from the frame's culled snapshot. The live list is
                // walked under its lock, as the shadow-caster feeding walks it.
                SpinLockGuard guard(&m_objectLock);
                m_lightPropagation->collect(&m_objectLists[0], stack.getCapacityWords() > 0 ? &stack : nullptr);
            }
            m_lightPropagation->renderGeometry();
        }
        break;
    case 12:
        if (m_lightPropagation != nullptr)
            m_lightPropagation->renderLight();
        break;
    default:
        break;
    }
}

void RenderManager::gBufferStencilBegin(vxgl::CDX11SynergisticGraphicsContext* rc, const char* event,
                                        const GBufferStencil& value) {
    if (rc == nullptr)
        return;
    rc->beginEventf("%s", event);
    setStencilState(rc, true, kGBufferCompareAlways, value.reference, value.readMask, kGBufferWriteReplace);
}

void RenderManager::gBufferStencilEnd(vxgl::CDX11SynergisticGraphicsContext* rc) {
    if (rc == nullptr)
        return;
    setStencilState(rc, false, kGBufferCompareAlways, 0, 0, 0);
    rc->endEvent();
}

void RenderManager::installDiffuseScale(const Vector4& scale) {
    m_materialScaleRow = scale;
    // The light-mapped materials scale their light map's diffuse by row 3 of the current
    // light-map parameter, which each of them writes into the shared table as it is applied.
    if (vxgl::CLightMapParameter* parameter = vxgl::getCurrentLightMapParameter()) {
        const float values[4] = {scale[0], scale[1], scale[2], scale[3]};
        parameter->setDiffuseScaler(kDiffuseScaleRow, values);
    }
}

void RenderManager::drawOpaqueGroup(int32_t group) {
    AXSceneCoordinator* coordinator = getGroupCoordinator(group);
    if (m_sceneBegunForJobs && coordinator != nullptr && (m_coordinatorMask & (1u << group)) != 0)
        coordinator->drawFront(scene, nullptr);
}

void RenderManager::addToCoordinator(int32_t group, AXClothModelObject* model, float distance, bool semi,
                                     int16_t priority, const float* colour) {
    // A semi-transparent model draws whole in the back group; otherwise its translucent primitives
    // go there and its opaque ones to the front group.
    const uint16_t mode = semi ? kModeBack : kModeSplit;
    model->semiTransKind = uint32_t(group);
    AXSceneCoordinator* coordinator = getGroupCoordinator(group);
    if (coordinator != nullptr && coordinator->isCollecting())
        coordinator->addByDepth(model, distance, mode, kRowColour, 0, priority, colour);
    // In the depth-sorted order mode the opaque groups' sets join the sorted group as well, whose
    // back group then holds every translucent primitive far to near.
    if (m_semiTransOrderMode == 0 && (group == 0 || group == 3))
        if (AXSceneCoordinator* sorted = getGroupCoordinator(kSemiTransGroup); sorted != nullptr && sorted->isCollecting())
            sorted->addByDepth(model, distance, mode, kRowColour, 0, priority, colour);
}

void RenderManager::coordinateDrawLists() {
    m_coordinatorMask |= 1u << kSemiTransGroup;
    // Entries live on the frame stack from here to the sort; a stack without room for its mark
    // collects nothing this frame (every add is dropped and counted).
    FrameStack& stack = m_frameStacks[0];
    void* mark = stack.mark();
    for (int32_t i = 0; i < kGroupCoordinators; ++i)
        if (m_groupCoordinators[size_t(i)] != nullptr && (m_coordinatorMask & (1u << i)) != 0)
            m_groupCoordinators[size_t(i)]->begin(mark != nullptr ? &stack : nullptr);
    for (AXModelBase*& entry : m_snapshot) {
        AXModelBase* model = loadEntry(entry);
        if (model == nullptr)
            continue;
        const bool semi = model->m_color[3] < 1.0f;
        const float distance = model->m_cameraDistance.load(std::memory_order_relaxed);
        const auto* colour = reinterpret_cast<const float*>(&model->m_color);
        // The sort priority biases the sets' keys; a model that keeps to the common priority
        // sorts with none.
        const int16_t priority = model->usesCommonDrawPriority() ? int16_t(0) : model->m_drawPriority;
        if (AXClothModelObject* object = model->getCurrentModelObject())
            addToCoordinator(groupIndex(model->m_drawKind), object, distance, semi, priority, colour);
        for (const SubModelEntry& sub : model->m_subModels)
            if (sub.enabled && sub.object != nullptr)
                addToCoordinator(groupIndex(sub.drawKind), sub.object, distance, semi, priority, colour);
    }
    // Near to far within each bucket; the sorted group writes its back group in reverse processing
    // order, far to near.
    for (int32_t i = 0; i < kGroupCoordinators; ++i)
        if (m_groupCoordinators[size_t(i)] != nullptr && (m_coordinatorMask & (1u << i)) != 0)
            m_groupCoordinators[size_t(i)]->sort(nullptr, i == kSemiTransGroup, true, false);
    stack.release(mark);
}

namespace {

// A model's culling box as caster bounds: the box's extents around its centre, turned by its axes.
vxgl::S_CASTER_BOUNDS cullingBoxBounds(const OrientedBox& box, Matrix4& transform) {
    for (int r = 0; r < 3; ++r)
        transform.row(r) = Vector4(box.axes[r][0], box.axes[r][1], box.axes[r][2], 0.0f);
    transform.row(3) = Vector4(box.centre[0], box.centre[1], box.centre[2], 1.0f);
    vxgl::S_CASTER_BOUNDS bounds;
    bounds.min = Vector4(-box.halfExtents[0], -box.halfExtents[1], -box.halfExtents[2], 1.0f);
    bounds.max = Vector4(box.halfExtents[0], box.halfExtents[1], box.halfExtents[2], 1.0f);
    bounds.transform = &transform;
    return bounds;
}

// A caster's bounds as the shadow mapper tests them: the box of the model's data (the first
// sub-model's when it has sub-models), its centre and extent scaled by the model's bounds scale,
// as the model adjusts it (slot 23), under the current model object's world matrix. False when the
// model has no data to take the box from.
bool shadowCasterBounds(AXModelBase& model, vxgl::S_CASTER_BOUNDS& out) {
    const AXClothModelObject* current = model.getCurrentModelObject();
    if (current == nullptr)
        return false;
    const vxgl::CModelData* data = current->getModelData();
    if (!model.m_subModels.empty() && model.m_subModels[0].object != nullptr &&
        model.m_subModels[0].object->getModelData() != nullptr)
        data = model.m_subModels[0].object->getModelData();
    if (data == nullptr)
        return false;
    const Vector4& low = data->getBoxMin();
    const Vector4& high = data->getBoxMax();
    AXModelBase::CornerBox box;
    for (int i = 0; i < 3; ++i) {
        const float centre = (low[i] + high[i]) * 0.5f * model.m_boundsScale;
        const float extent = (high[i] - low[i]) * 0.5f * model.m_boundsScale;
        box.minimum[i] = centre - extent;
        box.maximum[i] = centre + extent;
    }
    box.minimum[3] = box.maximum[3] = 1.0f;
    box = model.hook23(box);
    out.min = box.minimum;
    out.max = box.maximum;
    out.transform = &current->getWorld();
    return true;
}

// Whether the model data of a sub-model has sets for the shadow passes (marks it as a caster).
bool hasShadowSets(const AXClothModelObject& object) {
    const auto list = AXPrimSetTraits::groupList(object, kRowShadow, AXPrimSetTraits::groupColumn(object));
    return list.opaqueCount + list.translucentCount > 0;
}

} // namespace

bool RenderManager::isShadowCasterCandidate(const AXModelBase* model, float distance) const {
    if (model == nullptr || !model->m_castsShadow || !model->m_shadowVisibleThisFrame || !model->m_drawEnabled ||
        model->getCurrentModelObject() == nullptr || !model->m_loaded.load(std::memory_order_acquire) ||
        !const_cast<AXModelBase*>(model)->isVisible())
        return false;
    const float cameraDistance = model->m_cameraDistance.load(std::memory_order_relaxed);
    return distance < 0.0f || (cameraDistance <= distance && cameraDistance >= -distance);
}

void RenderManager::collectShadowCasters(vxgl::CShadowMapper& mapper, const std::vector<AXModelBase*>& objects) {
    // A shadow range that ends before the later cascades start leaves their faces without casters.
    int32_t skip = 0;
    if (environment != nullptr && environment->shadowMap.cascade3Start > m_shadowDistance)
        skip = m_shadowDistance < environment->shadowMap.cascade2Start ? 2 : 1;
    const int32_t faces = std::max(getShadowFaceCount() - skip, 0);
    for (AXModelBase* model : objects) {
        vxgl::S_CASTER_BOUNDS bounds;
        if (!isShadowCasterCandidate(model, m_shadowDistance) || !shadowCasterBounds(*model, bounds))
            continue;
        const uint32_t touched = mapper.collectCaster(bounds);
        if (touched == 0)
            continue;
        const float distance = model->m_cameraDistance.load(std::memory_order_relaxed);
        // A model keeping to the common priority marks its first sub-model's sets with flag 2.
        const uint16_t firstFlags = model->usesCommonDrawPriority() ? kCasterFirstSubModelFlags : 0;
        for (int32_t face = 0; face < faces; ++face) {
            if ((touched & (1u << face)) == 0)
                continue;
            AXSceneCoordinator& coordinator = *m_faceCoordinators[size_t(face)];
            if (model->m_subModels.empty()) {
                coordinator.addByDepth(model->getCurrentModelObject(), distance, kModeFront, kRowShadow, 0, 0, nullptr);
                continue;
            }
            for (size_t i = 0; i < model->m_subModels.size(); ++i) {
                const SubModelEntry& sub = model->m_subModels[i];
                if (sub.enabled && sub.object != nullptr && hasShadowSets(*sub.object))
                    coordinator.addByDepth(sub.object, distance, kModeFront, kRowShadow, i == 0 ? firstFlags : 0, 0,
                                           nullptr);
            }
        }
    }
}

void RenderManager::coordinateShadowMaps() {
    FrameStack& faceStack = m_frameStacks[1];
    void* faceMark = faceStack.mark();
    for (std::unique_ptr<AXSceneCoordinator>& face : m_faceCoordinators)
        face->begin(faceMark != nullptr ? &faceStack : nullptr);
    vxgl::CShadowMapper* mapper = getShadowMapper();
    m_frameMapperCasters = 0;
    FrameStack& casterStack = m_frameStacks[2];
    void* casterMark = mapper != nullptr && camera != nullptr ? casterStack.mark() : nullptr;
    if (casterMark != nullptr) {
        // The mapper fits its faces to the view cut at the environment's far end of the shadow.
        vxgl::CCamera view = camera->getCamera();
        const float farEnd = environment != nullptr ? environment->shadowMap.eraseFarEnd : 0.0f;
        if (farEnd > view.getNear() && std::isfinite(farEnd)) {
            view.setClip(view.getNear(), farEnd);
            view.updateMatrices(false, true);
        }
        vxgl::S_SHADOW_LIGHT light{};
        light.direction = m_lightSet.getDirectional(0).direction;
        light.direction[3] = 0.0f;
        // The live draw list is walked under its lock: an add or remove from another thread waits
        // for the walk instead of moving the list under it.
        SpinLockGuard guard(&m_objectLock);
        const std::vector<AXModelBase*>& objects = m_objectLists[0];
        if (mapper->beginCasterFrame(&casterStack, kObjectCapacity, view.getBlock(), light)) {
            // The faces are fitted over the casters' culling boxes, which hold the bounds each
            // caster is then tested with (its data's box under its placement, with a margin).
            Matrix4 transform;
            uint32_t added = 0;
            for (AXModelBase* model : objects)
                if (added < kObjectCapacity && isShadowCasterCandidate(model, m_shadowDistance) &&
                    mapper->addCasterBox(cullingBoxBounds(model->m_bounds, transform)))
                    ++added;
            m_frameMapperCasters = added;
            mapper->gatherBounds();
            if (mapper->beginCascadeCollection(&casterStack, kObjectCapacity))
                collectShadowCasters(*mapper, objects);
            mapper->computeMatrices();
        }
        casterStack.release(casterMark);
    }
    for (std::unique_ptr<AXSceneCoordinator>& face : m_faceCoordinators)
        face->sort(nullptr, false, true, false);
    faceStack.release(faceMark);
}

void RenderManager::updateObjectsForField() {
    // On a map the field's lights are the manager's light set: each object picks its nearest.
    const AXLightSet* lights = m_field != nullptr ? &m_lightSet : nullptr;
    for (AXModelBase*& entry : m_snapshot)
        if (AXModelBase* model = loadEntry(entry))
            model->updateForField(lights);
}

void RenderManager::updateEffects() {
    if (m_effectManager == nullptr)
        return;
    m_effectManager->update(m_frameTime, camera);
    const vxgl::S_FOG_RECORD fog = m_fogState.toRecord();
    m_effectManager->prepareDraw(camera, &fog, sceneContext);
}

void RenderManager::renderTerrainAndGrass(vxgl::CDX11SynergisticGraphicsContext& context) {
    // The forward frame draws the terrain in its scene pass (renderScene), with its own pre-pass.
    const bool deferred = getRenderPathSwitch() != 0;
    if (m_field != nullptr && deferred && beginScene()) {
        m_field->prepareTerrain();
        scene->endScene();
    }
    context.resetRenderStates();
    // The G-buffer fill draws every slot with its G-buffer variant; the lighting passes bind the
    // table's own shaders back.
    if (scene != nullptr)
        bindGBufferVariant(2, *scene);
    m_gBufferPushed = pushGBuffer(context);
    // The push cleared the stencil, so no skin pixel is left from an earlier frame; a push that
    // failed keeps the marks (the stencil may still hold them).
    if (m_gBufferPushed)
        clearSubsurfaceMarks();
    m_sceneBegunForJobs = beginScene();
    if (!m_sceneBegunForJobs)
        return;
    // A screen layout's 3D layer covers the map: while it holds a layout, terrain and grass are
    // left out unless the layout system asks for the 3D pass to go on beneath it.
    if (m_layoutSystem != nullptr && !m_layoutSystem->isDrawList3Empty() && !m_layoutSystem->getForce3DPass())
        return;
    if (m_field == nullptr || overlayHidesMap())
        return;
    vxgl::CDX11SynergisticGraphicsContext* rc = getRecordingContext();
    const bool ground = m_gBufferPushed && pushGroundTargets(context);
    // Terrain marks its pixels 1, grass 4, for the lighting passes' stencil tests.
    if (deferred) {
        gBufferStencilBegin(rc, "Terrain", kGBufferStencilTerrain);
        m_field->drawTerrain(context);
        gBufferStencilEnd(rc);
    }
    gBufferStencilBegin(rc, "Grass", kGBufferStencilGrass);
    m_field->drawGrass(context);
    gBufferStencilEnd(rc);
    if (ground)
        context.popRenderTargets(0);
}

bool RenderManager::pushGroundTargets(vxgl::CDX11SynergisticGraphicsContext& context) {
    // The terrain's and the grass's programs write the G-buffer's first three targets alone, and
    // a target a program does not write keeps its texels; but the software device still spends
    // work on every bound target at each pixel it shades (a write mask of 0 does not spare it).
    // Binding only those three (with the same depth and stencil, nothing cleared) leaves the same
    // bytes in all five and spares the ground's pixels that work. The G-buffer push's five come
    // back at the pop.
    vxgl::CDX11Surface* ground[kGroundTargets] = {};
    for (int32_t i = 0; i < kGroundTargets; ++i) {
        vxgl::CDX11Texture* target = getRenderTargetA(i);
        if (target == nullptr || (ground[i] = target->getSurface(0)) == nullptr)
            return false;
    }
    return context.pushRenderTargets(ground, nullptr, kGroundTargets, true, 0, 0, getDepthClearValue(), 0);
}

bool RenderManager::pushGBuffer(vxgl::CDX11SynergisticGraphicsContext& context) {
    // Every target takes all four channels unblended; target 0's alpha is tested against 128.
    for (int32_t i = 0; i < kGBufferTargets; ++i) {
        context.setColorWriteMask(uint32_t(i), true, true, true, true);
        context.setBlendEnable(uint32_t(i), false);
    }
    context.setAlphaTestEnable(true);
    context.setAlphaTestFunc(kGBufferAlphaComparison, kGBufferAlphaReference);
    context.setDepthWriteEnable(true);
    context.setDepthTestEnable(true);
    context.setDepthFunc(getDepthFunc());
    context.setCullMode(kGBufferCullMode);
    // The G-buffer targets are the render resources' (the ones the river's G-buffer pass draws and
    // the lighting, indirect and reflection passes read), not the scene table's post-effect targets.
    vxgl::CDX11Surface* gBuffer[kGBufferTargets] = {};
    for (int32_t i = 0; i < kGBufferTargets; ++i)
        if (vxgl::CDX11Texture* target = getRenderTargetA(i))
            gBuffer[i] = target->getSurface(0);
    vxgl::CDX11Texture* depth = getSharedDepthTarget();
    // A missing G-buffer target keeps the current one in its slot.
    return context.pushRenderTargets(gBuffer, depth != nullptr ? depth->getSurface(0) : nullptr, kGBufferTargets, true,
                                     kGBufferClearFlags, 0, getDepthClearValue(), 0);
}

void RenderManager::lightCullingPass() {
    vxgl::CDX11SynergisticGraphicsContext* rc = getRecordingContext();
    if (rc != nullptr)
        rc->beginEventf("LightCulling");
    auto* shader = dynamic_cast<vxgl::CClusterLightCullingShader*>(findResourceByName(kLightCullingShaderName));
    if (shader != nullptr) {
        shader->setLightPositionBuffer(getLightPositionBuffer());
        shader->setLightExtraBuffer(getLightExAttributeBuffer());
        // The lists go into the cluster index buffer the lighting passes' accessories read.
        shader->setClusterIndexBuffer(getClusterIndexBuffer());
        if (const vxgl::CDX11Texture* depth = getSceneDepthTarget())
            shader->setScreenSize(depth->getWidth(), depth->getHeight());
        shader->setLightCount(getLightListCount());
        shader->setSliceDistances(getClusterSliceDistances(), getClusterSliceCount());
    }
    if (beginScene()) {
        // A shader that does not become current (none registered, or its inputs missing) records
        // no dispatch.
        if (shader != nullptr && rc != nullptr && scene->setCurrentShader(shader)) {
            const uint32_t passes = shader->getPassCountCommitted();
            for (uint32_t pass = 0; pass < passes; ++pass) {
                if (!shader->setPass(int32_t(pass)))
                    continue;
                shader->apply();
                uint32_t x = 0, y = 0, z = 0;
                if (shader->getDispatchSize(pass, &x, &y, &z))
                    rc->dispatchCompute(x, y, z);
                // The class's clearPass unbinds the buffers the pass wrote, so the lighting passes
                // after it can read the cluster index buffer.
                shader->clearPass();
            }
            scene->setCurrentShader(nullptr);
        }
        scene->endScene();
    }
    if (rc != nullptr)
        rc->endEvent();
}

void RenderManager::shadowPass() {
    vxgl::CShadowMapper* mapper = getShadowMapper();
    if (environment == nullptr || mapper == nullptr || scene == nullptr)
        return;
    // The faces record on the main recording context; without one the casters still go through
    // the scene's own context and only the events and states are left out.
    vxgl::CDX11SynergisticGraphicsContext* rc = getRecordingContext();
    scene->setShadowMapper(mapper);
    // Materials the shader table excludes from shadows lose their slot shaders before the faces draw.
    unbindScmShaders(*scene);
    SharedRenderResources* shared = getSharedRenderResources();
    const int32_t count = getShadowFaceCount();
    for (int32_t face = 0; face < count; ++face) {
        if (rc != nullptr) {
            rc->beginEventf("ShadowMap Face %d/%d", int(face + 1), int(count));
            rc->resetRenderStates();
        }
        // The caster drawing's states: depth written and tested, back faces culled, no blending.
        if (shared != nullptr) {
            shared->setShadowPassStates(0, rc);
            // Each face draws with its cascade's bias: the mapper's pair, and the bias the
            // materials' shadow-bias accessory puts on the mapper while they draw.
            mapper->setDepthBias(kShadowFaceDepthBias, shared->getSlopeBias(uint32_t(face)));
            if (vxgl::CShadowBiasSource* source = vxgl::getShadowBiasSource())
                source->slopeBias = shared->getAccessoryBias(uint32_t(face));
        }
        // A face can have casters that draw nothing into it: the collector also takes a model
        // without shadow geometry, whose box the fit keeps. Such a face that holds only its clear
        // is left out, where its pass would push, clear and pop it again for no draw; one whose
        // pass drew nothing holds only the clear it began with.
        const bool nothingToDraw = m_faceCoordinators[size_t(face)]->frontDrawCount() == 0 &&
                                   (m_field == nullptr || !m_field->drawsTerrainShadow());
        // A face the mapper skips (no casters, or only cleared) draws nothing.
        if (!(nothingToDraw && mapper->holdsOnlyItsClear(face)) && scene->beginShadowPass(mapper, nullptr, face, 0)) {
            if (rc != nullptr) {
                rc->setDepthWriteEnable(true);
                rc->setDepthTestEnable(true);
            }
            if (m_field != nullptr)
                m_field->drawTerrainShadow(face);
            m_faceCoordinators[size_t(face)]->coordinate(scene);
            scene->endShadowPass();
            if (nothingToDraw)
                mapper->noteFaceDrewNothing(face);
        }
        if (rc != nullptr)
            rc->endEvent();
    }
}

void RenderManager::renderForward(vxgl::CDX11SynergisticGraphicsContext& context) {
    lightCullingPass();
    waitSideJob(1);
    if (beginScene()) {
        shadowPass();
        renderScene(context);
        scene->endScene();
    }
    // The forward frame's sky step has the stars between the sky plane and the clouds; only the
    // deferred frame leaves them out.
    if (m_field != nullptr)
        m_field->drawSky(context, true);
    context.setDepthWriteEnable(true);
    if (beginScene()) {
        grassBlendPass(context);
        renderEffect(context);
        resetForwardStates(context);
        scene->endScene();
    }
}

void RenderManager::renderScene(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (m_field != nullptr) {
        m_field->drawForwardTerrain(context);
        installDiffuseScale(m_terrainDiffuseScale);
        m_field->drawOpaqueMap(context);
        installDiffuseScale(m_objectDiffuseScale);
    }
    for (const int32_t group : kGroupDrawOrder)
        if (AXSceneCoordinator* coordinator = getGroupCoordinator(group);
            coordinator != nullptr && (m_coordinatorMask & (1u << group)) != 0)
            coordinator->drawFront(scene, nullptr);
    if (scene != nullptr)
        scene->setCurrentShader(nullptr);
}

void RenderManager::grassBlendPass(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (m_field != nullptr)
        m_field->drawGrass(context);
    for (const int32_t group : kGroupDrawOrder)
        if (AXSceneCoordinator* coordinator = getGroupCoordinator(group);
            coordinator != nullptr && (m_coordinatorMask & (1u << group)) != 0)
            coordinator->drawBack(scene, nullptr);
    // The outline: the object group's front again, front faces culled, with the outline shaders in
    // the slots; the registered shaders go back after it.
    if (scene != nullptr)
        bindOutlineShaders(*scene);
    if (AXSceneCoordinator* objects = getGroupCoordinator(0); objects != nullptr && (m_coordinatorMask & 1u) != 0)
        objects->drawFrontCulled(scene, nullptr);
    if (scene != nullptr)
        bindAutoloadShaders(*scene);
}

void RenderManager::renderEffect(vxgl::CDX11SynergisticGraphicsContext& context) {
    if (m_effectManager == nullptr)
        return;
    context.beginEventf("renderEffect");
    // Effects that refract or distort sample the scene drawn so far: scene target 0 serves as the
    // effects' scene texture for this pass, then their own copy again.
    setEffectSceneTexture(getSceneRenderTarget(0));
    vxgl::CDX11Texture* buffer = getEffectTargetInUse(m_frameTime);
    // The half-size surface while the resolution mode asks for it, else the single one. A surface
    // that could not be made is skipped (the effects draw into the current target); one that
    // cannot be pushed skips the effects.
    const bool halfSize = usesHalfEffectSurface(m_frameTime);
    EffectHalfSurface* half = getEffectHalfSurface();
    EffectSurface* single = getEffectSurface();
    // The effects test against the scene depth: a set that keeps the current colour targets over
    // the render-resource table's scene depth (the current depth while the table has none). A set
    // that cannot be pushed skips the effects' drawing.
    const vxgl::S_RENDER_TARGET_SET* current = context.getRenderTargetSet();
    const vxgl::CDX11Texture* sceneDepth = getSceneDepthTarget();
    vxgl::CDX11Surface* depthSurface = sceneDepth != nullptr ? sceneDepth->getSurface(0) : nullptr;
    if (depthSurface == nullptr && current != nullptr)
        depthSurface = current->depth;
    const uint32_t keptColours = current != nullptr ? uint32_t(current->colorCount) : 0u;
    const bool effectSetPushed = (keptColours != 0 || depthSurface != nullptr) &&
                                 context.pushRenderTargetSet(nullptr, depthSurface, keptColours, false, 0, 0, 1.0f, 0);
    if (effectSetPushed) {
        if (halfSize && half != nullptr) {
            if (half->begin(context, m_frameTime)) {
                m_effectManager->updateGroups(context);
                half->end(context, m_frameTime);
            }
        } else if (!halfSize && single != nullptr) {
            if (single->begin(context)) {
                m_effectManager->updateGroups(context);
                single->end(context);
            }
        } else {
            m_effectManager->updateGroups(context);
        }
        context.popRenderTargets(0);
    }
    restoreEffectSceneTexture();
    vxgl::CDX11Surface* target = context.getRenderTarget(0);
    if (m_deferredSwitches[2] && buffer != nullptr && target != nullptr) {
        // The effect layer over the scene.
        context.pushRenderState();
        context.setPixelTexture(0, &buffer->getData());
        context.setBlendEnable(0, true);
        context.setBlendMode(kEffectLayerBlend);
        context.setShaderProgram(kEffectLayerProgramKind, nullptr);
        const int32_t whole[4] = {0, 0, int32_t(target->getWidth()), int32_t(target->getHeight())};
        const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        context.fillRectFromRect(whole, uv, 0xffffffffu, 0.0f);
        context.setPixelTexture(0, nullptr);
        context.popRenderState();
        // The full-size layer starts the next frame clear.
        if (single != nullptr && single->begin(context))
            single->end(context);
    }
    context.endEvent();
}

void RenderManager::resetForwardStates(vxgl::CDX11SynergisticGraphicsContext& context) {
    context.setRenderState12(kForwardFillMode);
    context.setDepthTestEnable(true);
    context.setDepthWriteEnable(false);
    context.setAlphaTestEnable(false);
    context.setCullMode(1);
    context.setBlendEnable(0, true);
    context.setRenderState25(false);
}

namespace {

// Whether a blend word gives the source colour as it is when the source alpha is 1: colour and
// alpha added, the source taken by one or by its alpha, the target by zero or by one minus the
// source alpha. (Fields: operations in bits 0-3 and 4-7, the source factors of colour and alpha in
// 8-11 and 12-15, the target's in 16-19 and 20-23; factor codes 0 zero, 1 one, 4 source alpha,
// 5 one minus it, 10 source alpha saturated; for alpha, 2 and 3 also name source alpha and one
// minus it.)
bool blendWritesOpaqueSourceAsIs(uint32_t word) {
    const uint32_t colourOp = word & 15, alphaOp = word >> 4 & 15;
    const uint32_t srcColour = word >> 8 & 15, srcAlpha = word >> 12 & 15;
    const uint32_t dstColour = word >> 16 & 15, dstAlpha = word >> 20 & 15;
    const auto keepsSource = [](uint32_t code, bool alpha) {
        return code == 1 || code == 4 || code == 10 || (alpha && code == 2);
    };
    const auto dropsTarget = [](uint32_t code, bool alpha) { return code == 0 || code == 5 || (alpha && code == 3); };
    return colourOp == 0 && alphaOp == 0 && keepsSource(srcColour, false) && keepsSource(srcAlpha, true) &&
           dropsTarget(dstColour, false) && dropsTarget(dstAlpha, true);
}

} // namespace

void RenderManager::finalComposite(vxgl::CDX11SynergisticGraphicsContext& context) {
    // The composite target is target 4 of the scene targets; a table without it composites nothing.
    vxgl::CDX11Texture* target = getSceneRenderTarget(4);
    vxgl::CDX11Texture* depth = getSharedDepthTarget();
    vxgl::CDX11Texture* scene0 = getSceneRenderTarget(0);
    vxgl::CDX11Surface* colours[1] = {target != nullptr ? target->getSurface(0) : nullptr};
    if (colours[0] == nullptr ||
        !context.pushRenderTargets(colours, depth != nullptr ? depth->getSurface(0) : nullptr, 1, true,
                                   kEffectClearFlags, kEffectClearColor, 1.0f, 0))
        return;
    {
        context.pushRenderState();
        const bool stencil = getStencilEnable();
        const uint32_t compare = getStencilValueB(), reference = getStencilValueC(), mask = getStencilValueD(),
                       pass = getStencilValueE();
        setStencilState(&context, true, kCompositeStencilCompare, 0, kCompositeStencilMask, 0);
        // The fill's alpha is its colour's, 1. An alpha test the earlier passes left on that 1
        // passes keeps every pixel: with it off the fill draws the same through the 2D program
        // that cannot discard, whose stencil test the device runs before the program, not after.
        const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& states = context.getRecordCache();
        const bool alphaTest = states.alphaTest;
        const bool fillPassesTest =
            vxgl::computeAlphaTestValue(alphaTest, states.alphaFunc, states.alphaReference) <= kCompositeFillAlphaPassing;
        if (alphaTest && fillPassesTest)
            context.setAlphaTestEnable(false);
        // Over a scene colour without alpha the fill's alpha is 1 at every pixel (its colour's
        // alpha times the texel's), so a blend by the source alpha the earlier passes left on
        // would give the fill's colour as it is: a plain write, for which the software device
        // would still read the target it was just cleared to. Blending is off for the fill then,
        // and back as it was after it; any other blend left on (subtractive, by the target's
        // colour) is kept.
        const bool blend = states.blendEnable[0];
        const bool plainWrite = scene0 != nullptr && !vxgl::formatCodeKeepsAlpha(scene0->getFormatCode()) &&
                                (!blend || blendWritesOpaqueSourceAsIs(states.blendWords[0]));
        if (plainWrite)
            context.setBlendEnable(0, false);
        context.setPixelTexture(0, scene0 != nullptr ? &scene0->getData() : nullptr);
        const vxgl::S_VIEWPORT viewport = context.getViewport();
        // Program 1 reads the scene's packed floats through the sampler, which the software
        // rasterizer does by a function call a texel; the storage copy loads the same texel inline
        // and writes the same colour. It has no alpha test, so it stands in only while the fill
        // passes the test (or the test is off).
        vxgl::CDX11HLPixelShader* packedCopy =
            (!alphaTest || fillPassesTest) && context.getServices() != nullptr &&
                    compositeCopiesPackedTexels(scene0, viewport)
                ? context.getServices()->get2DPackedFloatTexelCopyPixelShader()
                : nullptr;
        if (packedCopy != nullptr)
            context.setShaderProgram(kCompositeGivenProgramKind, packedCopy);
        else
            context.setShaderProgram(kCompositeProgramKind, nullptr);
        const int32_t rect[4] = {int32_t(viewport.x), int32_t(viewport.y), int32_t(viewport.x + viewport.width),
                                 int32_t(viewport.y + viewport.height)};
        const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        context.fillRectFromRect(rect, uv, 0xffffffffu, 0.0f);
        context.setPixelTexture(0, nullptr);
        if (plainWrite)
            context.setBlendEnable(0, blend);
        if (alphaTest && fillPassesTest)
            context.setAlphaTestEnable(true);
        setStencilState(&context, stencil, compare, reference, mask, pass);
        context.popRenderState();
    }
    context.popRenderTargets(0);
}

void RenderManager::addObject(AXModelBase* model, int32_t list) {
    if (model == nullptr || list < 0 || list >= kObjectLists)
        return;
    model->m_renderList = list;
    SpinLockGuard guard(&m_objectLock);
    std::vector<AXModelBase*>& objects = m_objectLists[list];
    if (std::find(objects.begin(), objects.end(), model) == objects.end())
        objects.push_back(model);
    model->noteRegistration(this, true);
}

void RenderManager::removeObject(AXModelBase* model) {
    if (model == nullptr)
        return;
    SpinLockGuard guard(&m_objectLock);
    // No job touches an object removed while its frame runs.
    if (m_snapshotTaken)
        for (AXModelBase*& entry : m_snapshot)
            if (loadEntry(entry) == model)
                blankEntry(entry);
    for (std::vector<AXModelBase*>& objects : m_objectLists)
        std::erase(objects, model);
    model->noteRegistration(this, false);
}

void RenderManager::clearDrawList() {
    SpinLockGuard guard(&m_objectLock);
    for (AXModelBase* model : m_objectLists[0])
        model->noteRegistration(this, false);
    m_objectLists[0].clear();
}

std::vector<AXModelBase*> RenderManager::getObjects(int32_t list) {
    if (list < 0 || list >= kObjectLists)
        return {};
    SpinLockGuard guard(&m_objectLock);
    return m_objectLists[list];
}

namespace {

// The box reaches the inner side of the plane.
bool boxInsidePlane(const OrientedBox& box, const Vector4& plane) {
    float distance = plane[3];
    float reach = 0.0f;
    for (int i = 0; i < 3; ++i) {
        distance += plane[i] * box.centre[i];
        const float along = plane[0] * box.axes[i][0] + plane[1] * box.axes[i][1] + plane[2] * box.axes[i][2];
        reach += std::fabs(along) * box.halfExtents[i];
    }
    return distance >= -reach;
}

} // namespace

void RenderManager::cullObjects(const VisibilityView& view) {
    takeSnapshot();
    m_shadowBoxValid = false;
    runVisibility(view, nullptr);
    SpinLockGuard guard(&m_objectLock);
    m_snapshotTaken = false;
}

namespace {

bool drawnWithAlpha(const AXModelBase& model) { return model.m_drawEnabled && model.m_color[3] != 0.0f; }

} // namespace

void RenderManager::cullJob(SideJob& job) {
    const VisibilityView& view = *job.view;
    std::vector<AXModelBase*>& objects = *job.objects;
    const size_t count = objects.size();
    const vxgl::S_COLL_OBB shadowBox = job.shadowBox != nullptr ? toCollisionBox(*job.shadowBox) : vxgl::S_COLL_OBB{};
    // Entries are handed out by the shared counter: each is handled by exactly one thread, which
    // alone writes its model and its snapshot entry.
    for (;;) {
        const size_t index = job.counter->fetch_add(1, std::memory_order_relaxed);
        if (index >= count)
            break;
        AXModelBase* model = loadEntry(objects[index]);
        if (model == nullptr)
            continue;
        if ((model->getParent() != nullptr) != job.attachedOnly)
            continue;
        // The flag is read by other threads while this runs, so it is stored once, with the
        // answer: a model in view never reads as hidden for a moment.
        // A model without its current model object, or not active (not loaded yet, or let go),
        // is not ready to be drawn.
        if (model->getCurrentModelObject() == nullptr || !model->m_loaded.load(std::memory_order_acquire)) {
            model->m_visibleThisFrame = false;
            blankEntry(objects[index]);
            continue;
        }
        // A model whose culling box was never computed (no extent) cannot be tested: it counts as
        // in view rather than being hidden by a box at the origin.
        const Vector4& half = model->m_bounds.halfExtents;
        const bool hasBox = half[0] != 0.0f || half[1] != 0.0f || half[2] != 0.0f;
        const bool neverTested = (model->m_cullFlags & 2) != 0 || (model->m_cullFlags & 1) == 0 || !hasBox;
        bool visible = true;
        if (view.cullingEnabled && !neverTested && model->getParent() == nullptr && !model->hasAttachedEffects()) {
            for (const int plane : kPlaneOrder) {
                if (!boxInsidePlane(model->m_bounds, view.planes[plane])) {
                    visible = false;
                    break;
                }
            }
        }
        // An object in view that the map's occluders hide is not drawn (it may still cast), whether
        // or not it was frustum-tested; a model without a box has nothing to test.
        if (visible && view.occluders != nullptr && hasBox && view.occluders->isBoxOccluded(toCollisionBox(model->m_bounds)))
            visible = false;
        if (model->m_viewExcluded)
            visible = false;
        model->m_visibleThisFrame = visible;
        const bool shadowVisible =
            model->m_castsShadow &&
            (visible || (hasBox && job.shadowBox != nullptr &&
                         vxgl::testObbOverlap(toCollisionBox(model->m_bounds), shadowBox)));
        model->m_shadowVisibleThisFrame = shadowVisible;
        job.visible += visible ? 1u : 0u;
        job.shadowCasters += shadowVisible ? 1u : 0u;
        // An attached model is drawn only while its parent is drawn and not fully transparent.
        const AXModelBase* parent = model->getParent();
        const bool drawNow = visible && drawnWithAlpha(*model) && (parent == nullptr || drawnWithAlpha(*parent));
        if (!drawNow) {
            blankEntry(objects[index]);
            if (!model->m_castsShadow)
                continue;
        }
        model->updateIfActive();
        float distance = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = model->m_bounds.centre[i] - view.eye[i];
            distance += d * d;
        }
        distance = std::sqrt(distance);
        if (view.maxDistance > 0.0f && distance > view.maxDistance)
            distance = view.maxDistance;
        model->setCameraDistance(distance);
    }
    job.done.store(1, std::memory_order_release);
}

} // namespace ambrix
