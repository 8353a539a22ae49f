// Reading a field map's parameter file into the camera data, the stage and the light list.
#include "field/world/FMFieldParamFile.h"

#include "ambrix/render/RenderManager.h"
#include "ambrix/shader/RenderResources.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include <tinyxml2.h>

#include "data/files/ByteBuffer.h"
#include "data/files/EncodedDataFile.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "ambrix/file/XmlElementUtil.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/data/FMFieldParamDocument.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMStage.h"

namespace {

using namespace XmlElementUtil;
using tinyxml2::XMLElement;

// Turns a map's parameter XML into camera data, stage values and lights. load clears what the map
// before left, reads the document and hands its root to apply, which goes through the sections in
// a fixed order: camera, then fog, lights and clustered lights if the environment has not already
// supplied lighting, then the remaining stage and render values. Many values are kept both in the
// stage and in its render block, and applyRenderValues at the end passes the block on. A missing
// section is skipped, while a missing attribute in a present section takes the default written at
// its read.
constexpr float kParamMetres = 100.0f;
constexpr float kParamDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kParamFloatEpsilon = 1.1920929e-7f;

const Vector4 kParamWhite(1.0f, 1.0f, 1.0f, 1.0f);

float paramFloat(const XMLElement* e, const char* name, float value) { return xmlFloatAttribute(e, name, value); }

Vector3 paramVector(const XMLElement* e, const char* name, float x, float y, float z) {
    return getVector3(e, name, Vector3(x, y, z));
}

void applyFog(const XMLElement* fog, FMStage& stage) {
    FMScatteringBlock block;
    // Lengths in the file are multiplied by 100: the default start of 10 becomes 1000 and the end
    // of 30 becomes 3000.
    block.start = paramFloat(fog, "start", 10.0f) * kParamMetres;
    block.end = paramFloat(fog, "end", 30.0f) * kParamMetres;
    block.ambient = paramFloat(fog, "ambient", 1.0f);
    block.mieG = paramFloat(fog, "mieG", 0.5f);
    block.rayleighPow = paramFloat(fog, "rayleighPow", 10.0f);
    block.mieRGB = getVector4(fog, "mieRGB", kParamWhite);
    block.rayleighRGB = getVector4(fog, "rayleighRGB", kParamWhite);
    stage.render.scattering = block;
    // Raises the count to at least 1 for the entry written here, without lowering a larger one.
    stage.render.scatteringCount = std::max(stage.render.scatteringCount, 1);
    stage.scattering = block;
    // The renderer's scattering entry 0 (which the scene fog and the height fog read).
    stage.setSceneScattering(block);
}

// Only the X and Y angles matter; turning about Z is ignored. For (30, 45, 0) the result is about
// (0.61, -0.5, 0.61), so a positive X angle points the light downward. The length is 1 before the
// division except for rounding.
Vector3 directionFromRotation(const Vector3& degrees) {
    const float a = degrees[0] * kParamDegToRad;
    const float b = degrees[1] * kParamDegToRad;
    // (0, 0, 1) about X by a, then about Y by b.
    Vector3 d(std::cos(a) * std::sin(b), -std::sin(a), std::cos(a) * std::cos(b));
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return length > 0.0f ? Vector3(d[0] / length, d[1] / length, d[2] / length) : d;
}

void applyLight(const XMLElement* light, FMStage& stage) {
    const Vector4 ambient = getVector4(light, "ambient", kParamWhite);
    stage.render.ambients.push_back(ambient);
    ++stage.render.ambientCount;
    stage.ambientColor = ambient;
    // The render manager's light set takes the file's lights as they are read.
    ambrix::AXLightSet* lights = stage.renderManager != nullptr ? &stage.renderManager->getLightSet() : nullptr;
    if (lights != nullptr)
        lights->setAmbient(ambient, -1);
    // Declared outside the loop because it carries over between params. After a POINT param, one
    // with an unknown type text is read as POINT too, but one with no type attribute becomes
    // PARALLEL through the default.
    std::string type = "PARALLEL";
    for (const XMLElement* p = light->FirstChildElement("param"); p != nullptr; p = p->NextSiblingElement("param")) {
        const char* text = getString(p, "type", "PARALLEL");
        // Any other text keeps the type of the param before.
        if (std::strcmp(text, "PARALLEL") == 0 || std::strcmp(text, "POINT") == 0 || std::strcmp(text, "SPOT") == 0)
            type = text;
        if (type == "PARALLEL") {
            FMDirectionalLight directional;
            directional.color = getVector4(p, "color", kParamWhite);
            directional.rotation = paramVector(p, "rot", 30.0f, 45.0f, 0.0f);
            // A rot attribute wins over dir. Without rot, dir gives the direction and falls back
            // to a zero vector, while the rotation field still holds its default of (30, 45, 0).
            directional.direction = getAttribute(p, "rot") != nullptr ? directionFromRotation(directional.rotation)
                                                                      : paramVector(p, "dir", 0.0f, 0.0f, 0.0f);
            stage.directionalLights.push_back(directional);
            ++stage.render.directionalLightCount;
            if (lights != nullptr) {
                ambrix::AXDirectionalLight light;
                light.direction = Vector4(directional.direction[0], directional.direction[1], directional.direction[2], 0.0f);
                light.color = directional.color;
                // Read before the light goes in: the old count is the index the new light
                // receives. The rotation is then set only if the light set accepted the light.
                const int32_t index = lights->getDirectionalCount();
                if (lights->setDirectional(light, -1))
                    lights->setRotation(index, Vector4(directional.rotation[0], directional.rotation[1],
                                                       directional.rotation[2], 0.0f));
            }
        } else if (type == "POINT") {
            // Skips only this param. Directional lights further down the file are still read once
            // the point lights are full.
            if (int32_t(stage.pointLights.size()) >= FMStage::kMaxPointLights)
                continue;
            const Vector3 position = paramVector(p, "pos", 0.0f, 0.0f, 0.0f) * kParamMetres;
            FMPointLight point;
            point.position = Vector4(position[0], position[1], position[2], 0.0f);
            point.color = getVector4(p, "color", kParamWhite);
            point.ambient = getVector4(p, "ambient", kParamWhite);
            point.att0 = paramFloat(p, "att0", 1.0f);
            point.att1 = paramFloat(p, "att1", 0.001f);
            const float range = paramFloat(p, "range", 1.0f) * kParamMetres;
            // The tiny addition keeps the value from being zero in the division below when the
            // file gives att2 as 0.
            point.att2 = paramFloat(p, "att2", 0.1f) + kParamFloatEpsilon;
            point.rangeSquared = range * range;
            // Chosen so that att0 + falloff * rangeSquared equals 1 / att2, which brings the light
            // down to the fraction att2 at its range. With the defaults, (1 - 0.1) / (10000 * 0.1)
            // is 0.0009, and 1 + 0.0009 * 10000 gives 10, which is 1 / 0.1. att1 takes no part in
            // this.
            point.falloff = (1.0f - point.att0 * point.att2) / (point.rangeSquared * point.att2);
            point.name = getString(p, "name", "none");
            // The first light with a non-zero attach wins. The size is read before the push, so it
            // is this light's own index.
            if (stage.attachedLight < 0 && getInt(p, "attach", 0) != 0)
                stage.attachedLight = int32_t(stage.pointLights.size());
            stage.pointLights.push_back(point);
            if (lights != nullptr) {
                ambrix::AXPointLight light;
                light.position = point.position;
                light.color = point.color;
                light.secondColor = point.ambient;
                // The third component is the computed falloff, not att2 from the file; att2 goes
                // into the side record below.
                light.attenuation = Vector4(point.att0, point.att1, point.falloff, point.rangeSquared);
                const int32_t index = lights->getPointCount();
                if (lights->setPointLight(light, -1)) {
                    // The side record the name switches and the lights' attenuation read.
                    ambrix::PointLightInfo& info = lights->getPointInfo(index);
                    info.att2 = point.att2;
                    info.name = point.name;
                    info.enabled = true;
                }
            }
        }
        // Spot lights add nothing: the light set takes directional and point lights only.
    }
}

// Adds a light once in the world, or once per object when the target names an object group. In the
// second case pos is an offset from the object, so a group of three objects gives three lights.
// The object groups must be filled before this runs, and an empty group adds nothing.
void applyClustered(const XMLElement* section, const FMStage& stage) {
    static const char* const kTargets[] = {"xCS0_", "xCS1_", "xCS2_", "xCS3_", "xCS4_"};
    for (const XMLElement* p = section != nullptr ? section->FirstChildElement("point") : nullptr; p != nullptr;
         p = p->NextSiblingElement("point")) {
        const char* target = getString(p, "target", "");
        const Vector3 position = paramVector(p, "pos", 0.0f, 0.0f, 0.0f) * kParamMetres;
        const float radius = paramFloat(p, "radius", 0.0f) * kParamMetres;
        const Vector3 rgb = paramVector(p, "rgb", 1.0f, 1.0f, 1.0f);
        int32_t group = -1;
        // The loop runs to kObjectGroups, so the table above needs a name for each group.
        for (int32_t i = 0; i < FMStage::kObjectGroups; ++i)
            if (std::strcmp(target, kTargets[i]) == 0)
                group = i;
        // A missing or unknown target means pos is a place in the world.
        if (group < 0) {
            ambrix::addPointLight(position, radius, rgb, -1.0f, -1.0f);
            continue;
        }
        for (const Vector3& object : stage.objectGroups[size_t(group)])
            ambrix::addPointLight(position + object, radius, rgb, -1.0f, -1.0f);
    }
}

// Each section is optional, and an absent one leaves the stage values as they were.
void applyRest(const XMLElement* root, FMStage& stage) {
    if (const XMLElement* hdr = root->FirstChildElement("hdr")) {
        stage.hdrThreshold = paramFloat(hdr, "threshold", 0.85f);
        stage.glowAddRate = paramFloat(hdr, "glow_add_rate", 1.0f);
        stage.glowLimit = paramFloat(hdr, "glow_limit", 1.0f);
    }
    if (const XMLElement* chara = root->FirstChildElement("chara_shader")) {
        stage.charaLightDir = paramVector(chara, "light_dir", 2.0f, -1.0f, -1.0f);
        stage.render.charaLightDir = stage.charaLightDir;
        // The fallback is the colour of a freshly made stage, so it follows the defaults in
        // FMStage rather than repeating them here.
        stage.charaLightColor = getVector4(chara, "light_color", FMStage{}.charaLightColor);
        stage.rimLightDir = paramVector(chara, "rim_light_dir", 2.56f, -2.67f, 1.0f);
        stage.render.rimLightDir = stage.rimLightDir;
        stage.rimLightColor = getVector4(chara, "rim_light_color", FMStage{}.rimLightColor);
        stage.pointLightStrength = getVector4(chara, "point_light_strength", Vector4(0.3f, 0.0f, 0.0f, 0.0f));
    }
    if (const XMLElement* ct = root->FirstChildElement("camera_ct")) {
        stage.cameraTransSpeed = paramFloat(ct, "trans_speed", 0.5f);
        stage.cameraRadius = paramFloat(ct, "camera_radius", 1.5f) * kParamMetres;
        const char* names[] = {"box_size_offset", "box_size_offset2", "box_size_offset3"};
        for (size_t i = 0; i < 3; ++i)
            stage.boxSizeOffsets[i] = paramVector(ct, names[i], 0.0f, 0.0f, 0.0f) * kParamMetres;
    }
}

void applyLater(const XMLElement* root, FMStage& stage) {
    FMRenderValues& render = stage.render;
    if (const XMLElement* scene = root->FirstChildElement("scene_manager")) {
        // The current value serves as the default, so a section without this attribute changes
        // nothing. An unknown order mode below likewise leaves the mode alone.
        render.semiTransWriteDepth = getBool(scene, "enable_field_semi_trans_write_depth", render.semiTransWriteDepth);
        const char* mode = getString(scene, "semi_trans_order_mode", "");
        if (std::strcmp(mode, "1ST_CHARA_2ND_FIELD") == 0)
            render.semiTransOrderMode = 1;
        else if (std::strcmp(mode, "1ST_FIELD_2ND_CHARA") == 0)
            render.semiTransOrderMode = 2;
        else if (std::strcmp(mode, "ZSORT") == 0)
            render.semiTransOrderMode = 0;
    }
    if (const XMLElement* range = root->FirstChildElement("disp_range")) {
        stage.dispGiven = true;
        stage.dispChara = paramFloat(range, "chara", 100.0f) * kParamMetres;
        stage.dispObj[0] = paramFloat(range, "obj1", 100.0f) * kParamMetres;
        stage.dispObj[1] = paramFloat(range, "obj2", 100.0f) * kParamMetres;
        stage.dispObj[2] = paramFloat(range, "obj3", 100.0f) * kParamMetres;
        stage.dispLandmark = paramFloat(range, "objLandmark", 2000.0f) * kParamMetres;
        const float shadow = paramFloat(range, "shadow", 100.0f) * kParamMetres;
        render.shadowDistance = shadow;
        // Shadows fade over the last 300 units. A range of 100 gives 10000 and starts the fade at
        // 9700; a range of 2 gives 200, and the start is held at 0 instead of going to -100.
        render.beginFadeShadow = std::max(shadow - 300.0f, 0.0f);
        render.endFadeShadow = shadow;
        stage.dispEffect = paramFloat(range, "eff", 100.0f) * kParamMetres;
    }
    if (const XMLElement* map = root->FirstChildElement("light_map")) {
        render.terrainDiffuseScaler = getVector4(map, "terrain_diffuse_scaler3", kParamWhite);
        render.objectDiffuseScaler = getVector4(map, "object_diffuse_scaler3", kParamWhite);
    }
    if (const XMLElement* ssao = root->FirstChildElement("ssao")) {
        render.ssaoEnabled = getBool(ssao, "enable", false);
        // Set even when the section turns the effect off, so that switching off is passed on as
        // well.
        render.ssaoChanged = true;
        // Only the slots assigned below change; 1, 2, 9 and 10 keep their values.
        auto& p = render.ssaoParams;
        p[0] = paramFloat(ssao, "radius", 10.0f);
        p[3] = paramFloat(ssao, "angleBias", 10.0f);
        p[4] = paramFloat(ssao, "contrast", 5.0f);
        p[5] = paramFloat(ssao, "maxOcc", 0.4f);
        p[6] = float(getInt(ssao, "rayNum", 10));
        p[7] = float(getInt(ssao, "stepNum", 10));
        p[8] = float(getInt(ssao, "blurSharpness", 15));
        p[11] = float(getInt(ssao, "blurSize", 15));
    }
}

} // namespace

