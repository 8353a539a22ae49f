// The model viewer's lighting file.
#include "menu/extra/viewer/ExtraLighting.h"

#include <cmath>
#include <cstring>

#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/file/XmlElementUtil.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/render/ScatteringParam.h"
#include "camera/effect/PostEffectGlow.h"
#include "vxgl/math/ScalarMath.h"

using tinyxml2::XMLElement;
using XmlElementUtil::getAttribute;
using XmlElementUtil::getVector3;
using XmlElementUtil::getVector4;

namespace {

// Reads the model viewer's lighting from an XML file and applies it to a renderer, its light set
// and an optional glow effect. load() opens the file and hands the root to apply(), which treats
// the fog, hdr, light and chara_shader children separately, so an absent section leaves its
// settings alone. An absent attribute takes the default written where it is read. Fog distances,
// light positions and light ranges are multiplied by kMetres on the way in.
const Vector4 kExtraLightWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Spot needs a kind of its own so that such a param is recognised and skipped; otherwise it would
// be added as whatever kind the param before it had.
enum class ExtraLightKind { Parallel, Point, Spot };

void applyExtraFog(const XMLElement* fog, ambrix::RenderManager& renderer) {
    const float start = xmlFloatAttribute(fog, "start", 10.0f) * extra_lighting::kMetres;
    const float end = xmlFloatAttribute(fog, "end", 30.0f) * extra_lighting::kMetres;
    const float ambient = xmlFloatAttribute(fog, "ambient", 1.0f);
    const float mieG = xmlFloatAttribute(fog, "mieG", 0.5f);
    const float rayleighPow = xmlFloatAttribute(fog, "rayleighPow", 10.0f);
    const Vector4 mieRGB = getVector4(fog, "mieRGB", kExtraLightWhite);
    const Vector4 rayleighRGB = getVector4(fog, "rayleighRGB", kExtraLightWhite);
    renderer.setParallelLight(0, ambrix::ScatteringParam(start, end, mieRGB, rayleighRGB, mieG, rayleighPow, ambient));
}

// (0, 0, 1) turned about Y by rot.y, then about X by rot.x (degrees), normalised.
Vector3 extraDirectionFromRotation(const Vector3& rotation) {
    // The third angle is not used. A rotation of (30, 45, 0) gives x = 0.707, y = -0.707 * 0.5 =
    // -0.354 and z = 0.707 * 0.866 = 0.612.
    const float pitch = degToRad(rotation[0]);
    const float yaw = degToRad(rotation[1]);
    const float x = std::sin(yaw);
    const float y = -std::cos(yaw) * std::sin(pitch);
    const float z = std::cos(yaw) * std::cos(pitch);
    const float length = std::sqrt(x * x + y * y + z * z);
    // The three terms already have length one apart from rounding, so the division just removes
    // that error, and the test keeps it from dividing by zero.
    return length > 0.0f ? Vector3(x / length, y / length, z / length) : Vector3(x, y, z);
}

void addExtraParallelLight(const XMLElement* param, ambrix::AXLightSet& lights) {
    ambrix::AXDirectionalLight light;
    light.color = getVector4(param, "color", kExtraLightWhite);
    Vector3 direction = getVector3(param, "dir", Vector3(0.0f, 0.0f, 0.0f));
    Vector3 rotation(30.0f, 45.0f, 0.0f);
    // A rot attribute takes precedence over dir. Without it, dir is used as written, without
    // normalising, and the (30, 45, 0) above is stored as the rotation.
    if (getAttribute(param, "rot") != nullptr) {
        rotation = getVector3(param, "rot", Vector3(0.0f, 0.0f, 0.0f));
        direction = extraDirectionFromRotation(rotation);
    }
    light.direction = Vector4(direction[0], direction[1], direction[2], 0.0f);
    // The count is read before the light is added, so it is the index the new light will get. With
    // the two calls swapped, the rotation would land one slot too far.
    lights.setRotation(lights.getDirectionalCount(), Vector4(rotation[0], rotation[1], rotation[2], 0.0f));
    lights.setDirectional(light, -1);
}

void addExtraPointLight(const XMLElement* param, ambrix::AXLightSet& lights) {
    // Point lights beyond the set's slots are dropped before anything is read or stored for them.
    if (lights.getPointCount() >= ambrix::AXLightSet::kPointSlots)
        return;
    const Vector3 position = getVector3(param, "pos", Vector3(0.0f, 0.0f, 0.0f));
    const float att0 = xmlFloatAttribute(param, "att0", 1.0f);
    const float att1 = xmlFloatAttribute(param, "att1", 0.001f);
    const float range = xmlFloatAttribute(param, "range", 1.0f) * extra_lighting::kMetres;
    const float att2 = xmlFloatAttribute(param, "att2", 0.1f);
    // The falloff divides by both; a light without a positive range or third coefficient is
    // dropped (NaN or 1/0 would reach the shaders).
    if (!(range > 0.0f) || !(att2 > 0.0f))
        return;
    const float rangeSquared = range * range;
    ambrix::AXPointLight light;
    light.position = Vector4(position[0] * extra_lighting::kMetres, position[1] * extra_lighting::kMetres,
                             position[2] * extra_lighting::kMetres, 1.0f);
    light.color = getVector4(param, "color", kExtraLightWhite);
    light.secondColor = getVector4(param, "ambient", kExtraLightWhite);
    // The third coefficient is chosen so that att0 plus it times the squared range equals 1 /
    // att2. With att0 = 1, att2 = 0.1 and a squared range of 100 it is 0.9 / 10 = 0.09, and 1 +
    // 0.09 * 100 = 10. att1 has no part in this.
    light.attenuation = Vector4(att0, att1, (1.0f - att0 * att2) / (rangeSquared * att2), rangeSquared);
    // As with the directional lights, the slot is taken before the light is added. The raw att2 is
    // kept beside the light because the light itself holds just the coefficient derived from it.
    const int32_t slot = lights.getPointCount();
    lights.getPointInfo(slot).att2 = att2;
    lights.setPointLight(light, -1);
}

void applyExtraLights(const XMLElement* section, ambrix::AXLightSet& lights) {
    lights.setAmbient(getVector4(section, "ambient", kExtraLightWhite), -1);
    ExtraLightKind kind = ExtraLightKind::Parallel;
    for (const XMLElement* param = section->FirstChildElement("param"); param != nullptr;
         param = param->NextSiblingElement("param")) {
        // A type the viewer does not know keeps the kind of the param before.
        const char* type = XmlElementUtil::getString(param, "type", "PARALLEL");
        // A missing type reads as PARALLEL and so resets the kind, while an unknown text carries
        // the previous kind on. The types POINT, an unknown word and none at all give point, point
        // and parallel.
        if (std::strcmp(type, "PARALLEL") == 0)
            kind = ExtraLightKind::Parallel;
        else if (std::strcmp(type, "POINT") == 0)
            kind = ExtraLightKind::Point;
        else if (std::strcmp(type, "SPOT") == 0)
            kind = ExtraLightKind::Spot;
        if (kind == ExtraLightKind::Parallel)
            addExtraParallelLight(param, lights);
        else if (kind == ExtraLightKind::Point)
            addExtraPointLight(param, lights);
        // Spot lights add nothing: the light set keeps directional and point lights only.
    }
}

} // namespace

