// The model viewer's lighting file "Saves/field/EXTRA.xml": the scattering fog, the glow, the
// ambient, directional and point lights and the character shader's two light directions of the
// viewer's own scene. The file is plain XML; every element and attribute is optional, and what it
// leaves out keeps the values the render manager set up.
#pragma once

#include <tinyxml2.h>

namespace ambrix {
class RenderManager;
}
class PostEffectGlow;

namespace extra_lighting {

inline constexpr const char* kPath = "Saves/field/EXTRA.xml";
// Metres in the file, field units in the scene.
inline constexpr float kMetres = 100.0f;

// Applies the elements under root: "fog" fills scattering record 0, "hdr" the glow (skipped
// without one), "light" the light set and "chara_shader" the two light directions. A POINT light
// whose "att2" or "range" is not above 0 is dropped: its falloff would divide by zero.
void apply(const tinyxml2::XMLElement* root, ambrix::RenderManager& renderer, PostEffectGlow* glow);

// Reads kPath ("ROOT:" relative) and applies it; false, with nothing applied, when the file
// cannot be loaded.
bool load(ambrix::RenderManager& renderer, PostEffectGlow* glow);

} // namespace extra_lighting
