// Shader table lookups and the well-known shader slots.
#include "ambrix/resource/ShaderTableLookups.h"

#include <cstring>

namespace ambrix {

const char* const kWellKnownShaderNames[kWellKnownShaderCount] = {
    "VERTEX_COLOR_MOD_TEX_2D", "VERTEX_COLOR_ONLY_2D", "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D",
    "DS-Cll",                  "DSChara-Cll",          "DSCharaS4-Cll",
    "DS-CllRr",                "RLR",                  "MRLR",
    "WID",
};

namespace {

vxgl::CResource* g_wellKnown[kWellKnownShaderCount] = {};

vxgl::CResource* resourceOf(const ShaderTableEntry& entry) {
    return entry.handle != nullptr ? entry.handle->getResource() : nullptr;
}

} // namespace

std::vector<ShaderTableEntry>& shaderTableEntries() {
    static std::vector<ShaderTableEntry> entries;
    return entries;
}

vxgl::CResource* getResourceByIndex(size_t index) { return resourceOf(shaderTableEntries()[index]); }

vxgl::CResource* findResourceByName(const char* name) {
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        if (entry.name == name)
            return resourceOf(entry);
    }
    return nullptr;
}

void collectTypedResources(std::vector<vxgl::CResource*>& out) {
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        if (entry.kind == kShaderKindCollectedA || entry.kind == kShaderKindCollectedB)
            out.push_back(resourceOf(entry));
    }
}

void setWellKnownShader(WellKnownShader slot, vxgl::CResource* shader) { g_wellKnown[slot] = shader; }

vxgl::CResource* getWellKnownShader(WellKnownShader slot) { return g_wellKnown[slot]; }

void fillWellKnownShaders() {
    for (int32_t slot = 0; slot < kWellKnownShaderCount; ++slot)
        setWellKnownShader(WellKnownShader(slot), findResourceByName(kWellKnownShaderNames[slot]));
}

std::string makeNeoPath(const char* path) {
    const std::string text = path != nullptr ? path : "";
    const size_t slash = text.find_last_of("/\\");
    const std::string directory = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    return directory + "neo/neo_" + base + extension;
}

} // namespace ambrix
