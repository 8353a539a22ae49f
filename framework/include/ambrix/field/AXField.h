// The framework field of a loaded map as the game's field reads it so far: the effect objects
// its scene places, in scene order; the placed objects, by name and by group; the tint of the
// field; the resource of its placed lights, from which the dynamic point lights of the day or the
// night are made; the terrain's height field and the collision meshes of its main container.
// Loading a map's scene fills them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ambrix/model/AXLightSet.h"
#include "ambrix/field/AXFieldGrass.h"
#include "ambrix/field/AXFieldSky.h"
#include "ambrix/field/AXFieldPatternMap.h"
#include "ambrix/field/AXRiver.h"
#include "ambrix/field/AXFieldShaderBinding.h"
#include "ambrix/field/AXFieldObjectSet.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/task/JobHelper.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CShader;
class COccluder;
class CResource;
class CTerrain;
class CTerrainDisplayList;
struct S_CAMERA;
struct S_COLL_OBB;
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CHeightField;
}

namespace ambrix {

class AXCollisionScene;
class AXDecalSystem;
class AXResourceData;
class AXResourceDecal;
class AXResourceEnv;
class AXResourceGrass;
class AXResourceHandle;
class AXResourceOpl2;
class AXFieldObject;
class RenderManager;
struct EnvData;

// The framework's dynamic point lights: the placed lights of the current variant. Game thread.
std::vector<AXPointLight>& getDynamicPointLights();
// Empties the dynamic point lights and gives their storage back (a map's release: the storage
// comes from the heap of the running game); the point-light list the clustered lighting reads is
// emptied too.
void clearFieldLights();
// Rebuilds the dynamic point lights from the resource's lights that the time selection takes
// (0 day: filters 0 and 1; 1 night: 0 and 2; any other: all), moved by origin; at most 128, the
// rest left out. The point-light list the clustered lighting reads takes the same lights (with
// their range, colour and falloff) in place of what it held. A null resource clears both.
void applyFieldLights(const AXResourceLight* resource, int32_t selection, const Vector3& origin);

// Whether a placed object's name matches a pattern: '*' stands for any run of characters, '?'
// for one; everything else must match exactly.
bool matchFieldObjectName(const char* pattern, const char* name);

class AXField : public JobHelper {
public:
    // The field's own workers: 7 (a count of 0), 128 KB stacks, named "AXField_JobWorker[i]".
    static constexpr uint32_t kWorkerStackBytes = 0x20000;
    static constexpr const char* kWorkerPrefix = "AXField_";
    // The one job section, and the jobs a load registers in it: one of each, "animateObject"
    // once per worker.
    static constexpr const char* kSectionName = "Animate";
    static constexpr const char* kJobGust = "animateGust";
    static constexpr const char* kJobGrass = "animateGrass";
    static constexpr const char* kJobRiver = "animateRiver";
    static constexpr const char* kJobSky = "animateSky";
    static constexpr const char* kJobObject = "animateObject";
    static constexpr const char* kJobTerrain = "animateTerrain";

    // Sections of the main container.
    static constexpr uint32_t kTerrainSection = 0;
    static constexpr uint32_t kTerrainShaderSection = 1;
    // The texture every placed object's model takes beside its own files.
    static constexpr uint32_t kSharedObjectSection = 2;
    static constexpr uint32_t kPlacementSection = 3;
    static constexpr uint32_t kHeightFieldSection = 4;
    static constexpr uint32_t kCollisionMeshSections[2] = {5, 7};
    // A texture set the terrain takes as its set 4 when its own file brings none.
    static constexpr uint32_t kTerrainTextureSection = 6;
    static constexpr uint32_t kLightSection = 8;
    // The map's own collision shapes (boxes and capsules), made into bodies of the load's
    // collision scene.
    static constexpr uint32_t kCollisionSection = 9;
    // The decal resource and the decal texture array; the field has decals only with both.
    static constexpr uint32_t kDecalSection = 10;
    static constexpr uint32_t kDecalTextureSection = 11;
    // Containers of more sections than the section's number carry the grass layout.
    static constexpr uint32_t kGrassSection = 12;
    // The grass's texture file follows it.
    static constexpr uint32_t kGrassTextureSection = 13;
    // The river records.
    static constexpr uint32_t kRiverSection = 14;
    // Containers of this many sections or fewer carry the placement file's older layout (a
    // second group list: the effect placements).
    static constexpr uint32_t kOlderLayoutSections = 12;
    // Containers of more sections than this pass the environment maps to the terrain shader too.
    static constexpr uint32_t kTerrainEnvironmentSections = 12;

