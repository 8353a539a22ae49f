// Lookups over the shader table's entry list (one entry per table row), the ten well-known shader
// slots other code draws with, and the path of a file's "neo" variant. The shader table loader fills the list and the slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/resource/AXResourceHandle.h"

namespace vxgl {
class CDX11TexContext;
class CPhysicallyBasedShaderParameter;
} // namespace vxgl

namespace ambrix {

// One row of the shader table: the handle of the row's shader (null for rows without one; the
// entry holds one reference), its Type, names, scene slot and flags, and its place in the list.
struct ShaderTableEntry {
    AXResourceHandle* handle = nullptr;
    int32_t kind = 0;
    std::string name;
    std::string gbufferName;
    std::string rsmName;
    int32_t slot = -1;
    int32_t autoload = 0;
    int32_t position = 0;
    int32_t outline = 0;
    int32_t scm = 0;
};

// Kinds collectTypedResources gathers.
inline constexpr int32_t kShaderKindCollectedA = 8;
inline constexpr int32_t kShaderKindCollectedB = 14;

// The process's entry list.
std::vector<ShaderTableEntry>& shaderTableEntries();

// The engine resource of entry i (the caller keeps i below the list size).
vxgl::CResource* getResourceByIndex(size_t index);
// The engine resource of the first entry named exactly name, else null.
vxgl::CResource* findResourceByName(const char* name);
// Appends the resource of every entry of kind 8 or 14, in list order (null where not loaded).
void collectTypedResources(std::vector<vxgl::CResource*>& out);

enum WellKnownShader : int32_t {
    kShaderVertexColorModTex2D,
    kShaderVertexColorOnly2D,
    kShaderVertexColorModTexHdrOff2D,
    kShaderDsCll,
    kShaderDsCharaCll,
    kShaderDsCharaS4Cll,
    kShaderDsCllRr,
    kShaderRlr,
    kShaderMrlr,
    kShaderWid,
    kWellKnownShaderCount,
};
// The table names of the slots, in slot order.
extern const char* const kWellKnownShaderNames[kWellKnownShaderCount];
void setWellKnownShader(WellKnownShader slot, vxgl::CResource* shader);
vxgl::CResource* getWellKnownShader(WellKnownShader slot);
// Fills every slot from the entry list (the entry of that name, or null).
void fillWellKnownShaders();

// The environment maps a shader made from now on takes when it is physically based: the ambient
// specular map (element 0 of the set), the first multi ambient specular map (element 0, weight 1)
// and the parameter object. Each is retained while stored; null stores none. Safe from any thread
// (the shader table creates shaders on the loader threads).
void setPhysicallyBasedShaderDefaults(vxgl::CDX11TexContext* ambient, vxgl::CDX11TexContext* multiAmbient,
                                      vxgl::CPhysicallyBasedShaderParameter* parameters);
void clearPhysicallyBasedShaderDefaults();
// A physically based shader takes the ambient specular map (element 0 of ambient), the first
// multi ambient specular map (element 0 of multiAmbient, weight 1; weight 0 without one) and the
// parameter object (null: it keeps its own); anything else is left alone.
void bindPhysicallyBasedEnvironment(vxgl::CResource* shader, vxgl::CDX11TexContext* ambient,
                                    vxgl::CDX11TexContext* multiAmbient,
                                    vxgl::CPhysicallyBasedShaderParameter* parameters);
// Gives a new shader the stored defaults when it is physically based and defaults are stored.
void applyPhysicallyBasedShaderDefaults(vxgl::CResource* shader);

// "<directory>neo/neo_<base name><extension>".
std::string makeNeoPath(const char* path);

} // namespace ambrix
