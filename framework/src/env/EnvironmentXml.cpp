// Reading an environment parameter block from an environment document.
#include "ambrix/env/EnvironmentXml.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/render/RenderManager.h"

namespace ambrix {

namespace {

// One keyed value: its key, its float count (0 for an integer, else 1 to 4) and where it lives in
// a block. instance tells the two parallel lights apart.
struct EnvFieldDef {
    const char* key;
    int32_t components;
    float* (*at)(EnvData& block, int32_t instance, int32_t component);
    int32_t* (*atInt)(EnvData& block, int32_t instance);
};

#define ENV_FLOAT(key, member) \
    {key, 1, [](EnvData& b, int32_t, int32_t) { return &b.member; }, nullptr}
#define ENV_ARRAY(key, n, member) \
    {key, n, [](EnvData& b, int32_t, int32_t c) { return &b.member[c]; }, nullptr}

const EnvFieldDef kTrueHdrFields[] = {
    ENV_FLOAT("fLumiMax", trueHDR.maxLuminance),
    ENV_FLOAT("fHexInclination", trueHDR.hexInclination),
    ENV_FLOAT("fHexScale", trueHDR.hexScale),
    ENV_FLOAT("fDistantBlurZThreshold", trueHDR.distantBlurZThreshold),
    ENV_FLOAT("fDistantBlurIntensity", trueHDR.distantBlurIntensity),
    ENV_FLOAT("fWRENDOFType", trueHDR.dofType),
    ENV_FLOAT("fLumiThreshold", trueHDR.thresholdRate),
    ENV_FLOAT("fMiddleGray", trueHDR.middleGray),
    {"vExposureRange", 2,
     [](EnvData& b, int32_t, int32_t c) { return c == 0 ? &b.trueHDR.exposureMin : &b.trueHDR.exposureMax; },
     nullptr},
    ENV_FLOAT("fLightAdaptedScale", trueHDR.lightAdaptedScale),
    ENV_FLOAT("fDarkAdaptedScale", trueHDR.darkAdaptedScale),
    ENV_FLOAT("fFXAAEdgeThreshold", trueHDR.fxaaEdgeThreshold),
    ENV_FLOAT("fFXAAEdgeThresholdMin", trueHDR.fxaaEdgeThresholdMin),
    ENV_FLOAT("fFXAAEdgeSharpness", trueHDR.fxaaEdgeSharpness),
    ENV_FLOAT("fFXAAPixelRange", trueHDR.fxaaPixelRange),
    ENV_FLOAT("fGamma", trueHDR.gamma),
    ENV_ARRAY("vColorScale", 3, trueHDR.colorScale),
    ENV_ARRAY("vSaturationScale", 3, trueHDR.saturationScale),
    ENV_FLOAT("fBloomWeight", trueHDR.bloomWeight),
    ENV_FLOAT("fStarWeight", trueHDR.starWeight),
    ENV_FLOAT("nStarLines", trueHDR.starLines),
    ENV_FLOAT("fStarLength", trueHDR.starLength),
    ENV_FLOAT("fAttenuation", trueHDR.attenuation),
    ENV_FLOAT("fInclination", trueHDR.inclination),
    ENV_FLOAT("fLensFlareWeight", trueHDR.lensFlareWeight),
    ENV_FLOAT("fAperture", trueHDR.aperture),
};

const EnvFieldDef kLightShaftFields[] = {
    {"Color", 3,
     [](EnvData& b, int32_t, int32_t c) {
         return c == 0 ? &b.lightShaft.powerRed : c == 1 ? &b.lightShaft.powerGreen : &b.lightShaft.powerBlue;
     },
     nullptr},
    ENV_FLOAT("LightDistance", lightShaft.distance),
    ENV_FLOAT("ShaftLength", lightShaft.powerW),
    ENV_FLOAT("NoiseScale", lightShaft.noise[0]),
    ENV_FLOAT("NoiseFrequency", lightShaft.noise[1]),
    ENV_FLOAT("NoiseWeight", lightShaft.noise[2]),
};

const EnvFieldDef kAmbientFields[] = {
    ENV_ARRAY("color", 3, ambientLight.color),
    {"extension", 0, nullptr, [](EnvData& b, int32_t) { return &b.ambientLight.extension; }},
};

const EnvFieldDef kParallelLightFields[] = {
    {"color", 3, [](EnvData& b, int32_t k, int32_t c) { return &b.parallelLights[k].color[c]; },
     nullptr},
    {"elevation", 1, [](EnvData& b, int32_t k, int32_t) { return &b.parallelLights[k].elevation; },
     nullptr},
    {"azimuth", 1, [](EnvData& b, int32_t k, int32_t) { return &b.parallelLights[k].azimuth; },
     nullptr},
    {"extension", 0, nullptr, [](EnvData& b, int32_t k) { return &b.parallelLights[k].extension; }},
};

#define ENV_FOG_FIELDS(fogMember)                                                              \
    ENV_FLOAT("start", fogMember.start), ENV_FLOAT("end", fogMember.end),                      \
        ENV_ARRAY("mie", 3, fogMember.mie), ENV_FLOAT("g", fogMember.g),                       \
        ENV_ARRAY("rayleigh", 3, fogMember.rayleigh), ENV_FLOAT("power", fogMember.power),     \
        ENV_FLOAT("ambient", fogMember.ambient)

const EnvFieldDef kFogFields[] = {ENV_FOG_FIELDS(fog)};
const EnvFieldDef kSkyFogFields[] = {ENV_FOG_FIELDS(skyFog)};

#undef ENV_FOG_FIELDS

const EnvFieldDef kSsaoFields[] = {
    ENV_FLOAT("Radius", ssao.radius),
    ENV_FLOAT("EndRadius", ssao.endRadius),
    ENV_FLOAT("MaxRadiusRate", ssao.maxRadiusRate),
    ENV_FLOAT("AngleBias", ssao.angleBias),
    ENV_FLOAT("Contrast", ssao.contrast),
    ENV_FLOAT("MaxOcclusion", ssao.maxOcclusion),
    ENV_FLOAT("RayNum", ssao.rayNum),
    ENV_FLOAT("StepNum", ssao.stepNum),
    ENV_FLOAT("BlurSharpness", ssao.blurSharpness),
    ENV_FLOAT("LerpStart", ssao.lerpStart),
    ENV_FLOAT("LerpEnd", ssao.lerpEnd),
    ENV_FLOAT("BlurSize", ssao.blurSize),
};

// The characters' copy of the indirect lighting: its subsurface values.
const EnvFieldDef kCharaIndirectFields[] = {
    ENV_FLOAT("s4_width", indirectChara.s4Width),
    ENV_FLOAT("s4_translucency", indirectChara.s4Translucency),
    ENV_FLOAT("s4_transThreshold", indirectChara.s4TransThreshold),
};

#undef ENV_ARRAY
#undef ENV_FLOAT

// A height-fog layer's fields (instance = layer) and a fluctuation's (instance = layer x 4 +
// fluctuation).
#define FOG_LAYER(b, k) (b).heightFog.layers[(k) & 1]
#define FOG_LAYER_FLOAT(key, member) \
    {key, 1, [](EnvData& b, int32_t k, int32_t) { return &FOG_LAYER(b, k).member; }, nullptr}
#define FOG_FLUC_FLOAT(key, member)                                                                   \
    {key, 1,                                                                                          \
     [](EnvData& b, int32_t k, int32_t) { return &FOG_LAYER(b, k >> 2).flucs[k & 3].member; }, \
     nullptr}

const EnvFieldDef kHeightFogLayerFields[] = {
    {"fadeInMode", 0, nullptr, [](EnvData& b, int32_t k) { return &FOG_LAYER(b, k).fadeInMode; }},
    FOG_LAYER_FLOAT("fadeInStart", fadeInStart),
    FOG_LAYER_FLOAT("fadeInEnd", fadeInEnd),
    {"mode", 0, nullptr, [](EnvData& b, int32_t k) { return &FOG_LAYER(b, k).mode; }},
    FOG_LAYER_FLOAT("start", start),
    FOG_LAYER_FLOAT("end", end),
    {"color", 4, [](EnvData& b, int32_t k, int32_t c) { return &FOG_LAYER(b, k).color[c]; }, nullptr},
    FOG_LAYER_FLOAT("flucScaler", flucScaler),
};

const EnvFieldDef kHeightFogFlucFields[] = {
    FOG_FLUC_FLOAT("effectHeight", effectHeight), FOG_FLUC_FLOAT("xScaler", xScaler),
    FOG_FLUC_FLOAT("xVelocity", xVelocity),       FOG_FLUC_FLOAT("zScaler", zScaler),
    FOG_FLUC_FLOAT("zVelocity", zVelocity),
};

#undef FOG_FLUC_FLOAT
#undef FOG_LAYER_FLOAT
#undef FOG_LAYER

constexpr int32_t kHeightFogLayers = 2;
constexpr int32_t kHeightFogFlucs = 4;

// One group of the document. element is the group's element in the unversioned layout (null: the
// root's own attributes). Groups whose values the block does not hold yet have no fields; their
// elements are still searched for, since the next group is looked for after them.
struct EnvGroupDef {
    const char* prefix;
    const char* element;
    const EnvFieldDef* fields;
    size_t fieldCount;
    int32_t instance;
    bool heightFog;
};

template <size_t N>
constexpr EnvGroupDef envGroup(const char* prefix, const char* element, const EnvFieldDef (&fields)[N],
                               int32_t instance = 0) {
    return {prefix, element, fields, N, instance, false};
}
constexpr EnvGroupDef envGroupWithoutFields(const char* prefix, const char* element, bool heightFog = false) {
    return {prefix, element, nullptr, 0, 0, heightFog};
}

const EnvGroupDef kEnvGroups[kEnvironmentGroupCount] = {
    envGroup("trueHDR_", nullptr, kTrueHdrFields),
    envGroupWithoutFields("heightFog_", "EnvDataHeightFog", true),
    envGroupWithoutFields("skyPlane_", "EnvSkyPlane"),
    envGroupWithoutFields("cloud_", "EnvCloud"),
    envGroupWithoutFields("cloudParticle_", "EnvCloudParticle"),
    envGroupWithoutFields("rlr_", "EnvRLR"),
    envGroupWithoutFields("shadowMap_", "EnvShadowMap"),
    envGroup("ssao_", "EnvSSAO", kSsaoFields),
    envGroupWithoutFields("gust_", "EnvGust"),
    envGroup("lightShaft_", "EnvDataLightShaft", kLightShaftFields),
    envGroupWithoutFields("lpv_", "EnvLPV"),
    envGroup("ambientLight_", "EnvDataAmbientLight", kAmbientFields),
    envGroup("parallelLight00_", "EnvDataParallelLight", kParallelLightFields, 0),
    envGroup("parallelLight01_", "EnvDataParallelLight", kParallelLightFields, 1),
    envGroup("fog_", "EnvDataFog", kFogFields),
    envGroupWithoutFields("indirectStage_", "EnvIndirect"),
    envGroupWithoutFields("patternMap_", "EnvPatternMap"),
    envGroup("skyFog_", "EnvDataFog", kSkyFogFields),
    envGroup("indirectChara_", "EnvIndirect", kCharaIndirectFields),
    envGroupWithoutFields("albedoRetouch_", "EnvAlbedoRetouch"),
    envGroupWithoutFields("twinkle_", "EnvTwinkle"),
    envGroupWithoutFields("ir_", "EnvIR"),
    envGroupWithoutFields("outline_", "EnvOutline"),
    envGroupWithoutFields("illustration_", "EnvIllustration"),
};

std::atomic<int32_t> g_envXmlVersion{0};

void readEnvField(EnvData& block, const EnvFieldDef& field, int32_t instance,
                  const tinyxml2::XMLElement* element, const std::string& name) {
    const char* text = element->Attribute(name.c_str());
    if (text == nullptr)
        return;
    if (field.components == 0) {
        *field.atInt(block, instance) = std::atoi(text);
        return;
    }
    if (field.components == 1) {
        *field.at(block, instance, 0) = float(std::atof(text));
        return;
    }
    // Components the text does not give keep their values.
    float values[4] = {};
    for (int32_t c = 0; c < field.components; ++c)
        values[c] = *field.at(block, instance, c);
    static const char* const kFormats[] = {"", "", "%f,%f", "%f,%f,%f", "%f,%f,%f,%f"};
    std::sscanf(text, kFormats[field.components], &values[0], &values[1], &values[2], &values[3]);
    for (int32_t c = 0; c < field.components; ++c)
        *field.at(block, instance, c) = values[c];
}

// Reads one group; answers the element the next group's search starts from.
const tinyxml2::XMLElement* readEnvGroup(EnvData& block, const EnvGroupDef& group,
                                         const tinyxml2::XMLElement* element, bool versioned) {
    if (!versioned && group.element != nullptr)
        element = findNextElement(element, group.element);
    if (element == nullptr)
        return nullptr;
    for (size_t i = 0; i < group.fieldCount; ++i) {
        const EnvFieldDef& field = group.fields[i];
        readEnvField(block, field, group.instance, element,
                     versioned ? std::string(group.prefix) + field.key : std::string(field.key));
    }
    if (group.heightFog) {
        // Versioned, layer i and its fluctuation j are root attributes under the prefixes
        // "heightFog_Layer0i_" and "heightFog_Layer0i_fluc0j_"; unversioned, they are the elements
        // that follow the height fog's element in document order.
        const tinyxml2::XMLElement* at = element;
        for (int32_t layer = 0; layer < kHeightFogLayers && at != nullptr; ++layer) {
            char layerPrefix[48];
            std::snprintf(layerPrefix, sizeof(layerPrefix), "%sLayer%02d_", group.prefix, layer);
            if (!versioned)
                at = findNextElement(at, "EnvDataHeightFogLayer");
            for (size_t i = 0; at != nullptr && i < std::size(kHeightFogLayerFields); ++i)
                readEnvField(block, kHeightFogLayerFields[i], layer, at,
                             versioned ? std::string(layerPrefix) + kHeightFogLayerFields[i].key
                                       : std::string(kHeightFogLayerFields[i].key));
            for (int32_t fluc = 0; fluc < kHeightFogFlucs && at != nullptr; ++fluc) {
                char flucPrefix[64];
                std::snprintf(flucPrefix, sizeof(flucPrefix), "%sfluc%02d_", layerPrefix, fluc);
                if (!versioned)
                    at = findNextElement(at, "EnvDataHeightFogLayerFluc");
                for (size_t i = 0; at != nullptr && i < std::size(kHeightFogFlucFields); ++i)
                    readEnvField(block, kHeightFogFlucFields[i], layer * kHeightFogFlucs + fluc, at,
                                 versioned ? std::string(flucPrefix) + kHeightFogFlucFields[i].key
                                           : std::string(kHeightFogFlucFields[i].key));
            }
        }
        if (!versioned)
            element = at;
    }
    return element;
}

bool readEnvironmentDocument(EnvData& block, const AXXMLDocument& document) {
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr)
        return false;
    const int32_t version = root->IntAttribute("ver", 0);
    g_envXmlVersion.store(version, std::memory_order_relaxed);
    const bool versioned = version != 0;
    const tinyxml2::XMLElement* element = root;
    for (const EnvGroupDef& group : kEnvGroups) {
        const tinyxml2::XMLElement* next = readEnvGroup(block, group, element, versioned);
        // A group whose element is missing leaves it and every later group unchanged.
        if (next == nullptr)
            break;
        element = next;
    }
    return true;
}

} // namespace

