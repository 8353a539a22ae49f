// Scene files ("CS1G" "1100"): the shaders of one scene. A header names the scene's shadow-mapper
// kind and two list flags; each entry names a shader type and a slot and carries a complete shader
// file. Loading creates the scene, its shadow mapper and one shader per entry, handing each shader
// the caller's shared tables of its kind. Files are outside data: any short read, unknown type,
// slot past the scene's slots or bad shader file fails the whole load with nothing kept.
#pragma once

#include <cstdint>

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CScene;
class CShaderParamBlock;
class CShadowMapper;
class IInputStream;
class IMemoryAllocator;
struct S_PARAM_SET_DESC;

inline constexpr uint32_t kSceneFileMagic = 0x47315343u;   // "CS1G"
inline constexpr uint32_t kSceneFileVersion = 0x30303131u; // "1100"
inline constexpr uint32_t kSceneFileMaxTables = 8;

// Kinds of the caller's shared tables.
enum SceneTableKind : int32_t { SCENE_TABLE_WAVING = 0, SCENE_TABLE_WATER = 1, SCENE_TABLE_OTHER = 2 };

// A new scene (the caller's reference) or null. allocator null: the engine's; tables: at most 8.
CScene* loadScene(IInputStream* stream, CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator,
                  uint32_t count, CShaderParamBlock* const* tables);
// A mapper of kind 0 (plain), 1 (light-space perspective), 2 or 3 (cube), 6 to 8 (cascaded); null
// for the other kinds or when it cannot be made.
CShadowMapper* createShadowMapper(uint32_t kind, IMemoryAllocator* allocator);
CShadowMapper* createPlainShadowMapper(IMemoryAllocator* allocator);
CShadowMapper* createLSPShadowMapper(IMemoryAllocator* allocator);
CShadowMapper* createCubeShadowMapper(IMemoryAllocator* allocator);
CShadowMapper* createCascadeLSPShadowMapper(IMemoryAllocator* allocator);
// The mapper creators by class, each with the parameter description its table is made from
// (null: no table); createShadowMapper with an allocator first is the plain mapper's.
CShadowMapper* createShadowMapper(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
CShadowMapper* createLSPShadowMapper(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
CShadowMapper* createCubeShadowMapper(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
CShadowMapper* createCascadeLSPShadowMapper(IMemoryAllocator* allocator, const S_PARAM_SET_DESC* description);
// Writes the kind of each table into kinds.
void classifySceneTables(uint32_t count, CShaderParamBlock* const* tables, int32_t* kinds);

} // namespace vxgl
