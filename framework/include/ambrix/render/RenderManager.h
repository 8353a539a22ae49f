// The framework render manager: the draw list of one 3D view and the frame that draws it.
// Models join and leave the draw list; render prepares the frame (a snapshot of the list, the
// view frustum and the box that holds every shadow caster, the visibility pass), runs the frame's
// job graph (draw lists into the scene coordinators, shadow casters per face, effects, terrain and
// grass, the map and object opaque passes, light culling, the shadow faces), then the deferred or
// the forward pass sequence chosen by the process-wide render-path switch, and hands the finished
// scene to the post-effect owner. The depth-sorted semi-transparent pass sits beside it; the
// deferred passes themselves are in DeferredPasses.cpp.
//
// The job graph runs on the render worker pool once the engine system exists (five general workers
// and the render worker, which alone records during the jobs); without a system it runs on the
// calling thread in table order. Each frame keeps the order its jobs started in and each
// coordinator what it drew.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ambrix/env/EnvData.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/render/FrameStack.h"
#include "ambrix/render/LightObject.h"
#include "ambrix/render/RenderWorkerPool.h"
#include "ambrix/render/ScatteringParam.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/system/SpinLock.h"
#include "vxgl/model/Scene.h"
#include "vxgl/math/Vector.h"

struct FrameworkProbe;

namespace vxgl {
class CDX11SimpleThread;
class CDX11SynergisticGraphicsContext;
class CShadowMapper;
class CDX11Texture;
class CDX11ConstantBuffer;
class CPhysicallyBasedShaderParameter;
class CShader;
} // namespace vxgl

namespace ambrix {

class AXModelBase;
class AXResourceEnv;
class AXResourceHandle;
class AXCamera;
class AXEffectManager;
class AXField;
class AXLayoutSystem;
class AXPostEffectManager;
class AXSceneCoordinator;
class AmbientOcclusionRenderer;
class LPVManager;
class HeightFogRenderer;
class S4SkinRenderer;

// What the reflection pass hands its shader, each value clamped from the environment's record.
struct ReflectionSettings {
    int32_t raySamples = 1;
    float sampleFadeStart = 0.0f;
    int32_t pixelsPerStep = 1;
    float viewFadeStart = 0.0f;
    float viewFadeEnd = 0.0f;
    float depthFadeStart = 0.0f;
    float depthFadeEnd = 1.0f;
    float edgeFadeRange = 0.0f;
};
ReflectionSettings computeReflectionSettings(const EnvRLR& record);

// An object drawn over the finished scene before the post effects run (a screen that shows the
// world behind itself). While one is set and not hidden, the map's G-buffer drawing (terrain,
// grass and the map's opaque objects) runs only when it says it draws the map; the characters
// are drawn either way. The render worker asks its two questions while the G-buffer fills, so
// their answers must not change during a frame's jobs. The manager does not own it: whoever
// sets it clears it before it goes.
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    virtual bool isHidden() const = 0;
    virtual bool drawsMap() const = 0;
    // Draws into the current target set (the scene's result, shared target 2).
    virtual void draw(vxgl::CDX11SynergisticGraphicsContext& context) = 0;
};

// A river of the field as the deferred frame lights it: its own G-buffer drawing, indirect
// target and the two textures its refracting shader reads. The field's water registers one.
class DeferredRiver {
public:
    virtual ~DeferredRiver() = default;
    virtual void preRender() = 0;
    virtual void renderGBuffer(const vxgl::S_CAMERA* camera) = 0;
    virtual vxgl::CDX11Texture* getIndirectTarget() = 0;
    virtual vxgl::CDX11Texture* getRefractionTexture(int32_t index) = 0;
    // Whether the river can reach a pixel under the camera; a river that cannot is neither copied
    // for nor lit. Unless told otherwise, it can.
    virtual bool inView(const vxgl::S_CAMERA* camera) {
        (void)camera;
        return true;
    }
    // The part of the screen the river can draw under the camera, as clip-space bounds (lowest x,
    // lowest y, highest x, highest y); false when it may reach any pixel. The river's lighting,
    // which lights its own pixels alone, is drawn only inside them. Unless told otherwise, the
    // river may reach any pixel.
    virtual bool screenBounds(const vxgl::S_CAMERA* camera, float bounds[4]) {
        (void)camera;
        (void)bounds;
        return false;
    }
};

// The process-wide render-path switch: 1 (the start value) draws frames through the deferred
// sequence, 0 through the forward sequence.
int32_t getRenderPathSwitch();
void setRenderPathSwitch(int32_t value);

// What the render managers of the process have run since it started: frames whose jobs ran, the
// job and worker counts of the last such frame, and the most primitive sets one coordinator held
// in a frame with the sets dropped for want of room (the run's summary line reads them).
struct RenderFigures {
    int32_t frames = 0;
    // Frames the deferred sequence ran, and the passes it skipped because their shader is missing.
    int32_t deferredFrames = 0;
    int32_t skippedPasses = 0;
    int32_t jobs = 0;
    int32_t workers = 0;
    uint32_t coordinatorPeak = 0;
    uint32_t coordinatorDropped = 0;
    // The last frame: objects in its snapshot, those in view, those that may cast into a shadow
    // face, the primitive sets handed to the draw-group and shadow-face coordinators, the pass
    // objects the deferred sequence hands steps to (ambient occlusion, height fog, skin) and the
    // post-effect lists rendered.
    int32_t objects = 0;
    int32_t visible = 0;
    int32_t shadowCasters = 0;
    uint32_t drawCommands = 0;
    int32_t passObjects = 0;
    int32_t postEffectPasses = 0;
    // The shadow mapper of the last frame: its cascades, whether each has a target of its own and
    // the size of the first; the frames whose mapper took casters and the most it took in one.
    int32_t shadowCascades = 0;
    bool shadowSeparateTargets = false;
    int32_t shadowTargetWidth = 0;
    int32_t shadowTargetHeight = 0;
    int32_t shadowFrames = 0;
    int32_t shadowCasterPeak = 0;
};
RenderFigures getRenderFigures();