namespace extra_lighting {

void apply(const XMLElement* root, ambrix::RenderManager& renderer, PostEffectGlow* glow) {
    if (root == nullptr)
        return;
    if (const XMLElement* fog = root->FirstChildElement("fog"))
        applyExtraFog(fog, renderer);
    // Without a glow effect the hdr section is skipped and the other sections still apply.
    if (const XMLElement* hdr = root->FirstChildElement("hdr"); hdr != nullptr && glow != nullptr) {
        glow->setHdrThreshold(xmlFloatAttribute(hdr, "threshold", 0.85f));
        glow->setGlowAddRate(xmlFloatAttribute(hdr, "glow_add_rate", 1.0f));
    }
    // The lights are added to the renderer's own set; no step here empties it first.
    if (const XMLElement* light = root->FirstChildElement("light"))
        applyExtraLights(light, renderer.getLightSet());
    if (const XMLElement* shader = root->FirstChildElement("chara_shader"))
        renderer.setLightDirections(getVector3(shader, "light_dir", Vector3(2.0f, -1.0f, -1.0f)),
                                    getVector3(shader, "rim_light_dir", Vector3(2.56f, -2.67f, 1.0f)));
}

// Returns false when the file cannot be loaded, and then the renderer and glow are untouched. The
// elements belong to the document, so apply() has to finish before it goes out of scope.
bool load(ambrix::RenderManager& renderer, PostEffectGlow* glow) {
    ambrix::AXXMLDocument document;
    if (document.loadFile(kPath) != ambrix::AX_XML_SUCCESS)
        return false;
    apply(document.RootElement(), renderer, glow);
    return true;
}

} // namespace extra_lighting