const char* getEnvironmentGroupPrefix(int32_t group) {
    return group >= 0 && group < kEnvironmentGroupCount ? kEnvGroups[group].prefix : nullptr;
}

bool readEnvironmentXml(EnvData& block, const char* path) {
    if (path == nullptr)
        return false;
    AXXMLDocument document;
    document.loadFile(path);
    return readEnvironmentDocument(block, document);
}

bool readEnvironmentXmlText(EnvData& block, const char* text, uint64_t length) {
    AXXMLDocument document;
    if (text != nullptr)
        document.parseMemory(text, length);
    return readEnvironmentDocument(block, document);
}

int32_t getEnvironmentXmlVersion() { return g_envXmlVersion.load(std::memory_order_relaxed); }

bool applyOverrideEnvironment(RenderManager* renderManager, const char* mapName) {
    if (renderManager == nullptr || mapName == nullptr || renderManager->getEnvironmentParamBlock() == nullptr)
        return false;
    const std::string path = std::string(kOverrideEnvironmentFolder) + "env_" + mapName + ".xml";
    EnvData& block = *renderManager->getEnvironmentParamBlock();
    if (!readEnvironmentXml(block, path.c_str()))
        return false;
    // The document replaces every preset and both transition ends with the block it made.
    if (AXResourceEnv* resource = renderManager->getEnvironmentResource();
        resource != nullptr && &block == &resource->current) {
        resource->overrideAllBlocks(block);
        applyEnvironment(resource, renderManager);
    } else {
        renderManager->setEnvironment(&block);
    }
    return true;
}

} // namespace ambrix
