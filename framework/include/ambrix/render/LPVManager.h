// The framework's owner of dynamic indirect light. Once per frame, on the render manager's light
// propagation jobs, it gathers the models that bounce light, voxelises them when occlusion by
// voxels is wanted, renders a reflective shadow map (RSM) of the main light, injects it into a
// camera-centred light propagation volume, propagates it and publishes the result to the material
// shaders through the light propagation parameter object. A field may hand it a baked volume
// instead; the dynamic stages then rest and the baked volume is published.
//
// One reference-counted instance (acquire / release). The stages run one job at a time and take
// no lock: beginFrame, collect and renderGeometry on a general worker, renderLight on the render
// worker after them. Only renderLight records graphics commands (the voxelisation pass the others
// prepared among them): the render worker records the G-buffer into the same display list while
// the general workers run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/lpv/VoxelDrawBatch.h"
#include "vxgl/math/Matrix4.h"

namespace vxgl {
class CCascadeLightPropagationVolume;
class CDX11TexContext;
class CDX11Texture;
class CLPVInjectionShader;
class CLPVPropagationShader;
class CLightPropagationVolumeSystem;
class CScene;
class CSceneContext;
class CSceneVoxelizer;
class CShadowMapper;
class CVoxelizeShader;
class IMemoryAllocator;
template <typename Traits>
class CSceneCoordinatorTemplate;
struct SGPrimSetTraits;
} // namespace vxgl

namespace ambrix {

class AXModelBase;
class AXSceneCoordinatorNormal;
class FrameStack;
struct EnvLPV;

// What the light propagation did since the process started (for the run's summary).
struct LightPropagationFigures {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t framesPropagated = 0;
    int32_t iterations = 0;
    int32_t casterPeak = 0;
    // The most casters one frame's voxelisation pass drew.
    int32_t voxelisedPeak = 0;
    // The frames whose reflective shadow map was given casters to draw, and the most model
    // objects one frame gave it.
    int32_t framesWithRsmCasters = 0;
    int32_t rsmCasterPeak = 0;
    // Baked volumes published, and the frames that rested on one.
    int32_t bakedVolumesPublished = 0;
    int32_t framesBaked = 0;
};
LightPropagationFigures getLightPropagationFigures();

class LPVManager {
public:
    static constexpr uint32_t kRsmSize = 256;
    static constexpr int32_t kRsmFormats[4] = {3, 3, 0, 78};
    static constexpr uint32_t kCoordinatorBuckets = 1023;
    static constexpr uint32_t kCoordinatorItems = 262144;
    static constexpr uint32_t kCoordinatorDrawRecords = 2048;
    static constexpr int16_t kAllocCategory = 47;
    // Values read from the environment are kept in these bounds: a grid edge of at most 128 cells
    // and at most 64 propagation iterations a frame.
    static constexpr int32_t kMaxGridEdge = 128;
    static constexpr int32_t kMaxIterations = 64;
    static constexpr float kTolerance = 1.1920929e-05f;

    struct Parameters {
        int32_t width = 32;
        int32_t height = 32;
        int32_t depth = 32;
        float cellSize = 0.0f;
        float cascadeScale = 1.5f;
        float displacement = 1.0f;
        float lightScale = 1.0f;
        float fluxAmplification = 3.8f;
        float occlusionAmplification = 0.5f;
        float reflectionAmplification = 1.0f;
        float shBlend = 0.75f;
        float temporalRange = 0.5f;
        int32_t iterations = 9;
        int32_t injectionType = 0;
        float scatterAmount = 0.0f;
        int32_t mergeType = 0;
        float mergeStart = 0.0f;
        float mergeEnd = 0.0f;
        float mergeStartRate = 0.0f;
        float peripheryFadeFactor = 0.1f;
        // Held as the environment gives them; no pass reads these five.
        float localLightScale = 1.0f;
        float diffuseScale = 1.0f;
        float injectionWeight = 1.0f;
        float localLightScatter = 0.0f;
        float peripheryFadeRange = 10.0f;
    };

    struct Caster {
        Vector4 localMin;
        Vector4 localMax;
        const Matrix4* worldLink = nullptr;
        Matrix4 world;
        AXModelBase* model = nullptr;
    };

    // The instance, made and initialised on first use; each call takes a reference.
    static LPVManager* acquire();
    // Drops a reference; the last one destroys the instance.
    static void release();
    static LPVManager* getInstance();

    // keep false: the next propagation forgets the previous frames (after a camera cut).
    void setHistoryReset(bool keep) { m_historyReset = !keep; }
    bool isHistoryReset() const { return m_historyReset; }
    // Copies the environment's values (kept in their bounds); a changed grid asks for a rebuild at
    // the next beginFrame.
    void readEnvironment(const EnvLPV& block);
    // A baked volume from the texture set's first texture, whose attribute 7 holds its two
    // matrices; null goes back to the dynamic stages. Answers the set, or null when it is refused
    // (no parameter object, no texture or no matrices) or removed.
    vxgl::CDX11TexContext* setBakedVolume(vxgl::CDX11TexContext* textureSet);
    vxgl::CDX11TexContext* getBakedVolume() const { return m_baked; }
    void setEnabled(bool on) { m_enabled = on; }

