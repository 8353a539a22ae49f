// The program-wide record of what any play-through reached, and its merge.
#include "save/systemdata/SystemData.h"

#include <algorithm>
#include <cstring>

#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/party/UserDataParty.h"
#include "save/systemdata/UserDataSystem.h"
#include "data/sound/BgmRequest.h"

namespace {

// Gathers, across all play-throughs, the highest levels, seen bits and executed events into one
// global state that each SystemData object shares. mergeIfClear is the gate: once a cleared game
// has set the first flag, it pulls the current game's sections in through mergeFromGame. Merging
// only adds or raises, so repeating it or merging a weaker game loses nothing. The getters and
// setters check their index, and write and read carry the state to and from the archive under
// matching names.
constexpr int32_t kItems = UserDataKnowledge::kItemCount;
constexpr int32_t kRecipes = UserDataKnowledge::kRecipeCount;
constexpr int32_t kMonsters = UserDataKnowledge::kMonsterCount;
constexpr int32_t kFieldMaps = UserDataKnowledge::kFieldMapCount;
constexpr int32_t kPotentials = UserDataKnowledge::kPotentialCount;
constexpr int32_t kEffs = UserDataKnowledge::kEffCount;
// The skip-excluded events: 683 and every twentieth after it, twelve in all.
constexpr int32_t kSkipExcludedFirst = 683;
constexpr int32_t kSkipExcludedStep = 20;
constexpr int32_t kSkipExcludedCount = 12;

// The member initialisers are the definition of a blank record, since clearAll assigns a freshly
// built one. A new member therefore needs its default here, and lines in write and read if it is
// to be saved.
struct SystemDataState {
    SystemData::IpuBits ipu;
    SystemData::BgmBits bgm;
    SystemData::MovieBits movie;
    SystemData::BucBits buc;
    int32_t eventData[SystemData::kEventCount] = {};
    int32_t eventFlag[SystemData::kFlagCount] = {};
    int32_t item[kItems] = {};
    int32_t recipe[kRecipes] = {};
    int32_t monster[kMonsters] = {};
    int32_t fieldMap[kFieldMaps] = {};
    int32_t potential[kPotentials] = {};
    int32_t eff[kEffs] = {};
    // The first slot counts as reached from the start; the others are set by the merge.
    int32_t party[SystemData::kPartyCount] = {1, 0, 0};
    uint8_t flag[2] = {};
    int32_t jukeBox[SystemData::kJukeBoxCount] = {};
    int32_t opSkin = 0;
};

SystemDataState g_state;
// Tells the first SystemData object from later ones, which must not wipe the shared state.
bool g_constructed = false;

// The array length is deduced from the argument, so the bound follows the array. An index outside
// it gives 0, the same as an entry never reached.
template <size_t N>
int32_t valueAt(const int32_t (&values)[N], int32_t i) {
    return i >= 0 && size_t(i) < N ? values[i] : 0;
}
// An index outside the array is ignored.
template <size_t N>
void setAt(int32_t (&values)[N], int32_t i, int32_t value) {
    if (i >= 0 && size_t(i) < N)
        values[i] = value;
}

// Keeps the larger of the recorded and the current level for each index: a record of 3 stays 3
// when the game reports 1, and becomes 4 when it reports 4. The getter is called for every index
// from 0 to N - 1.
template <size_t N>
void raise(int32_t (&values)[N], int32_t (*game)(int32_t)) {
    for (size_t i = 0; i < N; ++i)
        values[i] = std::max(values[i], game(int32_t(i)));
}

// Sets bits and clears none. The record's own kBits bounds the loop, so the game's set is asked
// about exactly those positions.
template <class Bits, class GameBits>
void mergeBits(Bits& bits, const GameBits& game) {
    for (uint32_t i = 0; i < Bits::kBits; ++i)
        if (game.test(int32_t(i)))
            bits.set(int32_t(i));
}

} // namespace

// Objects are only handles on the global state. Building the first one clears it, and building
// more leaves the recorded progress alone.
SystemData::SystemData() {
    if (!g_constructed) {
        g_constructed = true;
        clearAll();
    }
}

// Wipes the juke box, skin and both flags along with the progress, for all objects at once.
void SystemData::clearAll() { g_state = SystemDataState(); }