    // Sections of the environment container: the environment record, the pattern texture, the
    // ambient specular maps (element 0 of each set is bound) and, from section 4 on, rows of five
    // textures getEnvironmentTexture serves.
    static constexpr uint32_t kEnvRecordSection = 0;
    static constexpr uint32_t kEnvPatternSection = 1;
    static constexpr uint32_t kEnvAmbientSection = 2;
    static constexpr uint32_t kEnvMultiAmbientSection = 3;
    static constexpr uint32_t kEnvTextureFirstSection = 4;
    static constexpr int32_t kEnvTexturesPerRow = 5;

    // Shared resources the field looks up by name: the stream-water texture and the shader it goes
    // to, the terrain's shadow-map shader and the effect shader (the last to take the environment
    // maps).
    static constexpr const char* kStreamWaterTexturePath = "Shader/texture/StreamWater.g1t";
    static constexpr const char* kStreamWaterShaderName = "SWATER";
    static constexpr const char* kTerrainShadowShaderName = "VXFSM";
    static constexpr const char* kEffectShaderName = "G1E";
    // Terrain shader parameters: the pattern matrix (looked up once) and the shadow fade range.
    static constexpr const char* kPatternMatrixParameter = "mW2Pt";
    static constexpr const char* kBeginFadeShadowParameter = "fBeginFadeShadow";
    static constexpr const char* kEndFadeShadowParameter = "fEndFadeShadow";
    static constexpr const char* kColorParameter = "cvColor";
    // The word of the terrain shader's light configuration (state table 0) that counts point
    // lights; the field sets it to 0.
    static constexpr int32_t kPointLightCountWord = 2;
    // The pattern projector: the texture that stands in for a map without a pattern (environment
    // section 1), the accessory of the shaders that sample the pattern, the area it covers
    // without a height field (two leading values, then width and depth), its vector and distance.
    static constexpr const char* kWhiteTexturePath = "ui/sys_white.g1t";
    static constexpr const char* kPatternAccessoryName = "PatternMap";
    static constexpr float kDefaultPatternArea[4] = {0.0777f, 0.0333f, 5000.0f, 5000.0f};
    static constexpr float kPatternDistance = 10000.0f;
    // The terrain's depth pre-pass targets: two colour targets and a depth target of screen size.
    static constexpr int32_t kPrepassColorFormat = 1;
    static constexpr int32_t kPrepassDepthFormat = 5;
    static constexpr uint32_t kPrepassTargets = 3;
    static constexpr uint32_t kForwardPrepassClear = 31;
    static constexpr uint32_t kDeferredPrepassClear = 16;
    static constexpr uint32_t kPrepassPop = 3;

    // Placement of a kind of object (one group of the placement file): values[0..12] are section
    // numbers of the object container, written as whole float values (anything else, negative or
    // not whole, is none): [0..2] the model's files, [3..10] up to eight collision files, [11] a
    // motion. records[i] is the placement (Euler rotation, offset) of collision file i.
    static constexpr int32_t kKindSectionCount = 13;
    static constexpr int32_t kKindFirstCollision = 3;
    static constexpr int32_t kKindCollisionCount = 8;
    static constexpr int32_t kKindMotion = 11;
    // An instance (one item of the group): vectors 0, 4 and 8 hold its translation, rotation and
    // scale; value0 and value1 its two 16-bit group values; the first four of its last 8 bytes
    // its flag word.
    static constexpr uint32_t kFlagCategory0 = 0x1;
    static constexpr uint32_t kFlagCategory1 = 0x2;
    static constexpr uint32_t kFlagCategory2 = 0x4;
    static constexpr uint32_t kFlagShrunkenBounds = 0x80;
    static constexpr uint32_t kFlagCollisionKind4 = 0x200;

