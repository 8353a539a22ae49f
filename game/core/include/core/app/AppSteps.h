// The application's start-up, loading and shut-down reach into nearly every subsystem: fonts, UI
// styles, scripts, layouts, effects, events, save sections, sound. Each of those installs its part
// here as a step function; the application runs the steps at their fixed places and records which
// ran, and a step whose subsystem has not installed it is passed over (and recorded as such).
// A subsystem's library offers one function that installs its steps; the executable calls those
// before the framework starts.
#pragma once

#include <cstdint>

enum AppStep : int32_t {
    // TernApp::initialize, in its order.
    APP_STEP_RESET_FIELD_TRANSITION,
    APP_STEP_CREATE_CHARA_LISTS,
    APP_STEP_CREATE_FIELD_MAP_LISTS,
    APP_STEP_CREATE_FIELD_DATA,
    APP_STEP_CREATE_FONT_MANAGER,
    APP_STEP_CREATE_UI_STYLES,
    APP_STEP_CREATE_UI_DATABASE,
    APP_STEP_OPEN_SCRIPT_CORE,
    APP_STEP_CREATE_BUTTON_HELP,
    APP_STEP_CREATE_LAYOUT_SYSTEM,
    // TernApp::loadResources, in its order.
    APP_STEP_BIND_PLATFORM_ACHIEVEMENTS,
    APP_STEP_CREATE_UTILITY_SHADERS,
    APP_STEP_INIT_LAYOUT_SYSTEM,
    APP_STEP_LOAD_EFFECT_PACK_LIST,
    APP_STEP_LOAD_POST_EFFECT_PACKAGE,
    APP_STEP_LOAD_FIELD_DATA,
    APP_STEP_FINISH_DATA_LOAD_QUEUE,
    APP_STEP_RESET_GAME_SECTIONS,
    APP_STEP_LOAD_FONTS,
    APP_STEP_LOAD_SOUND_TABLES,
    APP_STEP_CREATE_SKIN_CLOTH,
    APP_STEP_LOAD_UI_STYLES,
    APP_STEP_LOAD_SHARED_TEXTURES,
    APP_STEP_RELOAD_POST_EFFECT_PACKAGE,
    APP_STEP_LOAD_BUTTON_ICONS,
    APP_STEP_LOAD_BUTTON_HELP,
    APP_STEP_LOAD_SHARED_MODELS,
    APP_STEP_DEACTIVATE_EVENT_CHARA_LIST,
    APP_STEP_LOAD_CAMERA_QUAKE,
    APP_STEP_LOAD_BALLOON_SELECT,
    APP_STEP_LOAD_EVENT_DATA,
    APP_STEP_PRELOAD_SCRIPTS,
    APP_STEP_RESET_PARTY,
    APP_STEP_CREATE_ACHIEVEMENT_MANAGER,
    APP_STEP_CREATE_MUSIC_LIST,
    APP_STEP_CREATE_DLC_BGM,
    // TernApp::finalize, in its order; each tolerates what was never created.
    APP_STEP_RELEASE_MUSIC_LIST,
    APP_STEP_RELEASE_UTILITY_SHADERS,
    APP_STEP_RELEASE_DLC_BGM,
    APP_STEP_RELEASE_EVENT_DATA,
    APP_STEP_RELEASE_CAMERA_QUAKE,
    APP_STEP_RELEASE_BUTTON_HELP,
    APP_STEP_RELEASE_BUTTON_ICONS,
    APP_STEP_RELEASE_LAYOUT_SYSTEM,
    APP_STEP_RELEASE_MISSIONS_AND_ACHIEVEMENTS,
    APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT,
    APP_STEP_RELEASE_CAPTION,
    APP_STEP_RELEASE_CHARA_LISTS,
    APP_STEP_RELEASE_FIELD_TRANSITION,
    APP_STEP_RELEASE_SCRIPT_CORE,
    APP_STEP_RELEASE_DATA_TABLES,
    APP_STEP_RELEASE_FIELD_DATA,
    APP_STEP_RELEASE_POST_EFFECT_PACKAGE,
    APP_STEP_RELEASE_EFFECT_PACKAGES,
    APP_STEP_RELEASE_UI_AND_FONTS,
    APP_STEP_RELEASE_PLATFORM_ACHIEVEMENTS,
    APP_STEP_RELEASE_SAVE_LISTS,
    APP_STEP_COUNT,
};

// A step's work; false when it failed. The loading steps poll the framework's quit request
// themselves where they run long.
using AppStepFunction = bool (*)();

// Installs (null: removes) a step's function. Steps are installed before the application starts.
void setAppStep(AppStep step, AppStepFunction function);
AppStepFunction getAppStep(AppStep step);
// The step's name as the application's log and run record show it.
const char* getAppStepName(AppStep step);

// What became of a step when the application reached it.
enum AppStepOutcome : int32_t {
    APP_STEP_NOT_REACHED = 0,
    APP_STEP_DONE = 1,
    APP_STEP_FAILED = 2,
    APP_STEP_NOT_INSTALLED = 3,
    // The step gave up because the game was closing: cut short, not failed.
    APP_STEP_ABANDONED = 4,
};

// Runs the step when it is installed and answers its outcome.
AppStepOutcome runAppStep(AppStep step);

// Work a subsystem above the application does once per frame on the game thread (in the
// application's animate, unless a quit is requested), in this order.
enum AppFrameStep : int32_t {
    APP_FRAME_STEP_MUSIC_LIST,
    APP_FRAME_STEP_COUNT,
};
using AppFrameFunction = void (*)(float dt);
// Installs (null: removes) a frame step's function.
void setAppFrameStep(AppFrameStep step, AppFrameFunction function);
// Runs the installed frame steps in order.
void runAppFrameSteps(float dt);
