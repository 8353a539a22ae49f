#include "script/ScriptAppSteps.h"

#include "ambrix/file/ScriptVmHooks.h"
#include "core/AppSteps.h"
#include "field/gimmick/FMGimmickBehaviorWandAction.h"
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

// A wand hit on a gimmick plays the scripts' hit effect on the gimmick's character.
void runWandHitEffect(int32_t charaId, int32_t value) {
    if (ScriptCore* core = ScriptCore::getInstance(); core != nullptr && core->isOpen())
        core->callFunction("wandHitEffect", charaId, value);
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
    setAppStep(APP_STEP_OPEN_SCRIPT_CORE, &openScriptCore);
    setAppStep(APP_STEP_PRELOAD_SCRIPTS, &preloadScripts);
    setAppStep(APP_STEP_RELEASE_SCRIPT_CORE, &releaseScriptCore);
    FMGimmickBehaviorWandAction::setHitEffect(&runWandHitEffect);
}

} // namespace nspSQ