    // Creates the field's job manager (workerCount workers, 0 for 7) and its section "Animate";
    // the field rotation angle goes back to 0.
    explicit AXField(int32_t workerCount = 0);
    // The field rotation angle goes back to 0; the jobs leave the section before the manager goes.
    ~AXField() override;
    AXField(const AXField&) = delete;
    AXField& operator=(const AXField&) = delete;

    // Reads the map's scene through the resource loader: it requests the main container
    // "Field/<name>/<name>.ambrix.gz" and waits until it settles, then the environment container
    // "Field/<name>/<name>_Env.ambrix.gz" likewise (field channel, each read on a loader thread
    // into one child per section), and keeps both handles until the release. The placed objects'
    // models, motions and collision files come from the object container
    // "Field/<name>/<name>_Obj.ambrix.gz". Every section is optional; a grass section with its
    // texture section builds the grass, and the sky loads its stars and clouds ("RES:sky/...").
    // With a collision scene, the placed objects and the collision section's boxes and capsules
    // get their bodies in it. False, with nothing kept and a line naming the container, when the
    // main container is missing or cannot be read; a missing or broken environment container is
    // named too, and the map loads without its environment. A section that is refused is left out
    // with a message, the rest still loads.
    // A second load first releases the first map's build (objects, lights, jobs). A name whose
    // paths do not fit 256 bytes is refused. When the framework is asked to quit while the
    // containers are requested, the load stops there and the field stays not loaded. A complete
    // load registers the frame jobs in "Animate".
    // With the terrain flag set the field takes the terrain (section 0) and its shader (section
    // 1, physically based in a container of more than 12 sections) and makes the terrain's two
    // display lists, each as long as the terrain has leaves; a terrain without its shader keeps its
    // lists but leaves the terrain off, as does a map without terrain. A clear flag (a battle
    // stage) takes neither.
    bool load(const char* name, AXCollisionScene* collisionScene = nullptr, bool terrain = true);
    // The collision file of mesh 0 or 1; empty when the container has none.
    const std::vector<uint8_t>& getCollisionMesh(uint32_t slot) const;
    // The data resource that collision file came in (borrowed from the main container while the
    // field holds it); null when the container has none.
    AXResourceData* getCollisionMeshResource(uint32_t slot) const;
    // The terrain's height field (not counted for the caller); null when the container has none.
    vxgl::CHeightField* getHeightField() const { return m_heightField; }
    bool isLoaded() const { return m_loaded; }
    // ---- terrain ----
    // The map's terrain and its shader (not counted for the caller); null when the map has none
    // or the load's terrain flag was clear.
    vxgl::CTerrain* getTerrain() const { return m_terrain; }
    vxgl::CResource* getTerrainShader() const { return m_terrainShader; }
    // Whether the terrain is culled and drawn: the load's terrain flag, cleared when the terrain
    // or its shader is missing.
    bool isTerrainEnabled() const { return m_terrainEnabled; }
    // The surface point (x, height, z, 1) of the terrain's own height field under the position's x
    // and z; false (out untouched) without a terrain or when its file brought no height field.
    bool heightAt(const Vector3& position, Vector4* out) const;
    // The list the terrain job fills with the camera's view each frame, and the shadow pass's.
    vxgl::CTerrainDisplayList* getDisplayList() const { return m_displayList; }
    vxgl::CTerrainDisplayList* getShadowDisplayList() const { return m_shadowDisplayList; }
    // The terrain's shadow-map shader ("VXFSM", not counted for the caller); null without terrain or
    // when the shader table has none.
    vxgl::CShader* getTerrainShadowShader() const { return m_terrainShadowShader; }
    // Main section 6 (one reference held), null without it.
    vxgl::CDX11TexContext* getTerrainTexture() const { return m_terrainTexture; }
    // The terrain shader's handle of "mW2Pt"; -1 without a terrain shader or the parameter.
    int32_t getPatternMatrixParameter() const { return m_patternMatrixParam; }
    // The depth pre-pass targets (0, 1 colour, 2 depth); null without terrain.
    vxgl::CDX11Texture* getPrepassTarget(uint32_t i) const { return i < kPrepassTargets ? m_prepassTargets[i] : nullptr; }
    // The shadow fade range the terrain shader takes: each is kept and given to the terrain shader
    // (when there is one) now, and again by every later load.
    void setBeginFadeShadow(float value);
    void setEndFadeShadow(float value);
    float getBeginFadeShadow() const { return m_beginFadeShadow; }
    float getEndFadeShadow() const { return m_endFadeShadow; }
    // The stream-water texture the load requested (null with the terrain flag clear).
    AXResourceHandle* getStreamWaterHandle() const { return m_streamWater; }
    // The main and environment containers the load requested through the resource loader (not
    // counted for the caller); null before a load, or for a container that could not be
    // requested.
    AXResourceHandle* getMainContainer() const { return m_mainContainer; }
    AXResourceHandle* getEnvironmentContainer() const { return m_envContainer; }
    // The white texture the load requested for a map without a pattern texture; null otherwise.
    AXResourceHandle* getWhiteTextureHandle() const { return m_whiteTexture; }

