// Battles started from the field.
#include "field/battle/FMBattleStart.h"

#include "battle/flow/setup/BtlSetupData.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/EventCheck.h"
#include "field/battle/BattleSetupFactory.h"
#include "field/battle/EncountTable.h"
#include "field/data/FMDataInformation.h"
#include "field/mode/FMModeLink.h"
#include "field/sky/FMSkyIds.h"
#include "field/sky/FMSkyManager.h"
#include "field/states/FMIState.h"
#include "field/world/FMWorldFacts.h"

// Starts battles from the field and finds the events that follow them. startFieldBattle()
// assembles a set-up from the encounter row, the first strike, the sky and the area, then pushes
// the battle mode. Afterwards the request functions turn the row into its event key, search the
// trigger group for the outcome and pass a found event to the mode link. Missing links or events
// end these requests quietly.
bool startFieldBattle(int32_t encountRow, int32_t firstStrikeKind, BtlReturn* result) {
    const FMModeLink* mode = FMModeLink::get();
    if (mode == nullptr || mode->pushBattle == nullptr)
        return false;
    const FMAreaRecord* area = nullptr;
    // The area is optional: without it the battle still starts, on the stage the set-up already
    // has.
    if (const FMDataInformation* info = FMDataInformation::getInstance())
        area = info->getAreaInfo(getCurrentFieldMapId());
    BtlSetupData* setup = createBattleSetup(encountRow);
    if (setup == nullptr)
        return false;
    setup->setAdvantageSide(firstStrikeKind);
    // The battle's sky is the one in force on the field (an event may have set it apart from the
    // calendar's); without a sky chosen yet, the one the calendar asks for.
    const FMSkyManager* sky = FMSkyManager::getInstance();
    setup->setStageVariant(sky != nullptr && sky->getSkyId() >= 0 ? sky->getSkyId() : pickSkyId());
    // The area record's battle field; -1 keeps the set-up's own.
    if (area != nullptr && area->number2 != -1)
        setup->setStageId(area->number2);
    GAMEMODE_CREATE_DATA data;
    data.setBattle(setup, result, true, true, true);
    // When the push is refused, nobody else takes the set-up, so it is destroyed here to avoid a
    // leak.
    if (!mode->pushBattle(data)) {
        destroyGameObject(setup);
        return false;
    }
    return true;
}

int32_t encountEventKey(int32_t encountRow) {
    const EncountRecord* row = getEncountRecord(encountRow);
    // Column 0 holds the key. A row out of range gives -1, which findBattleTriggerEvent() answers
    // with -1 without running a check.
    return row != nullptr ? (*row)[0] : -1;
}

int32_t findBattleTriggerEvent(int32_t group, int32_t key) {
    if (key == -1)
        return -1;
    return askEventCheck(EventCheckQuery(group, {key}), true).eventIndex;
}

void requestBattleTriggerEvent(FMIState& state, int32_t eventId) {
    if (eventId < 0)
        return;
    // The state remembers the event even when no mode link is there to receive the request.
    state.rememberEvent(eventId, false);
    if (const FMModeLink* mode = FMModeLink::get(); mode != nullptr && mode->askEvent != nullptr)
        mode->askEvent(eventId);
}

void requestLoseOrDrawEvent(FMIState& state, int32_t battleResult, int32_t encountRow) {
    const int32_t key = encountEventKey(encountRow);
    int32_t eventId = -1;
    // Only results 2 and 3 have a trigger group here; any other leaves the id at -1, and the
    // request below does nothing.
    if (battleResult == 2)
        eventId = findBattleTriggerEvent(EVENT_CHECK_TRIGGER_GROUP_BATTLE_LOSE, key);
    else if (battleResult == 3)
        eventId = findBattleTriggerEvent(EVENT_CHECK_TRIGGER_GROUP_BATTLE_DRAW, key);
    requestBattleTriggerEvent(state, eventId);
}

void requestKillEvent(FMIState& state, int32_t encountRow) {
    const int32_t key = encountEventKey(encountRow);
    int32_t eventId = findBattleTriggerEvent(EVENT_CHECK_TRIGGER_GROUP_ENEMY_KILL, key);
    // The field enemy group is a fallback, searched only when the kill group has no event for this
    // key, so at most one event is requested.
    if (eventId < 0)
        eventId = findBattleTriggerEvent(EVENT_CHECK_TRIGGER_GROUP_FIELD_ENEMY, key);
    requestBattleTriggerEvent(state, eventId);
}

void requestFieldRepeat() {
    if (const FMModeLink* mode = FMModeLink::get(); mode != nullptr && mode->askRepeat != nullptr)
        mode->askRepeat();
}
