// The shader accessory start-up table and the shared parameter objects it installs.
#include "vxgl/shader/ShaderAccessoryRegistry.h"

#include "ShaderAccessoryRecords.h"

#include <cstring>

#include "vxgl/accessory/AlbedoRetouchAccessory.h"
#include "vxgl/accessory/BillboardAccessories.h"
#include "vxgl/accessory/ClusterListAccessories.h"
#include "vxgl/accessory/EmissiveMapAccessory.h"
#include "vxgl/accessory/EnvMapAccessories.h"
#include "vxgl/accessory/FaderAccessories.h"
#include "vxgl/accessory/GBufferAccessory.h"
#include "vxgl/accessory/GlossinessFaderAccessory.h"
#include "vxgl/accessory/HeightFogAccessory.h"
#include "vxgl/accessory/IndexedRampAccessory.h"
#include "vxgl/accessory/IndexedRimLightingAccessory.h"
#include "vxgl/accessory/LightMapAccessory.h"
#include "vxgl/accessory/LightProbeAccessory.h"
#include "vxgl/accessory/MaterialMapAccessories.h"
#include "vxgl/accessory/MaterialScalerAccessories.h"
#include "vxgl/accessory/ParallaxMapAccessories.h"
#include "vxgl/accessory/RefractionAccessories.h"
#include "vxgl/accessory/SSSTransmitAccessory.h"
#include "vxgl/accessory/TextureAnimationAccessories.h"
#include "vxgl/accessory/VertexStageAccessories.h"
#include "vxgl/accessory/WeatheringAccessory.h"
#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/LightPropagationAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ToneMapAccessory.h"