// Copies the character light values from a default stage, so a map without a chara_shader section
// does not keep those of the map before.
void FMStage::resetCharaShader() {
    const FMStage defaults;
    charaLightDir = defaults.charaLightDir;
    charaLightColor = defaults.charaLightColor;
    rimLightDir = defaults.rimLightDir;
    rimLightColor = defaults.rimLightColor;
    pointLightStrength = defaults.pointLightStrength;
}

std::string FMFieldParamFile::fileName(int32_t mapNumber) { return fieldParamFileName(mapNumber); }

// The root must not be null. The order of sections matters, since the gates below depend on the
// state before the file's own lights are added.
void FMFieldParamFile::apply(const XMLElement* root, FMFieldCameraData& camera, FMStage& stage) {
    if (const XMLElement* section = root->FirstChildElement("camera")) {
        // The manager's current clip planes go in ahead of the section, so whatever the section
        // gives is read on top of them.
        if (stage.renderManager != nullptr)
            camera.presetClip(stage.renderManager->getNearClip(), stage.renderManager->getFarClip());
        camera.readCameraSection(section);
        stage.render.bbScale = camera.getBbScale();
        // The clip planes go to the render values only when the camera has them; otherwise
        // clipChanged is left as it was.
        if (camera.hasClip()) {
            stage.render.nearClip = camera.getNearClip();
            stage.render.farClip = camera.getFarClip();
            stage.render.clipChanged = true;
        }
    }
    // The gates look at what the environment gave, once, before the first gated section: the
    // render manager's light set and its scattering entries (the stage's own counts stand in for
    // them on a stage without a render manager).
    ambrix::RenderManager* manager = stage.renderManager;
    const int32_t directionalCount =
        manager != nullptr ? manager->getLightSet().getDirectionalCount() : stage.render.directionalLightCount;
    const int32_t ambientCount = manager != nullptr ? manager->getLightSet().getAmbientCount() : stage.render.ambientCount;
    const bool hasScattering =
        manager != nullptr ? manager->getParallelLight(0) != nullptr : stage.render.scatteringCount != 0;
    // Kept in a variable because applyLight may add directional lights itself. A file with one
    // PARALLEL light and a clustered section still gets both, which a fresh count after applyLight
    // would prevent. An environment with a directional light of its own shuts out all three
    // sections.
    const bool noDirectional = directionalCount == 0;
    const bool fogGate = noDirectional && !hasScattering;
    const bool lightGate = noDirectional && ambientCount == 0;
    if (fogGate)
        if (const XMLElement* fog = root->FirstChildElement("fog"))
            applyFog(fog, stage);
    if (lightGate)
        if (const XMLElement* light = root->FirstChildElement("light"))
            applyLight(light, stage);
    if (noDirectional) {
        // Without the render resources the list does not open and the lights are dropped.
        if (ambrix::beginLightList()) {
            // Opening the list only restarts its count; the slots the map before wrote are zeroed
            // so the clustered lighting, which reads every slot, sees this file's lights alone.
            ambrix::clearLightList();
            // A null section is accepted and adds nothing, so a map without one ends up with an
            // empty list and not the old lights.
            applyClustered(root->FirstChildElement("clustered_forward_light"), stage);
            ambrix::endLightList();
        }
    }
    applyRest(root, stage);
    camera.readUserZoomSection(root->FirstChildElement("user_zoom"));
    applyLater(root, stage);
    // Has to come last, since the camera, the fog, the lights and both helpers above write into
    // the render values.
    stage.applyRenderValues();
}

