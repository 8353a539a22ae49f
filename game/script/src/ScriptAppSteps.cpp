/*
 * Connects the script core to the application, the field and the save data by handing out function
 * pointers. Installing touches no core: the application steps create, preload and delete it later,
 * in that order. The wrappers look the core up on each call instead of keeping a pointer, so a
 * call made before opening or after release finds none and gets a fixed answer. The save queries
 * go straight to the save sections and need no core.
 */
#include "script/ScriptAppSteps.h"

#include "ambrix/file/ScriptVmHooks.h"
#include "core/app/AppSteps.h"
#include "field/brain/FMScriptCall.h"
#include "field/gimmick/FMGimmickBehaviorWandAction.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "script/ScriptCore.h"
#include "script/ScriptSaveQueries.h"

namespace nspSQ {
namespace {

// The VM's file and allocation hooks must be in place before the first VM opens, and must stay
// until the last one is closed.
bool openScriptCore() {
    // A second call creates nothing and only reports whether the existing core is open. A core
    // that failed to open therefore stays, and answers false, until the release step deletes it.
    if (ScriptCore::getInstance() != nullptr)
        return ScriptCore::getInstance()->isOpen();
    ambrix::installScriptVmHooks();
    ScriptCore* core = new ScriptCore();
    core->open();
    return core->isOpen();
}

bool preloadScripts() {
    ScriptCore* core = ScriptCore::getInstance();
    if (core == nullptr || !core->isOpen())
        return false;
    core->preloadScripts();
    return true;
}

// A wand hit on a gimmick plays the scripts' hit effect on the gimmick's character.
void runWandHitEffect(int32_t charaId, int32_t value) {
    if (ScriptCore* core = ScriptCore::getInstance(); core != nullptr && core->isOpen())
        core->callFunction("wandHitEffect", charaId, value);
}

bool releaseScriptCore() {
    ScriptCore* core = ScriptCore::getInstance();
    // Having no core counts as success, and the hooks are then left alone.
    if (core == nullptr)
        return true;
    core->close();
    delete core;
    ambrix::removeScriptVmHooks();
    return true;
}

// The field's brains and states reach the scripts through these.
ScriptCore* openCoreForField() {
    // A core that exists but is closed is treated like none, which the wrappers below turn into
    // kScriptCallMissing.
    ScriptCore* core = ScriptCore::getInstance();
    return core != nullptr && core->isOpen() ? core : nullptr;
}
int32_t callScriptForField(const char* name, std::span<const int32_t> arguments) {
    ScriptCore* core = openCoreForField();
    return core != nullptr ? core->callFunctionWith(name, arguments) : kScriptCallMissing;
}
int32_t runScriptForField(const char* name) {
    ScriptCore* core = openCoreForField();
    return core != nullptr ? core->runScript(name) : kScriptCallMissing;
}
int32_t loadScriptForField(const char* name) {
    ScriptCore* core = openCoreForField();
    // keepLoaded is false, so releaseTransientForField can drop these scripts again; rerunOnReload
    // is true.
    return core != nullptr ? core->loadScript(name, false, true) : kScriptCallMissing;
}

void releaseTransientForField() {
    if (ScriptCore* core = openCoreForField()) {
        // Releasing first gives up the cached closures, so the collector can then free reference
        // cycles that only they kept reachable.
        core->releaseTransient();
        core->collectGarbage();
    }
}

} // namespace

void installScriptSaveQueries() {
    ScriptSaveQueries queries;
    queries.isEventExecuted = &UserDataEvent::isExecuted;
    queries.getEventFlagValue = &UserDataEvent::getFlagValue;
    queries.getTimeCategory = &UserDataDate::getTimeCategory;
    setScriptSaveQueries(queries);
}

void installScriptAppSteps() {
    installScriptSaveQueries();
    setFieldScriptHost(
        FMScriptHost{&callScriptForField, &runScriptForField, &loadScriptForField, &releaseTransientForField});
    setAppStep(APP_STEP_OPEN_SCRIPT_CORE, &openScriptCore);
    setAppStep(APP_STEP_PRELOAD_SCRIPTS, &preloadScripts);
    setAppStep(APP_STEP_RELEASE_SCRIPT_CORE, &releaseScriptCore);
    FMGimmickBehaviorWandAction::setHitEffect(&runWandHitEffect);
}

} // namespace nspSQ
