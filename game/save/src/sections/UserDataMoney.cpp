// The two wallets and their clamped changes.
#include "save/sections/UserDataMoney.h"

#include <algorithm>

#include "save/archive/AchievementUpdater.h"
#include "data/sound/SeRequest.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Holds two wallets, of which an event flag selects the one that getMoney(), addMoney() and
// setMoney() use. Changes are clamped to 0 to kMaxMoney and reported to the achievements; reset()
// and read() set both wallets without a report.
int32_t g_wallets[UserDataMoney::kWalletCount] = {};

int32_t clampMoney(int64_t value) { return int32_t(std::clamp<int64_t>(value, 0, UserDataMoney::kMaxMoney)); }

} // namespace

// Any flag value other than 1 selects wallet 0, so the index always fits the array.
int32_t UserDataMoney::getWalletIndex() {
    const int32_t flag = UserDataEvent::getFlagValue4();
    return flag == 1 ? 1 : 0;
}

int32_t UserDataMoney::getMoney() { return g_wallets[getWalletIndex()]; }
int32_t UserDataMoney::getWallet(int32_t index) { return index == 0 || index == 1 ? g_wallets[index] : 0; }

// With 999,990 held, adding 50 gives 999,999; taking 300 from 100 leaves 0. The sound does not
// depend on the amount, but the report needs a delta other than 0.
void UserDataMoney::addMoney(int32_t delta, bool playSound) {
    int32_t& wallet = g_wallets[getWalletIndex()];
    int64_t w = wallet;
    if (delta > 0 && w >= int64_t(kMaxMoney) - delta)
        w = kMaxMoney;
    else
        w += delta;
    if (playSound)
        SoundUtil::playSe(kMoneySound);
    wallet = clampMoney(w);
    if (delta != 0)
        AchievementUpdater::notifyMoneyChanged();
}

void UserDataMoney::setMoney(int32_t value) {
    int32_t& wallet = g_wallets[getWalletIndex()];
    const int32_t old = wallet;
    wallet = clampMoney(value > kMaxMoney - 1 ? kMaxMoney : value);
    if (value != old)
        AchievementUpdater::notifyMoneyChanged();
}

void UserDataMoney::reset() {
    g_wallets[0] = kStartMoney;
    g_wallets[1] = 0;
}

void UserDataMoney::write() { writeField("money", g_wallets, sizeof g_wallets, 4); }

bool UserDataMoney::read() {
    // Reading into a copy keeps unclamped numbers out of the wallets. Without a record, both stay
    // as they are.
    int32_t stored[kWalletCount] = {g_wallets[0], g_wallets[1]};
    if (findRecord("money")) {
        readBytes(stored, sizeof stored, 4);
        closeRecord();
        // A wallet outside 0 to 999,999 in the file is brought back into range.
        for (int32_t i = 0; i < kWalletCount; ++i)
            g_wallets[i] = clampMoney(stored[i]);
    }
    return true;
}