    // ---- environment container ----
    // The environment record of section 0 (not counted for the caller); null when the map has none.
    AXResourceEnv* getEnvironment() const { return m_environment; }
    // The texture of environment section 4 + 5a + b; when that section is missing and b is not 0,
    // the one of section 4 + 5a; else null. A negative a or b names none, and b past the row's
    // five entries falls back like a missing one.
    vxgl::CDX11TexContext* getEnvironmentTexture(int32_t a, int32_t b) const;
    // The texture set of an environment section (not counted for the caller); null when missing.
    vxgl::CDX11TexContext* getEnvironmentSection(uint32_t section) const;
    // With the map's environment record: the environment set-up with it. Without one the render
    // manager's post-effect manager (when it has one) is told there is no environment.
    void applyEnvironment(RenderManager* renderManager);
    // Every physically based shader takes the map's ambient specular map (section 2, element 0),
    // its first multi ambient specular map (section 3, element 0, weight 1) and the render
    // manager's parameter object: the collected shaders of the shader table, then every other
    // shader of the table, then the terrain shader when the main container has more than 12
    // sections, last the effect shader "G1E".
    void bindEnvironmentTextures(RenderManager* renderManager);
    // The pattern map's shaders lose the pattern texture, and every shader of the first three walks
    // of bindEnvironmentTextures its environment maps (the parameter objects stay; "G1E" keeps
    // its maps).
    void unbindEnvironmentTextures();

    // ---- terrain passes (each does nothing unless the terrain is enabled and the field loaded) ----
    // Forward path: the depth pre-pass into the pre-pass targets, then the terrain's colour draw.
    void renderForward(vxgl::CDX11SynergisticGraphicsContext* context);
    // Deferred path: the depth pre-pass (inside "PreRenderTerrain"), then the colour draw.
    void preRenderTerrain(vxgl::CDX11SynergisticGraphicsContext* context);
    void renderTerrain(vxgl::CDX11SynergisticGraphicsContext* context);
    void renderShadow(vxgl::CDX11SynergisticGraphicsContext* context);
    // How many terrain draws the passes recorded since the load (pre-pass, colour and shadow).
    uint32_t getTerrainDrawCount() const { return m_terrainDraws; }

    // Releases everything the scene load made (objects, lights, height field, meshes); the
    // objects leave the draw list of the render manager the field is handed to, and a later load
    // hands its objects over again.
    void release();
    // Takes every placed object out of the render manager's draw lists.
    void removeObjectsFromRenderer(RenderManager* renderManager);

    // The placed objects of a group (a, b): null when none, and for a group value a below 0.
    const std::vector<AXFieldObject*>* findObjectGroup(int16_t a, int16_t b) const {
        return m_stageObjects.getObjectsInGroup(a, b);
    }

    std::vector<AXFieldEffectObject>& getEffectObjects() { return m_stageObjects.getEffectPlacements(); }
    const std::vector<AXFieldEffectObject>& getEffectObjects() const { return m_stageObjects.getEffectPlacements(); }