// What a render manager's owner runs before the frame's jobs (the field world's pre-render).
class RenderManagerListener {
public:
    virtual ~RenderManagerListener() = default;
    virtual void preRender() = 0;
};

// What the visibility pass tests against: the eye, the view frustum's six planes (n, d), inside
// where n . p + d >= 0) when culling is on, and the distance beyond which distances are clamped
// (0: none).
struct VisibilityView {
    Vector4 eye{0.0f, 0.0f, 0.0f, 0.0f};
    bool cullingEnabled = false;
    Vector4 planes[6];
    float maxDistance = 0.0f;
    // The field whose occluders hide objects in view (its volumes built for this view); null: none.
    const AXField* occluders = nullptr;
};

class RenderManager;

// One thread's share of a side job: the visibility pass (on side threads 0 and 1 and the calling
// thread at once, all drawing indices from one counter) or the asynchronous snapshot (side thread
// 0). The starter fills the record, clears done and wakes the thread; the job sets done last
// (release) and the waiter spins on it (acquire), then clears the owner.
struct SideJob {
    const VisibilityView* view = nullptr;
    // The frame's shadow-caster box; null when the frame has none.
    const OrientedBox* shadowBox = nullptr;
    std::vector<AXModelBase*>* objects = nullptr;
    std::atomic<uint32_t>* counter = nullptr;
    std::atomic<uint8_t> done{1};
    std::atomic<uint8_t> quit{0};
    float frameTime = 0.0f;
    void (*callback)(SideJob& job) = nullptr;
    std::atomic<RenderManager*> owner{nullptr};
    // Handles only the attached models (those with a parent), or only the others.
    bool attachedOnly = false;
    // Objects this share handled: in view, and possible shadow casters.
    uint32_t visible = 0;
    uint32_t shadowCasters = 0;
};

class RenderManager {
public:
    // The manager keeps one draw list; callers name list 0.
    static constexpr int kObjectLists = 1;
    // Frustum planes in the order the visibility test tries them.
    static constexpr int kPlaneOrder[6] = {0, 1, 4, 2, 3, 5};

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Stores list in the model's render-list field and appends the model to that list unless it
    // is already there. Lists outside 0 .. kObjectLists - 1 are refused.
    void addObject(AXModelBase* model, int32_t list);
    // Takes the model out of every list; nothing for null.
    void removeObject(AXModelBase* model);
    // A copy of a list (empty outside the lists).
    std::vector<AXModelBase*> getObjects(int32_t list);
    // Empties the draw list.
    void clearDrawList();
    // The visibility pass over a snapshot of the draw list, without a shadow-caster box: each
    // model is updated (updateIfActive), its visibility in the view and as a shadow caster
    // written, and its camera distance set (with its children's).
    void cullObjects(const VisibilityView& view);

    // ---- side threads ----
    static constexpr int32_t kSideJobs = 3;
    static constexpr int32_t kSideThreads = 2;
    static constexpr const char* kSideThreadName = "RegisterModelInit";
    static constexpr uint32_t kSideThreadStackSize = 0x20000;
    // Takes the frame's snapshot on side thread 0 while the caller goes on; the next prepareFrame
    // waits for it (and takes it itself when it came out empty). Without side threads the
    // snapshot is taken at once.
    void startSnapshotAsync();
    bool isSnapshotPending() const { return m_snapshotPending; }
    // Stops both side threads: the visibility pass and the snapshot then run on the calling
    // thread alone (initialize starts them again). The product never runs that way (the destructor
    // stops the threads one by one); the one-thread peer of the frame-preparation bench does.
    void stopSideThreads();
    // The scene slot a mesh entry whose shader name the scene cannot find draws with, when the
    // name marks it as one of the standard physically based materials.
    static constexpr uint32_t kStandardMaterialSlot = 8;
    // The scene's resolver of unknown shader names (the user pointer is the manager).
    static void onMissingShaderName(uint32_t hash, int32_t pass, void* manager);
    // The shader table's cluster light-culling shader.
    static constexpr const char* kLightCullingShaderName = "CLC";
    // The white texture every render manager holds from initialize to its destruction: initialize
    // requests it and waits until the request has settled (null without a resource loader).
    static constexpr const char* kDefaultTexturePath = "Shader/texture/lm_dummy_white.g1t";
    AXResourceHandle* getDefaultTexture() const { return m_defaultTexture; }

    static constexpr int kSemiTransGroup = 6;
    static constexpr int32_t kSemiTransCullMode = 2;
    static constexpr int32_t kSemiTransDepthFunc = 3;
    static constexpr const char* kSemiTransEventName = "renderSemiTransZSort";

    // Records and draws the semi-transparent objects depth-sorted; answers the result of ending
    // the scene's current shader.
    bool renderSemiTransZSort(vxgl::CDX11SynergisticGraphicsContext& context, int32_t passValue);
    // The environment's map (A) or character (B) lighting record, pushed whole: its scales,
    // colours and fades into the physically based lighting block, its light-propagation scale into
    // the light-propagation parameter (when the manager has one) and its light scales into the
    // light set's upload. Nothing without an environment.
    void applyLightingBlockA();
    void applyLightingBlockB();