namespace vxgl {

namespace {

using accessoryrecords::Step;

// The creation references the start-up keeps for the objects it installed (the install slots
// hold references of their own); stopShaderAccessories or the next start-up drops them.
CIndexedRampParameter* g_rampCreated = nullptr;
CIndexedRimLightingParameter* g_rimCreated = nullptr;
// Unlike the others, the light map and light propagation objects stay through
// stopShaderAccessories; releaseShaderAccessoryGlobals drops them.
CLightMapParameter* g_lightMapCreated = nullptr;
CLPVParameter* g_lpvCreated = nullptr;
CAlbedoRetouchParameter* g_albedoCreated = nullptr;
CWeatheringParameter* g_weatheringCreated = nullptr;
COcclusionFaderParameter* g_faderCreated = nullptr;
CGlossinessFaderParameter* g_glossinessCreated = nullptr;

// Installs a newly created object and keeps its creation reference, letting the previous one go.
template <class P> void keepCreated(P*& kept, P* created, void (*install)(P*)) {
    // Start-up may run again, so kept can still hold the last run's object. The slot is switched
    // to the new object before the old creation reference goes. A null created passes through as
    // well: it is installed as null and leaves kept null.
    P* previous = kept;
    install(created);
    kept = created;
    if (previous != nullptr)
        previous->release();
}

// Uninstalls an object start-up made and drops the creation reference.
template <class P> void dropCreated(P*& kept, P* (*installed)(), void (*install)(P*)) {
    // The slot is cleared whatever object it holds, even one installed by someone else since
    // start-up.
    if (installed() != nullptr)
        install(nullptr);
    if (kept != nullptr)
        kept->release();
    // Cleared so that a second drop, or the next keepCreated, does not release the same reference
    // again.
    kept = nullptr;
}

void createLightMap(IMemoryAllocator* heap) {
    CLightMapParameter* created = CLightMapParameter::create(heap);
    // Installed before the null check, so a failed creation also replaces the previous light map
    // parameter, with null.
    keepCreated(g_lightMapCreated, created, setCurrentLightMapParameter);
    if (created != nullptr) {
        const float full[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        created->setShadowScaler(full);
    }
}

void createAlbedoRetouch(IMemoryAllocator* heap) {
    CAlbedoRetouchParameter* created = CAlbedoRetouchParameter::create(heap);
    if (created != nullptr) {
        // The defaults come first, so that the angles and flags set below are applied on top of
        // them.
        created->resetDefaults();
        created->setLightAngles(CAlbedoRetouchParameter::LIGHT_TOON, -63.4f, 24.1f);
        created->setLightAngles(CAlbedoRetouchParameter::LIGHT_RIM, -111.3f, 44.2f);
        created->setLightAngles(CAlbedoRetouchParameter::LIGHT_SPECULAR, 0.0f, 0.0f);
        // The cast relies on the Light values being 0, 1 and 2; a further light would need a
        // higher bound here.
        for (int32_t light = 0; light < 3; ++light)
            created->setFollowsMainLight(CAlbedoRetouchParameter::Light(light), 0);
    }
    // Installed last, so the slot receives an object that is already set up.
    keepCreated(g_albedoCreated, created, CAlbedoRetouchAccessory::setGlobalParameter);
}

// An empty fade range at full strength: glossiness is left as the material has it.
void createGlossinessFader(IMemoryAllocator* heap) {
    CGlossinessFaderParameter* created = CGlossinessFaderParameter::create(heap);
    if (created != nullptr)
        created->setFade(0.0f, 0.0f, 1.0f);
    // Also reached when creation failed, which empties the slot and releases the object of an
    // earlier start-up.
    keepCreated(g_glossinessCreated, created, setGlossinessFaderParameter);
}

// Ignores the start-up heap and creates the parameter with a null allocator, as the occlusion
// fader and indexed rim steps do.
void createWeathering(IMemoryAllocator*) {
    CWeatheringParameter* created = CWeatheringParameter::create(nullptr);
    const float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    setWeatheringDirtTextureScale(created, scale);
    setWeatheringWetAmount(created, 0.0f, 0);
    // Texture scale and wet amount are set by now, so the accessory's slot gets a prepared object.
    keepCreated(g_weatheringCreated, created, CWeatheringAccessory::setGlobalParameter);
}

void createOcclusionFader(IMemoryAllocator*) {
    keepCreated(g_faderCreated, COcclusionFaderParameter::create(nullptr), COcclusionFaderAccessory::setGlobalParameter);
}

void createIndexedRamp(IMemoryAllocator* heap) {
    CIndexedRampParameter* created = CIndexedRampParameter::create(heap);
    // Follows the same sequence as keepCreated: remember the old object, install the new one, then
    // release the old creation reference. Keep that order if either version changes.
    CIndexedRampParameter* previous = g_rampCreated;
    setIndexedRampParameter(created);
    g_rampCreated = created;
    if (previous != nullptr)
        previous->release();
}

void createIndexedRim(IMemoryAllocator*) {
    CIndexedRimLightingParameter* created = CIndexedRimLightingParameter::create(nullptr);
    // The previous object is remembered before g_rimCreated is overwritten, since that pointer is
    // the only record of the reference to release.
    CIndexedRimLightingParameter* previous = g_rimCreated;
    setIndexedRimLightingParameter(created);
    g_rimCreated = created;
    if (previous != nullptr)
        previous->release();
}

// This step creates no parameter object, so countInstalled does not see it; stopShaderAccessories
// sets the capacity back to 0.
void reserveGBufferOptions(IMemoryAllocator*) { setGBufferOptionsCapacity(3); }

// The light-propagation slot keeps the creation reference itself.
void createLightPropagation(IMemoryAllocator* heap) {
    keepCreated(g_lpvCreated, CLPVParameter::create(heap), setLPVParameter);
}

} // namespace

namespace accessoryrecords {

// Start-up walks the rows from top to bottom, so their order is the order of registration and
// installation. A row with a function needs a name too, because start-up compares names to count
// creators. Registration functions must stand repeated calls: the texture animation one fills
// thirteen rows and ShadowMask is listed twice. The table is not const, since
// provideShaderAccessoryCreator writes functions into it; rows with a null function, such as
// cvMaskConstant, are passed over until then.
Step g_steps[] = {
    // 1, 2: billboards and texture animation.
    {"Billboard", CBillboardAccessory::registerCreator, nullptr},
    {"BillboardShadow", CBillboardAccessory::registerShadowCreator, nullptr},
    {"TexAnimationColor0", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationColor1", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationColor2", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationColor3", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationNormalMap", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationShader0", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationShader1", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationShader2", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationShader3", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationEmissiveMap", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationGlossinessMap", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationOcclusionMap", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationDirtMaskMap", CTextureAnimationAccessoryCreator::registerCreators, nullptr},
    {"TexAnimationAll", CGeneralTexAnimationAccessory::registerCreator, nullptr},
    // 3.
    {"ToneMap", registerToneMapAccessoryCreator, nullptr},
    {"AmbientOcc", registerAmbientOcclusionAccessoryCreator, nullptr},
    {"EmiMap", registerEmissiveMapAccessoryCreator, nullptr},
    {"EnvMap", CEnvMapAccessory::registerCreator, nullptr},
    {"PatternMap", registerPatternMapAccessoryCreator, nullptr},
    // 4, 5, 6: the light map, albedo retouch and glossiness fader objects.
    {nullptr, nullptr, createLightMap},
    {"LightMap", registerLightMapAccessoryCreator, nullptr},
    {"AlbedoRetouch", CAlbedoRetouchAccessory::registerCreator, nullptr},
    {nullptr, nullptr, createAlbedoRetouch},
    {"GlossinessFader", CGlossinessFaderAccessory::registerCreator, nullptr},
    {nullptr, nullptr, createGlossinessFader},
    // 7.
    {"IndexedRamp", registerIndexedRampAccessoryCreator, nullptr},
    {nullptr, nullptr, createIndexedRamp},
    // 8.
    {"ParallaxMap", CParallaxMapAccessory::registerCreator, nullptr},
    {"Illustration", CIllustrationAccessory::registerCreator, nullptr},
    {"VertexDepthBias", CVertexDepthBiasAccessory::registerCreator, nullptr},
    {"SphereNormal", CSphereNormalAccessory::registerCreator, nullptr},
    {"SSSTransmit", registerSSSTransmitAccessoryCreator, nullptr},
    {"ShadowMask", CShadowMaskAccessory::registerCreator, nullptr},
    {"Weathering", CWeatheringAccessory::registerCreator, nullptr},
    // 9, 10.
    {nullptr, nullptr, createWeathering},
    {"OccFader", COcclusionFaderAccessory::registerCreator, nullptr},
    {nullptr, nullptr, createOcclusionFader},
    // 11.
    {"LightTransmission", CLightTransmissionAccessory::registerCreator, nullptr},
    {"HairHighlight", CHairHighlightAccessory::registerCreator, nullptr},
    {"RefractionPrePass", CRefractionPrePassAccessory::registerCreator, nullptr},
    {"LightProbe", registerLightProbeAccessoryCreator, nullptr},
    {"ShadowMask", CShadowMaskAccessory::registerCreator, nullptr},
    {"IndexedRim", registerIndexedRimLightingAccessoryCreator, nullptr},
    // 12.
    {nullptr, nullptr, createIndexedRim},
    // 13.
    {"ColorController", CColorControllerAccessory::registerCreator, nullptr},
    {"ClusterLightList", registerClusterLightListAccessoryCreator, nullptr},
    {"GBuffer", registerGBufferAccessoryCreator, nullptr},
    {nullptr, nullptr, reserveGBufferOptions},
    // 14.
    {"PrecomputedPixelLight", CPrecomputedPixelLightAccessory::registerCreator, nullptr},
    {"LPV", registerLPVAccessoryCreator, nullptr},
    {nullptr, nullptr, createLightPropagation},
    // 15.
    {"HeightFog", CHeightFogAccessory::registerCreator, nullptr},
    {"cvMaskConstant", nullptr, nullptr},
    {"cvHighLight", nullptr, nullptr},
    {"cvDoubleMask", nullptr, nullptr},
    {"Refraction", CRefractionAccessory::registerCreator, nullptr},
    {"MaterialScaler", CMaterialScalerAccessory::registerCreator, nullptr},
    {"ClusterDecalList", registerClusterDecalListAccessoryCreator, nullptr},
};

// Follows the table when rows are added or removed. The extern declaration in the header is what
// gives this const external linkage; without it the name would be private to this source.
const uint32_t g_stepCount = uint32_t(sizeof(g_steps) / sizeof(g_steps[0]));

} // namespace accessoryrecords

namespace {

using accessoryrecords::g_steps;


// Copy of the last start-up's result. Stopping does not reset it, so it tells what was started and
// not what is installed now.
S_ACCESSORY_STARTUP_SUMMARY g_summary;

// Checks the real creator list, so a registration function that ran without linking a creator
// under this name is not counted. It compares text only and may walk the whole list, which is
// acceptable for start-up work.
bool isCreatorListed(const char* name) {
    for (CShaderAccessoryCreator* c = CShaderAccessoryCreator::getHead(); c != nullptr; c = c->getNext()) {
        if (std::strcmp(c->getName(), name) == 0)
            return true;
    }
    return false;
}

// Asks the install slots and not the g_...Created pointers, so an object installed from elsewhere
// counts as well. The result runs from 0 to 8, one for each parameter slot.
int32_t countInstalled() {
    return (getIndexedRampParameter() != nullptr ? 1 : 0) + (getIndexedRimLightingParameter() != nullptr ? 1 : 0) +
           (getLPVParameter() != nullptr ? 1 : 0) + (getCurrentLightMapParameter() != nullptr ? 1 : 0) +
           (CAlbedoRetouchAccessory::getGlobalParameter() != nullptr ? 1 : 0) +
           (CWeatheringAccessory::getGlobalParameter() != nullptr ? 1 : 0) +
           (COcclusionFaderAccessory::getGlobalParameter() != nullptr ? 1 : 0) +
           (getGlossinessFaderParameter() != nullptr ? 1 : 0);
}

} // namespace

// Puts a creator's registration function into the table, for instance for the cvHighLight row.
// Nothing is registered here: the function is first called by the next startShaderAccessories, so
// it has to be provided before that. A null function switches the row off. The result is false
// when no row has the name, or when the name is null.
bool provideShaderAccessoryCreator(const char* name, void (*registerCreator)()) {
    bool found = false;
    for (Step& step : g_steps) {
        if (step.name != nullptr && name != nullptr && std::strcmp(step.name, name) == 0) {
            // The loop goes on after a match, so a name listed twice, such as ShadowMask, is
            // changed in both rows.
            step.registerCreator = registerCreator;
            found = true;
        }
    }
    return found;
}

// Runs the table once and reports how many distinct names have a creator and how many parameter
// slots are filled. A null heap is handed on to the actions as it is.
S_ACCESSORY_STARTUP_SUMMARY startShaderAccessories(IMemoryAllocator* heap) {
    S_ACCESSORY_STARTUP_SUMMARY summary;
    for (const Step& step : g_steps) {
        // A row may carry both an action and a registration; the action would then run first. Rows
        // with only an action leave at the next check.
        if (step.action != nullptr)
            step.action(heap);
        if (step.registerCreator == nullptr)
            continue;
        step.registerCreator();
        // A name the table lists twice counts once.
        bool earlier = false;
        // Looks only at the rows before this one. For the second ShadowMask row the scan meets the
        // first and sets earlier, so the name adds 1 and not 2. Earlier rows without a function do
        // not count, as they registered nothing.
        for (const Step& other : g_steps) {
            if (&other == &step)
                break;
            earlier = earlier || (other.name != nullptr && other.registerCreator != nullptr &&
                                  std::strcmp(other.name, step.name) == 0);
        }
        // The texture animation rows share a function but have different names, so each of them
        // can add to the count.
        if (!earlier && isCreatorListed(step.name))
            ++summary.creators;
    }
    // Counted after the walk, when the actions of all rows have had their turn to install.
    summary.parameters = countInstalled();
    g_summary = summary;
    return summary;
}

// Takes the start-up objects down in roughly the reverse of the order in which they were made.
// Registered creators stay in their list, and the light map and light propagation objects are left
// for releaseShaderAccessoryGlobals.
void stopShaderAccessories() {
    setGBufferOptionsCapacity(0);
    dropCreated(g_faderCreated, COcclusionFaderAccessory::getGlobalParameter,
                COcclusionFaderAccessory::setGlobalParameter);
    // These steps match dropCreated: empty the slot, release the creation reference, then forget
    // the pointer.
    if (getIndexedRimLightingParameter() != nullptr)
        setIndexedRimLightingParameter(nullptr);
    if (g_rimCreated != nullptr)
        g_rimCreated->release();
    // Without this, the next createIndexedRim would take the old pointer for a previous object and
    // release it a second time.
    g_rimCreated = nullptr;
    dropCreated(g_weatheringCreated, CWeatheringAccessory::getGlobalParameter, CWeatheringAccessory::setGlobalParameter);
    if (getIndexedRampParameter() != nullptr)
        setIndexedRampParameter(nullptr);
    if (g_rampCreated != nullptr)
        g_rampCreated->release();
    // Nulled for the same reason as g_rimCreated, here with regard to createIndexedRamp.
    g_rampCreated = nullptr;
    dropCreated(g_glossinessCreated, getGlossinessFaderParameter, setGlossinessFaderParameter);
    dropCreated(g_albedoCreated, CAlbedoRetouchAccessory::getGlobalParameter,
                CAlbedoRetouchAccessory::setGlobalParameter);
}

// Second part of the shutdown, kept apart so that these two objects can outlast
// stopShaderAccessories. Calling it again releases nothing more, because dropCreated has nulled
// both pointers.
void releaseShaderAccessoryGlobals() {
    dropCreated(g_lightMapCreated, getCurrentLightMapParameter, setCurrentLightMapParameter);
    dropCreated(g_lpvCreated, getLPVParameter, setLPVParameter);
}

// Before the first start-up this returns the summary's initial value.
S_ACCESSORY_STARTUP_SUMMARY getShaderAccessoryStartupSummary() { return g_summary; }

} // namespace vxgl
