// The battle stage.
#include "battle/presentation/stage/BtlField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <tinyxml2.h>

#include "ambrix/model/AXLightSet.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/env/EnvironmentXml.h"
#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/TypedLoaders.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/stage/BtlStageServices.h"
#include "battle/presentation/BattleView.h"
#include "battle/data/BtlBossTable.h"
#include "camera/effect/EffectManager.h"
#include "camera/effect/PostEffectGlow.h"
#include "camera/effect/PostEffectManager.h"
#include "data/files/ByteBuffer.h"
#include "data/records/FileXmlLoader.h"
#include "ambrix/file/XmlElementUtil.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/system/Log.h"

namespace {

// The field map of each stage number.
constexpr int32_t kStageFieldMaps[BtlField::kStageCount] = {
    336, 337, 338, 339, 340, 341, 342, 343, 344, 344, 344, 345, 345, 345, 346, 346,
    346, 347, 347, 347, 348, 348, 348, 75,  360, 361, 362, 363, 364, 365, 366, 367,
};
constexpr int32_t kOpenFieldFirst = 344;
constexpr int32_t kOpenFieldLast = 348;
constexpr float kCentimetres = 100.0f;
constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr int32_t kLightRain = 2;
constexpr int32_t kHeavyRain = 3;
constexpr int32_t kLightRainEffect = 3156;
constexpr int32_t kHeavyRainEffect = 3158;
constexpr float kVisibleAlpha = 0.0001f;
// The sunflower field shows once its event has run.
constexpr int32_t kSunflowerEvent = 95;
// Area kinds under a roof or underground, where a boss phase brings no sky of its own.
constexpr int32_t kFirstSheltered = 3;
constexpr int32_t kLastSheltered = 11;
// The environment word the stage clears before it applies its sky.
constexpr uint32_t kShadowFlagWord = 30;

struct HiddenPart {
    const char* pattern;
    int32_t event;
};

// The park's numbered parts "park-01a" .. "park-01z", "park-01zz", "park-01zzz".
constexpr HiddenPart kParkParts[] = {
    {"park-01a", -1}, {"park-01b", -1}, {"park-01c", -1}, {"park-01d", -1}, {"park-01e", -1},
    {"park-01f", -1}, {"park-01g", -1}, {"park-01h", -1}, {"park-01i", -1}, {"park-01j", -1},
    {"park-01k", -1}, {"park-01l", -1}, {"park-01m", -1}, {"park-01n", -1}, {"park-01o", -1},
    {"park-01p", -1}, {"park-01q", -1}, {"park-01r", -1}, {"park-01s", -1}, {"park-01t", -1},
    {"park-01u", -1}, {"park-01v", -1}, {"park-01w", -1}, {"park-01x", -1}, {"park-01y", -1},
    {"park-01z", -1}, {"park-01zz", -1}, {"park-01zzz", -1},
};

void appendPart(std::vector<const char*>& out, const HiddenPart& part) {
    if (part.pattern[0] != '\0' && (part.event == -1 || !UserDataEvent::isExecuted(part.event)))
        out.push_back(part.pattern);
}

// The turned unit z axis: about x by rx, then about y by ry (radians).
Vector3 turnedForward(float rx, float ry) {
    const Vector3 afterX(0.0f, -std::sin(rx), std::cos(rx));
    return Vector3(afterX.getZ() * std::sin(ry), afterX.getY(), afterX.getZ() * std::cos(ry));
}

Vector3 normalised(const Vector3& v) {
    const float length = std::sqrt(v.getX() * v.getX() + v.getY() * v.getY() + v.getZ() * v.getZ());
    return length > 0.0f ? Vector3(v.getX() / length, v.getY() / length, v.getZ() / length) : v;
}

// The map's name through its information record; empty for a map without one.
std::string mapNameOf(int32_t mapNo) {
    const char* name = btlstage::mapName(mapNo);
    return name != nullptr ? std::string(name) : std::string();
}

constexpr int32_t kSkyTimes = ambrix::RenderManager::kEnvironmentColumns;
constexpr int32_t kSkyWeathers = ambrix::RenderManager::kEnvironmentRows;

} // namespace

