// The field stage's look beyond its scene: the field colour and its curve, the glow values, the
// depth-of-field aperture around events, the day and night lights and the override environment
// documents.
#include "field/world/FMStage.h"

#include <string>

#include "ambrix/env/EnvironmentXml.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/shader/RenderResources.h"
#include "camera/effect/PostEffectGlow.h"
#include "camera/effect/PostEffectManager.h"
#include "core/gamemode/GameModeManager.h"
#include "field/mode/FMCore.h"
#include "field/sky/FMSkyIds.h"

namespace {

// Time zones 0 (morning) and 1 (day) light the day set, 2 (evening) and 3 (night) the night set.
constexpr int32_t kDayLights = 0;
constexpr int32_t kNightLights = 1;
constexpr int32_t kLastDayZone = 1;
constexpr int32_t kLastNightZone = 3;

// Walks from the field mode to its glow effect and gives null as soon as one link is absent, so
// the setters below can run before the mode is up.
PostEffectGlow* fieldGlowEffect() {
    const FMCore* mode = FMCore::getInstance();
    const GameModeManager* manager = mode != nullptr ? mode->getManager() : nullptr;
    const PostEffectManager* effects = manager != nullptr ? manager->getPostEffectManager() : nullptr;
    return effects != nullptr ? effects->getGlow() : nullptr;
}

} // namespace

// ---- field colour ----

void FMStage::setFieldColor(const Vector4& color) {
    // The colour is kept even without a field, because startFieldColorCurve() takes its start
    // value from here.
    fieldColor = color;
    if (m_field != nullptr)
        m_field->setColor(color);
}

// The curve runs from the colour held now to the target, so a curve started after setFieldColor()
// begins at that new colour. This call changes neither fieldColor nor the field itself.
void FMStage::startFieldColorCurve(const Vector4& target, float seconds, int32_t curveKind) {
    fieldColorCurve.setCurveData(curveKind, fieldColor, target, seconds);
}

// Clears the curve only; fieldColor and the field's colour stay as they were last set.
void FMStage::stopFieldColorCurve() { fieldColorCurve.clear(); }

bool FMStage::isFieldColorCurvePlaying() const { return fieldColorCurve.isPlaying(); }

// ---- glow ----

void FMStage::setHdrThreshold(float threshold) {
    // Stored before the effect is looked up, so a value set while there is no glow effect is not
    // lost: applyGlowSettings() can send it later.
    hdrThreshold = threshold;
    if (PostEffectGlow* glow = fieldGlowEffect())
        glow->setHdrThreshold(threshold);
}

void FMStage::setGlowAddRate(float rate) {
    glowAddRate = rate;
    if (PostEffectGlow* glow = fieldGlowEffect())
        glow->setGlowAddRate(rate);
}

// The glow effect has no limit parameter: the value is only kept.
void FMStage::setGlowLimit(float limit) { glowLimit = limit; }

// Sends the kept values through their own setters again, which brings a glow effect that appeared
// after they were set up to date.
void FMStage::applyGlowSettings() {
    setHdrThreshold(hdrThreshold);
    setGlowAddRate(glowAddRate);
    setGlowLimit(glowLimit);
}

// ---- aperture ----

void FMStage::storeAperture() {
    if (renderManager == nullptr || renderManager->getEnvironmentParamBlock() == nullptr)
        return;
    // This is the value restoreAperture() puts back, so it must be taken before an event calls
    // setAperture(). With a map value of 2 and an event value of 5, storing after the change would
    // make 5 the value restored.
    m_mapAperture = renderManager->getEnvironmentParamBlock()->trueHDR.aperture;
    renderManager->applyEnvironment();
}

void FMStage::setAperture(float aperture) {
    if (renderManager == nullptr || renderManager->getEnvironmentParamBlock() == nullptr)
        return;
    // The parameter block is written first, since applyEnvironment() is the step that puts the
    // changed block to use.
    renderManager->getEnvironmentParamBlock()->trueHDR.aperture = aperture;
    renderManager->applyEnvironment();
}

// Relies on an earlier storeAperture(); without one it applies whatever m_mapAperture was holding.
void FMStage::restoreAperture() { setAperture(m_mapAperture); }

// ---- lights ----

void FMStage::applyTimeOfDayLights() {
    const ambrix::AXResourceLight* resource = m_field != nullptr ? m_field->getLightResource() : nullptr;
    // A map without placed lights (or a time outside the day's zones) empties the graphics
    // point-light list too, so the lights of the map or battle before do not go on shining.
    const int32_t zone = calendarTimeZone();
    if (resource == nullptr || zone < 0 || zone > kLastNightZone) {
        ambrix::clearFieldLights();
        return;
    }
    // The zone is known to be 0 to 3 here, so one comparison picks the set: zone 1 gives set 0,
    // zone 2 gives set 1.
    ambrix::AXField::applyLights(resource, zone <= kLastDayZone ? kDayLights : kNightLights, Vector3(0.0f));
}

