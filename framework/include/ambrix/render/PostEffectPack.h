// The loaded post-effect pack: its packages by name, sorted byte-wise so a name is found by
// bisection. Game thread only.
#pragma once

#include <string>
#include <vector>

namespace vxgl {
class CPostEffect;
}

namespace ambrix {

struct PostEffectPackEntry {
    std::string name;
    vxgl::CPostEffect* package = nullptr;
};

// Takes the pack's entries (sorted here; the packages stay the caller's). An empty list unloads.
void setPostEffectPack(std::vector<PostEffectPackEntry> entries);
// The package of that name, or null.
vxgl::CPostEffect* findPostEffectInPack(const char* name);

} // namespace ambrix