bool BtlFieldSettings::parse(const char* text, size_t length) {
    *this = BtlFieldSettings();
    tinyxml2::XMLDocument document;
    if (text == nullptr || document.Parse(text, length) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
        return false;
    using namespace XmlElementUtil;
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    const Vector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const tinyxml2::XMLElement* root = document.RootElement();
    if (const tinyxml2::XMLElement* camera = root->FirstChildElement("camera")) {
        const Vector3 dir = getVector3(camera, "dir", zero);
        cameraDir = Vector3(dir.getX() * kDegrees, dir.getY() * kDegrees, dir.getZ() * kDegrees);
        cameraOffset = getVector3(camera, "offset", zero) * kCentimetres;
    }
    if (const tinyxml2::XMLElement* terrain = root->FirstChildElement("terrain")) {
        terrainOffset = getVector3(terrain, "offset", zero) * kCentimetres;
        terrainRotation = xmlFloatAttribute(terrain, "rotateY", 0.0f) * kDegrees;
    }
    if (const tinyxml2::XMLElement* pattern = root->FirstChildElement("pattern_map")) {
        hasPatternMap = true;
        patternSpeedU = xmlFloatAttribute(pattern, "speed_u", 0.0777f);
        patternSpeedV = xmlFloatAttribute(pattern, "speed_v", 0.0333f);
        patternWidth = xmlFloatAttribute(pattern, "area_width", 50.0f) * kCentimetres;
        patternHeight = xmlFloatAttribute(pattern, "area_height", 50.0f) * kCentimetres;
    }
    if (const tinyxml2::XMLElement* hdr = root->FirstChildElement("hdr")) {
        hasHdr = true;
        hdrThreshold = xmlFloatAttribute(hdr, "threshold", 0.5f);
        glowAddRate = xmlFloatAttribute(hdr, "glow_add_rate", 1.0f);
        glowLimit = xmlFloatAttribute(hdr, "glow_limit", 1.0f);
    }
    if (const tinyxml2::XMLElement* fog = root->FirstChildElement("fog")) {
        hasFog = true;
        fogStart = xmlFloatAttribute(fog, "start", 10.0f) * kCentimetres;
        fogEnd = xmlFloatAttribute(fog, "end", 30.0f) * kCentimetres;
        fogAmbient = xmlFloatAttribute(fog, "ambient", 1.0f);
        fogMieG = xmlFloatAttribute(fog, "mieG", 0.5f);
        fogRayleighPow = xmlFloatAttribute(fog, "rayleighPow", 10.0f);
        fogMieRGB = getVector4(fog, "mieRGB", white);
        fogRayleighRGB = getVector4(fog, "rayleighRGB", white);
    }
    if (const tinyxml2::XMLElement* light = root->FirstChildElement("light")) {
        hasLight = true;
        ambient = getVector4(light, "ambient", white);
        for (const tinyxml2::XMLElement* param = light->FirstChildElement("param"); param != nullptr;
             param = param->NextSiblingElement("param")) {
            const char* type = getString(param, "type", "PARALLEL");
            if (std::strcmp(type, "POINT") == 0) {
                PointLight point;
                point.position = getVector3(param, "pos", zero) * kCentimetres;
                point.colour = getVector4(param, "color", white);
                point.ambient = getVector4(param, "ambient", white);
                point.att0 = xmlFloatAttribute(param, "att0", 1.0f);
                point.att1 = xmlFloatAttribute(param, "att1", 0.001f);
                const float range = xmlFloatAttribute(param, "range", 1.0f) * kCentimetres;
                point.att2 = xmlFloatAttribute(param, "att2", 0.1f);
                point.name = getString(param, "name", "none");
                const float a2 = point.att2 + 1.1920929e-7f;
                point.rangeSquared = range * range;
                point.k = (1.0f - point.att0 * a2) / (point.rangeSquared * a2);
                // The light set holds eight point lights; further ones are dropped.
                if (pointLights.size() < size_t(ambrix::AXLightSet::kPointSlots))
                    pointLights.push_back(point);
            } else if (std::strcmp(type, "SPOT") == 0) {
                ++spotLightsRead;
            } else {
                ParallelLight parallel;
                parallel.colour = getVector4(param, "color", white);
                parallel.direction = getVector3(param, "dir", zero);
                if (getAttribute(param, "rot") != nullptr) {
                    parallel.rotation = getVector3(param, "rot", zero);
                    parallel.direction =
                        normalised(turnedForward(parallel.rotation.getX() * kDegrees, parallel.rotation.getY() * kDegrees));
                }
                parallelLights.push_back(parallel);
            }
        }
    }
    read = true;
    return true;
}

int32_t BtlField::stageToFieldMap(int32_t stageNo) { return isValidStage(stageNo) ? kStageFieldMaps[stageNo] : -1; }

void BtlField::collectHiddenPatterns(int32_t stageNo, std::vector<const char*>& out) {
    const HiddenPart common3{"commonparts-03", -1};
    const HiddenPart common2{"commonparts-02", -1};
    const HiddenPart sunflower{"sunflower-01", kSunflowerEvent};
    const HiddenPart net{"S74-L-GROUND-net", -1};
    const HiddenPart groundBreak{"obj-FM-S114-groundbreak02", -1};
    switch (stageNo) {
    case 0:
        appendPart(out, {"mountain", -1});
        break;
    case 1:
        appendPart(out, {"piller", -1});
        break;
    case 8: case 9: case 10: case 11: case 12: case 13: {
        // The park stages: 8 and 11 hide both common parts, 9 and 12 the third, 10 and 13 neither.
        const int32_t variant = (stageNo - 8) % 3;
        if (variant <= 1)
            appendPart(out, common3);
        if (variant == 0)
            appendPart(out, common2);
        for (const HiddenPart& part : kParkParts)
            appendPart(out, part);
        appendPart(out, sunflower);
        appendPart(out, net);
        break;
    }
    case 14: case 15: case 16: case 17: case 18: case 19: {
        const int32_t variant = (stageNo - 14) % 3;
        if (variant <= 1)
            appendPart(out, common3);
        if (variant == 0)
            appendPart(out, common2);
        appendPart(out, sunflower);
        appendPart(out, net);
        break;
    }
    case 20:
        for (const HiddenPart& part : {common3, groundBreak, common2, net})
            appendPart(out, part);
        break;
    case 21:
        for (const HiddenPart& part : {common3, groundBreak, net})
            appendPart(out, part);
        break;
    case 22:
        for (const HiddenPart& part : {groundBreak, net})
            appendPart(out, part);
        break;
    default:
        break;
    }
}

float BtlField::distanceLimitOf(int32_t stageNo) {
    const int32_t map = stageToFieldMap(stageNo);
    return map >= kOpenFieldFirst && map <= kOpenFieldLast ? kNearDistanceLimit : kDefaultDistanceLimit;
}

int32_t BtlField::rainEffectOf(int32_t weather) {
    return weather == kLightRain ? kLightRainEffect : weather == kHeavyRain ? kHeavyRainEffect : -1;
}

Vector3 BtlField::rainCellPosition(int32_t i, int32_t j, const Vector3& eye) {
    return Vector3(eye.getX() + float(i - 2) * kRainSpacing, eye.getY() - kRainSpacing,
                   eye.getZ() + float(j - 2) * kRainSpacing);
}

int32_t BtlField::lightSetOfTimePart(int32_t timePart) {
    if (timePart == 0 || timePart == 1)
        return 0;
    if (timePart == 2 || timePart == 3)
        return 1;
    return -1;
}

float BtlField::distanceBeyondEdge(const Vector3& position) {
    const float length = std::sqrt(position.getX() * position.getX() + position.getZ() * position.getZ());
    return std::max(0.0f, length - kStageRadius);
}

BtlField::BtlField(BattleView* battle, ambrix::RenderManager* renderMgr, int32_t stageNo, int32_t skyId, bool flag,
                   bool deferLoad)
    : m_battle(battle), m_renderMgr(renderMgr), m_stageNo(stageNo), m_skyId(skyId), m_flag(flag),
      m_field(std::make_unique<ambrix::AXField>()) {
    std::fill(std::begin(m_rain), std::end(m_rain), -1);
    const int32_t map = stageToFieldMap(stageNo);
    m_name = mapNameOf(map);
    // Without a map name there is no sky table and no sky effect list for the map.
    m_hasSkyEffects = !m_name.empty();
    if (m_hasSkyEffects)
        m_skyEffects = btlstage::loadSkyEffects(map);
    if (deferLoad) {
        // The stage and object files are asked of the resource loader now, on the queue and with
        // the arguments the framework field asks them with, so its load takes the entries queued
        // here; the set-up waits in isLoaded until both have settled.
        if (!m_name.empty()) {
            const char* name = m_name.c_str();
            char path[256];
            if (std::snprintf(path, sizeof path, "Field/%s/%s.ambrix.gz", name, name) < int(sizeof path))
                m_stageRes = ambrix::loadFieldScene(path, ambrix::kFieldLoadChannel, 0);
            if (std::snprintf(path, sizeof path, "Field/%s/%s_Obj.ambrix.gz", name, name) < int(sizeof path))
                m_objRes = ambrix::loadFieldObjects(path, ambrix::kFieldLoadChannel, -1);
        }
        m_ready = false;
        return;
    }
    finishSetup();
    applyEnvironment();
}

BtlField::~BtlField() {
    stopWeatherEffects();
    if (m_extraEffect >= 0 && m_battle != nullptr)
        m_battle->stopEffect(m_extraEffect);
    if (m_fieldEffectHandle >= 0 && m_battle != nullptr)
        m_battle->stopEffect(m_fieldEffectHandle);
    releaseRenderManager();
    for (ambrix::AXResourceHandle* handle : {m_stageRes, m_objRes})
        if (handle != nullptr) {
            handle->cancelOrWaitUntilSettled();
            handle->release();
        }
}

void BtlField::releaseRenderManager() {
    if (m_renderMgr == nullptr)
        return;
    // The render manager keeps nothing of the stage's environment.
    if (m_environment != nullptr && m_renderMgr->getEnvironmentResource() == m_environment)
        m_renderMgr->setEnvironmentResource(nullptr);
    if (m_field != nullptr && m_field->getRenderManager() == m_renderMgr)
        m_field->detachFromRenderManager();
    m_renderMgr = nullptr;
}

bool BtlField::isLoaded() {
    if (!m_ready && !m_setupDone) {
        for (const ambrix::AXResourceHandle* handle : {m_stageRes, m_objRes})
            if (handle != nullptr && !handle->isSettled())
                return false;
        finishSetup();
        applyEnvironment();
        m_ready = true;
    }
    return m_ready;
}

void BtlField::finishSetup() {
    m_setupDone = true;
    // The stage's map draws whole, its terrain included: the ground the battle is fought on.
    if (!m_name.empty())
        m_field->load(m_name.c_str(), nullptr, true);
    // The open fields draw nearer; every other stage keeps the render manager's own limit.
    if (const float limit = distanceLimitOf(m_stageNo); m_renderMgr != nullptr && limit != kDefaultDistanceLimit)
        m_renderMgr->setDistanceLimit(limit);
    loadEnvironment();
    // A stage's override document replaces every preset of its environment.
    if (!m_name.empty() && ambrix::applyOverrideEnvironment(m_renderMgr, m_name.c_str()))
        if (const ambrix::EnvData* block = m_renderMgr->getEnvironmentParamBlock())
            debugPrintf("battle: the override environment of %s replaces every preset: fog %.0f-%.0f\n",
                        m_name.c_str(), double(block->fog.start), double(block->fog.end));
    FileXmlLoader loader;
    const std::string path = "Saves/field/" + m_name + ".xml";
    // A missing or unreadable file keeps the environment's defaults.
    if (loader.loadEncoded(path.c_str()))
        if (const ByteBuffer* text = loader.textBuffer())
            applySettingsText(reinterpret_cast<const char*>(text->data()), text->size());
    hideStageParts();
}

void BtlField::loadEnvironment() {
    if (m_renderMgr == nullptr || m_name.empty())
        return;
    // The stage's environment is the one its framework field read from the map's environment
    // container; a map without one keeps the render manager's environment.
    m_environment = m_field->getEnvironment();
    if (m_environment == nullptr)
        return;
    // The block in force starts as the clear morning; the sky takes it to the stage's preset.
    ambrix::applyEnvironment(m_environment, m_renderMgr);
}

void BtlField::setTerrainOffset(const Vector3& offset) {
    m_terrainOffset = offset;
    m_field->setOffset(offset);
}

void BtlField::setTerrainRotation(float radians) { m_field->setRotationY(radians); }

bool BtlField::applySettingsText(const char* text, size_t length) {
    if (!m_settings.parse(text, length))
        return false;
    setTerrainOffset(m_settings.terrainOffset);
    setTerrainRotation(m_settings.terrainRotation);
    applySettings();
    return true;
}

void BtlField::applySettings() {
    // Only a field with a pattern map of its own takes the stage's scroll and area.
    if (m_settings.hasPatternMap) {
        ambrix::AXFieldPatternMap& pattern = m_field->getPatternMap();
        pattern.setScrollSpeeds(m_settings.patternSpeedU, m_settings.patternSpeedV);
        pattern.setArea(m_settings.patternWidth, m_settings.patternHeight);
    }
    if (m_settings.hasHdr && m_battle != nullptr)
        if (PostEffectManager* postEffects = m_battle->getPostEffectManager())
            if (PostEffectGlow* glow = postEffects->getGlow()) {
                // The glow has no limit to set.
                glow->setHdrThreshold(m_settings.hdrThreshold);
                glow->setGlowAddRate(m_settings.glowAddRate);
            }
    if (m_renderMgr != nullptr && m_settings.hasFog) {
        m_fogBase = ambrix::ScatteringParam(m_settings.fogStart, m_settings.fogEnd, m_settings.fogMieRGB,
                                            m_settings.fogRayleighRGB, m_settings.fogMieG, m_settings.fogRayleighPow,
                                            m_settings.fogAmbient);
        m_hasFogBase = true;
        m_renderMgr->setParallelLight(0, m_fogBase);
    }
    if (m_renderMgr == nullptr || !m_settings.hasLight)
        return;
    ambrix::AXLightSet& lights = m_renderMgr->getLightSet();
    lights.setAmbient(m_settings.ambient, -1);
    for (const BtlFieldSettings::ParallelLight& parallel : m_settings.parallelLights) {
        const int32_t slot = lights.getDirectionalCount();
        lights.setRotation(slot, Vector4(parallel.rotation.getX(), parallel.rotation.getY(), parallel.rotation.getZ(), 0.0f));
        ambrix::AXDirectionalLight light;
        light.direction = Vector4(parallel.direction.getX(), parallel.direction.getY(), parallel.direction.getZ(), 0.0f);
        light.color = parallel.colour;
        lights.setDirectional(light, -1);
    }
    for (const BtlFieldSettings::PointLight& point : m_settings.pointLights) {
        if (lights.getPointCount() >= ambrix::AXLightSet::kPointSlots)
            break;
        ambrix::AXPointLight light;
        light.position = Vector4(point.position.getX(), point.position.getY(), point.position.getZ(), 1.0f);
        light.color = point.colour;
        light.secondColor = point.ambient;
        light.attenuation = Vector4(point.att0, point.att1, point.k, point.rangeSquared);
        const int32_t slot = lights.getPointCount();
        if (lights.setPointLight(light, -1)) {
            lights.getPointInfo(slot).att2 = point.att2;
            lights.getPointInfo(slot).name = point.name;
        }
    }
}

void BtlField::hideStageParts() {
    // Every field object whose name holds one of the stage's patterns is hidden.
    m_hidden.clear();
    collectHiddenPatterns(m_stageNo, m_hidden);
    m_hiddenObjects = 0;
    std::vector<ambrix::AXFieldObject*> objects;
    for (const char* pattern : m_hidden) {
        objects.clear();
        m_field->findObjects((std::string("*") + pattern + "*").c_str(), objects);
        for (ambrix::AXFieldObject* object : objects) {
            object->setShown(false);
            ++m_hiddenObjects;
        }
    }
}

void BtlField::applyEnvironment() {
    resetShadowFlag();
    applyLights();
    applyBossSky();
    applySky();
}

void BtlField::applyLights() {
    // The field's placed lights of the day (morning and day) or of the night (evening and night)
    // become the dynamic point lights, moved with the terrain; other times of day add none.
    const ambrix::AXResourceLight* resource = m_field->getLightResource();
    const int32_t set = lightSetOfTimePart(skyIdToTimePart(m_skyId));
    // Without lights for this time the graphics point-light list is emptied as well: the field's
    // lights must not shine on the stage.
    if (resource == nullptr || set < 0) {
        ambrix::clearFieldLights();
        return;
    }
    // The origin is the terrain's offset rather than the world origin: the lights stay on the
    // stage's objects when the stage settings move the terrain (0 unless they do).
    ambrix::AXField::applyLights(resource, set, m_terrainOffset);
}

void BtlField::applyBossSky() {
    // A boss phase with a weather and a time of day of its own sets the sky.
    const BtlBoss* boss = m_battle != nullptr ? m_battle->getBoss() : nullptr;
    if (boss == nullptr)
        return;
    const BtlBossTable* table = BtlBossTable::getInstance();
    const BtlBossPhase* phase = table != nullptr ? table->getPhase(boss->getBossType(), m_battle->getChainCount()) : nullptr;
    if (phase == nullptr)
        return;
    // Indoor and dungeon areas (kinds 3 to 11) have the clear morning; elsewhere a phase without a
    // time of day or a weather leaves the sky as it is.
    const int32_t area = btlstage::currentAreaKind();
    int32_t sky = -1;
    if (area >= kFirstSheltered && area <= kLastSheltered) {
        sky = 0;
    } else {
        const int32_t time = UserDataDate::skyTimeOfPart(phase->time);
        if (time >= 0 && phase->weather >= 0 && phase->weather < kSkyWeathers)
            sky = time * 5 + phase->weather;
    }
    if (sky != -1)
        m_skyId = sky;
}

void BtlField::resetShadowFlag() {
    ambrix::EnvData* block = m_renderMgr != nullptr ? m_renderMgr->getEnvironmentParamBlock() : nullptr;
    if (block == nullptr)
        return;
    if (float* flag = ambrix::findStoredEnvironmentFloat(*block, kShadowFlagWord))
        *flag = 0.0f;
    m_renderMgr->applyEnvironment();
}

void BtlField::applySky() {
    if (m_renderMgr == nullptr)
        return;
    const int32_t time = skyIdToTimePart(m_skyId);
    const int32_t weather = skyIdToWeather(m_skyId);
    // The environment goes fully to the sky's preset at once.
    if (m_environment != nullptr && time >= 0 && time < kSkyTimes && weather >= 0 &&
        m_renderMgr->setEnvironmentTarget(weather, time)) {
        m_renderMgr->blendEnvironment(1.0f);
        ambrix::applyEnvironment(m_renderMgr->getEnvironmentResource(), m_renderMgr);
    }
    stopWeatherEffects();
    startWeatherEffects();
    takeLightBase();
}

void BtlField::takeLightBase() {
    ambrix::EnvData* block = m_renderMgr != nullptr ? m_renderMgr->getEnvironmentParamBlock() : nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        m_hasLightBase[i] = false;
        if (block == nullptr)
            continue;
        float value[3];
        bool kept = true;
        for (uint32_t c = 0; c < 3; ++c) {
            const float* at = ambrix::findStoredEnvironmentFloat(*block, kLightBasePositions[i] + c);
            kept = kept && at != nullptr;
            value[c] = at != nullptr ? *at : 0.0f;
        }
        m_hasLightBase[i] = kept;
        m_lightBase[i] = Vector3(value[0], value[1], value[2]);
    }
}