bool SystemData::getFlagRecord0() { return g_state.flag[0] != 0; }
// Passing true stores 1 and so marks the record as cleared; the argument does not ask for the flag
// to be wiped.
void SystemData::setFlagRecord0(bool clear) { g_state.flag[0] = clear ? 1 : 0; }

// Until the first flag is set no event is reported, even if its data is nonzero. getEventData
// reads the same array without that gate.
bool SystemData::isEventRecorded(int32_t eventId) {
    return getFlagRecord0() && eventId >= 0 && eventId < kEventCount && g_state.eventData[eventId] != 0;
}
int32_t SystemData::getEventData(int32_t eventId) { return valueAt(g_state.eventData, eventId); }

// Event 703 has offset 20, a multiple of 20 with quotient 1, so it matches; 903 is the last with
// quotient 11, and 923 gives 12 and fails. The test for a negative offset is needed, because 663
// gives -20, which would pass both other tests.
bool SystemData::isSkipExcludedEvent(int32_t eventId) {
    const int32_t offset = eventId - kSkipExcludedFirst;
    return offset >= 0 && offset % kSkipExcludedStep == 0 && offset / kSkipExcludedStep < kSkipExcludedCount;
}

// Reads the live game sections, so they must hold the play-through to be recorded. Juke box and
// skin are not merged; they change through their setters, clearAll or read.
void SystemData::mergeFromGame() {
    mergeBits(g_state.ipu, UserDataSystem::ipu());
    mergeBits(g_state.bgm, UserDataSystem::bgm());
    mergeBits(g_state.movie, UserDataSystem::movie());
    mergeBits(g_state.buc, UserDataSystem::buc());
    // Only entries still at 0 are touched, so another nonzero value already recorded is not
    // replaced by 1.
    for (int32_t id = 0; id < kEventCount; ++id)
        if (g_state.eventData[id] == 0 && UserDataEvent::isExecuted(id))
            g_state.eventData[id] = 1;
    raise(g_state.eventFlag, UserDataEvent::getFlagValue);
    raise(g_state.item, UserDataKnowledge::getItemLevel);
    raise(g_state.recipe, UserDataKnowledge::getRecipeLevel);
    raise(g_state.monster, UserDataKnowledge::getMonsterLevel);
    raise(g_state.fieldMap, UserDataKnowledge::getFieldMapLevel);
    raise(g_state.potential, UserDataKnowledge::getPotentialLevel);
    raise(g_state.eff, UserDataKnowledge::getEffLevel);
    // A member who is no longer active stays recorded.
    for (int32_t slot = 0; slot < kPartyCount; ++slot)
        if (UserDataParty::isMemberActive(slot))
            g_state.party[slot] = 1;
}

// Once the first flag is set, every call merges, even for a new game that has not been cleared.
// Before that, only a game with its clear-data flag set opens the record, and its progress is
// merged in the same call.
void SystemData::mergeIfClear() {
    if (getFlagRecord0()) {
        mergeFromGame();
    } else if (UserDataEvent::getFlagValue(UserDataEvent::kFlagClearData) != 0) {
        setFlagRecord0(true);
        mergeFromGame();
    }
}

void SystemData::setJukeBoxState(int32_t entry, int32_t state) {
    if (entry >= 0 && entry < kJukeBoxCount && state >= 0 && state <= 3)
        g_state.jukeBox[entry] = state;
}
int32_t SystemData::getJukeBoxState(int32_t entry) { return valueAt(g_state.jukeBox, entry); }
void SystemData::setOpSkin(int32_t value) {
    if (value >= 0 && value < kSkinCount)
        g_state.opSkin = value;
}
int32_t SystemData::getOpSkin() { return g_state.opSkin; }

SystemData::IpuBits& SystemData::ipu() { return g_state.ipu; }
SystemData::BgmBits& SystemData::bgm() { return g_state.bgm; }

