// What free movement asks the rest of the field each frame, as slots the field world holds. Each
// part of the field that answers one of these questions (the gimmick manager, the talk check, the
// encounters, the missions, the field music) fills its slot when it is set up; an empty slot
// answers "nothing to do", so free movement runs whichever parts exist.
#pragma once

#include <functional>

struct FMFreeMovementHooks {
    // The gimmick in reach checks its behaviours and may request the gimmick-execution state.
    std::function<void(float dt)> checkGimmickExec;
    // The triggers free movement asks in this order; each answers true when it requested a state
    // or otherwise took the frame over.
    std::function<bool()> isAnnihilationPending;       // the party lost the last battle
    std::function<bool()> startPendingEncounter;
    std::function<bool()> requestPendingThrowContainer;
    std::function<bool()> requestPendingShopAutoRep;
    std::function<bool()> hasPendingRequest;
    std::function<bool()> checkTalk;                   // asked only while the returned flag is clear
    std::function<bool()> selectAccessTarget;          // the gimmick the player may use
    // An enemy touching the player; with wandOnly (the post-battle grace) only a wand hit counts.
    std::function<bool(bool wandOnly)> checkEnemyContact;
    std::function<bool()> isInBattleGrace;
    std::function<void()> updateMissions;
    std::function<bool()> startPendingMissionEvent;
    // When no trigger took the frame: the field music request and the ambient sound come back.
    std::function<void()> updateBgm;
    std::function<void()> activateSound;
};