void BtlField::applyColourToEnvironment(const Vector4& colour) {
    ambrix::EnvData* block = m_renderMgr != nullptr ? m_renderMgr->getEnvironmentParamBlock() : nullptr;
    bool changed = false;
    for (int32_t i = 0; i < 3 && block != nullptr; ++i) {
        if (!m_hasLightBase[i])
            continue;
        for (uint32_t c = 0; c < 3; ++c)
            if (float* at = ambrix::findStoredEnvironmentFloat(*block, kLightBasePositions[i] + c)) {
                *at = m_lightBase[i][int32_t(c)] * std::max(0.0f, colour[int32_t(c)]);
                changed = true;
            }
    }
    if (changed)
        m_renderMgr->applyEnvironment();
    if (m_renderMgr != nullptr && m_hasFogBase) {
        // Then the stage's scattering record is rebuilt from its settings, both colours scaled by
        // the red of the stage colour, so repeated changes do not compound.
        const float scale = std::max(0.0f, colour[0]);
        ambrix::ScatteringParam record = m_fogBase;
        for (Vector4* rgb : {&record.mieRGB, &record.rayleighRGB})
            rgb->set(rgb->getX() * scale, rgb->getY() * scale, rgb->getZ() * scale, (*rgb)[3]);
        m_renderMgr->setParallelLight(0, record);
    }
}