    AXLightSet& getLightSet() { return m_lightSet; }
    LightObject& getLightObject() { return m_lightObject; }
    // The light-scattering records by fog index, kept in the light object's record table: the
    // stage's settings store record 0, and a change of the stage's colour rebuilds it. Storing
    // replaces the index's record whole and rebuilds the light object from it as RGB.
    void setParallelLight(int32_t index, const ScatteringParam& record) { m_lightObject.setParallelLight(index, record); }
    // Null for an index never stored.
    const ScatteringParam* getParallelLight(int32_t index) const { return m_lightObject.findLightRecord(index); }
    EnvData* getEnvironment() const { return environment; }
    // The block in force (null while the manager has none).
    EnvData* getEnvironmentParamBlock() const { return environment; }
    // Hands the block in force to its users again (counted): the post effects, the field (its
    // pattern map, grass and sky), the ambient-occlusion, height-fog and skin-scattering passes.
    // Nothing reaches them while no block is in force.
    void applyEnvironment();
    // Takes block as the environment in force and hands it to its users; null is stored and
    // reaches nobody.
    void setEnvironment(EnvData* block);
    // Takes the resource (holding a reference; the one before is let go), makes its `current`
    // the block in force and hands it to its users. Null lets the resource go; a block in force
    // inside it is then dropped too.
    void setEnvironmentResource(AXResourceEnv* resource);
    AXResourceEnv* getEnvironmentResource() const { return m_environmentResource; }
    // The scene fog: stores record under index (replacing the one stored there) and makes it the
    // fog state the scene shaders use.
    void setScatteringParam(int32_t index, const ScatteringParam& record);
    const SceneFogState& getFogState() const { return m_fogState; }
    int32_t getEnvironmentApplyCount() const { return m_environmentApplies; }
    AXCamera* getCamera() const { return camera; }

    // ---- blending between the presets of the environment resource ----
    // Rows are weathers, columns times of day.
    static constexpr int32_t kEnvironmentRows = kEnvWeathers;
    static constexpr int32_t kEnvironmentColumns = kEnvTimesOfDay;
    // The resource's transitionFrom := the block in force, transitionTo := preset [row][column],
    // and (row, column) become the environment ids. False, with nothing changed, without a block
    // in force or a resource, or for a row or column outside the presets.
    bool setEnvironmentTarget(int32_t row, int32_t column);
    // The block in force and both transition ends := preset [row][column] whole, with no blend
    // left. False, with nothing changed, where setEnvironmentTarget refuses.
    bool setEnvironmentRecord(int32_t row, int32_t column);
    // The block in force := transitionFrom blended to transitionTo by factor, value by value with
    // lerpEnvironmentValue. Kept (not written): the aperture, the sky plane's glow elevation, the
    // clouds' second wind, noise scale and density noise frequencies, the effect tint, gusts,
    // light shafts, light propagation volume and skin scattering, every light's extension, the
    // sky light's extension, the indirect blocks past their fourteen lighting values and the last
    // value of each occlusion-scale record. Taken from transitionTo: the height-fog modes and the
    // cloud shading type; the sky plane's integer setting turns over at factor 1. Light azimuths
    // blend by lerpEnvironmentAngle. The field's sky then takes the blended block. Nothing without
    // a block in force or a resource.
    void blendEnvironment(float factor);
    // The marker of a value an environment leaves unset.
    static constexpr float kEnvironmentUnset = 3.4028235e38f;
    // from when both are equal; otherwise, with factor clamped to 0..1, to when from is unset,
    // from when to is unset, else the linear mix.
    static float lerpEnvironmentValue(float from, float to, float factor);
    // Degrees in 0..360: when to is more than a degree above from, from is taken one turn on
    // (+360) before the mix, so the result may lie above 360.
    static float lerpEnvironmentAngle(float from, float to, float factor);
    // The (weather, time of day) of the last target.
    struct EnvironmentIds {
        int32_t weather = 0;
        int32_t timeOfDay = 0;
    };
    const EnvironmentIds& getEnvironmentIds() const { return m_environmentIds; }

    // How far from the eye the passes draw (field units); a stage that is all open land draws
    // nearer.
    static constexpr float kDefaultDistanceLimit = 30000.0f;
    void setDistanceLimit(float limit) { m_distanceLimit = limit; }
    float getDistanceLimit() const { return m_distanceLimit; }

