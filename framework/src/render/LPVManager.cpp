// The light propagation manager: environment values, the per-frame stages and the publishing of
// the volume to the material shaders.
#include "ambrix/render/LPVManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "ambrix/core/FrameLocks.h"
#include "ambrix/core/Framework.h"
#include "ambrix/env/EnvData.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/model/AXClothModelObject.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/render/AXSceneCoordinator.h"
#include "ambrix/render/FrameStack.h"
#include "ambrix/render/SharedRenderResources.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/ShaderTable.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/shadow/CascadeLSPShadowMapper.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/lpv/LightPropagationVolume.h"
#include "vxgl/lpv/SceneVoxelizer.h"
#include "vxgl/material/DeferredPassShaders.h"
#include "vxgl/material/LightPropagationShaders.h"
#include "vxgl/model/EngineSceneCoordinator.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/shadow/ShadowMapper.h"

namespace ambrix {

namespace {

// The one shared instance, created by the first acquire and deleted by the release that brings its
// reference count to zero. getInstance returns it without counting a reference and gives null
// outside that span.
LPVManager* g_instance = nullptr;
// Guards g_figures, because the stages that update the figures can run on different threads. The
// stages take it in short scopes around the figures alone, not around drawing.
std::mutex g_figuresMutex;
LightPropagationFigures g_figures;

constexpr uint16_t kAddMode = 0;
// Rows of a model's mesh group table: the voxel list adds objects with the colour row, the RSM
// list with the shadow row. hasShadowGroup tests the same shadow row, so the test and the later
// draw agree.
constexpr uint8_t kColourRow = 0;
constexpr uint8_t kShadowRow = 1;
// The attribute of a baked volume texture that holds its two matrices.
constexpr uint16_t kBakedMatrixAttribute = 7;

// Keeps an edge usable as a cell count: 0 or a negative value becomes 1, and anything above
// kMaxGridEdge becomes kMaxGridEdge. The later casts to uint32_t rely on the value being positive.
int32_t gridEdge(int32_t value) { return std::clamp(value, 1, LPVManager::kMaxGridEdge); }

// A resource of another class gives null through the dynamic_cast, so a name that is bound to the
// wrong kind of shader ends up as a missing shader rather than a miscast one.
template <typename T>
T* findShader(const char* name) {
    return dynamic_cast<T*>(findResourceByName(name));
}

// An oriented box as centre, unit axes and half extents.
struct Box {
    // The axes must have unit length and the half extents must be in world units, because
    // boxesIntersect projects a box as half extent times the cosine to the tested axis.
    // boxOfCaster does that normalising.
    Vector3 centre;
    Vector3 axes[3];
    float half[3];
};

float dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector3 cross(const Vector3& a, const Vector3& b) {
    return Vector3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

// Separating-axis test of two oriented boxes (the face normals of both and their cross products).
bool boxesIntersect(const Box& a, const Box& b) {
    const Vector3 t(b.centre[0] - a.centre[0], b.centre[1] - a.centre[1], b.centre[2] - a.centre[2]);
    // The axis need not be normalised: the centre distance and both radii grow by the same factor.
    // A near-zero axis comes from crossing parallel edges and proves nothing, so it counts as not
    // separating. For two boxes of half extent 1 whose centres lie 2.5 apart on x, 2.5 > 1 + 1
    // separates them; at exactly 2 they touch and still count as intersecting.
    auto separated = [&](const Vector3& axis) {
        const float length = dot(axis, axis);
        if (length < 1e-12f)
            return false;
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::fabs(dot(a.axes[i], axis));
            rb += b.half[i] * std::fabs(dot(b.axes[i], axis));
        }
        return std::fabs(dot(t, axis)) > ra + rb;
    };
    // The six face normals go first because they are cheap and settle many pairs; the nine edge
    // cross products follow. One separating axis is enough to reject, so true is returned only
    // after all fifteen have failed to separate.
    for (int i = 0; i < 3; ++i)
        if (separated(a.axes[i]) || separated(b.axes[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(cross(a.axes[i], b.axes[j])))
                return false;
    return true;
}

// The model's world box as caster bounds: the box's rows as the transform, the half extents as
// the local corners.
void casterFromBounds(const OrientedBox& bounds, LPVManager::Caster& caster) {
    // Vectors are multiplied as rows, so the axes fill rows 0 to 2 and the centre goes in row 3. A
    // local corner (hx, hy, hz, 1) then lands at the centre plus each axis times its half extent.
    for (int r = 0; r < 3; ++r)
        caster.world.row(r) = Vector4(bounds.axes[r][0], bounds.axes[r][1], bounds.axes[r][2], 0.0f);
    caster.world.row(3) = Vector4(bounds.centre[0], bounds.centre[1], bounds.centre[2], 1.0f);
    caster.localMin = Vector4(-bounds.halfExtents[0], -bounds.halfExtents[1], -bounds.halfExtents[2], 1.0f);
    caster.localMax = Vector4(bounds.halfExtents[0], bounds.halfExtents[1], bounds.halfExtents[2], 1.0f);
}

// Recovers centre, unit axes and world half extents from a caster's matrix and local corners.
// Scale in a row moves into the half extent: row 0 of (2, 0, 0) with local x from -3 to 3 gives
// axis (1, 0, 0) and half extent 3 * 2 = 6. A zero-length row would divide by zero, so it takes
// the matching world axis, and its half extent becomes 0.
Box boxOfCaster(const LPVManager::Caster& caster) {
    Box box{};
    for (int i = 0; i < 3; ++i) {
        const Vector4& row = caster.world.row(i);
        const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        box.axes[i] = length > 0.0f ? Vector3(row[0] / length, row[1] / length, row[2] / length)
                                    : Vector3(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
        box.half[i] = (caster.localMax[i] - caster.localMin[i]) * 0.5f * length;
    }
    // The centre is the transformed middle of the local corners, not simply row 3, so a caster
    // whose local box is off its origin is placed correctly too. For casterFromBounds the middle
    // is the origin and the result is row 3.
    Vector4 middle((caster.localMin[0] + caster.localMax[0]) * 0.5f, (caster.localMin[1] + caster.localMax[1]) * 0.5f,
                   (caster.localMin[2] + caster.localMax[2]) * 0.5f, 1.0f);
    Vector4 centre;
    Matrix4::transformVector4(&centre, caster.world, middle);
    box.centre = Vector3(centre[0], centre[1], centre[2]);
    return box;
}

// The result points into the caster's own matrix, so the caster must outlive it and stay in place.
// The callers pass entries of m_casters directly, not temporary copies.
vxgl::S_CASTER_BOUNDS boundsOf(const LPVManager::Caster& caster) {
    vxgl::S_CASTER_BOUNDS bounds;
    bounds.min = caster.localMin;
    bounds.max = caster.localMax;
    bounds.transform = &caster.world;
    return bounds;
}

// Whether the object's model has a mesh group for the shadow and light-injection passes.
bool hasShadowGroup(const AXClothModelObject& object) {
    const auto list = AXPrimSetTraits::groupList(object, kShadowRow, AXPrimSetTraits::groupColumn(object));
    return list.opaqueCount + list.translucentCount > 0;
}

// A model without sub-models offers its current object, if it has one. With sub-models, the
// enabled ones that have an object are visited and the current object is not, so the callback may
// run several times for one model, or not at all.
template <typename Add>
void forEachModelObject(AXModelBase* model, Add add) {
    if (model->m_subModels.empty()) {
        if (AXClothModelObject* object = model->getCurrentModelObject())
            add(object);
        return;
    }
    for (const SubModelEntry& sub : model->m_subModels)
        if (sub.enabled && sub.object != nullptr)
            add(sub.object);
}

} // namespace

// Returns a copy made under the lock, so the reader gets one consistent set of figures while the
// stages go on updating them.
LightPropagationFigures getLightPropagationFigures() {
    std::lock_guard<std::mutex> lock(g_figuresMutex);
    return g_figures;
}

LPVManager::LPVManager() = default;

LPVManager::~LPVManager() {
    // The wait comes before anything is let go, since submitted GPU work may still use the
    // targets, volume and voxel buffer released below.
    waitGpuIdle(100);
    m_casters.clear();
    // The mapper is the shared one's; it is touched only while it is still there.
    const SharedRenderResources* shared = getSharedRenderResources();
    if (m_rsmMapper != nullptr && shared != nullptr && shared->getSecond() == m_rsmMapper) {
        // The mapper belongs to the shared resources and lives on after this manager, so it must
        // stop pointing at these targets before their references are dropped. The main target is
        // detached only if it is still this manager's, which leaves alone a target that someone
        // else has set since.
        m_rsmMapper->setExtraTargets(nullptr, 0, -1);
        if (m_rsmMapper->getTarget(0) == m_rsmTargets[3])
            m_rsmMapper->setRenderTarget(nullptr, nullptr);
    }
    // The depth target is kept with a reference of the manager's own beside the mapper's, so it
    // outlives neither.
    for (vxgl::CDX11Texture*& target : m_rsmTargets)
        replaceReference(target, static_cast<vxgl::CDX11Texture*>(nullptr));
    // The arrow reaches the coordinator's own release(), not the smart pointer's function of the
    // same name. The object itself is deleted later, together with the member.
    if (m_voxelCoordinator != nullptr)
        m_voxelCoordinator->release();
    if (m_system != nullptr) {
        // The volume is handed back through the system that created it, so this has to happen
        // before the system's reference is released.
        m_system->destroyVolume(m_volume);
        m_volume = nullptr;
        m_system->release();
        m_system = nullptr;
    }
    if (m_voxelizer != nullptr) {
        m_voxelizer->release();
        m_voxelizer = nullptr;
    }
    replaceReference(m_baked, static_cast<vxgl::CDX11TexContext*>(nullptr));
}

// Each acquire needs one matching release. Set-up runs once, when the instance is created; later
// calls only raise the count.
LPVManager* LPVManager::acquire() {
    if (g_instance == nullptr) {
        g_instance = new LPVManager();
        g_instance->initialise();
    }
    ++g_instance->m_references;
    return g_instance;
}

void LPVManager::release() {
    // A release without a matching acquire is ignored. After two acquires, the first release
    // leaves a count of 1 and the second deletes the instance and clears the pointer, so a later
    // acquire starts again with a new one.
    if (g_instance == nullptr || g_instance->m_references <= 0)
        return;
    if (--g_instance->m_references == 0) {
        delete g_instance;
        g_instance = nullptr;
    }
}

LPVManager* LPVManager::getInstance() { return g_instance; }

void LPVManager::initialise() {
    if (AXFramework* framework = AXFramework::getInstance())
        m_memorySource = framework->getHeap1();
    SharedRenderResources* shared = getSharedRenderResources();
    m_rsmMapper = shared != nullptr ? shared->getSecond() : nullptr;
    if (m_rsmMapper != nullptr)
        m_rsmMapper->setDepthBias(1.0f, 0.005f);
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    // Targets 0 to 2 receive the extra colour outputs that collectRsm attaches, and target 3
    // receives the depth. Without a device all four stay null.
    for (uint32_t i = 0; i < 4; ++i) {
        replaceReference(m_rsmTargets[i], static_cast<vxgl::CDX11Texture*>(nullptr));
        if (device != nullptr)
            m_rsmTargets[i] = device->createRenderTarget(kRsmSize, kRsmSize, 1, kRsmFormats[i], 0, 0);
    }
    // The mapper draws the depth into the fourth target.
    if (m_rsmMapper != nullptr && m_rsmTargets[3] != nullptr)
        m_rsmMapper->setRenderTarget(m_rsmTargets[3], nullptr);
    m_system = vxgl::CLightPropagationVolumeSystem::create(device, m_memorySource);
    m_injectionShader = findShader<vxgl::CLPVInjectionShader>("LPVINJ");
    m_propagationShader = findShader<vxgl::CLPVPropagationShader>("LPVPROP");
    m_voxelizeShader = findShader<vxgl::CVoxelizeShader>("VOXEL");
    // The system does its own injection and propagation draws and so is given those two shaders.
    // The voxelise shader stays with the manager, because voxelize() binds it itself.
    if (m_system != nullptr) {
        m_system->setInjectionShader(m_injectionShader);
        m_system->setPropagationShader(m_propagationShader);
    }
    // Two coordinators are needed because both draw lists exist at once: the voxel list is built
    // in collect and the RSM list in renderGeometry, and renderLight draws both afterwards.
    m_voxelCoordinator = std::make_unique<vxgl::CSGSceneCoordinator>();
    m_rsmCoordinator = std::make_unique<AXSceneCoordinatorNormal>("LPV RSM");
    m_voxelCoordinator->initialize(m_memorySource, kCoordinatorBuckets, kCoordinatorItems, kCoordinatorDrawRecords);
    m_rsmCoordinator->initialize(m_memorySource, kCoordinatorBuckets, kCoordinatorItems, kCoordinatorDrawRecords);
    // The raised flags make the first beginFrame with usable cells build the volume, and make the
    // first propagation ignore the temporal history, which holds nothing yet.
    m_enabled = true;
    m_rebuildNeeded = true;
    m_historyReset = true;
}

void LPVManager::readEnvironment(const EnvLPV& block) {
    Parameters& p = m_parameters;
    // The edges are compared after clamping, so a change that clamps to the same size, such as 0
    // to 1, does not cost a rebuild. The rebuild itself waits for beginFrame; here only the flag
    // is raised.
    const int32_t width = gridEdge(block.width), height = gridEdge(block.height), depth = gridEdge(block.depth);
    if (width != p.width || height != p.height || depth != p.depth)
        m_rebuildNeeded = true;
    p.width = width;
    p.height = height;
    p.depth = depth;
    p.cellSize = block.voxelSize;
    p.cascadeScale = block.cascadeScale;
    p.displacement = block.displacement;
    p.lightScale = block.lightScale;
    p.fluxAmplification = block.fluxAmp;
    p.occlusionAmplification = block.occlusionAmp;
    p.reflectionAmplification = block.reflectAmp;
    p.shBlend = block.shBlendFactor;
    p.temporalRange = block.interpolateRange;
    p.iterations = std::clamp(block.iterationNum, 0, kMaxIterations);
    p.injectionType = block.injectionType;
    p.scatterAmount = block.scatterInj;
    p.mergeType = block.mergeType;
    p.mergeStart = block.mergeStart;
    p.mergeEnd = block.mergeEnd;
    p.mergeStartRate = block.mergeStartRate;
    p.peripheryFadeFactor = block.peripheryFadeFactor;
    p.localLightScale = block.localLightScale;
    p.diffuseScale = block.diffuseScale;
    p.injectionWeight = block.injectionWeight;
    p.localLightScatter = block.localLightScatterInj;
    p.peripheryFadeRange = block.peripheryFadeRange;
    // An amplification of 0 or less switches its term off altogether. With occlusion off,
    // renderLight also clears less of the volume and propagates without the voxel buffer.
    m_occlusionOn = block.occlusionAmp > 0.0f;
    m_reflectionOn = block.reflectAmp > 0.0f;
}

// World extent of the grid per axis, cell size times cell count: 32 cells of size 0.5 cover 16
// units. The caster test, the voxeliser fit and the cascade update share this value, so they cover
// the same extent.
Vector3 LPVManager::regionSize() const {
    const Parameters& p = m_parameters;
    return Vector3(p.cellSize * float(p.width), p.cellSize * float(p.height), p.cellSize * float(p.depth));
}

// Returns the texture set that was published, or null. Passing null drops the held volume. A set
// that lacks its texture or its matrices is refused before anything changes, so an earlier baked
// volume stays held.
vxgl::CDX11TexContext* LPVManager::setBakedVolume(vxgl::CDX11TexContext* textureSet) {
    vxgl::CLPVParameter* parameter = vxgl::getLPVParameter();
    if (textureSet == nullptr) {
        replaceReference(m_baked, static_cast<vxgl::CDX11TexContext*>(nullptr));
        return nullptr;
    }
    vxgl::S_TEXTURE_DATA* texture = textureSet->getEntry(0);
    const void* matrices = nullptr;
    uint32_t size = 0;
    // The attribute must hold two 4x4 float matrices of 64 bytes each, hence at least 128 bytes; a
    // shorter one would be read past its end by the copies below.
    if (parameter == nullptr || texture == nullptr ||
        !vxgl::findTextureAttribute(*texture, kBakedMatrixAttribute, &matrices, &size) || size < 128)
        return nullptr;
    replaceReference(m_baked, textureSet);
    // Copied into local arrays so that nothing is assumed about the alignment of the attribute's
    // bytes.
    float first[16], second[16];
    std::memcpy(first, matrices, 64);
    std::memcpy(second, static_cast<const uint8_t*>(matrices) + 64, 64);
    parameter->setComputeMode(0);
    // The second stored matrix is passed first. It takes the place that publish() fills with the
    // snapped matrix, and the first stored one takes the place of the unsnapped matrix.
    parameter->setCascadeMatrices(0, second, first);
    // The texture's depth is three times the grid's: 96 slices mean a grid 32 cells deep. Width
    // and height carry over unchanged.
    parameter->setGridSize(texture->width, texture->height, texture->depth / 3);
    parameter->setVolumeTexture(textureSet, texture);
    parameter->setBlendRegion(kTolerance);
    parameter->setCascadeLevelCount(1);
    parameter->setMergeRange(m_parameters.mergeType, m_parameters.mergeStart, m_parameters.mergeEnd,
                             m_parameters.mergeStartRate);
    parameter->writeRows();
    {
        std::lock_guard<std::mutex> lock(g_figuresMutex);
        ++g_figures.bakedVolumesPublished;
    }
    return textureSet;
}

// Replaces the volume and the voxeliser together, since both are sized by the same grid and
// propagation reads them side by side. Called from beginFrame, before the frame's stages use
// either.
void LPVManager::rebuild() {
    if (m_system == nullptr)
        return;
    const Parameters& p = m_parameters;
    m_system->destroyVolume(m_volume);
    m_volume = nullptr;
    if (m_voxelizer != nullptr) {
        m_voxelizer->release();
        m_voxelizer = nullptr;
    }
    // One cascade is created whatever the cascade scale is; publish() relies on this when it
    // clamps its cascade index.
    m_volume = m_system->createVolume(uint32_t(p.width), uint32_t(p.height), uint32_t(p.depth), 1, p.cascadeScale,
                                      Vector4(0.0f, 0.0f, 0.0f, 0.0f), vxgl::CCascadeLightPropagationVolume::kClearAll);
    m_voxelizer = vxgl::CSceneVoxelizer::createVoxelizer(m_memorySource, m_system->getDevice(), nullptr);
    if (m_voxelizer != nullptr) {
        vxgl::CSceneVoxelBuffer* buffer =
            m_voxelizer->createVoxelBuffer(uint32_t(p.width), uint32_t(p.height), uint32_t(p.depth));
        m_voxelizer->setVoxelBuffer(buffer);
        // The creation reference is dropped once the voxeliser has been given the buffer; from
        // here on the buffer is reached through getVoxelBuffer().
        if (buffer != nullptr)
            buffer->release();
    }
    std::lock_guard<std::mutex> lock(g_figuresMutex);
    g_figures.width = p.width;
    g_figures.height = p.height;
    g_figures.depth = p.depth;
}

bool LPVManager::linksComplete() const {
    // The links are borrowed for one frame: beginFrame sets the first three, collect the other
    // two, and renderLight clears them. The main mapper is not required here because
    // renderGeometry and renderLight fetch it themselves.
    return m_camera != nullptr && m_scene != nullptr && m_sceneContext != nullptr && m_frameStack != nullptr &&
           m_models != nullptr;
}

void LPVManager::clearLinks() {
    m_camera = nullptr;
    m_scene = nullptr;
    m_sceneContext = nullptr;
    m_frameStack = nullptr;
    m_models = nullptr;
    m_mainMapper = nullptr;
}

void LPVManager::beginFrame(const vxgl::S_CAMERA* camera, vxgl::CScene* scene, vxgl::CSceneContext* sceneContext) {
    // Baked frames are counted ahead of the stage check, so they are counted even when the dynamic
    // stages do not run.
    if (m_enabled && m_baked != nullptr) {
        std::lock_guard<std::mutex> lock(g_figuresMutex);
        ++g_figures.framesBaked;
    }
    if (!stagesRun())
        return;
    // No volume is built while the cells have no size: the stages do nothing then.
    if (m_rebuildNeeded && hasUsableCells()) {
        rebuild();
        if (camera != nullptr)
            m_mainCamera = *camera;
        // Cleared only after a rebuild has run. While the cells have no usable size the flag stays
        // up, and a later frame tries again.
        m_rebuildNeeded = false;
    }
    m_camera = camera;
    m_scene = scene;
    m_sceneContext = sceneContext;
}

void LPVManager::collect(const std::vector<AXModelBase*>* models, FrameStack* frameStack) {
    if (!stagesRun())
        return;
    // The two links are stored before linksComplete() is asked, because it tests them as well.
    // beginFrame must already have run in this frame for the other three.
    m_models = models;
    m_frameStack = frameStack;
    if (!linksComplete() || !hasUsableCells())
        return;
    // The camera is copied by value, so the later stages work from this snapshot instead of
    // reading through the borrowed pointer.
    m_mainCamera = *m_camera;
    m_casters.clear();
    m_casters.reserve(models->size());
    // The region: the cascade-0 box of the grid around the camera, snapped.
    const uint32_t grid[3] = {uint32_t(m_parameters.width), uint32_t(m_parameters.height),
                              uint32_t(m_parameters.depth)};
    const Vector3 size = regionSize();
    // The matrix takes world space to a box running from 0 to 1 on each axis, so its inverse
    // applied to (0.5, 0.5, 0.5) gives the region's centre in world space.
    const Matrix4 worldToBox = vxgl::lpvGridMatrix(m_mainCamera.view, size, grid, false, Vector3(0.0f), true);
    Matrix4 boxToWorld = Matrix4::identity();
    Matrix4::inverse(&boxToWorld, worldToBox);
    Vector4 centre;
    Matrix4::transformVector4(&centre, boxToWorld, Vector4(0.5f, 0.5f, 0.5f, 1.0f));
    Box region{};
    region.centre = Vector3(centre[0], centre[1], centre[2]);
    for (int i = 0; i < 3; ++i) {
        // The region lies along the world axes, with half the grid's extent on each side: an
        // extent of 16 gives 8.
        region.axes[i] = Vector3(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
        region.half[i] = size[i] * 0.5f;
    }
    for (AXModelBase* model : *models) {
        if (model == nullptr || !model->m_castsLight || model->getCurrentModelObject() == nullptr)
            continue;
        Caster caster;
        casterFromBounds(model->m_bounds, caster);
        caster.model = model;
        // The push copies the caster, so a link to its matrix set now would point at this loop's
        // local. worldLink is therefore filled in below, when the vector no longer grows.
        if (boxesIntersect(region, boxOfCaster(caster)))
            m_casters.push_back(caster);
    }
    // Each entry points at its own world matrix.
    for (Caster& caster : m_casters)
        caster.worldLink = &caster.world;
    {
        std::lock_guard<std::mutex> lock(g_figuresMutex);
        g_figures.casterPeak = std::max(g_figures.casterPeak, int32_t(m_casters.size()));
    }
    // Injection type 2 is the one that voxelises the casters; renderLight tests the same value
    // before it draws this list.
    if (m_parameters.injectionType == 2)
        collectVoxelList();
}

void LPVManager::collectVoxelList() {
    // Reset first, so that each early return below leaves a count of 0 instead of the last
    // frame's.
    m_voxelListCasters = 0;
    if (m_voxelizer == nullptr || m_voxelCoordinator == nullptr)
        return;
    vxgl::CVoxelizeArea area;
    for (const Caster& caster : m_casters) {
        Vector4 low, high;
        Matrix4::transformVector4(&low, caster.world, caster.localMin);
        Matrix4::transformVector4(&high, caster.world, caster.localMax);
        area.includeBox(low, high);
    }
    m_voxelizer->fitToCamera(m_mainCamera.view, regionSize(), false);
    const Vector4 middle = area.centre();
    // Sorting depth is measured from a point kAxisDistance beyond the area's largest x, level with
    // its middle in y and z. With a largest x of 20, a caster at x = 5 on that line gets depth
    // kAxisDistance + 15. voxelize() looks from the same side.
    const Vector3 reference(area.maximum()[0] + vxgl::CSceneVoxelizer::kAxisDistance, middle[1], middle[2]);
    void* mark = m_frameStack->mark();
    // With no room left for a mark the list is skipped for this frame and the count stays 0.
    if (mark == nullptr)
        return;
    if (m_voxelCoordinator->begin(m_frameStack)) {
        for (const Caster& caster : m_casters) {
            const Vector3 position = caster.world.translation();
            const float dx = position[0] - reference[0], dy = position[1] - reference[1], dz = position[2] - reference[2];
            // One depth is worked out per caster from its translation, so the sub-objects of a
            // model share the same sort key.
            const float depth = std::sqrt(dx * dx + dy * dy + dz * dz);
            forEachModelObject(caster.model, [&](AXClothModelObject* object) {
                m_voxelCoordinator->addByDepth(object, depth, kAddMode, kColourRow, 0, 0, nullptr);
            });
        }
        m_voxelCoordinator->sort(nullptr, false, false, false);
        m_voxelListCasters = int32_t(m_casters.size());
    }
    m_frameStack->release(mark);
}

// Gathers the RSM casters and fits the mapper's matrices; it needs the links and the caster list
// that collect left in the same frame.
void LPVManager::renderGeometry() {
    if (!stagesRun() || !linksComplete() || !hasUsableCells())
        return;
    SharedRenderResources* shared = getSharedRenderResources();
    m_mainMapper = shared != nullptr ? shared->getFirst() : nullptr;
    // A mapper that is no longer the shared one is not drawn with again.
    if (shared == nullptr || shared->getSecond() != m_rsmMapper)
        m_rsmMapper = nullptr;
    if (m_mainMapper == nullptr || m_rsmCoordinator == nullptr)
        return;
    // The voxelisation list collected above is drawn by renderLight: this stage runs on a general
    // worker while the render worker records into the same display list, so it records nothing.
    collectRsm();
}

// Draws the list built by collectVoxelList into the voxel buffer. renderLight calls it before
// injection, on the thread that records.
void LPVManager::voxelize() {
    vxgl::CDX11GraphicsDevice* rc = m_system != nullptr ? m_system->getDevice() : nullptr;
    if (rc == nullptr || m_voxelizer == nullptr || m_voxelizer->getVoxelBuffer() == nullptr)
        return;
    rc->beginEventf("%s", "Voxelize");
    // With the depth test off, surfaces hidden behind others still write their voxels. The depth
    // test and cull mode are set again at the end, outside the branch, so a failed beginVoxelize
    // does not leak these states into later passes.
    rc->setDepthTestEnable(false);
    rc->setCullMode(1);
    if (m_voxelizer->beginVoxelize(m_voxelizeShader, true)) {
        const vxgl::CVoxelizeArea& bounds = m_voxelizer->getVoxelBuffer()->getBounds();
        const Vector4 middle = bounds.centre();
        vxgl::CCamera view;
        // The view looks from the middle of the voxel bounds' largest-x face towards their centre
        // and borrows its lens values from the main camera.
        view.setLookAt(Vector4(bounds.maximum()[0], middle[1], middle[2], 1.0f), Vector3(middle[0], middle[1], middle[2]),
                       Vector3(0.0f, 1.0f, 0.0f), 0.0f, m_mainCamera.fov, m_mainCamera.nearPlane,
                       m_mainCamera.farPlane, m_mainCamera.aspect, 0.0f);
        if (m_scene->beginScene(&view.getBlock(), nullptr, m_sceneContext)) {
            // Every caster primitive draws with the voxelise shader, whatever its material.
            m_scene->setShaderOverride(m_voxelizeShader);
            // The casters' draws are gathered by mesh and recorded as instanced draws once the
            // coordinator has drawn them all: each draw binds the writable voxel buffer again.
            m_voxelBatch.begin(m_scene->getContext(), m_voxelizeShader->getStateManager());
            m_voxelCoordinator->coordinate(m_scene);
            m_voxelBatch.end(m_voxelizeShader);
            // The scene is shared with later passes, which would otherwise draw their own
            // materials with the voxelise shader.
            m_scene->setShaderOverride(nullptr);
            m_scene->endScene();
            m_voxelisedCasters = m_voxelListCasters;
            std::lock_guard<std::mutex> lock(g_figuresMutex);
            g_figures.voxelisedPeak = std::max(g_figures.voxelisedPeak, m_voxelisedCasters);
        }
        m_voxelizer->endVoxelize();
    }
    rc->setDepthTestEnable(true);
    rc->setCullMode(2);
    rc->endEvent();
}

void LPVManager::collectRsm() {
    // Steps depend on each other here: the caster boxes must be added before gatherBounds, the
    // casters collected before computeMatrices, and the matrices must be ready before renderLight
    // reads the mapper's view projection.
    m_rsmCasters = 0;
    if (m_rsmMapper == nullptr)
        return;
    m_mainCamera = *m_camera;
    // Attaches the three colour outputs; the depth target was set in initialise.
    m_rsmMapper->setExtraTargets(m_rsmTargets, 3, -1);
    void* mark = m_frameStack->mark();
    if (mark == nullptr)
        return;
    vxgl::S_SHADOW_LIGHT light{};
    // Only the first directional light is used, which matches renderLight activating a single one.
    // Without light data the direction stays zero. Its fourth component is forced to 0 so that it
    // transforms as a direction, not a point.
    if (const vxgl::S_DIRECTIONAL_LIGHT* lights = m_sceneContext->directionalLightData())
        light.direction = lights[0].direction;
    light.direction[3] = 0.0f;
    const uint32_t count = uint32_t(m_casters.size());
    if (m_rsmMapper->beginCasterFrame(m_frameStack, count, m_mainCamera, light)) {
        // Every caster adds to the bounds here, including those that the collection below leaves
        // out of the draw list.
        for (const Caster& caster : m_casters)
            m_rsmMapper->addCasterBox(boundsOf(caster));
        m_rsmMapper->gatherBounds();
        if (m_rsmCoordinator->begin(m_frameStack)) {
            void* second = m_frameStack->mark();
            if (second != nullptr) {
                if (m_rsmMapper->beginCascadeCollection(m_frameStack, count))
                    for (const Caster& caster : m_casters) {
                        // Models that keep to the common draw priority stay out of the RSM.
                        if (m_rsmMapper->collectCaster(boundsOf(caster)) == 0 ||
                            caster.model->usesCommonDrawPriority())
                            continue;
                        // Relaxed order is enough because the distance is just a sort key and no
                        // other data is read on the strength of it.
                        const float depth = caster.model->m_cameraDistance.load(std::memory_order_relaxed);
                        // Only an object with a shadow group has something to draw into the map.
                        forEachModelObject(caster.model, [&](AXClothModelObject* object) {
                            // Counts accepted objects, not models: a model with three accepted
                            // sub-objects adds 3. m_voxelListCasters, by contrast, counts whole
                            // casters.
                            if (hasShadowGroup(*object) &&
                                m_rsmCoordinator->addByDepth(object, depth, kAddMode, kShadowRow, 0, 0, nullptr))
                                ++m_rsmCasters;
                        });
                    }
                m_rsmMapper->computeMatrices();
                // The marks are nested and must be released inner first. Releasing the outer one
                // moves the stack's top below the inner, and FrameStack::release ignores a
                // position above the top.
                m_frameStack->release(second);
            }
            m_rsmCoordinator->sort(nullptr, false, false, false);
        }
    }
    m_frameStack->release(mark);
    if (m_rsmCasters > 0) {
        std::lock_guard<std::mutex> lock(g_figuresMutex);
        ++g_figures.framesWithRsmCasters;
        g_figures.rsmCasterPeak = std::max(g_figures.rsmCasterPeak, m_rsmCasters);
    }
}

void LPVManager::renderLight() {
    if (!stagesRun() || !linksComplete() || !hasUsableCells() || m_system == nullptr || m_volume == nullptr) {
        // Even a frame that draws nothing lets go of its borrowed links, so the next one cannot
        // pick up a stale camera or scene.
        if (stagesRun())
            clearLinks();
        return;
    }
    SharedRenderResources* shared = getSharedRenderResources();
    m_mainMapper = shared != nullptr ? shared->getFirst() : nullptr;
    vxgl::CDX11GraphicsDevice* rc = m_system->getDevice();
    if (rc == nullptr) {
        clearLinks();
        return;
    }
    const Parameters& p = m_parameters;
    // The voxels first: the propagation below reads them. Drawn here, on the render worker, the
    // only thread that records while the frame's jobs run.
    m_voxelisedCasters = 0;
    if (p.injectionType == 2)
        voxelize();
    rc->beginEventf("%s", "InjectionAndPropagationLPV");
    rc->beginEventf("%s", "InjectionVPL");
    // The cascades follow the camera before the clear and the injection, so the new light is
    // placed with this frame's grid position.
    m_volume->updateCascades(m_mainCamera.view, regionSize(), false);
    // The scene context is shared with other passes, so its active light counts are saved here and
    // put back after injection. In between, one directional light and no point or spot lights are
    // active.
    const int32_t savedDirectional = m_sceneContext->getDirLightCount();
    const int32_t savedPoint = m_sceneContext->getPointLightCount();
    const int32_t savedSpot = m_sceneContext->getSpotLightCount();
    rc->beginEventf("%s", "Clear LPVBuffer");
    m_volume->clear(m_occlusionOn ? 25u : 1u, 0);
    rc->endEvent();
    rc->beginEventf("%s", "Injection parallel vpl");
    m_sceneContext->setActiveDirectionalCount(1);
    m_sceneContext->setActivePointCount(0);
    m_sceneContext->setActiveSpotCount(0);
    if (m_rsmMapper != nullptr) {
        rc->beginEventf("%s", "Render RSM");
        bindRsmVariant(1, *m_scene);
        m_scene->setShadowMapper(m_rsmMapper);
        if (m_scene->beginShadowPass(m_rsmMapper, nullptr, 0, 0)) {
            rc->setDepthWriteEnable(true);
            rc->setDepthTestEnable(true);
            m_rsmCoordinator->coordinate(m_scene);
            m_scene->endShadowPass();
        }
        // The main mapper and variant 0 are put back outside the pass's branch, so they return
        // even when beginShadowPass fails.
        m_scene->setShadowMapper(m_mainMapper);
        bindRsmVariant(0, *m_scene);
        rc->endEvent();

        rc->beginEventf("%s", "Injection VPL");
        vxgl::S_LPV_INJECTION_PARAMS injection;
        injection.lightViewProjection = m_rsmMapper->getViewProjection();
        injection.lightScale = p.lightScale;
        injection.displacement = p.displacement;
        injection.geometryInjection = 1;
        injection.occlusion = m_occlusionOn ? 1 : 0;
        // Any nonzero injection type scatters, while voxelising needs type 2: type 1 scatters
        // without filling the voxel buffer.
        injection.scatter = p.injectionType != 0 ? 1 : 0;
        injection.scatterAmount = p.scatterAmount;
        // The targets are not passed in index order: the depth target, 3, goes before colour
        // target 2.
        m_system->inject(m_volume, m_rsmTargets[0], m_rsmTargets[1], m_rsmTargets[3], m_rsmTargets[2], injection, -1, 0);
        rc->endEvent();
    }
    m_sceneContext->setActiveDirectionalCount(savedDirectional);
    m_sceneContext->setActivePointCount(savedPoint);
    m_sceneContext->setActiveSpotCount(savedSpot);
    // Closes "Injection parallel vpl", and the next call closes "InjectionVPL". The outermost
    // event stays open until propagation is done.
    rc->endEvent();
    rc->endEvent();

    rc->beginEventf("%s", "Propagate LPVBuffer");
    vxgl::S_LPV_PROPAGATION_PARAMS propagation;
    propagation.iterations = p.iterations;
    propagation.fluxAmplification = p.fluxAmplification;
    propagation.occlusion = m_occlusionOn ? 1 : 0;
    propagation.reflection = m_reflectionOn ? 1 : 0;
    propagation.occlusionAmplification = p.occlusionAmplification;
    propagation.reflectionAmplification = p.reflectionAmplification;
    propagation.iterationsPerCascade = 0;
    // After a reset the factor is 0, because there is no earlier result to blend with. Otherwise
    // the environment's range is limited to 0 to 1, so 1.5 acts as 1.
    propagation.temporalFactor = m_historyReset ? 0.0f : std::clamp(p.temporalRange, 0.0f, 1.0f);
    propagation.peripheryCount = -1;
    propagation.peripheryFadeFactor = std::clamp(p.peripheryFadeFactor, 0.0f, 1.0f);
    // The voxel buffer takes part only when occlusion is on and type 2 has drawn into it in this
    // frame; otherwise propagation gets null and m_usedVoxels records that.
    vxgl::CSceneVoxelBuffer* voxels =
        m_occlusionOn && p.injectionType == 2 && m_voxelizer != nullptr ? m_voxelizer->getVoxelBuffer() : nullptr;
    m_system->propagate(m_volume, propagation, voxels);
    m_lastTemporalFactor = propagation.temporalFactor;
    m_usedVoxels = voxels != nullptr;
    rc->endEvent();
    rc->endEvent();
    // Lowered only after a propagation has been issued. The early returns above leave it set, so
    // the next frame that gets this far still starts without history.
    m_historyReset = false;
    {
        std::lock_guard<std::mutex> lock(g_figuresMutex);
        ++g_figures.framesPropagated;
        g_figures.iterations = p.iterations;
    }
    publish();
    clearLinks();
}

// Hands the finished volume to the material shaders. renderLight calls it after propagate, so the
// slot texture and the matrices belong to the same frame.
void LPVManager::publish() {
    vxgl::CLPVParameter* parameter = vxgl::getLPVParameter();
    if (parameter == nullptr || m_volume == nullptr)
        return;
    const Parameters& p = m_parameters;
    const int32_t cascades = p.cascadeScale > 1.0f ? 2 : 1;
    // The blend width never falls below kTolerance: two cascades with a blend factor of 0 still
    // get kTolerance, and a single cascade uses it regardless of the factor.
    const float blend = cascades == 2 ? std::max(p.shBlend, kTolerance) : kTolerance;
    const float region[4] = {blend, kTolerance, kTolerance, kTolerance};
    parameter->setComputeMode(0);
    parameter->setCascadeLevelCount(cascades);
    parameter->setBlendRegion4(region);
    vxgl::CCombinedPropagationVolume* result = m_volume->getSlot(vxgl::CCascadeLightPropagationVolume::SLOT_PROPAGATION);
    // A propagated volume turns the indirect pass's bounce light on.
    if (vxgl::CDX11VolumeTexture* texture = result != nullptr ? result->textureOf(0, false) : nullptr) {
        // Without a propagated texture neither value is touched, so this function does not turn
        // the bounce light on with no volume of its own behind it.
        parameter->setVolumeTexture(texture, &texture->getData());
        parameter->setDiffuseInterreflection(1);
    }
    parameter->setGridSize(p.width, p.height, p.depth);
    parameter->setMergeRange(p.mergeType, p.mergeStart, p.mergeEnd, p.mergeStartRate);
    // The volume holds one cascade: a second published cascade repeats the first one's pair
    // rather than reading past the volume's arrays.
    for (int32_t i = 0; i < cascades; ++i) {
        // With one cascade in the volume, i = 1 gives min(1, 0) = 0, so the second entry reuses
        // cascade 0. The subtraction relies on a count of at least 1, which rebuild() asks for.
        const uint32_t c = std::min<uint32_t>(uint32_t(i), m_volume->getCascadeCount() - 1);
        parameter->setCascadeMatrices(i, m_volume->getSnapped(c).raw(), m_volume->getUnsnapped(c).raw());
    }
    // Comes last so that the rows are written from the complete set of values above.
    parameter->writeRows();
}

} // namespace ambrix