void BtlField::startWeatherEffects() {
    if (!m_hasSkyEffects || m_battle == nullptr)
        return;
    EffectManager* effects = m_battle->getEffectManager();
    if (m_skyEffects != nullptr)
        m_skyEffects->start(effects);
    const int32_t effect = rainEffectOf(skyIdToWeather(m_skyId));
    if (effect < 0 || effects == nullptr)
        return;
    for (int32_t& handle : m_rain)
        if (handle == -1)
            handle = effects->createEffect(effect);
}

void BtlField::stopWeatherEffects() {
    EffectManager* effects = m_battle != nullptr ? m_battle->getEffectManager() : nullptr;
    if (m_skyEffects != nullptr)
        m_skyEffects->stop(effects);
    for (int32_t& handle : m_rain) {
        if (handle != -1 && effects != nullptr)
            effects->killEffect(handle);
        handle = -1;
    }
}

void BtlField::advanceStage() {
    m_stageNo += m_battle != nullptr ? m_battle->getChainCount() : 0;
    hideStageParts();
    applyEnvironment();
}

void BtlField::update(float dt) {
    if (!m_ready)
        return;
    ++m_updateCount;
    // The stage's own jobs: the terrain's and the grass's view of the battle camera, the sky, the
    // river and the placed objects.
    if (m_field != nullptr)
        m_field->update(dt);
    if (m_hasSkyEffects && m_battle != nullptr)
        if (EffectManager* effects = m_battle->getEffectManager()) {
            const BtlCamera* camera = m_battle->getCamera();
            const Vector3 eye = camera != nullptr ? camera->getEyePosition() : Vector3(0.0f, 0.0f, 0.0f);
            for (int32_t j = 0; j < kRainGridSize; ++j)
                for (int32_t i = 0; i < kRainGridSize; ++i)
                    if (const int32_t handle = m_rain[j * kRainGridSize + i]; handle != -1)
                        effects->setEffectPosition(handle, rainCellPosition(i, j, eye));
        }
    if (m_colourCurve.isPlaying()) {
        m_colourCurve.update(dt);
        setColour(m_colourCurve.getValue());
    }
    if (m_objectFade.isPlaying()) {
        m_objectFade.update(dt);
        const float c = m_objectFade.getValue();
        setFieldColour(Vector4(1.0f, 1.0f, 1.0f, std::min(m_colour[3], 1.0f - c)));
    }
}