    // The frame time the passes animate by (cleared when a frame is drawn), and the scale applied
    // to it. Setting it also refreshes the light directions (updateLightDirections,
    // updateRampLight).
    void setFrameTime(float dt);
    // With a camera: NaN components of its eye and target become 0; a view straight up or down
    // (eye and target share x and z) moves the eye by +1 along z; the character light direction is
    // then turned by the view's rotation into getViewLightDirection (normalised).
    void updateLightDirections();
    const Vector3& getViewLightDirection() const { return m_viewLightDirection; }
    // The main light's direction (the light set's directional entry 0) goes to the albedo-retouch
    // parameter and, as "rampHHLtDir", to every registered shader with the indexed-ramp accessory.
    void updateRampLight();
    // Every registered shader with the emissive-map accessory takes the block's emissive scale as
    // "emGScl".
    void setEmissiveScale(const EnvIndirect& block);
    // The shader's permutation key takes the light set's point light count and its second (spot)
    // count, 0 as the set keeps no spot lights, and the shader selects its permutation for the
    // changed key; nothing when both already match or the shader has no light permutations.
    // Answers whether it selected.
    bool updateShaderLightCounts(vxgl::CShader* shader) const;
    // updateShaderLightCounts for the shader of each shader-table entry index of ids (indices
    // outside the table and entries without a shader are skipped); answers count.
    int32_t updateShaderLightCountsById(const int32_t* ids, int32_t count) const;
    float getFrameTime() const { return m_frameTime; }
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // ---- the frame ----
    // Draw-group coordinators: object opaque, additive, subtractive; map opaque, additive,
    // subtractive; the depth-sorted semi-transparent group. Then the four shadow faces.
    static constexpr int32_t kGroupCoordinators = 7;
    static constexpr int32_t kShadowFaces = 4;
    static constexpr int32_t kObjectCapacity = 1024;
    static constexpr uint32_t kAllGroupsMask = 0x7f;
    // The order the opaque and blend passes walk the groups in.
    static constexpr int32_t kGroupDrawOrder[6] = {0, 3, 4, 1, 5, 2};
    static constexpr int32_t kFrameJobs = 14;
    static constexpr float kDefaultShadowDistance = 30000.0f;
    // The first value of every shadow face's depth-bias pair; the second is the face's cascade
    // bias from the shared render resources.
    static constexpr float kShadowFaceDepthBias = 1.0f;

    // Stores the camera, makes the scene on the graphics device under the framework's frame lock
    // (a scene set before is kept; the lock is taken, so it must not be held by the caller),
    // reserves the draw list and sets up the coordinators. The capacity is not read: the manager
    // always sizes for kObjectCapacity objects.
    void initialize(AXCamera* camera, int32_t capacity);
    bool isInitialized() const { return m_initialized; }
    // Draws one frame into the context; nothing at all while no environment is set.
    void render(vxgl::CDX11SynergisticGraphicsContext& context);

    // The frame's parts, in the order render runs them (public for the passes' own tests).
    void prepareFrame();
    void runFrameJobs(vxgl::CDX11SynergisticGraphicsContext& context);
    // The deferred sequence: nothing without an environment; its passes record on the recording
    // context (the device's unless one is set), the final composite and the effects on context.
    void renderDeferred(vxgl::CDX11SynergisticGraphicsContext& context);
    void renderForward(vxgl::CDX11SynergisticGraphicsContext& context);
    // Marks the start of a timed pass on the recording context (null ends the frame's passes).
    void markPass(const char* name);
    void lightCullingPass();
    void shadowPass();
    void renderScene(vxgl::CDX11SynergisticGraphicsContext& context);
    void grassBlendPass(vxgl::CDX11SynergisticGraphicsContext& context);
    void renderEffect(vxgl::CDX11SynergisticGraphicsContext& context);
    void resetForwardStates(vxgl::CDX11SynergisticGraphicsContext& context);
    void finalComposite(vxgl::CDX11SynergisticGraphicsContext& context);

    // Coordinator 0 .. 6 (null outside, or before initialize).
    AXSceneCoordinator* getGroupCoordinator(int32_t index) const;
    // The frame's snapshot of the draw list; entries culled or removed during the frame are null.
    const std::vector<AXModelBase*>& getSnapshot() const { return m_snapshot; }
    bool isSnapshotTaken() const { return m_snapshotTaken; }
    // The jobs of the last frame, in the order they started.
    const std::vector<int32_t>& getJobOrder() const { return m_jobOrder; }
    // The pool the frame's jobs run on (running once initialize found an engine system).
    const RenderWorkerPool& getWorkerPool() const { return m_pool; }
    // The frame stacks: the draw-group coordinators' entries, the shadow faces' entries, the
    // shadow casters' boxes and clip points, and the light propagation's entries and caster boxes
    // (its jobs run beside the others). Each is sized at initialize for kObjectCapacity sets
    // (marks included) and popped back to its mark after every collection.
    static constexpr int32_t kFrameStacks = 4;
    static constexpr int32_t kLightPropagationStack = 3;
    const FrameStack& getFrameStack(int32_t index) const { return m_frameStacks[size_t(index < 0 || index >= kFrameStacks ? 0 : index)]; }
    static uint64_t frameStackBytes(int32_t index);

    uint32_t getCoordinatorMask() const { return m_coordinatorMask; }
    void setCoordinatorMask(uint32_t mask) { m_coordinatorMask = mask & kAllGroupsMask; }
    // The shadow mapper the casters are fed to and the faces drawn into (a reference is held;
    // the scene gets it as its shadow mapper). Without one, and without a shared one, no shadow
    // face is drawn.
    void setShadowMapper(vxgl::CShadowMapper* mapper);
    // The mapper set, else the framework's shared one.
    vxgl::CShadowMapper* getShadowMapper() const;
    // How many faces the shadow passes draw: the mapper's map count, at most kShadowFaces.
    int32_t getShadowFaceCount() const;

    // ---- what the view hands the manager ----
    // A null owner keeps the one set before.
    void setPostEffectOwner(AXPostEffectManager* owner) {
        if (owner != nullptr)
            postEffectManager = owner;
    }
    AXPostEffectManager* getPostEffectOwner() const { return postEffectManager; }
    void setEffectManager(AXEffectManager* manager) { m_effectManager = manager; }
    AXEffectManager* getEffectManager() const { return m_effectManager; }
    void setOverlay(RenderOverlay* overlay) { m_overlay = overlay; }
    RenderOverlay* getOverlay() const { return m_overlay; }
    // Whether the map's G-buffer drawing is left out this frame: an overlay is set, shown and
    // does not draw the map.
    bool overlayHidesMap() const { return m_overlay != nullptr && !m_overlay->isHidden() && !m_overlay->drawsMap(); }
    void setLayoutSystem(AXLayoutSystem* layout) { m_layoutSystem = layout; }
    AXLayoutSystem* getLayoutSystem() const { return m_layoutSystem; }
    // The field of the map being drawn (null outside maps); the field hands itself over.
    void setField(AXField* field) { m_field = field; }
    AXField* getField() const { return m_field; }
    void setListener(RenderManagerListener* listener) { m_listener = listener; }
    RenderManagerListener* getListener() const { return m_listener; }
    vxgl::CScene* getScene() const { return scene; }

