// The loaded post-effect pack: its packages by name, sorted byte-wise so a name is found by
// bisection. The pack is a framework container of post-effect packages (one per entry, named
// like "PostEffectBase.vps") loaded during the application's resource loading. Game thread only.
#pragma once

#include <string>
#include <vector>

namespace vxgl {
class CPostEffect;
}

namespace ambrix {

inline constexpr const char* kPostEffectPackPath = "PostEffect/pe_pack.ambrix.gz";

struct PostEffectPackEntry {
    std::string name;
    vxgl::CPostEffect* package = nullptr;
};

// Takes the pack's entries (sorted here; the packages stay the caller's). An empty list unloads.
void setPostEffectPack(std::vector<PostEffectPackEntry> entries);
// The package of that name, or null.
vxgl::CPostEffect* findPostEffectInPack(const char* name);
// Whether the loaded pack has an entry of that name (its package may not have been readable).
bool hasPostEffectPackEntry(const char* name);

// Loads the pack container and waits until it settles; the entries replace the pack and the
// handle replaces the one held. False when the container does not load.
bool loadPostEffectPack(const char* path);
// Empties the pack and releases the held container.
void releasePostEffectPack();

} // namespace ambrix
