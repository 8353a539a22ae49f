// The textures the loading sequence reads for every screen once the fonts and UI styles are in:
// the feed, no-image and white pictures of the menus and the shader textures the field's
// materials fall back on.
#pragma once

#include <cstdint>

// The textures in the order they load, relative to RES:.
inline constexpr const char* kSharedTexturePaths[] = {
    "ui/sys_feed.g1t",
    "ui/sys_no_image.g1t",
    "ui/sys_white.g1t",
    "Shader/texture/lm_dummy_white.g1t",
    "Shader/texture/StreamWater.g1t",
    "Shader/texture/wave.g1t",
};

// Installs the loading step: each texture is requested and waited for until settled, one after
// another; the step fails when one could not be read. The handles are held until shut-down, so
// later requests of the same files find them loaded.
void installSharedTextureStep();
// Lets go of the held textures; nothing when none were loaded.
void releaseSharedTextures();
// How many of the textures are held and loaded.
int32_t getLoadedSharedTextureCount();
