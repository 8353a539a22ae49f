// Shader table lookups and the well-known shader slots.
#include "ambrix/resource/ShaderTableLookups.h"

#include <cstring>
#include <mutex>

#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/PhysicallyBasedShaderParameter.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/system/Resource.h"

namespace ambrix {

// Looks up shader resources in one shared table by index, name or kind, and fills the fixed slots
// from it by name. The table has to be filled before fillWellKnownShaders runs, since a name not
// found leaves its slot null. Apart from the table, a locked set of default environment maps and
// parameters is stored once and later bound to individual shaders. The names stand in the order of
// the WellKnownShader values, because the slot number indexes both arrays.
const char* const kWellKnownShaderNames[kWellKnownShaderCount] = {
    "VERTEX_COLOR_MOD_TEX_2D", "VERTEX_COLOR_ONLY_2D", "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D",
    "DS-Cll",                  "DSChara-Cll",          "DSCharaS4-Cll",
    "DS-CllRr",                "RLR",                  "MRLR",
    "WID",
};

namespace {

// Plain pointers without a reference of their own, so a slot must be refilled or set to null
// before its shader goes away.
vxgl::CResource* g_wellKnown[kWellKnownShaderCount] = {};

vxgl::CResource* resourceOf(const ShaderTableEntry& entry) {
    return entry.handle != nullptr ? entry.handle->getResource() : nullptr;
}

} // namespace

// Built on first use and handed out by mutable reference with no lock, so filling the table must
// not overlap with lookups.
std::vector<ShaderTableEntry>& shaderTableEntries() {
    static std::vector<ShaderTableEntry> entries;
    return entries;
}

// The index is not checked and must be below the table's size.
vxgl::CResource* getResourceByIndex(size_t index) { return resourceOf(shaderTableEntries()[index]); }

vxgl::CResource* findResourceByName(const char* name) {
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        // The first entry of that name decides, even when it has no handle and the result is null.
        if (entry.name == name)
            return resourceOf(entry);
    }
    return nullptr;
}

void collectTypedResources(std::vector<vxgl::CResource*>& out) {
    for (const ShaderTableEntry& entry : shaderTableEntries()) {
        // Results are appended to what out already holds, and an entry without a handle adds a
        // null, so callers must expect nulls.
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

// Puts the file in a neo folder beside it and prefixes its name: "shader/v1.0/test.bin" becomes
// "shader/v1.0/neo/neo_test.bin". The dot is looked for after the last slash only, so one in a
// folder name does not count as an extension. A null path is treated as empty.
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

namespace {

// The stored defaults (each retained while stored); stored is false while none are.
struct PhysicallyBasedShaderDefaults {
    vxgl::CDX11TexContext* ambient = nullptr;
    vxgl::CDX11TexContext* multiAmbient = nullptr;
    vxgl::CPhysicallyBasedShaderParameter* parameters = nullptr;
    // Kept apart from the pointers because null is a valid default: stored nulls still unbind a
    // shader's maps, while nothing stored leaves the shader alone.
    bool stored = false;
};

// The stored defaults behind their lock.
struct PhysicallyBasedDefaults {
    std::mutex lock;
    PhysicallyBasedShaderDefaults values;
};

PhysicallyBasedDefaults& physicallyBasedDefaults() {
    static PhysicallyBasedDefaults defaults;
    return defaults;
}

} // namespace

void setPhysicallyBasedShaderDefaults(vxgl::CDX11TexContext* ambient, vxgl::CDX11TexContext* multiAmbient,
                                      vxgl::CPhysicallyBasedShaderParameter* parameters) {
    PhysicallyBasedDefaults& defaults = physicallyBasedDefaults();
    // The three references change under one lock, so applying never sees a mix of old and new.
    const std::lock_guard<std::mutex> guard(defaults.lock);
    vxgl::replaceReference(defaults.values.ambient, ambient);
    vxgl::replaceReference(defaults.values.multiAmbient, multiAmbient);
    vxgl::replaceReference(defaults.values.parameters, parameters);
    defaults.values.stored = true;
}

void clearPhysicallyBasedShaderDefaults() {
    PhysicallyBasedDefaults& defaults = physicallyBasedDefaults();
    const std::lock_guard<std::mutex> guard(defaults.lock);
    // The type is spelled out because nullptr gives template deduction nothing to work with.
    vxgl::replaceReference<vxgl::CDX11TexContext>(defaults.values.ambient, nullptr);
    vxgl::replaceReference<vxgl::CDX11TexContext>(defaults.values.multiAmbient, nullptr);
    vxgl::replaceReference<vxgl::CPhysicallyBasedShaderParameter>(defaults.values.parameters, nullptr);
    defaults.values.stored = false;
}

void bindPhysicallyBasedEnvironment(vxgl::CResource* shader, vxgl::CDX11TexContext* ambient,
                                    vxgl::CDX11TexContext* multiAmbient,
                                    vxgl::CPhysicallyBasedShaderParameter* parameters) {
    // The cast also yields null for a null shader, so both cases leave here.
    auto* physicallyBased = dynamic_cast<vxgl::IPhysicallyBasedShader*>(shader);
    if (physicallyBased == nullptr)
        return;
    // A texture context without a first entry counts as absent: its map, its context and, for the
    // multi map, the weight of 1 are all withheld together.
    const vxgl::S_TEXTURE_DATA* ambientMap = ambient != nullptr ? ambient->getEntry(0) : nullptr;
    const vxgl::S_TEXTURE_DATA* multiMap = multiAmbient != nullptr ? multiAmbient->getEntry(0) : nullptr;
    physicallyBased->setAmbientSpecularMapView(ambientMap, ambientMap != nullptr ? ambient : nullptr);
    physicallyBased->setMultiAmbientSpecularMapView(0, multiMap, multiMap != nullptr ? multiAmbient : nullptr,
                                                    multiMap != nullptr ? 1.0f : 0.0f);
    // Without a parameter object the shader keeps the one it has.
    if (parameters != nullptr)
        physicallyBased->setParameterBlock(parameters);
}

void applyPhysicallyBasedShaderDefaults(vxgl::CResource* shader) {
    if (shader == nullptr)
        return;
    PhysicallyBasedDefaults& defaults = physicallyBasedDefaults();
    // Held through the binding so that another thread cannot release the defaults while the shader
    // takes them. The mutex is not recursive, so nothing called from here may set or clear the
    // defaults.
    const std::lock_guard<std::mutex> guard(defaults.lock);
    const PhysicallyBasedShaderDefaults& values = defaults.values;
    if (values.stored)
        bindPhysicallyBasedEnvironment(shader, values.ambient, values.multiAmbient, values.parameters);
}

} // namespace ambrix