    // ---- values the field's camera file sets ----
    void setCullingEnabled(bool enabled) { m_cullingEnabled = enabled; }
    bool isCullingEnabled() const { return m_cullingEnabled; }
    // 0 depth-sorted, 1 characters first, 2 field first. In mode 0 the opaque groups 0 and 3 also
    // go to the depth-sorted coordinator.
    void setSemiTransOrderMode(uint32_t mode) { m_semiTransOrderMode = mode; }
    uint32_t getSemiTransOrderMode() const { return m_semiTransOrderMode; }
    void setFieldSemiTransWriteDepth(bool on) { m_fieldSemiTransWriteDepth = on; }
    bool getFieldSemiTransWriteDepth() const { return m_fieldSemiTransWriteDepth; }
    void setShadowDistance(float distance) { m_shadowDistance = distance; }
    float getShadowDistance() const { return m_shadowDistance; }
    void setBillboardScale(float scale) { m_billboardScale = scale; }
    float getBillboardScale() const { return m_billboardScale; }
    // The camera settings' near and far clip, set together and marked changed for the pass that
    // takes them.
    void setClip(float nearClip, float farClip) {
        m_nearClip = nearClip;
        m_farClip = farClip;
        m_clipChanged = true;
    }
    float getNearClip() const { return m_nearClip; }
    float getFarClip() const { return m_farClip; }
    bool isClipChanged() const { return m_clipChanged; }
    // The ambient-occlusion pass: switched on or off and marked changed, with its parameter block
    // (radius, two unnamed, angleBias, contrast, maxOcc, rayNum, stepNum, blurSharpness, two
    // unnamed, blurSize).
    static constexpr size_t kAmbientOcclusionValues = 12;
    // Also writes the values the field sets into the environment's "EnvSSAO" block (the four
    // unnamed fields keep the block's own) and switches the occlusion pass, its parameters marked
    // dirty.
    void setAmbientOcclusion(bool enabled, const std::array<float, kAmbientOcclusionValues>& values);
    bool isAmbientOcclusionEnabled() const { return m_ambientOcclusionEnabled; }
    bool isAmbientOcclusionChanged() const { return m_ambientOcclusionChanged; }
    const std::array<float, kAmbientOcclusionValues>& getAmbientOcclusionValues() const {
        return m_ambientOcclusionValues;
    }
    // Camera distances of objects are clamped to it when it is above 0.
    void setMaxObjectDistance(float distance) { m_maxObjectDistance = distance; }
    float getMaxObjectDistance() const { return m_maxObjectDistance; }
    void setDiffuseScales(const Vector4& terrain, const Vector4& object) {
        m_terrainDiffuseScale = terrain;
        m_objectDiffuseScale = object;
    }
    const Vector4& getTerrainDiffuseScale() const { return m_terrainDiffuseScale; }
    const Vector4& getObjectDiffuseScale() const { return m_objectDiffuseScale; }
    // The character light and rim-light directions (world space).
    void setLightDirections(const Vector3& light, const Vector3& rim) {
        m_lightDirection0 = light;
        m_lightDirection1 = rim;
    }
    const Vector3& getLightDirection0() const { return m_lightDirection0; }
    const Vector3& getLightDirection1() const { return m_lightDirection1; }
    // The diffuse scale the opaque passes install around the map drawing: the terrain scale while
    // the map draws, the object scale after it. It goes into diffuse scaler row 3 of the current
    // light-map parameter (when one is installed); what it holds after a frame is the object scale.
    static constexpr uint32_t kDiffuseScaleRow = 3;
    const Vector4& getMaterialScaleRow() const { return m_materialScaleRow; }

