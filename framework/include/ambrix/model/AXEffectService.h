// The process-wide effect service between the framework and the engine effect system: the system
// and its seven effect groups made at framework start-up, the camera handed over each frame, the
// group update and draw steps the effect managers run, the groups' blend tables, the slow-frame
// test, and the textures of the effect shader. Game thread only.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectShaderBase.h"
#include "vxgl/effect/EffectSystem.h"

namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CEffectObject;
} // namespace vxgl

namespace ambrix {

class AXCamera;

inline constexpr int32_t kEffectGroupCount = 7;
inline constexpr uint32_t kEffectGroupCapacities[kEffectGroupCount] = {8192, 8192, 4096, 4096, 1312, 1312, 1312};
inline constexpr uint32_t kEffectWorkBytes = 0x800000;
// Every group's list: depth buckets and frames.
inline constexpr uint32_t kEffectListBuckets = 4096;
inline constexpr uint32_t kEffectListFrames = 2;
// Longer than this (1/29 s) a frame is slow in mode 1.
inline constexpr float kSlowEffectFrameSeconds = 0.03448276f;

// Frame modes: 0 never slow, 1 slow after a frame longer than 1/29 s, 2 always slow.
enum EffectFrameMode : int32_t {
    EFFECT_FRAME_NEVER_SLOW = 0,
    EFFECT_FRAME_BY_TIME = 1,
    EFFECT_FRAME_ALWAYS_SLOW = 2,
};

// The service's own blend words per kind (first, second).
extern const vxgl::EffectBlendTable kServiceEffectBlendTable;

// What the effect lists saw since the last start-up (kept after shut-down): lists begun, ended and drawn, effect objects
// registered, drawables held at the closes (and the most in one list), drawables refused.
struct EffectServiceStats {
    // Set when the service starts: the work pool's bytes and the display lists made.
    uint32_t poolBytes = 0;
    int32_t listsMade = 0;
    uint32_t listsBegun = 0;
    uint32_t listsEnded = 0;
    uint32_t listsDrawn = 0;
    uint32_t objectsRegistered = 0;
    uint64_t drawablesHeld = 0;
    uint32_t peakDrawables = 0;
    uint64_t drawablesRefused = 0;
    // Graphics-processor element draws the effect renderer issued.
    uint64_t gpuElementDraws = 0;
};
const EffectServiceStats& getEffectServiceStats();

// Creates the effect system (an 8 MiB work pool, graphics-processor particles on), sets up effect
// collision and makes the seven display lists; answers false (and makes no list) when the system
// cannot be created.
bool startEffectService();
void stopEffectService();

// The camera handed over each frame; it also hands the shared depth target, seen from this camera,
// to the graphics-processor particles' depth collision.
void setEffectCamera(const AXCamera* camera);
// Draws the group's list (its closed frame) with the effect shader, the scene copy bound to pixel
// texture 0 of the context.
void updateEffectGroup(vxgl::CDX11SynergisticGraphicsContext& context, int32_t group, uint32_t value);
// Opens the group's list for this frame from the camera with the shader parameter block and the
// light set (either may be null); false when the list cannot be opened. The effect objects then
// registered go to it until endEffectGroupDraw closes it.
bool beginEffectGroupDraw(int32_t group, const AXCamera* camera, const void* parameters, const void* lightSet);
void drawEngineEffect(vxgl::CEffectObject* effect);
void endEffectGroupDraw();

// The scene copy is made again for every new shader and bound as its texture 1; the shared depth
// target becomes its depth texture (kind 3, decoded with the viewport's depth range).
void setEffectShader(vxgl::CVXGLEffectShaderBase* shader);
// When the shader is the one set, the service holds none from here on (the display lists draw with
// the effect renderer's default shader) and releases its scene copy; any other shader changes
// nothing.
void forgetEffectShader(const vxgl::CVXGLEffectShaderBase* shader);
// The shader the display lists are drawn with (null: the effect renderer's default shader).
vxgl::CVXGLEffectShaderBase* getEffectShader();
void bindEffectTexture(const vxgl::CDX11Texture* texture);
void bindEffectSceneCopy();
// The scene texture the effects sample while they draw (pixel stage 0 of every group's draw and
// the effect shader's texture 1): the given one, lent (not counted) until
// restoreEffectSceneTexture, which goes back to the service's own scene copy (null does the same).
void setEffectSceneTexture(const vxgl::CDX11Texture* texture);
void restoreEffectSceneTexture();
// The texture the effects sample now: the lent one, else the scene copy (null before a shader).
const vxgl::CDX11Texture* getEffectSceneTexture();
struct EffectShaderColor {
    float r;
    float g;
    float b;
};
// A negative red writes white.
void setEffectShaderColor(const EffectShaderColor& color);
// The kind-10 particle draw pass of every group in order, with the three buffers (vxgl::CDX11Buffer)
// bound as compute outputs 0 to 2 and `extra` as the pass's output record {mask, pass flags}
// (null: mask 1, flags 0); answers the total count the groups added from start, each from where
// the previous stopped. The service registers it as the render resources' effect light hand-over
// while it runs, so every frame's light count takes the effect lights from index 128.
int32_t gatherEffectGroupData(void* a, void* b, void* c, const void* extra, int32_t start);

void applyEffectBlendTables(bool useServiceSet);
// The same writes for the seven groups from `first` (those beyond the last group are skipped).
void applyServiceEffectBlendTables(int32_t first);
void applyDefaultEffectBlendTables(int32_t first);

// By the framework's last measured frame time (0 without a framework).
bool isEffectFrameSlow();
bool isEffectFrameSlowAt(float lastFrameSeconds);
void setEffectFrameMode(int32_t mode);
int32_t getEffectFrameMode();

vxgl::CEffectSystem* getEffectSystem();
// Null outside 0 .. 6 or before start-up.
vxgl::CDX11EffectDisplayList* getEffectGroup(int32_t group);
// The claim bytes the game's effect manager marks.
bool* getEffectGroupTaken();

} // namespace ambrix
