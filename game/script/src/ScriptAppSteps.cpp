#include "script/ScriptAppSteps.h"

#include "ambrix/file/ScriptVmHooks.h"
#include "core/AppSteps.h"
#include "field/brain/FMScriptCall.h"
#include "save/UserDataDate.h"
#include "save/UserDataEvent.h"
#include "script/ScriptCore.h"
#include "script/ScriptSaveQueries.h"

namespace nspSQ {
namespace {

// The VM's file and allocation hooks must be in place before the first VM opens, and must stay
// until the last one is closed.
bool openScriptCore() {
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

bool releaseScriptCore() {
    ScriptCore* core = ScriptCore::getInstance();
    if (core == nullptr)
        return true;
    core->close();
    delete core;
    ambrix::removeScriptVmHooks();
    return true;
}

// The field's brains and states call the game's script functions through here.
int32_t callScriptForField(const char* name, std::span<const int32_t> arguments) {
    ScriptCore* core = ScriptCore::getInstance();
    if (core == nullptr || !core->isOpen())
        return kScriptCallMissing;
    return core->callFunctionWith(name, arguments);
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
    setFieldScriptCaller(&callScriptForField);
    setAppStep(APP_STEP_OPEN_SCRIPT_CORE, &openScriptCore);
    setAppStep(APP_STEP_PRELOAD_SCRIPTS, &preloadScripts);
    setAppStep(APP_STEP_RELEASE_SCRIPT_CORE, &releaseScriptCore);
}

} // namespace nspSQ
