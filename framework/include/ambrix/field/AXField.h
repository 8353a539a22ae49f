// The framework field of a loaded map as the game's field reads it so far: the effect objects
// its scene places, in scene order, and the collision meshes of its main container. Loading a
// map's scene fills them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

namespace ambrix {

// An effect placed in the field's scene; its name tells the game which kind of effect it is.
struct AXFieldEffectObject {
    bool enabled = true;
    int32_t effectNumber = -1;
    Vector3 rotation{0.0f};
    Vector3 scale{1.0f};
    std::string name;
    Vector3 position{0.0f};
};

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

private:
    std::vector<AXFieldEffectObject> m_effectObjects;
    std::vector<uint8_t> m_collisionMeshes[2];
    bool m_loaded = false;
};

} // namespace ambrix