    // A placed object and its name; the field does not own it.
    void addObject(AXFieldObject* object, const std::string& name) { m_stageObjects.addObject(object, name); }
    const std::vector<AXFieldObject*>& getObjects() const { return m_stageObjects.getObjects(); }
    // The names of the placed objects, index for index with getObjects.
    const std::vector<std::string>& getObjectNames() const { return m_stageObjects.getNames(); }
    AXFieldObjectSet& getStageObjects() { return m_stageObjects; }
    const AXFieldObjectSet& getStageObjects() const { return m_stageObjects; }
    // The placed objects whose names match the pattern, appended to out in scene order.
    void findObjects(const char* pattern, std::vector<AXFieldObject*>& out) const;
    // The placed objects registered under an id key (AXFieldObject::getIdKey), appended to out in
    // scene order; a key of -1 names none.
    void findObjectsByKey(int32_t key, std::vector<AXFieldObject*>& out) const;

    // Tints the field: every placed object takes the colour (the terrain shader, when the field
    // has terrain, takes it as "cvColor").
    void setColor(const Vector4& color);
    const Vector4& getColor() const { return m_color; }

    // The night lighting (0 day, 1 night): a new target keeps the current value as the previous one
    // for the shaders to blend from.
    void setNightLightingTarget(float target) {
        m_nightPrevious = m_nightCurrent;
        m_nightTarget = target;
    }
    float getNightLightingTarget() const { return m_nightTarget; }
    float getNightLightingPrevious() const { return m_nightPrevious; }

    // ---- placement of the whole field (a battle stage stands where its battle is) ----
    void setOffset(const Vector3& offset) { m_offset = offset; }
    const Vector3& getOffset() const { return m_offset; }
    // Radians about the vertical axis.
    void setRotationY(float radians) { m_rotationY = radians; }
    float getRotationY() const { return m_rotationY; }
    // Adds the offset to every placed object's position and gives it to the decals.
    void moveObjects(const Vector3& offset);
    // Turns the field: the process-wide field rotation angle becomes the angle, every placed
    // object turns about its own vertical axis (positions stay) and the decals take the angle.
    void rotateField(float radians);
    // The process-wide field rotation angle (radians): 0 outside a rotated field.
    static float getFieldRotation();

    // ---- frame jobs ----
    IJobManager* getJobManager() const { return m_jobManager; }
    // The jobs registered in "Animate" (0 before a complete load).
    int32_t getJobCount() const;

    // ---- drawing ----
    // Hands the field to the render manager: the manager draws its terrain, grass, sky and map,
    // and its placed objects join the manager's draw list. Attaching to a second manager first
    // detaches from the first; attaching again to the same one hands everything over anew (the
    // first rebind step after another screen used the manager). Null does nothing.
    void attachToRenderManager(RenderManager* renderManager);
    // The second rebind step after another screen used the manager's shaders: the field is handed
    // to the manager again (as attachToRenderManager, which also gives the pattern map, grass and
    // sky the manager's environment again) and the placed objects take the field's tint again.
    // Null does nothing.
    void rebindRenderResources(RenderManager* renderManager);
    // What the field lent to shaders (decal textures, terrain shader); its rebind gives them back.
    // Null while the field has neither decals nor terrain.
    AXFieldShaderBinding* getShaderBinding() { return m_shaderBinding.isEmpty() ? nullptr : &m_shaderBinding; }
    // Takes the field and its placed objects back from the manager it is attached to (also done
    // when the field goes, or the manager).
    void detachFromRenderManager();
    RenderManager* getRenderManager() const { return m_renderManager; }
    // The frame step, once loaded: the stage objects' cursor goes back to 0 and the job manager
    // runs "Animate" with dt; it returns when every job is done. The jobs: the field's gust steps,
    // the pattern map scrolls (with the terrain's), the river flows, and with a render manager's camera the grass moves in
    // the wind and the sky's cloud particles drift and are gathered for drawing; every placed
    // object animates exactly once.
    void update(float dt);
    // Takes the environment: the pattern map copies its pattern values, the field's gust and the
    // grass's take the gust block, and the sky its glow and clouds.
    void setEnvironment(const EnvData* environment);
    AXFieldPatternMap& getPatternMap() { return m_patternMap; }
    // What the render manager's passes ask the field to draw. The terrain passes draw only when
    // the field has terrain; each pass logs itself ("field.drawTerrain", ...), the map pass with
    // the count of placed objects it drew. The grass and sky passes draw the field's grass and
    // sky on the device's recording context (the sky with the render manager's scene, camera,
    // fog and lights; the forward frame's sky with its stars, the deferred frame's without).
    void prepareTerrain();
    void drawTerrain(vxgl::CDX11SynergisticGraphicsContext& context);
    // The forward scene pass's terrain: renderForward on the recording context.
    void drawForwardTerrain(vxgl::CDX11SynergisticGraphicsContext& context);
    void drawGrass(vxgl::CDX11SynergisticGraphicsContext& context);
    void drawSky(vxgl::CDX11SynergisticGraphicsContext& context, bool withStars);
    void drawTerrainShadow(int32_t face);
    // Whether drawTerrainShadow draws the terrain into the face.
    bool drawsTerrainShadow() const;
    AXFieldGrass& getGrass() { return m_grass; }
    // The grass draw does nothing while the grass is not visible (it is after construction).
    void setGrassVisible(bool visible) { m_grass.setEnabled(visible); }
    bool isGrassVisible() const { return m_grass.isEnabled(); }
    // Called by the render manager as it takes a new environment record, before the field's
    // parts take it (setEnvironment); the field itself keeps nothing of it.
    void onEnvironmentChanged(const EnvData* environment);
    AXFieldGust& getGust() { return m_gust; }
    AXFieldSky& getSky() { return m_sky; }
    // The map's rivers (a river section builds them; the deferred frame draws them).
    AXRiver& getRiver() { return m_river; }
    const AXRiver& getRiver() const { return m_river; }
    // Draws the placed objects that are shown; answers how many.
    int32_t drawOpaqueMap(vxgl::CDX11SynergisticGraphicsContext& context);