// The lambdas capture nothing and work on the global state, so the store does not depend on this
// object's lifetime. Passing false hands over a default-built store in place of these two
// functions.
void SystemData::installBgmHeardStore(bool install) {
    SoundUtil::BgmHeardStore store;
    if (install) {
        store.set = [](int32_t id) { g_state.bgm.set(id); };
        store.test = [](int32_t id) { return g_state.bgm.test(id); };
    }
    SoundUtil::setBgmHeardStore(store);
}
SystemData::MovieBits& SystemData::movie() { return g_state.movie; }
SystemData::BucBits& SystemData::buc() { return g_state.buc; }
int32_t SystemData::getItem(int32_t i) { return valueAt(g_state.item, i); }
void SystemData::setItem(int32_t i, int32_t value) { setAt(g_state.item, i, value); }
int32_t SystemData::getMonster(int32_t i) { return valueAt(g_state.monster, i); }
void SystemData::setMonster(int32_t i, int32_t value) { setAt(g_state.monster, i, value); }
int32_t SystemData::getPotential(int32_t i) { return valueAt(g_state.potential, i); }
void SystemData::setPotential(int32_t i, int32_t value) { setAt(g_state.potential, i, value); }
int32_t SystemData::getEff(int32_t i) { return valueAt(g_state.eff, i); }
void SystemData::setEff(int32_t i, int32_t value) { setAt(g_state.eff, i, value); }
int32_t SystemData::getEventFlag(int32_t i) { return valueAt(g_state.eventFlag, i); }
int32_t SystemData::getRecipe(int32_t i) { return valueAt(g_state.recipe, i); }
int32_t SystemData::getFieldMap(int32_t i) { return valueAt(g_state.fieldMap, i); }
int32_t SystemData::getParty(int32_t slot) { return valueAt(g_state.party, slot); }

void SystemData::write() {
    writeBitSetField("ipu", g_state.ipu);
    writeBitSetField("bgm", g_state.bgm);
    writeBitSetField("movie", g_state.movie);
    writeBitSetField("buc", g_state.buc);
    writeArray("eventData", g_state.eventData, sizeof g_state.eventData, 4);
    writeArray("eventFlag", g_state.eventFlag, sizeof g_state.eventFlag, 4);
    writeArray("item", g_state.item, sizeof g_state.item, 4);
    writeArray("recipe", g_state.recipe, sizeof g_state.recipe, 4);
    writeArray("monster", g_state.monster, sizeof g_state.monster, 4);
    writeArray("fieldMap", g_state.fieldMap, sizeof g_state.fieldMap, 4);
    writeArray("potential", g_state.potential, sizeof g_state.potential, 4);
    writeArray("eff", g_state.eff, sizeof g_state.eff, 4);
    writeArray("party", g_state.party, sizeof g_state.party, 4);
    // The two flags go out as single bytes inside their own record, so read must open FLAG and
    // take them in the same order.
    beginRecord("FLAG");
    writeU8(g_state.flag[0]);
    writeU8(g_state.flag[1]);
    endRecord();
    writeArray("JukeBox", g_state.jukeBox, sizeof g_state.jukeBox, 4);
    writeArray("opskin", &g_state.opSkin, 4, 4);
}

// Nothing is cleared first, so whatever a field does not overwrite keeps its earlier value. Call
// clearAll beforehand when a blank start is needed.
bool SystemData::read() {
    readBitSetField("ipu", g_state.ipu);
    readBitSetField("bgm", g_state.bgm);
    readBitSetField("movie", g_state.movie);
    readBitSetField("buc", g_state.buc);
    readArray("eventData", g_state.eventData, sizeof g_state.eventData, 4, nullptr);
    readArray("eventFlag", g_state.eventFlag, sizeof g_state.eventFlag, 4, nullptr);
    readArray("item", g_state.item, sizeof g_state.item, 4, nullptr);
    readArray("recipe", g_state.recipe, sizeof g_state.recipe, 4, nullptr);
    readArray("monster", g_state.monster, sizeof g_state.monster, 4, nullptr);
    readArray("fieldMap", g_state.fieldMap, sizeof g_state.fieldMap, 4, nullptr);
    readArray("potential", g_state.potential, sizeof g_state.potential, 4, nullptr);
    readArray("eff", g_state.eff, sizeof g_state.eff, 4, nullptr);
    readArray("party", g_state.party, sizeof g_state.party, 4, nullptr);
    // Without the record both flags keep their values, and closeRecord runs only after a
    // successful findRecord.
    if (findRecord("FLAG")) {
        readU8(g_state.flag[0]);
        readU8(g_state.flag[1]);
        closeRecord();
    }
    readArray("JukeBox", g_state.jukeBox, sizeof g_state.jukeBox, 4, nullptr);
    readArray("opskin", &g_state.opSkin, 4, 4, nullptr);
    if (g_state.opSkin < 0 || g_state.opSkin >= kSkinCount)
        g_state.opSkin = 0; // the wallpaper indexes a table of nine
    return true;
}
