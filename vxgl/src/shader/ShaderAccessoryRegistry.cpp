// The shader accessory start-up table and the shared parameter objects it installs.
#include "vxgl/shader/ShaderAccessoryRegistry.h"

#include <cstring>

#include "vxgl/accessory/EmissiveMapAccessory.h"
#include "vxgl/accessory/GBufferAccessory.h"
#include "vxgl/accessory/HeightFogAccessory.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/accessory/IndexedRimLightingAccessory.h"
#include "vxgl/accessory/LightProbeAccessory.h"
#include "vxgl/accessory/SSSTransmitAccessory.h"
#include "vxgl/accessory/VertexStageAccessories.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/LightPropagationAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ToneMapAccessory.h"

namespace vxgl {

namespace {

// One step: a registration (name, function; a null function is a place whose creator is not
// built yet or comes from a higher layer) or a shared-parameter action (no name).
struct Step {
    const char* name;
    void (*registerCreator)();
    void (*action)(IMemoryAllocator* heap);
};

// The creation references the start-up keeps for the objects it installed (the install slots
// hold references of their own); stopShaderAccessories or the next start-up drops them.
CIndexedRampParameter* g_rampCreated = nullptr;
CIndexedRimLightingParameter* g_rimCreated = nullptr;

void createIndexedRamp(IMemoryAllocator* heap) {
    CIndexedRampParameter* created = CIndexedRampParameter::create(heap);
    CIndexedRampParameter* previous = g_rampCreated;
    setIndexedRampParameter(created);
    g_rampCreated = created;
    if (previous != nullptr)
        previous->release();
}

void createIndexedRim(IMemoryAllocator*) {
    CIndexedRimLightingParameter* created = CIndexedRimLightingParameter::create(nullptr);
    CIndexedRimLightingParameter* previous = g_rimCreated;
    setIndexedRimLightingParameter(created);
    g_rimCreated = created;
    if (previous != nullptr)
        previous->release();
}

void reserveGBufferOptions(IMemoryAllocator*) { setGBufferOptionsCapacity(3); }

// The light-propagation slot keeps the creation reference itself.
void createLightPropagation(IMemoryAllocator* heap) {
    if (getLPVParameter() == nullptr)
        setLPVParameter(CLPVParameter::create(heap));
}

Step g_steps[] = {
    // 1, 2: billboards and texture animation.
    {"Billboard", nullptr, nullptr},
    {"BillboardShadow", nullptr, nullptr},
    {"TexAnimationColor0", nullptr, nullptr},
    {"TexAnimationColor1", nullptr, nullptr},
    {"TexAnimationColor2", nullptr, nullptr},
    {"TexAnimationColor3", nullptr, nullptr},
    {"TexAnimationNormalMap", nullptr, nullptr},
    {"TexAnimationShader0", nullptr, nullptr},
    {"TexAnimationShader1", nullptr, nullptr},
    {"TexAnimationShader2", nullptr, nullptr},
    {"TexAnimationShader3", nullptr, nullptr},
    {"TexAnimationEmissiveMap", nullptr, nullptr},
    {"TexAnimationGlossinessMap", nullptr, nullptr},
    {"TexAnimationOcclusionMap", nullptr, nullptr},
    {"TexAnimationDirtMaskMap", nullptr, nullptr},
    {"TexAnimationAll", nullptr, nullptr},
    // 3.
    {"ToneMap", registerToneMapAccessoryCreator, nullptr},
    {"AmbientOcc", nullptr, nullptr},
    {"EmiMap", registerEmissiveMapAccessoryCreator, nullptr},
    {"EnvMap", nullptr, nullptr},
    {"PatternMap", nullptr, nullptr},
    // 4-6: the light map, albedo retouch and glossiness fader objects come with their accessories.
    {"LightMap", nullptr, nullptr},
    {"AlbedoRetouch", nullptr, nullptr},
    {"GlossinessFader", nullptr, nullptr},
    // 7.
    {"IndexedRamp", registerIndexedRampAccessoryCreator, nullptr},
    {nullptr, nullptr, createIndexedRamp},
    // 8.
    {"ParallaxMap", nullptr, nullptr},
    {"Illustration", CIllustrationAccessory::registerCreator, nullptr},
    {"VertexDepthBias", CVertexDepthBiasAccessory::registerCreator, nullptr},
    {"SphereNormal", CSphereNormalAccessory::registerCreator, nullptr},
    {"SSSTransmit", registerSSSTransmitAccessoryCreator, nullptr},
    {"ShadowMask", nullptr, nullptr},
    {"Weathering", nullptr, nullptr},
    // 9, 10: the weathering and occlusion fader objects come with their accessories.
    {"OccFader", nullptr, nullptr},
    // 11.
    {"LightTransmission", nullptr, nullptr},
    {"HairHighlight", nullptr, nullptr},
    {"RefractionPrePass", nullptr, nullptr},
    {"LightProbe", registerLightProbeAccessoryCreator, nullptr},
    {"ShadowMask", nullptr, nullptr},
    {"IndexedRim", registerIndexedRimLightingAccessoryCreator, nullptr},
    // 12.
    {nullptr, nullptr, createIndexedRim},
    // 13.
    {"ColorController", nullptr, nullptr},
    {"ClusterLightList", nullptr, nullptr},
    {"GBuffer", registerGBufferAccessoryCreator, nullptr},
    {nullptr, nullptr, reserveGBufferOptions},
    // 14.
    {"PrecomputedPixelLight", nullptr, nullptr},
    {"LPV", registerLPVAccessoryCreator, nullptr},
    {nullptr, nullptr, createLightPropagation},
    // 15.
    {"HeightFog", CHeightFogAccessory::registerCreator, nullptr},
    {"cvMaskConstant", nullptr, nullptr},
    {"cvHighLight", nullptr, nullptr},
    {"cvDoubleMask", nullptr, nullptr},
    {"Refraction", nullptr, nullptr},
    {"MaterialScaler", nullptr, nullptr},
    {"ClusterDecalList", nullptr, nullptr},
};

S_ACCESSORY_STARTUP_SUMMARY g_summary;

const char* const* orderNames(uint32_t* count) {
    static const char* names[sizeof(g_steps) / sizeof(g_steps[0])];
    static uint32_t n = 0;
    if (n == 0) {
        for (const Step& step : g_steps) {
            if (step.name != nullptr)
                names[n++] = step.name;
        }
    }
    *count = n;
    return names;
}

bool isCreatorListed(const char* name) {
    for (CShaderAccessoryCreator* c = CShaderAccessoryCreator::getHead(); c != nullptr; c = c->getNext()) {
        if (std::strcmp(c->getName(), name) == 0)
            return true;
    }
    return false;
}

int32_t countInstalled() {
    return (getIndexedRampParameter() != nullptr ? 1 : 0) + (getIndexedRimLightingParameter() != nullptr ? 1 : 0) +
           (getLPVParameter() != nullptr ? 1 : 0);
}

} // namespace

const char* const* getShaderAccessoryStartupOrder(uint32_t* count) {
    uint32_t n = 0;
    const char* const* names = orderNames(&n);
    if (count != nullptr)
        *count = n;
    return names;
}

bool provideShaderAccessoryCreator(const char* name, void (*registerCreator)()) {
    bool found = false;
    for (Step& step : g_steps) {
        if (step.name != nullptr && name != nullptr && std::strcmp(step.name, name) == 0) {
            step.registerCreator = registerCreator;
            found = true;
        }
    }
    return found;
}

S_ACCESSORY_STARTUP_SUMMARY startShaderAccessories(IMemoryAllocator* heap) {
    S_ACCESSORY_STARTUP_SUMMARY summary;
    for (const Step& step : g_steps) {
        if (step.action != nullptr)
            step.action(heap);
        if (step.registerCreator == nullptr)
            continue;
        step.registerCreator();
        // A name the table lists twice counts once.
        bool earlier = false;
        for (const Step& other : g_steps) {
            if (&other == &step)
                break;
            earlier = earlier || (other.name != nullptr && other.registerCreator != nullptr &&
                                  std::strcmp(other.name, step.name) == 0);
        }
        if (!earlier && isCreatorListed(step.name))
            ++summary.creators;
    }
    summary.parameters = countInstalled();
    g_summary = summary;
    return summary;
}

void stopShaderAccessories() {
    setGBufferOptionsCapacity(0);
    if (getIndexedRimLightingParameter() != nullptr)
        setIndexedRimLightingParameter(nullptr);
    if (g_rimCreated != nullptr)
        g_rimCreated->release();
    g_rimCreated = nullptr;
    if (getIndexedRampParameter() != nullptr)
        setIndexedRampParameter(nullptr);
    if (g_rampCreated != nullptr)
        g_rampCreated->release();
    g_rampCreated = nullptr;
}

void releaseShaderAccessoryGlobals() {
    if (CLPVParameter* parameter = getLPVParameter()) {
        setLPVParameter(nullptr);
        parameter->release();
    }
}

S_ACCESSORY_STARTUP_SUMMARY getShaderAccessoryStartupSummary() { return g_summary; }

} // namespace vxgl
