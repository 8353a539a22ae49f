// The shader table: one entry per row of the game's shader table file, each holding the handle
// of the shader its file was created into (rows are created one at a time, in file order, on
// loader channel 1), the G-buffer and reflective-shadow-map variant tables built from the rows'
// variant names, the refraction groups, the two outline shaders and the hand-over of the 2D and
// effect shaders. The render passes bind the table's shaders into a scene's 256 shader slots in
// the combinations below; a row whose shader does not exist binds null or is skipped.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/shader/ShaderManager.h"

namespace vxgl {
class CDX11TextureBase;
class CScene;
class CShader;
} // namespace vxgl

namespace ambrix {

// The channel every shader of the table is created on.
inline constexpr int32_t kShaderTableLoadChannel = 1;
inline constexpr const char* kOutlineShaderPath = "Shader/Outline.g1s";
inline constexpr const char* kOutlineCShaderPath = "Shader/OutlineC.g1s";
// Texture usage kinds of the two refraction scene textures.
inline constexpr uint32_t kRefractionTextureKindA = 34;
inline constexpr uint32_t kRefractionTextureKindB = 35;

// What one load did, for the run's summary line.
struct ShaderTableSummary {
    int32_t rows = 0;
    // Rows that have a shader (two rows sharing one file count twice), how many of those are
    // decorated, and the accessories those carry.
    int32_t shaders = 0;
    int32_t decorated = 0;
    int32_t accessories = 0;
    // Rows whose Type names a shader class this build does not have yet.
    int32_t typesNotBuilt = 0;
    int32_t outlineShaders = 0;
    bool ready2D = false;
};

// Empties the tables (as destroyShaderTables) and reserves room for 128 rows.
void createShaderTables();
// Releases every entry's handle, the variant tables and the refraction groups; the 2D-shaders-
// ready flag is lowered. The outline shaders stay until releaseOutlineShaders.
void destroyShaderTables();
// Lets go of the two outline shaders (at shut-down, before the resource loader ends).
void releaseOutlineShaders();

// Creates the shader of every row, in order, each waited for before the next, then sets up the
// 2D shaders, the variant tables, the published shaders, the outline shaders and the refraction
// groups. False when the framework is asked to quit while loading (the rows created so far stay).
bool loadShaderTable(const std::vector<ShaderManager::TableRow>& rows);
// What the last load did; kept after the tables are destroyed, for the run's summary.
const ShaderTableSummary& getShaderTableSummary();

// What a row's Type asks of its shader once it is created: Type 7 selects the format variant
// 0x1111, Type 10 sets the grass clip distances (2500, 5000, 10), Type 25 the twinkle scales (5, 1).
// Nothing for the other Types or a null shader.
void applyShaderLoadAdjustment(int32_t type, vxgl::CShader* shader);

// Hands the "G1E" shader to the effect renderer and the three 2D rows to the 2D primitives, then
// raises the ready flag.
void setup2DShaders();
bool are2DShadersReady();

// The shaders of the entries of Type 0, Type 10, Type 14, or of every entry, appended in entry
// order (null included).
void collectToonShaders(std::vector<vxgl::CResource*>& out);
void collectGrassShaders(std::vector<vxgl::CResource*>& out);
void collectDeferredShadingShaders(std::vector<vxgl::CResource*>& out);
void collectAllShaders(std::vector<vxgl::CResource*>& out);

vxgl::CShader* getOutlineShader();
vxgl::CShader* getOutlineCShader();
// The entry's refraction group value (0 none, 1 "Rrahp" refraction, 2 other refraction).
int32_t getRefractionGroup(size_t position);

// ---- scene slot bindings (slots outside 0-255 are never touched) ----
void bindAutoloadShaders(vxgl::CScene& scene);
void bindShaderEntry(vxgl::CScene& scene, size_t position);
void bindOutlineShaders(vxgl::CScene& scene);
void unbindScmShaders(vxgl::CScene& scene);
// group 0 binds the "Rrahp" refraction shaders, group 1 the others; every other autoloaded slot
// is emptied.
void bindRefractionGroup(vxgl::CScene& scene, int32_t group);
void bindAllRefractionShaders(vxgl::CScene& scene);
// Sets the target's texture (its own binding record, the target as the owner) on the usage kind;
// a null target clears the kind.
void setTargetTexture(vxgl::CShader* shader, uint32_t kind, vxgl::CDX11TextureBase* target);
void setRefractionTextures(vxgl::CScene& scene, vxgl::CDX11TextureBase* targetA, vxgl::CDX11TextureBase* targetB);
void bindRefractionPrePassShaders(vxgl::CScene& scene);
// variant 0 and 1: the rows' own shaders; 2: the shader of the row each names as its G-buffer
// variant.
void bindGBufferVariant(int32_t variant, vxgl::CScene& scene);
// variant 0: the rows' own shaders; 1: the shader of the row each names as its reflective-
// shadow-map variant.
void bindRsmVariant(int32_t variant, vxgl::CScene& scene);

} // namespace ambrix