    // ---- the deferred frame ----
    // Scene coordinators by role.
    static constexpr int32_t kCharaOpaque = 0, kCharaAdd = 1, kCharaSub = 2;
    static constexpr int32_t kMapOpaque = 3, kMapAdd = 4, kMapSub = 5;
    // The context the deferred passes record on; null: the graphics device's.
    void setRecordingContext(vxgl::CDX11SynergisticGraphicsContext* context) { m_recordingContext = context; }
    vxgl::CDX11SynergisticGraphicsContext* getRecordingContext() const;
    // Non-zero: the semi-transparent passes run before the refraction and outline passes.
    void setTransparentFirst(uint8_t value) { m_transparentFirst = value; }
    uint8_t getTransparentFirst() const { return m_transparentFirst; }
    // 1: the refraction pre-pass runs after the shading pass; 0: after the reflection merge;
    // any other value: not at all.
    void setRefractionPrePassEarly(uint8_t value) { m_refractionPrePassEarly = value; }
    uint8_t getRefractionPrePassEarly() const { return m_refractionPrePassEarly; }
    // The objects the passes hand their steps to (not owned; null skips their steps).
    void setHeightFogRenderer(HeightFogRenderer* fog) { m_heightFog = fog; }
    void setSkinRenderer(S4SkinRenderer* skin) { m_skin = skin; }
    void setAmbientOcclusionRenderer(AmbientOcclusionRenderer* occlusion) { m_ambientOcclusion = occlusion; }
    // initialize makes one of each (kept while one is set above) and hands them the environment;
    // null before initialize.
    AmbientOcclusionRenderer* getAmbientOcclusionRenderer() const { return m_ambientOcclusion; }
    HeightFogRenderer* getHeightFogRenderer() const { return m_heightFog; }
    S4SkinRenderer* getSkinRenderer() const { return m_skin; }
    // The pass objects in use that have what they draw with (their shader, and the skin pass its
    // targets).
    int32_t countPassObjects() const;
    void setRiver(DeferredRiver* river) { m_river = river; }
    DeferredRiver* getRiver() const { return m_river; }
    // The physically based parameter block every deferred shader shares (made at initialize).
    vxgl::CPhysicallyBasedShaderParameter* getLightingBlock() const { return m_lightingBlock; }
    // The light propagation the manager runs (taken at initialize; null before).
    LPVManager* getLightPropagation() const { return m_lightPropagation; }
    // The manager event commands reach: a battle's while one is running, else the field's. A
    // manager named for a role replaces the one there before and leaves it when it goes.
    enum class EventRole { None, Field, Battle };
    void setEventRole(EventRole role);
    static RenderManager* getEventTarget();
    // What the reflection merge reads: the reflection target, or the black texture while the
    // environment asks for no rays.
    vxgl::CDX11Texture* mergeReflectionInput() const;
    // The reflection's copy of the scene depth (made by its first pass; null before).
    vxgl::CDX11Texture* getReflectionDepthCopy() const { return m_depthCopy; }
    // Passes of the last deferred frame that found no shader to draw with.
    int32_t getSkippedPasses() const { return m_skippedPasses; }

    // The G-buffer's states (all five targets written unblended, alpha-tested, depth-tested,
    // back faces culled) and its push with the scene depth, cleared; answers whether it pushed.
    bool pushGBuffer(vxgl::CDX11SynergisticGraphicsContext& context);
    // The G-buffer's first three targets with its depth, nothing cleared, for the terrain and the
    // grass (whose programs write those alone); answers whether it pushed (then pop it).
    bool pushGroundTargets(vxgl::CDX11SynergisticGraphicsContext& context);
    void deferredIndirectPass(vxgl::CDX11SynergisticGraphicsContext& rc);
    void deferredShadingPass(vxgl::CDX11SynergisticGraphicsContext& rc);
    void deferredRiverPass(vxgl::CDX11SynergisticGraphicsContext& rc);
    // The field's sky draws through the context the field takes.
    void skyPreRender(vxgl::CDX11SynergisticGraphicsContext& rc, vxgl::CDX11SynergisticGraphicsContext& fieldContext);
    void heightFogPass(vxgl::CDX11SynergisticGraphicsContext& rc);
    // Answers whether the fog was drawn into shared target 3.
    bool heightFogPassCore(vxgl::CDX11SynergisticGraphicsContext& rc, const ScatteringParam* fog);
    void drawDeferredLighting(vxgl::CDX11SynergisticGraphicsContext& rc, vxgl::CShader* shader,
                              vxgl::CDX11Texture* sixthInput);
    void drawIndirectLighting(vxgl::CDX11SynergisticGraphicsContext& rc, int32_t pass);
    void realtimeLocalReflectionPass(vxgl::CDX11SynergisticGraphicsContext& rc);
    void mergeReflectionPass(vxgl::CDX11SynergisticGraphicsContext& rc);
    // Answers whether the merge was drawn.
    bool mergeRLR(vxgl::CDX11SynergisticGraphicsContext& rc);
    void refractionPrePass(vxgl::CDX11SynergisticGraphicsContext& rc);
    void refractionPrePassInReflection(vxgl::CDX11SynergisticGraphicsContext& rc);
    void refractionPass(vxgl::CDX11SynergisticGraphicsContext& rc);
    void refractionSubPass(vxgl::CDX11SynergisticGraphicsContext& rc, int32_t pass);
    void refractionPassInReflection(vxgl::CDX11SynergisticGraphicsContext& rc);
    void refractionColorInReflection(vxgl::CDX11SynergisticGraphicsContext& rc, int32_t pass);
    void outlinePass(vxgl::CDX11SynergisticGraphicsContext& rc);
    void transparentPasses(vxgl::CDX11SynergisticGraphicsContext& rc, vxgl::CDX11SynergisticGraphicsContext& context);
    void alphaPass(vxgl::CDX11SynergisticGraphicsContext& rc, bool alphaTest);
    void transCharaPass(vxgl::CDX11SynergisticGraphicsContext& rc, bool alphaTest);
    void transMapPass(vxgl::CDX11SynergisticGraphicsContext& rc, bool alphaTest);
    void effectsStep(vxgl::CDX11SynergisticGraphicsContext& rc, vxgl::CDX11SynergisticGraphicsContext& context);