void BtlField::setColour(const Vector4& colour) {
    // The boss shows itself again when the stage comes back from invisible.
    if (m_colour[3] < kVisibleAlpha && colour[3] > kVisibleAlpha && m_battle != nullptr && m_battle->getBoss() != nullptr)
        m_battle->getBoss()->onHide();
    setFieldColour(colour);
    applyColourToEnvironment(colour);
    m_colour = colour;
}

void BtlField::setFieldColour(const Vector4& colour) {
    m_fieldColour = colour;
    m_field->setColor(colour);
}

void BtlField::moveColour(const Vector4& colour, float time, int32_t curve) {
    if (!(time > 0.0f)) {
        m_colourCurve.clear();
        setColour(colour);
        return;
    }
    m_colourCurve.setCurveData(curve, m_colour, colour, time);
}

void BtlField::startFieldEffect(int32_t id) {
    stopFieldEffect();
    m_fieldEffectId = id;
    playFieldEffect();
}

void BtlField::stopFieldEffect() {
    if (m_fieldEffectHandle >= 0 && m_battle != nullptr)
        m_battle->stopEffect(m_fieldEffectHandle);
    m_fieldEffectHandle = -1;
    m_fieldEffectId = -1;
}

void BtlField::playFieldEffect() {
    if (m_fieldEffectId == -1 || m_battle == nullptr)
        return;
    // The high field effect hangs far above the stage, at twice its size.
    const bool high = m_fieldEffectId == kHighFieldEffect;
    m_fieldEffectHandle = m_battle->playEffect(
        m_fieldEffectId, -1.0f, high ? Vector4(0.0f, 7000.0f, -7000.0f, 1.0f) : Vector4(0.0f, 0.0f, 0.0f, 1.0f),
        Vector4(0.0f, 0.0f, 0.0f, 0.0f), high ? Vector4(2.0f, 2.0f, 2.0f, 1.0f) : Vector4(1.0f, 1.0f, 1.0f, 1.0f));
}

