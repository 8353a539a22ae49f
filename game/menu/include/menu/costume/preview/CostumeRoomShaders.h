// What the costume preview changes on the process's shaders while it lives: the dressing room's
// textures and the render manager's lighting block on the physically based shaders, the effect
// shader's HDR range, and the light-propagation volume, which the dressing room does without.
// The preview puts the textures on at its set-up and takes them off again when it goes; the
// field gives its own back afterwards.
#pragma once

#include <cstdint>

namespace ambrix {
class AXFieldPatternMap;
} // namespace ambrix

namespace vxgl {
class CPhysicallyBasedShaderParameter;
class CResource;
} // namespace vxgl

namespace costume {

// Texture sets (their first texture is bound) and the lighting block; any may be null.
struct RoomShaderTextures {
    vxgl::CResource* diffuse = nullptr;
    vxgl::CResource* specular = nullptr;
    vxgl::CResource* white = nullptr;
    vxgl::CPhysicallyBasedShaderParameter* lighting = nullptr;
};

// Every loaded physically based shader of the shader table's model and deferred rows, then the
// six deferred shaders the framework draws its passes with, gets the diffuse texture as its
// ambient specular map, the specular texture as environment map 0 at full weight and the
// lighting block; a listed shader that samples a pattern ("PatternMap") also gets the white
// texture as its pattern and is handed to patternShaders (when given) so the preview's pattern
// projector drives it. Answers the number of shaders of the table's rows that took the textures.
int32_t bindRoomShaders(const RoomShaderTextures& textures, ambrix::AXFieldPatternMap* patternShaders);
// The same shaders lose the three (and the pattern where they sample one).
void clearRoomShaders();

// Sets the effect shader's ("G1E") "HdrRangeInv"; false when the shader or the value is missing.
bool setEffectShaderHdrRangeInv(float value);

// Switches the process's light-propagation volume to its plain mode without a volume texture:
// the dressing room has no volume of its own, and the field's must not light it.
void clearLightPropagationVolume();

} // namespace costume