// Copies the render manager's present lights, ambient colour and scattering into the stage's own
// fields. Without a render manager the earlier copies stay untouched.
void FMStage::storeDirectionalLights() {
    if (renderManager == nullptr)
        return;
    const ambrix::AXLightSet& lights = renderManager->getLightSet();
    // Emptied first so that a second call replaces the list instead of adding to it.
    directionalLights.clear();
    // Bounded by the slot count as well as the reported count, so no light past the last
    // directional slot is read.
    for (int32_t i = 0; i < lights.getDirectionalCount() && i < ambrix::AXLightSet::kDirectionalSlots; ++i) {
        const ambrix::AXDirectionalLight& light = lights.getDirectional(i);
        FMDirectionalLight stored;
        stored.direction = Vector3(light.direction.x(), light.direction.y(), light.direction.z());
        stored.color = light.color;
        const Vector4& rotation = lights.getRotation(i);
        stored.rotation = Vector3(rotation.x(), rotation.y(), rotation.z());
        directionalLights.push_back(stored);
    }
    // With no ambient light in the set, the ambient colour stored before is kept.
    if (lights.getAmbientCount() > 0)
        ambientColor = lights.getAmbient();
    // Record 0 is also the one setSceneScattering() writes, so a block stored here can be handed
    // back to it. The record's colour travels in the field called third.
    if (const ambrix::ScatteringParam* fog = renderManager->getParallelLight(0)) {
        scattering.kind = fog->kind;
        scattering.start = fog->start;
        scattering.end = fog->end;
        scattering.ambient = fog->ambient;
        scattering.mieG = fog->mieG;
        scattering.rayleighPow = fog->rayleighPow;
        scattering.mieRGB = fog->mieRGB;
        scattering.rayleighRGB = fog->rayleighRGB;
        scattering.third = fog->color;
    }
}

void FMStage::setSceneScattering(const FMScatteringBlock& block) {
    if (renderManager == nullptr)
        return;
    // The constructor takes seven of the nine values; kind and color have to be assigned
    // afterwards or the block's values for them would not reach the renderer.
    ambrix::ScatteringParam record(block.start, block.end, block.mieRGB, block.rayleighRGB, block.mieG,
                                   block.rayleighPow, block.ambient);
    record.kind = block.kind;
    record.color = block.third;
    renderManager->setScatteringParam(0, record);
}

void FMStage::setSceneDirectional(int32_t index, const Vector3& direction, const Vector4& color) {
    if (renderManager == nullptr || index < 0)
        return;
    ambrix::AXLightSet& lights = renderManager->getLightSet();
    ambrix::AXDirectionalLight light;
    light.direction = Vector4(direction[0], direction[1], direction[2], 0.0f);
    light.color = color;
    // An index that names an existing light replaces that light; a higher one is passed as -1.
    // With two lights, index 1 goes to slot 1, while indexes 2 and 5 both become -1. Negative
    // indexes were turned away above.
    lights.setDirectional(light, index < lights.getDirectionalCount() ? index : -1);
}

void FMStage::setSceneAmbient(const Vector4& color) {
    if (renderManager == nullptr)
        return;
    ambrix::AXLightSet& lights = renderManager->getLightSet();
    // Follows the same rule as the directional lights: slot 0 if an ambient light exists,
    // otherwise -1.
    lights.setAmbient(color, lights.getAmbientCount() > 0 ? 0 : -1);
}

// The render manager takes both directions in one call, so the kept rim direction is sent along
// unchanged. The new direction is stored even when there is no render manager.
void FMStage::setSceneCharaLightDir(const Vector3& direction) {
    render.charaLightDir = direction;
    if (renderManager != nullptr)
        renderManager->setLightDirections(render.charaLightDir, render.rimLightDir);
}

// Mirror of setSceneCharaLightDir(): the character light direction is resent from its stored
// value.
void FMStage::setSceneRimLightDir(const Vector3& direction) {
    render.rimLightDir = direction;
    if (renderManager != nullptr)
        renderManager->setLightDirections(render.charaLightDir, render.rimLightDir);
}

// Leaves the given light as the only one in the list: the old entries are cleared between begin
// and end. If the list cannot be begun nothing is changed, and endLightList() is not called.
void FMStage::replaceListedPointLights(const Vector3& position, float range, const Vector3& color) {
    if (!ambrix::beginLightList())
        return;
    ambrix::clearLightList();
    ambrix::addPointLight(position, range, color, -1.0f, -1.0f);
    ambrix::endLightList();
}

// ---- override environment ----

bool FMStage::loadOverrideEnvironment(ambrix::RenderManager* renderManager, const char* name) {
    // The parameter hides the stage's member of the same name, so the document is applied to the
    // manager the caller passes.
    return ambrix::applyOverrideEnvironment(renderManager, name);
}
