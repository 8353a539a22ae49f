// What the battles of a run did, for the run summary the executable prints: actions begun, hits
// dealt, skill effect files found or replaced by the fallback, monsters defeated by hits, the
// party's HP after the last hit, how the last battle ended, and what its HUD loaded and showed. Plain
// counters, touched on the game thread only, kept outside the heaps so that they outlive the battle.
#pragma once

#include <cstddef>
#include <cstdint>

class BtlRunStats {
public:
    static void countAction() { ++s_actions; }
    static void countHit() { ++s_hits; }
    static void countEffectFile(bool found) { ++(found ? s_filesFound : s_filesFellBack); }
    // The last battle reached its close with the return record's result and its treasure.
    static void noteOutcome(int32_t result, int32_t treasureItems) {
        s_ended = true;
        s_result = result;
        s_treasureItems = treasureItems;
    }
    static bool hasOutcome() { return s_ended; }
    static int32_t getOutcome() { return s_result; }
    static int32_t getTreasureItems() { return s_treasureItems; }
    static int32_t getActions() { return s_actions; }
    static int32_t getHits() { return s_hits; }
    static int32_t getFilesFound() { return s_filesFound; }
    static int32_t getFilesFellBack() { return s_filesFellBack; }
    static void countMonsterDefeated() { ++s_monstersDefeated; }
    static int32_t getMonstersDefeated() { return s_monstersDefeated; }
    static constexpr int32_t kPartySlots = 3;
    // The HP of the party member in slot 0 .. 2 (-1: none in that slot).
    static void setPartyHp(int32_t slot, int32_t hp) {
        if (slot >= 0 && slot < kPartySlots)
            s_partyHp[slot] = hp;
    }
    static int32_t getPartyHp(int32_t slot) { return slot >= 0 && slot < kPartySlots ? s_partyHp[slot] : -1; }
    // The HUD of the last battle: layouts that loaded and parts made, and damage numbers that got a
    // pane.
    static void noteHud(int32_t layoutsLoaded, int32_t parts) {
        s_hudLayouts = layoutsLoaded;
        s_hudParts = parts;
    }
    static bool hasHud() { return s_hudParts >= 0; }
    static int32_t getHudLayouts() { return s_hudLayouts; }
    static int32_t getHudParts() { return s_hudParts; }
    static void countDamageNumberShown() { ++s_damageNumbersShown; }
    static int32_t getDamageNumbersShown() { return s_damageNumbersShown; }
    // The first number a damage number pane showed: its text (as ASCII, cut to fit), the pane's
    // name and size.
    static void noteFirstDamageNumber(const char16_t* text, const char* pane, int32_t width, int32_t height) {
        if (s_firstNumberText[0] != 0 || text == nullptr || text[0] == 0)
            return;
        size_t n = 0;
        for (; text[n] != 0 && n + 1 < sizeof s_firstNumberText; ++n)
            s_firstNumberText[n] = text[n] < 0x80 ? char(text[n]) : '?';
        s_firstNumberText[n] = 0;
        n = 0;
        for (; pane != nullptr && pane[n] != 0 && n + 1 < sizeof s_firstNumberPane; ++n)
            s_firstNumberPane[n] = pane[n];
        s_firstNumberPane[n] = 0;
        s_firstNumberSize[0] = width;
        s_firstNumberSize[1] = height;
    }
    static const char* getFirstDamageNumberText() { return s_firstNumberText; }
    static const char* getFirstDamageNumberPane() { return s_firstNumberPane; }
    static int32_t getFirstDamageNumberWidth() { return s_firstNumberSize[0]; }
    static int32_t getFirstDamageNumberHeight() { return s_firstNumberSize[1]; }
    // A frame in which live damage numbers put packets into a draw list drawn through the layout
    // shader.
    static void countDamageNumberFrame(int32_t packets) {
        ++s_damageNumberFrames;
        s_damageNumberPackets += packets;
    }
    static int32_t getDamageNumberFrames() { return s_damageNumberFrames; }
    static int32_t getDamageNumberPackets() { return s_damageNumberPackets; }
    // Bad statuses: each one added to a target (the first one's id kept), each infliction step a
    // resistance stopped, and each step whose roll failed.
    static void countStatusAdded(int32_t status) {
        if (s_statusesAdded++ == 0)
            s_firstStatus = status;
    }
    static void countStatusResisted() { ++s_statusesResisted; }
    static void countStatusMissed() { ++s_statusesMissed; }
    static int32_t getStatusesAdded() { return s_statusesAdded; }
    static int32_t getFirstStatusAdded() { return s_firstStatus; }
    static int32_t getStatusesResisted() { return s_statusesResisted; }
    static int32_t getStatusesMissed() { return s_statusesMissed; }
    // Commentary lines shown.
    static void countLiveLine() { ++s_liveLines; }
    static int32_t getLiveLines() { return s_liveLines; }
    // Support members: each one that joined a party member in a battle, the charge they gained
    // (wait units), each time one's charge reached its limit, each body called into the fight,
    // each support attack shown by the ether's support kind and each help that ran.
    static void countSupportJoined() { ++s_supportsJoined; }
    static void addSupportCharge(float units) { s_supportCharge += double(units); }
    static void countSupportCharged() { ++s_supportsCharged; }
    static void countSupportCalled() { ++s_supportsCalled; }
    static void countSupportAttack() { ++s_supportAttacks; }
    static void countSupportHelp() { ++s_supportHelps; }
    static int32_t getSupportsJoined() { return s_supportsJoined; }
    static double getSupportCharge() { return s_supportCharge; }
    static int32_t getSupportsCharged() { return s_supportsCharged; }
    static int32_t getSupportsCalled() { return s_supportsCalled; }
    static int32_t getSupportAttacks() { return s_supportAttacks; }
    static int32_t getSupportHelps() { return s_supportHelps; }
    // The player's target choices: each one opened over more than one candidate (with the most
    // candidates one offered) and each move of its cursor.
    static void noteTargetList(int32_t candidates) {
        if (candidates < 2)
            return;
        ++s_targetLists;
        if (candidates > s_mostCandidates)
            s_mostCandidates = candidates;
    }
    static void countTargetCursorMove() { ++s_targetCursorMoves; }
    static int32_t getTargetLists() { return s_targetLists; }
    static int32_t getMostCandidates() { return s_mostCandidates; }
    static int32_t getTargetCursorMoves() { return s_targetCursorMoves; }
    // Overdrive levels bought (the highest one kept), link attacks started, chain-encounter waves
    // brought in with the monsters they placed, and battle macros started with whether their file
    // was there (the first missing one's number kept).
    static void countOverdrive(int32_t level) {
        ++s_overdrives;
        if (level > s_highestOverdrive)
            s_highestOverdrive = level;
    }
    static void countLink() { ++s_links; }
    static void countChainWave(int32_t monsters) {
        ++s_chainWaves;
        s_chainMonsters += monsters;
    }
    static void countMacro(int32_t macro, bool found) {
        ++s_macros;
        if (!found && s_macrosMissing++ == 0)
            s_firstMissingMacro = macro;
    }
    static int32_t getOverdrives() { return s_overdrives; }
    static int32_t getHighestOverdrive() { return s_highestOverdrive; }
    static int32_t getLinks() { return s_links; }
    static int32_t getChainWaves() { return s_chainWaves; }
    static int32_t getChainMonsters() { return s_chainMonsters; }
    static int32_t getMacros() { return s_macros; }
    static int32_t getMacrosMissing() { return s_macrosMissing; }
    static int32_t getFirstMissingMacro() { return s_firstMissingMacro; }
    static void reset() {
        s_overdrives = s_highestOverdrive = s_links = s_chainWaves = s_chainMonsters = 0;
        s_macros = s_macrosMissing = 0;
        s_firstMissingMacro = -1;
        s_actions = s_hits = s_filesFound = s_filesFellBack = s_monstersDefeated = 0;
        s_hudLayouts = 0;
        s_hudParts = -1;
        s_damageNumbersShown = 0;
        s_firstNumberText[0] = 0;
        s_firstNumberPane[0] = 0;
        s_firstNumberSize[0] = s_firstNumberSize[1] = 0;
        s_damageNumberFrames = s_damageNumberPackets = 0;
        s_liveLines = 0;
        s_supportsJoined = s_supportsCharged = s_supportsCalled = s_supportAttacks = s_supportHelps = 0;
        s_supportCharge = 0.0;
        s_targetLists = s_mostCandidates = s_targetCursorMoves = 0;
        s_statusesAdded = s_statusesResisted = s_statusesMissed = 0;
        s_firstStatus = -1;
        for (int32_t& hp : s_partyHp)
            hp = -1;
        s_ended = false;
        s_result = -1;
        s_treasureItems = 0;
    }

private:
    static inline int32_t s_overdrives = 0;
    static inline int32_t s_highestOverdrive = 0;
    static inline int32_t s_links = 0;
    static inline int32_t s_chainWaves = 0;
    static inline int32_t s_chainMonsters = 0;
    static inline int32_t s_macros = 0;
    static inline int32_t s_macrosMissing = 0;
    static inline int32_t s_firstMissingMacro = -1;
    static inline int32_t s_actions = 0;
    static inline int32_t s_hits = 0;
    static inline int32_t s_filesFound = 0;
    static inline int32_t s_filesFellBack = 0;
    static inline int32_t s_monstersDefeated = 0;
    static inline int32_t s_partyHp[kPartySlots] = {-1, -1, -1};
    static inline bool s_ended = false;
    static inline int32_t s_result = -1;
    static inline int32_t s_treasureItems = 0;
    static inline int32_t s_hudLayouts = 0;
    static inline int32_t s_hudParts = -1;
    static inline int32_t s_damageNumbersShown = 0;
    static inline char s_firstNumberText[16] = {};
    static inline char s_firstNumberPane[48] = {};
    static inline int32_t s_firstNumberSize[2] = {0, 0};
    static inline int32_t s_damageNumberFrames = 0;
    static inline int32_t s_damageNumberPackets = 0;
    static inline int32_t s_liveLines = 0;
    static inline int32_t s_statusesAdded = 0;
    static inline int32_t s_firstStatus = -1;
    static inline int32_t s_statusesResisted = 0;
    static inline int32_t s_statusesMissed = 0;
    static inline int32_t s_supportsJoined = 0;
    static inline double s_supportCharge = 0.0;
    static inline int32_t s_supportsCharged = 0;
    static inline int32_t s_supportsCalled = 0;
    static inline int32_t s_supportAttacks = 0;
    static inline int32_t s_supportHelps = 0;
    static inline int32_t s_targetLists = 0;
    static inline int32_t s_mostCandidates = 0;
    static inline int32_t s_targetCursorMoves = 0;
};
