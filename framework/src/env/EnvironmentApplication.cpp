// Applying an environment to the renderer.
#include "ambrix/env/EnvironmentApplication.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/field/AXField.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/shader/FrameworkShaders.h"
#include "ambrix/shader/ShaderTable.h"
#include "vxgl/accessory/AlbedoRetouchAccessory.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/math/LightDirection.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace ambrix {

namespace {

// The field's rotation is held in radians, while the light azimuths it is added to are in degrees.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;
// An extension of 2 switches a light off: it shines black.
constexpr int32_t kLightOff = 2;

// The type code is worked out from the count: 1 gives PARAM_TYPE_FLOAT itself and 2 the enumerator
// after it. This relies on the float vector types following PARAM_TYPE_FLOAT without a gap. Count
// must be at least 1, and values must point to that many floats.
void setFloats(vxgl::CShader* shader, const char* name, uint32_t count, const float* values) {
    shader->setParameterByName(name, int(vxgl::PARAM_TYPE_FLOAT) + int(count) - 1, 1, values);
}

// Fills a whole scattering record from the fog block and stores it in slot 0. The two three-float
// colours are widened to four components with a last component of 0.
void applyFog(const EnvDataFog& fog, RenderManager& manager) {
    ScatteringParam record;
    record.start = fog.start;
    record.end = fog.end;
    record.ambient = fog.ambient;
    record.mieG = fog.g;
    record.rayleighPow = fog.power;
    record.mieRGB = Vector4(fog.mie[0], fog.mie[1], fog.mie[2], 0.0f);
    record.rayleighRGB = Vector4(fog.rayleigh[0], fog.rayleigh[1], fog.rayleigh[2], 0.0f);
    manager.setScatteringParam(0, record);
}

// Rewrites the ambient light and each directional slot in place, so the environment can be applied
// again and again without the set growing. A light that is switched off keeps its slot and shines
// black, so the indices of the others do not shift.
void applyLights(const EnvData& block, RenderManager& manager) {
    AXLightSet& lights = manager.getLightSet();
    const EnvDataAmbientLight& ambient = block.ambientLight;
    const Vector4 ambientColor = ambient.extension == kLightOff
                                     ? Vector4(0.0f, 0.0f, 0.0f, 1.0f)
                                     : Vector4(ambient.color[0], ambient.color[1], ambient.color[2], 1.0f);
    // Index 0 is named only when an ambient light exists already; an empty set gets -1 instead.
    lights.setAmbient(ambientColor, lights.getAmbientCount() == 0 ? -1 : 0);

    // The lights turn with the field. A field rotation of 1.5708 radians is 90 degrees, so a light
    // stored with azimuth 30 is set with azimuth 120.
    const float rotationDegrees = getFieldRotation(&manager) * kDegreesPerRadian;
    for (int32_t i = 0; i < AXLightSet::kDirectionalSlots; ++i) {
        const EnvDataParallelLight& parallel = block.parallelLights[i];
        AXDirectionalLight light;
        light.color = parallel.extension == kLightOff
                          ? Vector4(0.0f, 0.0f, 0.0f, 1.0f)
                          : Vector4(parallel.color[0], parallel.color[1], parallel.color[2], 1.0f);
        const float azimuth = parallel.azimuth + rotationDegrees;
        // Cleared first, so that a component the call below left alone would read 0 and not an
        // undefined value.
        light.direction = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        vxgl::lightDirectionFromAngles(light.direction, azimuth, parallel.elevation);
        // A slot is overwritten once the set holds it; until then the index is -1. With an empty
        // set, light 0 passes -1, and on the next application the count is above 0 and it passes
        // 0.
        lights.setDirectional(light, lights.getDirectionalCount() > i ? i : -1);
        // The angles are kept beside the direction, elevation first, and the azimuth already
        // includes the field's rotation.
        lights.setRotation(i, Vector4(parallel.elevation, azimuth, 0.0f, 0.0f));
    }
}

// Does nothing while there is no global parameter. Otherwise the light angles go through setters
// and the remaining values are copied into the parameter's block.
void applyAlbedoRetouch(const EnvAlbedoRetouch& retouch) {
    vxgl::CAlbedoRetouchParameter* parameter = vxgl::CAlbedoRetouchAccessory::getGlobalParameter();
    if (parameter == nullptr)
        return;
    using Light = vxgl::CAlbedoRetouchParameter::Light;
    // The table holds elevation before azimuth, while setLightAngles takes azimuth first; keep the
    // two orders apart when adding a light.
    const struct {
        Light light;
        float elevation;
        float azimuth;
    } lights[] = {
        {vxgl::CAlbedoRetouchParameter::LIGHT_TOON, retouch.toonElevation, retouch.toonAzimuth},
        {vxgl::CAlbedoRetouchParameter::LIGHT_RIM, retouch.rimElevation, retouch.rimAzimuth},
        {vxgl::CAlbedoRetouchParameter::LIGHT_SPECULAR, retouch.specularElevation, retouch.specularAzimuth},
    };
    for (const auto& light : lights) {
        parameter->setLightAngles(light.light, light.azimuth, light.elevation);
        parameter->setFollowsMainLight(light.light, 0);
    }
    vxgl::CAlbedoRetouchParameter::S_BLOCK& values = parameter->block();
    // The eighteen floats up to the specular power lie in the same order in both records.
    static_assert(offsetof(EnvAlbedoRetouch, specularPower) == offsetof(vxgl::CAlbedoRetouchParameter::S_BLOCK, specularPower));
    // The added sizeof(float) brings specularPower itself into the copy, as its offset alone would
    // stop just before it. The assertion compares that one offset, so a field moved or swapped in
    // front of it must be changed in both records alike.
    std::memcpy(&values, &retouch, offsetof(EnvAlbedoRetouch, specularPower) + sizeof(float));
    values.reflectionFade = retouch.reflectionFade;
}

void applyIndexedRamp(const EnvIR& ir) {
    vxgl::CIndexedRampParameter* parameter = vxgl::getIndexedRampParameter();
    if (parameter == nullptr)
        return;
    // Elevation, azimuth, scaler, sharpness and colour lie together in the block.
    parameter->setRimBlock(&ir.rimElevation);
    // A pointer to the first field stands for the whole run here too, so the hair rim fields of
    // EnvIR must stay together and in the order given above.
    parameter->setHairRimBlock(&ir.hairRimElevation);
    // These ten values are gathered by name, so their order in EnvIR is free, but the order in
    // this array is what the parameter receives.
    const float highlight[vxgl::CIndexedRampParameter::kHairHighlightFloats] = {
        ir.hairHighlightThreshold,           ir.hairHighlightReflectionRatio,    ir.hairHighlightElevation,
        ir.hairHighlightAzimuth,             ir.hairHighlightRotation,           ir.hairHighlightLightElevationRatio,
        ir.hairHighlightLightAzimuthRatio,   ir.hairHighlightScaler[0],          ir.hairHighlightScaler[1],
        ir.hairHighlightScaler[2],
    };
    parameter->setHairHighlightBlock(highlight);
    // The render manager later turns the key light towards directional light 0.
    float* key = parameter->fixedLightDirection();
    // Three components are written straight into the parameter's memory. The vector is not of unit
    // length: (0, -1, -1) is about 1.414 long.
    key[0] = 0.0f;
    key[1] = -1.0f;
    key[2] = -1.0f;
    float* aux = parameter->maskScrollSpeed();
    // Reset on each application, so no scroll speed is carried over from the environment before.
    aux[0] = 0.0f;
    aux[1] = 0.0f;
}

// Prepares the packed pairs once, then walks the loaded resources and gives each shader the values
// that its accessories call for.
void applyShaderValues(const EnvData& block) {
    const EnvIR& ir = block.ir;
    // The mask rotation is stored in degrees and reaches the shader as cosine and sine: 90 degrees
    // becomes about (0, 1).
    const float rotation = ir.maskRotation * kRadiansPerDegree;
    const float maskRotCS[2] = {std::cos(rotation), std::sin(rotation)};
    // In this pair and the next, element 0 belongs to the first light and element 1 to the
    // parallel sub lights.
    const float rampCoeAdj[2] = {ir.firstLightRampCoefficientAdjuster, ir.parallelSubLightsRampCoefficientAdjuster};
    const float rampCoordScaler[2] = {ir.firstLightRampCoordinateScaler, ir.parallelSubLightsRampCoordinateScaler};
    const float localLight[2] = {ir.irLocalLightFade, ir.irLocalLightScale};
    const float rampCoordRange[2] = {ir.rampCoordRangeMin, ir.rampCoordRangeMax};
    const float ilaScale[2] = {block.illustration.ambientDiffuseUpScale, block.illustration.ambientLightDownScale};

    std::vector<vxgl::CResource*> resources;
    collectTypedResources(resources);
    for (vxgl::CResource* resource : resources) {
        // The cast gives null both for an empty entry and for a resource of another class, so one
        // test covers the two.
        auto* shader = dynamic_cast<vxgl::CShader*>(resource);
        // Rows whose shader is not loaded are skipped; the shaders after them still get their values.
        if (shader == nullptr)
            continue;
        if (shader->findAccessory("IndexedRamp") != nullptr) {
            setFloats(shader, "maskFade", 1, &ir.maskFade);
            setFloats(shader, "maskScale", 1, &ir.maskScale);
            setFloats(shader, "maskRotCS", 2, maskRotCS);
            setFloats(shader, "rampCoeAdj", 2, rampCoeAdj);
            setFloats(shader, "rampCoordScaler", 2, rampCoordScaler);
            setFloats(shader, "IRDFade", 1, &ir.irdFade);
            setFloats(shader, "occThresForIRShadow", 1, &ir.occThresForIRShadow);
            setFloats(shader, "IRShadowFade", 1, &ir.irShadowFade);
            setFloats(shader, "IRLocalLightParam", 2, localLight);
            setFloats(shader, "IRAFade", 1, &ir.iraFade);
            setFloats(shader, "rampCoordRange", 2, rampCoordRange);
        }
        // Tested apart from the ramp accessory, so a shader that carries both receives both sets.
        if (shader->findAccessory("Illustration") != nullptr)
            setFloats(shader, "ilaScale", 2, ilaScale);
    }
}

void applyTwinkle(const EnvTwinkle& twinkle) {
    // The eye shader is found by its resource name. When it is not loaded, or the name belongs to
    // something other than a shader, the twinkle values are dropped.
    auto* eye = dynamic_cast<vxgl::CShader*>(findResourceByName("EYET"));
    if (eye == nullptr)
        return;
    setFloats(eye, "mTwinkleRGBScale", 1, &twinkle.rgbScale);
    setFloats(eye, "mTwinkleAlphaScale", 1, &twinkle.alphaScale);
}

// Both outline shaders that were loaded take the record; a missing one is skipped.
void applyOutline(const EnvOutline& outline) {
    // A null pointer passes through dynamic_cast as null, which is how a missing shader is
    // skipped.
    for (vxgl::CShader* shader : {getOutlineShader(), getOutlineCShader()})
        if (auto* outlineShader = dynamic_cast<AXOutlineShader*>(shader))
            outlineShader->setOutlineParameters(&outline);
}

} // namespace

// Answers in radians, and 0 without a manager or a field, so callers need no check of their own.
float getFieldRotation(const RenderManager* manager) {
    const AXField* field = manager != nullptr ? manager->getField() : nullptr;
    return field != nullptr ? field->getRotationY() : 0.0f;
}

// With a resource, its current block is spread over the fog, the lights, the accessories and the
// shaders. Without one, the manager's own applyEnvironment runs and the resource it holds is not
// replaced here.
void applyEnvironment(AXResourceEnv* resource, RenderManager* manager) {
    if (manager == nullptr)
        return;
    if (resource == nullptr) {
        manager->applyEnvironment();
        return;
    }
    const EnvData& block = resource->current;
    applyFog(block.fog, *manager);
    applyLights(block, *manager);
    applyAlbedoRetouch(block.albedoRetouch);
    applyIndexedRamp(block.ir);
    applyShaderValues(block);
    applyTwinkle(block.twinkle);
    applyOutline(block.outline);
    setEffectShaderColor({block.effectColor.r, block.effectColor.g, block.effectColor.b});
    // The manager learns of the resource last, after its values have been applied. It is given the
    // pointer itself, not a copy of the block.
    manager->setEnvironmentResource(resource);
}

} // namespace ambrix
