// Bonus values and bonus experience.
#include "save/UserDataBonus.h"

namespace {

struct BonusState {
    int32_t values[UserDataBonus::kValueCount] = {};
    int32_t battleExp = 0;
    int32_t mixExp = 0;
};

BonusState g_state;

// Shared range test: a bad index reads as 0 and is ignored on writing.
bool isIndex(int32_t index) { return index >= 0 && index < UserDataBonus::kValueCount; }
// Adding as unsigned makes overflow wrap instead of being undefined, as it would be for signed
// integers. For example, 2147483647 plus 1 becomes -2147483648.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

} // namespace

int32_t UserDataBonus::getValue(int32_t index) { return isIndex(index) ? g_state.values[index] : 0; }
void UserDataBonus::setValue(int32_t index, int32_t value) {
    if (isIndex(index))
        g_state.values[index] = value;
}
void UserDataBonus::addBattleExp(int32_t n) { g_state.battleExp = wrapAdd(g_state.battleExp, n); }
void UserDataBonus::setBattleExp(int32_t n) { g_state.battleExp = n; }
int32_t UserDataBonus::getBattleExp() { return g_state.battleExp; }
void UserDataBonus::addMixExp(int32_t n) { g_state.mixExp = wrapAdd(g_state.mixExp, n); }
void UserDataBonus::setMixExp(int32_t n) { g_state.mixExp = n; }
int32_t UserDataBonus::getMixExp() { return g_state.mixExp; }
// Assigning a fresh state applies the member initialisers, so values and both totals return to 0
// together.
void UserDataBonus::reset() { g_state = BonusState(); }

void UserDataBonus::write() {
    writeArray("value", g_state.values, sizeof g_state.values, 4);
    writeArray("battleExp", &g_state.battleExp, 4, 4);
    writeArray("mixExp", &g_state.mixExp, 4, 4);
}

bool UserDataBonus::read() {
    readArray("value", g_state.values, sizeof g_state.values, 4, nullptr);
    // Both totals are zeroed before reading, so one that cannot be read does not keep the amount
    // of the previous game.
    g_state.battleExp = 0;
    g_state.mixExp = 0;
    readArray("battleExp", &g_state.battleExp, 4, 4, nullptr);
    readArray("mixExp", &g_state.mixExp, 4, 4, nullptr);
    return true;
}