void BtlField::setExtraEffect(bool on) {
    // Switching it on outside object mode changes nothing.
    if (m_battle == nullptr || (on && !m_objectMode))
        return;
    if (m_extraEffect >= 0)
        m_battle->stopEffect(m_extraEffect);
    m_extraEffect = -1;
    if (on)
        m_extraEffect = m_battle->playEffect(kExtraEffect);
}

void BtlField::showStageObject(int32_t number, const Vector3&, const Vector3&, const Vector3&, float time) {
    const bool instant = time <= 0.0f;
    if (number != 0) {
        // No stage-object number names a character, so no model replaces the stage; the field
        // itself fades out as it would behind one.
        if (instant)
            setFieldColour(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
        else
            m_objectFade.setCurveData(0, 0.0f, 1.0f, time);
        return;
    }
    if (m_objectMode) {
        setObjectMode(true);
        return;
    }
    if (m_battle != nullptr && m_battle->getBoss() != nullptr)
        m_battle->getBoss()->onHide();
    if (instant) {
        m_objectFade.clear();
        setFieldColour(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    } else {
        setFieldColour(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
        m_objectFade.setCurveData(0, 1.0f, 0.0f, time);
    }
}

void BtlField::setObjectMode(bool on) {
    m_objectMode = on;
    setExtraEffect(on);
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    if (on) {
        showStageObject(kStageObjectMode, zero, zero, Vector3(1.0f, 1.0f, 1.0f), 0.5f);
        if (m_battle != nullptr && m_battle->getBoss() != nullptr)
            m_battle->getBoss()->onHide();
    } else {
        showStageObject(0, zero, zero, Vector3(1.0f, 1.0f, 1.0f), 0.0f);
    }
}
