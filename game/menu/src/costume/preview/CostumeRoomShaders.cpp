// The dressing room's shader state.
#include "menu/costume/preview/CostumeRoomShaders.h"

#include <vector>

#include "ambrix/field/AXFieldPatternMap.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "vxgl/accessory/MaterialMapAccessories.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/Shader.h"

namespace costume {

namespace {

// Puts the room's textures and lighting block into shaders that live outside the preview, and
// takes them out again. Binding and clearing share setRoomValues: real textures bind, an empty set
// of them unbinds. Both walk the physically based shaders in the resource table and then a fixed
// list of deferred ones. The bound pointers are borrowed, so clearing must come before the
// textures are released.
constexpr const char* kRoomPatternAccessory = "PatternMap";
constexpr const char* kRoomEffectShader = "G1E";
constexpr const char* kRoomHdrRangeInv = "HdrRangeInv";
constexpr ambrix::WellKnownShader kRoomDeferredShaders[] = {ambrix::kShaderDsCll,       ambrix::kShaderDsCharaCll,
                                                             ambrix::kShaderDsCharaS4Cll, ambrix::kShaderDsCllRr,
                                                             ambrix::kShaderMrlr,         ambrix::kShaderWid};

// The first texture of a texture set; null for anything else.
const vxgl::S_TEXTURE_DATA* firstTexture(vxgl::CResource* resource) {
    // The cast yields null for a null resource as well, so callers can pass an empty slot straight
    // through.
    auto* set = dynamic_cast<vxgl::CDX11TexContext*>(resource);
    return set != nullptr ? set->getEntry(0) : nullptr;
}

// Collected afresh on each call, so binding and clearing each work on the shaders present in the
// table at that moment.
std::vector<vxgl::CPhysicallyBasedStandardShader*> tableShaders() {
    std::vector<vxgl::CResource*> resources;
    ambrix::collectTypedResources(resources);
    std::vector<vxgl::CPhysicallyBasedStandardShader*> shaders;
    for (vxgl::CResource* resource : resources)
        if (auto* shader = dynamic_cast<vxgl::CPhysicallyBasedStandardShader*>(resource))
            shaders.push_back(shader);
    return shaders;
}

bool samplesPattern(vxgl::CShader* shader) { return shader->findAccessory(kRoomPatternAccessory) != nullptr; }

// Null members are valid and empty the slots. The specular map's last argument follows the
// texture, 1 with one and 0 without, so an empty slot is given no weight.
void setRoomValues(vxgl::CPhysicallyBasedStandardShader* shader, const RoomShaderTextures& textures) {
    shader->setTexture(vxgl::kUsageAmbientSpecularMap, firstTexture(textures.diffuse), textures.diffuse);
    shader->setMultiAmbientSpecularMapView(0, firstTexture(textures.specular), textures.specular,
                                           textures.specular != nullptr ? 1.0f : 0.0f);
    shader->setParameterBlock(textures.lighting);
}

void setDeferredShaders(const RoomShaderTextures& textures) {
    // A slot that is empty or holds another type of shader is skipped.
    for (ambrix::WellKnownShader slot : kRoomDeferredShaders)
        if (auto* shader = dynamic_cast<vxgl::CPhysicallyBasedStandardShader*>(ambrix::getWellKnownShader(slot)))
            setRoomValues(shader, textures);
}

} // namespace

// Returns the number of table shaders handled; the deferred ones are not counted. Shaders with the
// pattern accessory are also handed to patternShaders, if there is one.
int32_t bindRoomShaders(const RoomShaderTextures& textures, ambrix::AXFieldPatternMap* patternShaders) {
    int32_t bound = 0;
    for (vxgl::CPhysicallyBasedStandardShader* shader : tableShaders()) {
        setRoomValues(shader, textures);
        if (samplesPattern(shader)) {
            shader->setTexture(vxgl::CPatternMapAccessory::kUsagePattern, firstTexture(textures.white), textures.white);
            if (patternShaders != nullptr)
                patternShaders->addShader(shader);
        }
        ++bound;
    }
    setDeferredShaders(textures);
    return bound;
}

void clearRoomShaders() {
    // Its members default to null, which is what makes setRoomValues unbind.
    const RoomShaderTextures none;
    for (vxgl::CPhysicallyBasedStandardShader* shader : tableShaders()) {
        setRoomValues(shader, none);
        if (samplesPattern(shader))
            shader->setTexture(vxgl::CPatternMapAccessory::kUsagePattern, nullptr, nullptr);
    }
    setDeferredShaders(none);
}

// False when the shader is not found, is of another type, or does not accept the parameter.
bool setEffectShaderHdrRangeInv(float value) {
    auto* shader = dynamic_cast<vxgl::CShader*>(ambrix::findResourceByName(kRoomEffectShader));
    return shader != nullptr && shader->setParameterByName(kRoomHdrRangeInv, int(vxgl::PARAM_TYPE_FLOAT), 1, &value);
}

void clearLightPropagationVolume() {
    vxgl::CLPVParameter* parameter = vxgl::getLPVParameter();
    if (parameter == nullptr)
        return;
    parameter->setComputeMode(0);
    parameter->setVolumeTexture(nullptr, nullptr);
    // The binding would otherwise still name the released volume's texture record.
    parameter->setTextureBinding(nullptr);
}

} // namespace costume