    // ---- what the pass uses ----
    AXCamera* camera = nullptr;
    vxgl::CScene* scene = nullptr;
    // The view the passes open the scene with; null: the camera's.
    const vxgl::S_CAMERA* cameraBlock = nullptr;
    // The lights the scene opens with; the manager makes its own at initialize when none is set.
    vxgl::CSceneContext* sceneContext = nullptr;
    EnvData* environment = nullptr;
    // The environment's users beside the manager itself; null when none.
    AXPostEffectManager* postEffectManager = nullptr;

private:
    // The tests' reader of the private state (tests/support/framework): the shadow faces'
    // coordinators and the side threads.
    friend struct ::FrameworkProbe;
    void handOverEnvironment();
    void createPassObjects();
    void runVisibility(const VisibilityView& view, const OrientedBox* shadowBox);
    static void cullJob(SideJob& job);
    static void snapshotJob(SideJob& job);
    static uint32_t sideThreadMain(vxgl::CDX11SimpleThread* thread, void* argument);
    void startSideThreads();
    void stopSideThread(int32_t index);
    void waitSideJob(int32_t index);
    void takeSnapshot();
    void waitSnapshotAsync();
    bool isShadowCasterCandidate(const AXModelBase* model, float distance) const;
    void collectShadowCasters(vxgl::CShadowMapper& mapper, const std::vector<AXModelBase*>& objects);
    void runJob(int32_t job, vxgl::CDX11SynergisticGraphicsContext& context);
    static void runPooledJob(void* owner, int32_t job);
    void noteCoordinatorUse();
    void coordinateDrawLists();
    void coordinateShadowMaps();
    // Job 2: every object of the snapshot takes the field's light list (null off a map).
    void updateObjectsForField();
    void updateEffects();
    void renderTerrainAndGrass(vxgl::CDX11SynergisticGraphicsContext& context);
    void drawOpaqueGroup(int32_t group);
    void installDiffuseScale(const Vector4& scale);
    void addToCoordinator(int32_t group, AXClothModelObject* model, float distance, bool semi, int16_t priority,
                          const float* colour);
    // Begins the scene with the camera, the given fog record (none: no fog) and the scene context.
    bool beginScene(const vxgl::S_FOG_RECORD* fog = nullptr);

    // The depth-sorted coordinator's link back to this manager (its run blocks and run scenes).
    class SemiTransRunHost;
    std::unique_ptr<SemiTransRunHost> m_semiTransRunHost;

