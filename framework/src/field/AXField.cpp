// The framework field's placed objects, tint and placed lights, and its map load: the main
// container's collision meshes.
#include "ambrix/field/AXField.h"

#include <cstdio>
#include <iterator>

#include "ambrix/field/AXFieldObject.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/resource/ContainerFiles.h"

namespace ambrix {

std::vector<AXPointLight>& getDynamicPointLights() {
    static std::vector<AXPointLight> lights;
    return lights;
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

void AXField::addObject(AXFieldObject* object, const std::string& name) {
    if (object == nullptr)
        return;
    m_objects.push_back(object);
    m_objectNames.push_back(name);
}

void AXField::findObjects(const char* pattern, std::vector<AXFieldObject*>& out) const {
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (matchFieldObjectName(pattern, m_objectNames[i].c_str()))
            out.push_back(m_objects[i]);
}

void AXField::findObjectsByKey(int32_t key, std::vector<AXFieldObject*>& out) const {
    if (key == -1)
        return;
    for (AXFieldObject* object : m_objects)
        if (object != nullptr && object->getIdKey() == key)
            out.push_back(object);
}

void AXField::setColor(const Vector4& color) {
    m_color = color;
    for (AXFieldObject* object : m_objects)
        object->setColor(color);
}

void AXField::applyLights(const AXFieldLightResource* resource, int32_t variant, const Vector3& offset) {
    std::vector<AXPointLight>& lights = getDynamicPointLights();
    lights.clear();
    if (resource == nullptr)
        return;
    for (const AXFieldLight& placed : resource->lights) {
        if (placed.variant != variant)
            continue;
        AXPointLight light = placed.light;
        light.position = Vector4(light.position.x() + offset.getX(), light.position.y() + offset.getY(),
                                 light.position.z() + offset.getZ(), light.position.w());
        lights.push_back(light);
    }
}

namespace {

constexpr size_t kFieldPathBytes = 256;
const std::vector<uint8_t> kNoFieldMesh;

} // namespace

bool AXField::load(const char* name) {
    for (std::vector<uint8_t>& mesh : m_collisionMeshes)
        mesh.clear();
    m_loaded = false;
    if (name == nullptr || name[0] == '\0')
        return false;
    char path[kFieldPathBytes];
    const int length = std::snprintf(path, sizeof path, "RES:Field/%s/%s.ambrix.gz", name, name);
    if (length < 0 || size_t(length) >= sizeof path)
        return false;
    // Most maps of a data set may lack a container: a missing one is not worth a message.
    AXBufferedFileInputStreamMemory file;
    if (!file.open(path))
        return false;
    std::vector<UnpackedSection> sections;
    const bool unpacked = unpackContainer(file.getData(), file.getSize(), true, sections);
    file.close();
    if (!unpacked)
        return false;
    for (UnpackedSection& section : sections)
        for (size_t slot = 0; slot < std::size(kCollisionMeshSections); ++slot)
            if (section.index == kCollisionMeshSections[slot])
                m_collisionMeshes[slot] = std::move(section.data);
    m_loaded = true;
    return true;
}

const std::vector<uint8_t>& AXField::getCollisionMesh(uint32_t slot) const {
    return slot < std::size(m_collisionMeshes) ? m_collisionMeshes[slot] : kNoFieldMesh;
}

} // namespace ambrix
