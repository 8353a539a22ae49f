// Bonus values and bonus experience. The values are the bonus table's value slots, which granted
// bonuses add into; this section saves and restores them.
#include "save/sections/UserDataBonus.h"

#include "data/items/BonusData.h"

// Gives access to the bonus table's value slots and to two experience totals, and saves and loads
// them together. The values live in the bonus table and are reached through its functions, while
// the totals live in g_bonusState here. The check below keeps the section's count equal to the
// table's, since write and read pass the slots as one block of kValueCount 4-byte values.
static_assert(UserDataBonus::kValueCount == kBonusValueCount);

namespace {

struct BonusState {
    int32_t battleExp = 0;
    int32_t mixExp = 0;
};

BonusState g_bonusState;

// Adds in unsigned arithmetic because signed overflow is undefined in C++; 2147483647 plus 1 wraps
// to -2147483648.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

} // namespace

int32_t UserDataBonus::getValue(int32_t index) { return getBonusValue(index); }
void UserDataBonus::setValue(int32_t index, int32_t value) { setBonusValue(index, value); }
void UserDataBonus::addBattleExp(int32_t n) { g_bonusState.battleExp = wrapAdd(g_bonusState.battleExp, n); }
void UserDataBonus::setBattleExp(int32_t n) { g_bonusState.battleExp = n; }
int32_t UserDataBonus::getBattleExp() { return g_bonusState.battleExp; }
void UserDataBonus::addMixExp(int32_t n) { g_bonusState.mixExp = wrapAdd(g_bonusState.mixExp, n); }
void UserDataBonus::setMixExp(int32_t n) { g_bonusState.mixExp = n; }
int32_t UserDataBonus::getMixExp() { return g_bonusState.mixExp; }
void UserDataBonus::reset() {
    clearBonusValues();
    g_bonusState = BonusState();
}

void UserDataBonus::write() {
    writeArray("value", getBonusValueSlots(), kValueCount * 4, 4);
    writeArray("battleExp", &g_bonusState.battleExp, 4, 4);
    writeArray("mixExp", &g_bonusState.mixExp, 4, 4);
}

bool UserDataBonus::read() {
    readArray("value", getBonusValueSlots(), kValueCount * 4, 4, nullptr);
    // Cleared first, so a total that the reads below do not fill ends at 0 rather than at its
    // earlier amount.
    g_bonusState.battleExp = 0;
    g_bonusState.mixExp = 0;
    readArray("battleExp", &g_bonusState.battleExp, 4, 4, nullptr);
    readArray("mixExp", &g_bonusState.mixExp, 4, 4, nullptr);
    return true;
}