    // The placed-light resource, null when the scene has none. One set from outside is not owned
    // (a load replaces it with the map's own).
    void setLightResource(const AXResourceLight* resource) { m_lightResource = resource; }
    const AXResourceLight* getLightResource() const { return m_lightResource; }
    // applyFieldLights, as the field's callers name it.
    static void applyLights(const AXResourceLight* resource, int32_t selection, const Vector3& offset) {
        applyFieldLights(resource, selection, offset);
    }

    // The map's decals (the render manager's deferred frame draws them); null when the main
    // container has no decal resource and decal texture array, or the resource is refused. A
    // texture array the device refuses leaves the decals without textures.
    AXDecalSystem* getDecals() const { return m_decals.get(); }

    // ---- occlusion ----
    // The map's occluder, read by load from "RES:Field/<name>/<name>_le.voq" into 1,024 quads
    // (not counted for the caller); null when the map has none or the file is refused.
    vxgl::COccluder* getOccluder() const { return m_occluder; }
    // Takes an occluder made elsewhere (its reference passes to the field) in place of the one
    // held; released with the map's like a loaded one.
    void adoptOccluder(vxgl::COccluder* occluder) {
        releaseOccluder();
        m_occluder = occluder;
    }
    // The render manager's hooks: once per frame with the camera's view block, then per object
    // in view. Without an occluder nothing is occluded.
    void updateOccluderView(const vxgl::S_CAMERA& view);
    bool isBoxOccluded(const vxgl::S_COLL_OBB& box) const;

private:
    bool animateGust(const Job::Arg& arg);
    bool animateGrass(const Job::Arg& arg);
    bool animateRiver(const Job::Arg& arg);
    bool animateSky(const Job::Arg& arg);
    bool animateObject(const Job::Arg& arg);
    bool animateTerrain(const Job::Arg& arg);
    void registerJobs();
    // Reads the map's occluder file when there is one.
    void loadOccluder(const char* name);
    void releaseOccluder();
    // Builds the placed objects (their models, motions and collision files from the object
    // container, shared the texture section) and the effect placements of the placement section.
    void buildPlacement(const AXResourceOpl2& placement, AXResourceHandle* shared, const char* name,
                        AXCollisionScene* collisionScene);
    // Takes the terrain and its shader from the main container's sections and makes the display
    // lists.
    void buildTerrain(const char* name);
    void releaseTerrain();
    // Requests the stream-water texture and gives it to the "SWATER" shader; the unbind gives the
    // shader no textures and lets go of the handle.
    void loadStreamWater();
    void releaseStreamWater();
    // Takes the environment container's record and textures.
    void takeEnvironmentContainer(const char* name);
    void releaseEnvironmentContainer();
    void createPrepassTargets();
    // Every shader of the first three walks of the environment maps, in order (no repeats).
    std::vector<vxgl::CShader*> environmentShaders() const;
    // The pattern projector's source and shaders: the pattern texture (environment section 1, else
    // the white texture) projected along the render manager's directional light 0 onto the
    // terrain shader and every shader with the pattern accessory, over the height field's extent.
    void setUpPatternProjector();
    std::vector<vxgl::CShader*> patternShaders() const;
    // The projector's shaders lose the pattern, the projector forgets them and its source, and
    // the white texture is let go.
    void releasePatternProjector();
    // The pre-pass push and the terrain's pre-render; false when the targets could not be pushed.
    bool drawPrepass(vxgl::CDX11SynergisticGraphicsContext* context, uint32_t clearMask);
    void drawTerrainColor(vxgl::CDX11SynergisticGraphicsContext* context);
    // The context the render manager records on (the device's without a manager).
    vxgl::CDX11SynergisticGraphicsContext* recordingContext() const;
    // Whether renderShadow draws the terrain's shadow through the context.
    bool rendersShadowInto(const vxgl::CDX11SynergisticGraphicsContext* context) const;
    // Builds the grass of the grass section with its texture section over the field's ground.
    void buildGrass(const AXResourceGrass& resource, const char* name);
    // Builds the decals of the decal section with the decal texture section.
    void buildDecals(const AXResourceDecal& resource, const char* name);

