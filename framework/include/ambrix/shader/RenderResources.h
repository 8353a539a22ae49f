// The process-wide rendering resources the render passes share, made once while the application
// loads its resources and released when it finalises: the deferred path's render targets (table
// A: full-screen and half-screen targets and a 1 x 1 black texture; table B: the six level views
// of the half-screen mip chain, the three utility pixel programs and further targets), the
// cluster lighting inputs (slice distances, the cluster index buffer, the three light buffers and
// the per-frame point-light list written straight into them), the stencil and depth conventions,
// and the full-screen depth and texture copies.
//
// Entry 8 of table A is the scene depth target of the post-effect set-up, borrowed and never
// released here; entries 13 and 14 of table B are left for the passes and released here.
// Game thread only, apart from creation on the loading thread before the first field frame.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

namespace vxgl {
class CDX11Buffer;
class CDX11GraphicsDevice;
class CDX11HLPixelShader;
class CDX11Surface;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CDX11TextureBase;
class CResource;
struct S_CAMERA;
} // namespace vxgl

namespace ambrix {

inline constexpr int32_t kRenderTargetTableA = 12;
inline constexpr int32_t kRenderTargetTableB = 15;
inline constexpr int32_t kSceneDepthEntry = 8;
inline constexpr int32_t kClusterSliceCount = 16;
inline constexpr int32_t kClusterTileSize = 64;
inline constexpr uint32_t kClusterPoolIndices = 1000000;
inline constexpr int32_t kListedPointLights = 128;
inline constexpr int32_t kLightBufferLights = 2048;
// The attenuation-curve layout of the framework's own lights: one curve byte per light.
inline constexpr int32_t kFrameworkLightCurve = 134;
inline constexpr const char* kUtilityProgramPaths[3] = {"RES:ShaderOriginal/CopyDepthToColor.fpo",
                                                        "RES:ShaderOriginal/CopyDepthToDepth.fpo",
                                                        "RES:ShaderOriginal/alpha_channel.fpo"};

// What the creation made, for the run record.
struct RenderResourceSummary {
    bool created = false;
    int32_t targets = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipViews = 0;
    int32_t utilityPrograms = 0;
    uint32_t tilesX = 0;
    uint32_t tilesY = 0;
    uint32_t slices = 0;
};

// The pixel program of a program file: null when the file cannot be opened (*found false) or the
// device refuses its program (*found true; named once on standard error with the file and the
// check it failed).
vxgl::CDX11HLPixelShader* loadPixelProgramFile(vxgl::CDX11GraphicsDevice* device, const char* path, bool* found);

// The creation sequence on the device (null: the system's). A utility program file that cannot
// be opened ends the program reads, but every render target is still made: the passes need them.
// False when there is no device or the resources already exist.
bool initRenderResources(vxgl::CDX11GraphicsDevice* device = nullptr);
// Clears the cluster links and releases everything made (every entry becomes null).
void releaseRenderResources();
bool areRenderResourcesCreated();
const RenderResourceSummary& getRenderResourceSummary();

vxgl::CDX11Texture* getRenderTargetA(int32_t entry);
vxgl::CResource* getRenderTargetB(int32_t entry);
// Writes the sampling fields of the targets made: point filters on A 0-7, A 9 and B 10, linear
// with a linear mip filter and lod bias -16 on A 10, clamped U and V on B 10. Creation runs it
// once those targets exist, before the mip views of A 10 copy its word; it does not depend on the
// words the device made them with.
void setRenderTargetSampling();
// Utility program 0 CopyDepthToColor, 1 CopyDepthToDepth, 2 alpha_channel (table B 6 to 8).
vxgl::CResource* getUtilityProgram(int32_t index);
vxgl::CDX11Texture* getSceneDepthTarget();


// ---- cluster lighting ----
int32_t getClusterSliceCount();
float* getClusterSliceDistances();
vxgl::CDX11Buffer* getClusterIndexBuffer();
vxgl::CDX11Buffer* getLightPositionBuffer();
vxgl::CDX11Buffer* getLightAttributeBuffer();
vxgl::CDX11Buffer* getLightExAttributeBuffer();
int32_t getLightListCount();
// The slices from the camera's near and far distances; sets the cluster light and decal depth
// ranges and answers the near end of the slices.
float updateClusterDepthRange(const vxgl::S_CAMERA& camera);
// 128 listed lights plus the ones the effect system appends from index 128 (none until it
// registers, or without light buffers).
void prepareLightCount();
// The effect system's hand-over: given the three light buffers (vxgl::CDX11Buffer, bound as its
// compute outputs), the output record {mask, pass flags} and the first free index, it appends its
// lights and answers how many. Null unregisters.
using EffectLightHandOver = int32_t (*)(void* positions, void* attributes, void* extra, const void* output,
                                        int32_t firstFree);
void setEffectLightHandOver(EffectLightHandOver handOver);

// ---- the per-frame point-light list ----
// Maps the three light buffers for 128 lights (their contents discarded) and empties the list;
// false (nothing mapped) without buffers or when a map fails.
bool beginLightList();
void endLightList();
bool isLightListOpen();
// Zero bytes over the three mapped ranges.
void clearLightList();
// Refused (false) outside beginLightList/endLightList and once 128 lights are listed. exponent
// below 0 means 3; scale below 0 means sqrt(1/6).
bool addPointLight(const Vector3& position, float radius, const Vector3& colour, float exponent, float scale);
int32_t getListedLightCount();
// Kind 1, 2 or 3 into a, b, c; other kinds write nothing (false).
bool computeLightAttenuation(int32_t kind, float radius, float* a, float* b, float* c, float exponent, float scale);

// ---- conventions ----
// The deferred rendering flag: the render manager's render-path switch.
bool isDeferredRendering();
inline constexpr uint32_t getDepthFunc() { return 3; }
inline constexpr float getDepthClearValue() { return 1.0f; }
// Enabled: stencil on, write mask 255, function b, reference c, read mask d, pass operation e;
// disabled: stencil off, write mask 255. The values are kept for reapplyStencilState.
void setStencilState(vxgl::CDX11SynergisticGraphicsContext* context, bool enable, uint32_t b, uint32_t c, uint32_t d,
                     uint32_t e);
void reapplyStencilState(vxgl::CDX11SynergisticGraphicsContext* context);
bool getStencilEnable();
uint32_t getStencilValueB();
uint32_t getStencilValueC();
uint32_t getStencilValueD();
uint32_t getStencilValueE();

bool pushTargets(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::CDX11Surface* const* colours,
                 vxgl::CDX11Surface* depth, uint32_t count, uint32_t clearColour, float clearDepth, uint32_t stencil);
void popTargets(vxgl::CDX11SynergisticGraphicsContext* context, uint32_t flags);

// ---- full-screen copies on the device's recording context ----
void copyDepthToColor(vxgl::CDX11Surface* target);
void copyDepthToColorFrom(vxgl::CDX11TextureBase* source, vxgl::CDX11Surface* target);
void copyDepthToDepthSurface(vxgl::CDX11Surface* surface);
void copyTexture(vxgl::CDX11TextureBase* texture, vxgl::CDX11Surface* surface);

// The cube texture as the ambient specular map, the light-probe source as multi map 0 at weight
// 1 and the extra resource on the six published deferred shaders ("DS-Cll", "DSChara-Cll",
// "DSCharaS4-Cll", "DS-CllRr", "MRLR", "WID"); answers how many took them.
int32_t applyDeferredEnvironment(vxgl::CDX11TextureBase* cube, vxgl::CDX11TextureBase* lightProbe,
                                 vxgl::CResource* extra);

} // namespace ambrix
