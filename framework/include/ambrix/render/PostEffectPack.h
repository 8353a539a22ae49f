// The loaded post-effect package: its post effects by index and by name, each with the one
// parameter container the package makes for it (the post-effect objects of that name share it).
// The package is a framework container of post-effect packages (one per entry, named like
// "PostEffectBase.vps", standing in ascending byte order of their names, so a name is found by
// bisection over the container's own order) loaded during the application's resource loading.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxgl {
class CPostEffect;
class CPostEffectParamContainer;
} // namespace vxgl

namespace ambrix {

inline constexpr const char* kPostEffectPackPath = "PostEffect/pe_pack.ambrix.gz";

struct PostEffectPackEntry {
    std::string name;
    vxgl::CPostEffect* package = nullptr;
    // Made by the pack for each entry with a post effect and released when the pack changes.
    vxgl::CPostEffectParamContainer* parameters = nullptr;
};

// Takes entries the caller gathered (sorted here by name; the post effects stay the caller's) and
// makes their containers. An empty list unloads.
void setPostEffectPack(std::vector<PostEffectPackEntry> entries);
// The post effect of entry index, or null outside the entries or for an entry without one.
vxgl::CPostEffect* getPostEffect(int32_t index);
// The post effect of that name, found by bisection, or null.
vxgl::CPostEffect* findPostEffect(const char* name);
// The pack's container of that post effect, or null.
vxgl::CPostEffectParamContainer* findPostEffectParametersInPack(const char* name);
// What the loaded pack holds: its post effects with their techniques and passes, and the entries
// whose package could not be read.
struct PostEffectPackTotals {
    int32_t loaded = 0;
    int32_t refused = 0;
    int32_t techniques = 0;
    int32_t passes = 0;
};
PostEffectPackTotals getPostEffectPackTotals();
// Whether the loaded pack has an entry of that name (its package may not have been readable).
bool hasPostEffectPackEntry(const char* name);

// Loads the package container and waits until it settles; its entries, in the container's order,
// replace the package's, and the handle replaces (and releases) the one held. False when the
// container does not load.
bool loadPostEffectPackage(const char* path);
// Empties the package and releases the held container.
void releasePostEffectPackage();

} // namespace ambrix
