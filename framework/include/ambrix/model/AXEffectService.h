// The process-wide effect service between the framework and the engine effect system: the system
// and its seven effect groups made at framework start-up, the camera handed over each frame, the
// group update and draw steps the effect managers run, the groups' blend tables, the slow-frame
// test, and the textures of the effect shader. Game thread only.
#pragma once

#include <cstdint>

#include "vxgl/effect/EffectShaderBase.h"
#include "vxgl/effect/EffectSystem.h"

namespace vxgl {
class CDX11PassContext;
class CDX11Texture;
class CEffectObject;
} // namespace vxgl

namespace ambrix {

class AXCamera;

inline constexpr int32_t kEffectGroupCount = 7;
inline constexpr uint32_t kEffectGroupCapacities[kEffectGroupCount] = {8192, 8192, 4096, 4096, 1312, 1312, 1312};
inline constexpr uint32_t kEffectWorkBytes = 0x800000;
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

// Creates the effect system and the groups; answers false (and makes no group) when the system
// cannot be created.
bool startEffectService();
void stopEffectService();

void setEffectCamera(const AXCamera* camera);
void updateEffectGroup(vxgl::CDX11PassContext& context, int32_t group, uint32_t value);
// True when the group has something to draw; it is then pending until endEffectGroupDraw.
bool beginEffectGroupDraw(int32_t group, const AXCamera* camera, const void* firstRecord, const void* secondRecord);
void drawEngineEffect(vxgl::CEffectObject* effect);
void endEffectGroupDraw();

// The scene copy is made again for every new shader and bound as its texture 1; the shared depth
// target becomes its depth texture (kind 3, decoded with the viewport's depth range).
void setEffectShader(vxgl::CVXGLEffectShaderBase* shader);
void bindEffectTexture(const vxgl::CDX11Texture* texture);
void bindEffectSceneCopy();
struct EffectShaderColor {
    float r;
    float g;
    float b;
};
// A negative red writes white.
void setEffectShaderColor(const EffectShaderColor& color);
// Answers the total count the groups wrote, each from where the previous stopped.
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
vxgl::CDX11Texture* getEffectSceneCopy();

} // namespace ambrix
