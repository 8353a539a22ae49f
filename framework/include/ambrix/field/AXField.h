// The framework field of a loaded map as the game's field reads it so far: the effect objects
// its scene places, in scene order. Loading a map's scene fills the list.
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
    std::vector<AXFieldEffectObject>& getEffectObjects() { return m_effectObjects; }
    const std::vector<AXFieldEffectObject>& getEffectObjects() const { return m_effectObjects; }

private:
    std::vector<AXFieldEffectObject> m_effectObjects;
};

} // namespace ambrix