    bool m_initialized = false;
    std::array<std::unique_ptr<AXSceneCoordinator>, kGroupCoordinators> m_groupCoordinators;
    std::array<std::unique_ptr<AXSceneCoordinator>, kShadowFaces> m_faceCoordinators;
    vxgl::CScene* m_ownedScene = nullptr;
    vxgl::CSceneContext* m_ownedSceneContext = nullptr;
    std::vector<AXModelBase*> m_snapshot;
    // The registered shaders of kinds 8 and 14 (null where not loaded), collected at initialize.
    std::vector<vxgl::CResource*> m_shaders;
    bool m_snapshotTaken = false;
    // The frame's box that holds every shadow caster: centre, axes (rows), half extents.
    OrientedBox m_shadowBox;
    bool m_shadowBoxValid = false;
    std::vector<int32_t> m_jobOrder;
    RenderWorkerPool m_pool;
    std::array<FrameStack, kFrameStacks> m_frameStacks;
    // The frame stacks' words, from the VXGL-System heap, where the scene and its context live: a
    // field and a battle each hold stacks of several MiB, and blocks that large, taken and given
    // back with every scene, would leave operator new's User heap without a piece big enough for
    // the next scene's.
    std::array<HeapBytes, kFrameStacks> m_frameStackWords{HeapBytes(HEAP_KIND_VXGL_SYSTEM), HeapBytes(HEAP_KIND_VXGL_SYSTEM),
                                                          HeapBytes(HEAP_KIND_VXGL_SYSTEM), HeapBytes(HEAP_KIND_VXGL_SYSTEM)};
    // The context the pooled jobs record into while runFrameJobs waits for them.
    vxgl::CDX11SynergisticGraphicsContext* m_jobContext = nullptr;
    std::array<std::atomic<int32_t>, kFrameJobs> m_startedJobs{};
    std::atomic<int32_t> m_startedCount{0};
    uint32_t m_coordinatorMask = 0;
    vxgl::CShadowMapper* m_shadowMapper = nullptr;
    std::array<SideJob, kSideJobs> m_sideJobs;
    std::array<vxgl::CDX11SimpleThread*, kSideThreads> m_sideThreads{};
    bool m_snapshotPending = false;
    // What the last visibility pass counted.
    uint32_t m_frameVisible = 0;
    uint32_t m_frameShadowCasters = 0;
    // The casters the shadow mapper took this frame.
    uint32_t m_frameMapperCasters = 0;
    bool m_sceneBegunForJobs = false;
    bool m_gBufferPushed = false;
    AXEffectManager* m_effectManager = nullptr;
    AXLayoutSystem* m_layoutSystem = nullptr;
    RenderOverlay* m_overlay = nullptr;
    AXField* m_field = nullptr;
    RenderManagerListener* m_listener = nullptr;
    bool m_cullingEnabled = true;
    uint32_t m_semiTransOrderMode = 0;
    bool m_fieldSemiTransWriteDepth = false;
    float m_shadowDistance = kDefaultShadowDistance;
    float m_billboardScale = 1.0f;
    float m_nearClip = 0.0f;
    float m_farClip = 0.0f;
    bool m_clipChanged = false;
    bool m_ambientOcclusionEnabled = false;
    bool m_ambientOcclusionChanged = false;
    std::array<float, kAmbientOcclusionValues> m_ambientOcclusionValues{};
    float m_maxObjectDistance = 0.0f;
    Vector4 m_terrainDiffuseScale{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_objectDiffuseScale{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_materialScaleRow{1.0f, 1.0f, 1.0f, 1.0f};
    Vector3 m_lightDirection0{2.0f, -1.0f, -1.0f};
    Vector3 m_lightDirection1{2.56f, -2.67f, 1.0f};
    // Deferred switches 0 .. 3: semi-transparency before refraction (m_transparentFirst), the
    // refraction pre-pass right after shading (m_refractionPrePassEarly placement 1, else 0),
    // effects composited by the effects pass, height fog skipped under the layout's 3D layer; 0 and
    // 1 live in those two flags, 2 and 3 here (off unless set).
    bool m_deferredSwitches[4] = {};

    float m_frameTime = 0.0f;
    float m_timeScale = 1.0f;
    float m_distanceLimit = kDefaultDistanceLimit;
    int32_t m_environmentApplies = 0;
    AXResourceEnv* m_environmentResource = nullptr;
    EnvironmentIds m_environmentIds;
    Vector3 m_viewLightDirection{0.0f, 0.0f, 0.0f};
    SceneFogState m_fogState;
    // Held only to copy, edit or walk the list; a waiter spins and yields its time slice (sleep 0)
    // between rounds, so a waiter never starves the holder on a machine with few cores.
    SpinLock m_objectLock{1000, 0};
    AXLightSet m_lightSet;
    CharaLightSetup m_charaLightSetup;
    LightObject m_lightObject;
    std::vector<AXModelBase*> m_objectLists[kObjectLists];

    // The deferred frame's helpers.
    enum class RecordColours { None, Diffuse, Both };
    void loadLightingRecord(const EnvIndirect& record, RecordColours colours, bool specular);
    // The light set's upload with the record's light scales; the characters' records pass the
    // manager's character set-up, the map's none. endLightSet closes the upload.
    void uploadLightSet(const EnvIndirect& record, const CharaLightSetup* chara);
    void endLightSet();
    void applyLightingBlock(const EnvIndirect& record, const CharaLightSetup* chara);
    // The character set-up follows the view's target each frame.
    void updateCharaLightSetup();
    bool beginDeferredScene(const vxgl::S_FOG_RECORD* fog = nullptr);
    void noteDeferredFrame();
    // What each G-buffer drawing writes into the stencil (reference, read mask).
    struct GBufferStencil {
        uint32_t reference;
        uint32_t readMask;
    };
    static constexpr GBufferStencil kGBufferStencilTerrain{1, 15};
    static constexpr GBufferStencil kGBufferStencilGrass{4, 15};
    static constexpr GBufferStencil kGBufferStencilMap{1, 1};
    static constexpr GBufferStencil kGBufferStencilChara{2, 2};
    void gBufferStencilBegin(vxgl::CDX11SynergisticGraphicsContext* rc, const char* event, const GBufferStencil& value);
    void gBufferStencilEnd(vxgl::CDX11SynergisticGraphicsContext* rc);
    void shareLightingBlock();
    vxgl::CShader* deferredShader(int32_t slot);
    enum class DrawGroup { Front, FrontNoDepthWrite, Back, FrontCulled, BackDepthWrite };
    void drawGroup(int32_t coordinator, DrawGroup group);
    vxgl::CDX11Texture* depthCopyTarget();
    // Marks, for the map's reflection merge, the map pixels its reflection reaches (see the
    // definition); false when it marks nothing and the merge keeps its own stencil test.
    bool markReflectedMapPixels(vxgl::CDX11SynergisticGraphicsContext& rc);
    void stencilOnlyCopy(vxgl::CDX11SynergisticGraphicsContext& rc, vxgl::CDX11Texture* texture, bool alphaAboveZero);
    bool markReflectedTiles(vxgl::CDX11SynergisticGraphicsContext& rc, vxgl::CDX11Texture* reflection);
    // One pass of the merge over the reach mask's tiles where it can (see the definition).
    bool drawMergeOverReachTiles(vxgl::CDX11SynergisticGraphicsContext& rc);
    // The scene depth into the reflection's depth copy (see the definition).
    void copySceneDepthForReflection(vxgl::CDX11SynergisticGraphicsContext& rc, vxgl::CDX11Texture* depthCopy);

    vxgl::CDX11SynergisticGraphicsContext* m_recordingContext = nullptr;
    uint8_t m_transparentFirst = 0;
    uint8_t m_refractionPrePassEarly = 0;
    HeightFogRenderer* m_heightFog = nullptr;
    S4SkinRenderer* m_skin = nullptr;
    AmbientOcclusionRenderer* m_ambientOcclusion = nullptr;
    // The pass objects initialize made.
    std::unique_ptr<AmbientOcclusionRenderer> m_ownedAmbientOcclusion;
    std::unique_ptr<HeightFogRenderer> m_ownedHeightFog;
    std::unique_ptr<S4SkinRenderer> m_ownedSkin;
    DeferredRiver* m_river = nullptr;
    vxgl::CPhysicallyBasedShaderParameter* m_lightingBlock = nullptr;
    // The light propagation manager (a reference taken at initialize, dropped at destruction).
    LPVManager* m_lightPropagation = nullptr;
    vxgl::CDX11Texture* m_depthCopy = nullptr;
    // The reflection's reach, one 8-bit texel a 16 x 16 tile of the screen, and the constants its
    // programs read (the screen's size and the mask's width), made at the first mark.
    vxgl::CDX11Texture* m_reachMask = nullptr;
    vxgl::CDX11ConstantBuffer* m_reachConstants = nullptr;
    // Whether this frame's mark was drawn over the reach mask's tiles, so the merges may be too
    // (set by the mark, cleared when the merge pass ends).
    bool m_reachTilesMarked = false;
    AXResourceHandle* m_defaultTexture = nullptr;
    int32_t m_skippedPasses = 0;
    EventRole m_eventRole = EventRole::None;
};

} // namespace ambrix
