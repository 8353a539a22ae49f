// The framework field of a loaded map as the game's field reads it so far: the effect objects
// its scene places, in scene order; the placed objects, by name; the tint of the field; the
// resource of its placed lights, from which the dynamic point lights of the day or the night are
// made; and the collision meshes of its main container. Loading a map's scene fills them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/Model/AXLightSet.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

class AXFieldObject;

// An effect placed in the field's scene; its name tells the game which kind of effect it is.
struct AXFieldEffectObject {
    bool enabled = true;
    int32_t effectNumber = -1;
    Vector3 rotation{0.0f};
    Vector3 scale{1.0f};
    std::string name;
    Vector3 position{0.0f};
};

// One light the field's scene places, and the variant (0 day, 1 night) it belongs to.
struct AXFieldLight {
    int32_t variant = 0;
    AXPointLight light;
};

// The placed lights of a field.
struct AXFieldLightResource {
    std::vector<AXFieldLight> lights;
};

// The framework's dynamic point lights: the placed lights of the current variant. Game thread.
std::vector<AXPointLight>& getDynamicPointLights();

// Whether a placed object's name matches a pattern: '*' stands for any run of characters, '?'
// for one; everything else must match exactly.
bool matchFieldObjectName(const char* pattern, const char* name);

class AXField {
public:
    // The main container's sections of the two collision meshes.
    static constexpr uint32_t kCollisionMeshSections[2] = {5, 7};

    // Reads the map's main container "RES:Field/<name>/<name>.ambrix.gz" as far as the field
    // needs it so far: the bytes of its two collision meshes. False, with nothing kept, when the
    // map has no such container or it cannot be unpacked; a container without a mesh section
    // keeps that mesh empty.
    bool load(const char* name);
    // The collision file of mesh 0 or 1; empty when the container has none.
    const std::vector<uint8_t>& getCollisionMesh(uint32_t slot) const;
    bool isLoaded() const { return m_loaded; }

    std::vector<AXFieldEffectObject>& getEffectObjects() { return m_effectObjects; }
    const std::vector<AXFieldEffectObject>& getEffectObjects() const { return m_effectObjects; }

    // A placed object and its name; the field does not own it.
    void addObject(AXFieldObject* object, const std::string& name);
    const std::vector<AXFieldObject*>& getObjects() const { return m_objects; }
    // The placed objects whose names match the pattern, appended to out in scene order.
    void findObjects(const char* pattern, std::vector<AXFieldObject*>& out) const;
    // The placed objects registered under an id key (AXFieldObject::getIdKey), appended to out in
    // scene order; a key of -1 names none.
    void findObjectsByKey(int32_t key, std::vector<AXFieldObject*>& out) const;

    // Tints the field: every placed object takes the colour (the terrain shader, when the field
    // has terrain, takes it as "cvColor").
    void setColor(const Vector4& color);
    const Vector4& getColor() const { return m_color; }

    // The night lighting (0 day, 1 night): a new target keeps the current value as the previous one
    // for the shaders to blend from.
    void setNightLightingTarget(float target) {
        m_nightPrevious = m_nightCurrent;
        m_nightTarget = target;
    }
    float getNightLightingTarget() const { return m_nightTarget; }
    float getNightLightingPrevious() const { return m_nightPrevious; }

    // The placed-light resource (not owned), null when the scene has none.
    void setLightResource(const AXFieldLightResource* resource) { m_lightResource = resource; }
    const AXFieldLightResource* getLightResource() const { return m_lightResource; }
    // Rebuilds the dynamic point lights from the resource's lights of the variant, moved by offset.
    static void applyLights(const AXFieldLightResource* resource, int32_t variant, const Vector3& offset);

private:
    std::vector<AXFieldEffectObject> m_effectObjects;
    std::vector<AXFieldObject*> m_objects;
    std::vector<std::string> m_objectNames;
    Vector4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_nightPrevious = 0.0f;
    float m_nightCurrent = 0.0f;
    float m_nightTarget = 0.0f;
    const AXFieldLightResource* m_lightResource = nullptr;
    std::vector<uint8_t> m_collisionMeshes[2];
    bool m_loaded = false;
};

} // namespace ambrix
