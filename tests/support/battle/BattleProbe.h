// What the battle tests read of the battle's private state and the game never asks: the help
// offers in slot order, a reaction template's delay, whether the result screen's in-animation
// plays, the live commentary's HUD part, a stage light's base position and the party effects'
// handles.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/flow/GameModeBattle.h"
#include "battle/model/BtlHelpMgr.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/hud/BtlHudDamage.h"
#include "battle/presentation/hud/BtlHudLive.h"
#include "battle/presentation/hud/BtlHudResult.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/presentation/stage/BtlField.h"

struct BattleProbe {
    static std::vector<BtlHelpRequest> offers(const BtlHelpMgr& help) {
        std::vector<BtlHelpRequest> offers;
        for (int32_t slot = 0; slot < BtlHelpMgr::kSlots; ++slot)
            if (const BtlHelpRequest* entry = help.getEntry(slot))
                offers.push_back(*entry);
        return offers;
    }
    // -1 outside the templates, and once the delay has run out and the reaction played.
    static float reactionDelay(const BtlHudDamage& damage, int32_t d) {
        return d >= 0 && d < int32_t(damage.m_reactionDelays.size()) ? damage.m_reactionDelays[size_t(d)] : -1.0f;
    }
    static bool isResultInPlaying(const BtlHudResult& result) { return btlhud::isPlaying(result.m_resultIn); }
    static BtlHud* liveHud(const BtlLiveMgr& live) { return live.m_hud; }
    // Colour triple i (0 .. 2) of the environment as the sky left it; false outside 0..2 and before
    // a sky was applied.
    static bool lightBase(const BtlField& field, int32_t i, Vector3& out) {
        if (i < 0 || i >= 3 || !field.m_hasLightBase[i])
            return false;
        out = field.m_lightBase[i];
        return true;
    }
    // -1 outside the table.
    static int32_t partyEffectHandle(const GameModeBattle& battle, int32_t row, int32_t column) {
        if (row < 0 || row >= BtlPartyEffects::kRows || column < 0 || column >= BtlPartyEffects::kColumns)
            return -1;
        return battle.m_partyEffects.m_handles[row][column];
    }
};
