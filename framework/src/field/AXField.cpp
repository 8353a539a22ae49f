// The framework field's placed objects, tint and placed lights.
#include "ambrix/field/AXField.h"

#include <cstdio>
#include <iterator>

#include "ambrix/field/AXFieldObject.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace ambrix {

std::vector<AXPointLight>& getDynamicPointLights() {
    static std::vector<AXPointLight> lights;
    return lights;
}

namespace {

// The graphics library's point-light list, which the clustered lighting reads, takes the dynamic
// point lights: opened (emptied), filled, closed. Without the render resources the list does not
// open and only the dynamic lights change.
void writePointLightList(const std::vector<std::pair<const AXFieldLight*, Vector3>>& lights) {
    if (!beginLightList())
        return;
    clearLightList();
    for (const auto& [placed, position] : lights)
        addPointLight(position, placed->light.position.w(),
                      Vector3(placed->light.color.x(), placed->light.color.y(), placed->light.color.z()),
                      placed->falloffExponent, placed->falloffFactor);
    endLightList();
}

} // namespace

void clearFieldLights() {
    std::vector<AXPointLight>().swap(getDynamicPointLights());
    writePointLightList({});
}

bool matchFieldObjectName(const char* pattern, const char* name) {
    if (pattern == nullptr || name == nullptr)
        return false;
    // Greedy match with one remembered star: linear in practice, no recursion.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

void AXField::findObjects(const char* pattern, std::vector<AXFieldObject*>& out) const {
    const std::vector<AXFieldObject*>& objects = m_stageObjects.getObjects();
    const std::vector<std::string>& names = m_stageObjects.getNames();
    for (size_t i = 0; i < objects.size(); ++i)
        if (matchFieldObjectName(pattern, names[i].c_str()))
            out.push_back(objects[i]);
}

void AXField::findObjectsByKey(int32_t key, std::vector<AXFieldObject*>& out) const {
    if (key == -1)
        return;
    for (AXFieldObject* object : m_stageObjects.getObjects())
        if (object->getIdKey() == key)
            out.push_back(object);
}

void AXField::setColor(const Vector4& color) {
    m_color = color;
    m_stageObjects.setColor(color);
    if (auto* shader = dynamic_cast<vxgl::CShader*>(m_terrainShader))
        shader->setParameterByName(kColorParameter, vxgl::PARAM_TYPE_FLOAT4, 1, m_color.raw());
}

void applyFieldLights(const AXResourceLight* resource, int32_t selection, const Vector3& origin) {
    if (resource == nullptr) {
        clearFieldLights();
        return;
    }
    std::vector<AXPointLight>& lights = getDynamicPointLights();
    lights.clear();
    std::vector<std::pair<const AXFieldLight*, Vector3>> listed;
    for (const AXFieldLight& placed : resource->lights) {
        if (lights.size() >= AXResourceLight::kMaxDynamicLights)
            break;
        // Selection 0 takes the lights of filter 0 or 1, selection 1 those of 0 or 2 (a filter of
        // another value shines under neither); any other selection takes every light.
        if ((selection == 0 && placed.timeFilter != 0 && placed.timeFilter != 1) ||
            (selection == 1 && placed.timeFilter != 0 && placed.timeFilter != 2))
            continue;
        AXPointLight light = placed.light;
        light.position = Vector4(light.position.x() + origin.getX(), light.position.y() + origin.getY(),
                                 light.position.z() + origin.getZ(), light.position.w());
        lights.push_back(light);
        listed.emplace_back(&placed, Vector3(light.position.x(), light.position.y(), light.position.z()));
    }
    writePointLightList(listed);
}

} // namespace ambrix