bool FMFieldParamFile::readDocument(int32_t mapNumber, tinyxml2::XMLDocument& document) {
    return readFieldParamDocument(mapNumber, document);
}

// The camera, the light lists and the character light values are reset before the document is
// read. When reading fails they stay reset, and the caller gets false.
bool FMFieldParamFile::load(int32_t mapNumber, FMFieldCameraData& camera, FMStage& stage) {
    camera.reset();
    stage.dispGiven = false;
    stage.directionalLights.clear();
    stage.pointLights.clear();
    stage.resetCharaShader();
    tinyxml2::XMLDocument document;
    if (!readDocument(mapNumber, document))
        return false;
    // -1 means no light is attached; applyLight takes the first candidate only while the index is
    // negative.
    stage.attachedLight = -1;
    camera.setMapNumber(mapNumber);
    apply(document.RootElement(), camera, stage);
    return true;
}

// The two results differ: the return value says whether the published stage belongs to this map,
// and loaded says whether its file could be read. When this returns false, loaded is not written.
bool FMFieldParamFile::loadForPublishedStage(int32_t mapNumber, FMFieldCameraData& camera, bool& loaded) {
    FMStage* stage = FMGlobal::getStage();
    if (stage == nullptr || stage->getMapId() != mapNumber)
        return false;
    loaded = load(mapNumber, camera, *stage);
    return true;
}
