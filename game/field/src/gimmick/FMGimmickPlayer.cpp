// The player as gimmicks see it.
#include "field/gimmick/FMGimmickPlayer.h"

#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"

namespace {

const FMGimmickPlayerQueries g_defaultPlayerQueries;
const FMGimmickPlayerQueries* g_playerQueries = &g_defaultPlayerQueries;

} // namespace

Vector3 FMGimmickPlayerQueries::getWandHitPoint(const FMICharacter& player) const { return player.getPosition(); }

float FMGimmickPlayerQueries::getAccessRadius(const FMICharacter& player) const { return player.getRadius(); }

namespace FMGimmickPlayer {

void setQueries(const FMGimmickPlayerQueries* queries) {
    g_playerQueries = queries != nullptr ? queries : &g_defaultPlayerQueries;
}

const FMGimmickPlayerQueries& queries() { return *g_playerQueries; }

FMICharacter* get() { return FMGlobal::getPlayer(); }

bool isInWandHitWindow(const FMICharacter& player) {
    if (g_playerQueries->getSubState(player) != 1)
        return false;
    const float progress = g_playerQueries->getWandProgress(player);
    return progress >= kWandHitStart && progress <= kWandHitEnd;
}

} // namespace FMGimmickPlayer
