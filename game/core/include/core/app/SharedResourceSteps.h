// The resources the loading sequence reads for every screen and holds until shut-down: the shared
// textures once the fonts and UI styles are in (the feed, no-image and white pictures of the menus
// and the shader textures the field's materials fall back on), and the shared models and motion
// once the system data has been read (the item stand-in, the battle cursor and its motion, the
// target floor mark).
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

// The models in the order they load, then the motion, relative to RES:.
inline constexpr const char* kSharedModelPaths[] = {
    "Obj/E3D_COMMON_ITEM_DUMMY_01/E3D_COMMON_ITEM_DUMMY_01_MODEL.ambrix.gz",
    "Obj/B_CURSOR/B_CURSOR_MODEL.ambrix.gz",
    "Obj/xEF_TGT_C00_FLOOR/xEF_TGT_C00_FLOOR.ambrix.gz",
};
inline constexpr const char* kSharedMotionPath = "Obj/B_CURSOR/B_CURSOR_BASE_MOTION1.ambrix.gz";

// Install the loading steps: each resource is requested and waited for until settled, one after
// another; a step fails when one could not be read, and the ones after it are still read. The
// handles are held until released, so later requests of the same files find them loaded.
void installSharedTextureStep();
void installSharedModelStep();
// Let go of the held resources; nothing when none were loaded.
void releaseSharedTextures();
void releaseSharedModels();
// How many of the resources are held and loaded (the models' count includes the motion).
int32_t getLoadedSharedTextureCount();
int32_t getLoadedSharedModelCount();