    // The per-frame stages, in this order.
    void beginFrame(const vxgl::S_CAMERA* camera, vxgl::CScene* scene, vxgl::CSceneContext* sceneContext);
    void collect(const std::vector<AXModelBase*>* models, FrameStack* frameStack);
    void renderGeometry();
    void renderLight();

    const Parameters& getParameters() const { return m_parameters; }
    bool isRebuildNeeded() const { return m_rebuildNeeded; }
    bool isOcclusionOn() const { return m_occlusionOn; }
    bool isReflectionOn() const { return m_reflectionOn; }
    vxgl::CLightPropagationVolumeSystem* getSystem() const { return m_system; }
    vxgl::CCascadeLightPropagationVolume* getVolume() const { return m_volume; }
    vxgl::CSceneVoxelizer* getVoxelizer() const { return m_voxelizer; }
    vxgl::CDX11Texture* getRsmTarget(uint32_t i) const { return i < 4 ? m_rsmTargets[i] : nullptr; }
    vxgl::CShadowMapper* getRsmMapper() const { return m_rsmMapper; }
    const std::vector<Caster>& getCasters() const { return m_casters; }
    // The temporal factor the last propagation used.
    float getLastTemporalFactor() const { return m_lastTemporalFactor; }
    // Whether the last propagation was given the voxel buffer.
    bool usedVoxelBuffer() const { return m_usedVoxels; }
    // The casters the last voxelisation pass drew (0 when it did not run).
    int32_t getVoxelisedCasters() const { return m_voxelisedCasters; }
    // The model objects the last frame's reflective shadow map was given to draw: those of the
    // casters the RSM mapper accepted that have a shadow group.
    int32_t getRsmCasters() const { return m_rsmCasters; }
    // The grid size in world units: cell size x (X, Y, Z).
    Vector3 regionSize() const;
    // False while the cell size leaves no room for a grid (cells of size 0 or less).
    bool hasUsableCells() const { return m_parameters.cellSize > 0.0f; }

private:
    LPVManager();
    ~LPVManager();
    LPVManager(const LPVManager&) = delete;
    LPVManager& operator=(const LPVManager&) = delete;
    void initialise();
    void rebuild();
    bool linksComplete() const;
    bool stagesRun() const { return m_enabled && m_baked == nullptr; }
    void collectVoxelList();
    void voxelize();
    void collectRsm();
    void publish();
    void clearLinks();

    int32_t m_references = 0;
    vxgl::IMemoryAllocator* m_memorySource = nullptr;
    vxgl::CLightPropagationVolumeSystem* m_system = nullptr;
    vxgl::CCascadeLightPropagationVolume* m_volume = nullptr;
    vxgl::CDX11Texture* m_rsmTargets[4] = {};
    vxgl::CShadowMapper* m_rsmMapper = nullptr;
    vxgl::S_CAMERA m_mainCamera{};
    vxgl::CSceneVoxelizer* m_voxelizer = nullptr;
    // The voxelisation's draws, gathered while the coordinator draws the casters.
    vxgl::CVoxelDrawBatch m_voxelBatch;
    vxgl::CLPVInjectionShader* m_injectionShader = nullptr;
    vxgl::CLPVPropagationShader* m_propagationShader = nullptr;
    vxgl::CVoxelizeShader* m_voxelizeShader = nullptr;
    vxgl::CShadowMapper* m_mainMapper = nullptr;
    std::unique_ptr<vxgl::CSceneCoordinatorTemplate<vxgl::SGPrimSetTraits>> m_voxelCoordinator;
    std::unique_ptr<AXSceneCoordinatorNormal> m_rsmCoordinator;
    // Per-frame links.
    const vxgl::S_CAMERA* m_camera = nullptr;
    vxgl::CScene* m_scene = nullptr;
    vxgl::CSceneContext* m_sceneContext = nullptr;
    FrameStack* m_frameStack = nullptr;
    const std::vector<AXModelBase*>* m_models = nullptr;
    std::vector<Caster> m_casters;
    vxgl::CDX11TexContext* m_baked = nullptr;
    Parameters m_parameters;
    bool m_occlusionOn = true;
    bool m_reflectionOn = true;
    bool m_rebuildNeeded = false;
    bool m_enabled = false;
    bool m_historyReset = false;
    float m_lastTemporalFactor = 0.0f;
    bool m_usedVoxels = false;
    // Casters in the voxelisation list of this frame, and those the last pass drew.
    int32_t m_voxelListCasters = 0;
    int32_t m_voxelisedCasters = 0;
    int32_t m_rsmCasters = 0;
};

} // namespace ambrix
