// The step table of the application.
#include "core/app/AppSteps.h"

#include <atomic>

namespace {

// Static storage leaves every slot null, which means not installed. Being atomic, a slot can be
// set on one thread and read on another without a data race.
std::atomic<AppStepFunction> g_steps[APP_STEP_COUNT];
std::atomic<AppFrameFunction> g_frameSteps[APP_FRAME_STEP_COUNT];

// Indexed by AppStep, so the names must follow the enum's order. A surplus name does not compile,
// but a missing one leaves a null at the end of the array.
const char* const kStepNames[APP_STEP_COUNT] = {
    "reset field transition",
    "create event character lists",
    "create field-map save lists",
    "create field data tables",
    "create font manager",
    "create UI styles",
    "create UI database",
    "open script core",
    "create button help",
    "create layout system",
    "bind platform achievements",
    "create utility shaders",
    "initialise layout system",
    "load effect pack list",
    "load post-effect package",
    "load field data tables",
    "finish data-load queue",
    "reset game sections",
    "load fonts",
    "load sound tables",
    "create skin-cloth extension",
    "load UI styles",
    "load shared textures",
    "reload post-effect package",
    "load button icons",
    "load button help",
    "load shared models",
    "deactivate event character list 3",
    "load camera quake",
    "load balloon select",
    "load event data",
    "preload scripts",
    "reset party",
    "create achievement manager",
    "create music list",
    "create downloadable music",
    "release music list",
    "release utility shaders",
    "release downloadable music",
    "release event data",
    "release camera quake",
    "release button help",
    "release button icons",
    "release layout system",
    "release missions and achievements",
    "release event runner and reinforcement",
    "release caption",
    "release event character lists",
    "release field transition",
    "release script core",
    "release data tables",
    "release field data tables",
    "release post-effect package",
    "release effect packages",
    "release UI and fonts",
    "release platform achievements",
    "release save lists",
};

// Rejects negative values and APP_STEP_COUNT itself, so the three users of the tables below cannot
// index outside them.
bool isStep(AppStep step) { return step >= 0 && step < APP_STEP_COUNT; }

} // namespace

// Installing again replaces the earlier function, and null removes it; a step out of range is
// ignored.
void setAppStep(AppStep step, AppStepFunction function) {
    if (isStep(step))
        g_steps[step].store(function);
}

AppStepFunction getAppStep(AppStep step) { return isStep(step) ? g_steps[step].load() : nullptr; }

void setAppFrameStep(AppFrameStep step, AppFrameFunction function) {
    if (step >= 0 && step < APP_FRAME_STEP_COUNT)
        g_frameSteps[step].store(function);
}

// Runs the installed functions in index order. Each slot is loaded once into a local, so a change
// from another thread cannot turn it null between the test and the call.
void runAppFrameSteps(float dt) {
    for (auto& step : g_frameSteps)
        if (const AppFrameFunction function = step.load())
            function(dt);
}

// Returns a readable text for a step out of range as well, so it can go straight into a log line.
const char* getAppStepName(AppStep step) { return isStep(step) ? kStepNames[step] : "unknown step"; }

// Keeps a step nobody installed apart from one that ran and returned false. A step out of range
// also counts as not installed, since getAppStep gives null for it.
AppStepOutcome runAppStep(AppStep step) {
    const AppStepFunction function = getAppStep(step);
    if (function == nullptr)
        return APP_STEP_NOT_INSTALLED;
    return function() ? APP_STEP_DONE : APP_STEP_FAILED;
}