    AXFieldObjectSet m_stageObjects;
    IJobManager* m_jobManager = nullptr;
    IJobSection* m_section = nullptr;
    // The map's own light section (one reference), null without one.
    AXResourceLight* m_ownLights = nullptr;
    vxgl::CHeightField* m_heightField = nullptr;
    vxgl::CTerrain* m_terrain = nullptr;
    vxgl::CResource* m_terrainShader = nullptr;
    vxgl::CTerrainDisplayList* m_displayList = nullptr;
    vxgl::CTerrainDisplayList* m_shadowDisplayList = nullptr;
    bool m_terrainEnabled = true;
    vxgl::CShader* m_terrainShadowShader = nullptr;
    vxgl::CDX11TexContext* m_terrainTexture = nullptr;
    vxgl::CDX11Texture* m_prepassTargets[kPrepassTargets] = {};
    int32_t m_patternMatrixParam = -1;
    float m_beginFadeShadow = 0.0f;
    float m_endFadeShadow = 0.0f;
    // The main and environment containers (one reference each), null before a load.
    AXResourceHandle* m_mainContainer = nullptr;
    AXResourceHandle* m_envContainer = nullptr;
    AXResourceHandle* m_streamWater = nullptr;
    AXResourceHandle* m_whiteTexture = nullptr;
    uint32_t m_mainSectionCount = 0;
    uint32_t m_terrainDraws = 0;
    AXResourceEnv* m_environment = nullptr;
    // Environment sections 1 and on that hold a texture file (one reference each).
    std::map<uint32_t, vxgl::CDX11TexContext*> m_environmentTextures;
    bool m_environmentBound = false;

    Vector4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector3 m_offset{0.0f, 0.0f, 0.0f};
    float m_rotationY = 0.0f;
    float m_nightPrevious = 0.0f;
    float m_nightCurrent = 0.0f;
    float m_nightTarget = 0.0f;
    const AXResourceLight* m_lightResource = nullptr;
    std::vector<uint8_t> m_collisionMeshes[2];
    bool m_loaded = false;
    RenderManager* m_renderManager = nullptr;
    AXFieldPatternMap m_patternMap;
    AXFieldGrass m_grass;
    AXFieldGust m_gust;
    // The grass's material set (one reference), null without one.
    vxgl::CDX11TexContext* m_grassTextures = nullptr;
    AXFieldSky m_sky;
    AXRiver m_river;
    vxgl::COccluder* m_occluder = nullptr;
    std::unique_ptr<AXDecalSystem> m_decals;
    AXFieldShaderBinding m_shaderBinding;
};

} // namespace ambrix
