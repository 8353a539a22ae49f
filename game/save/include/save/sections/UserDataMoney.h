// The "money" save section: two wallets of 0 to 999,999, one per lead character; the wallet in
// use is the one whose index is event flag 4.
#pragma once

#include <cstdint>

#include "save/archive/UserDataBase.h"

class UserDataMoney : public UserDataBase {
public:
    static constexpr int32_t kMaxMoney = 999999;
    static constexpr int32_t kWalletCount = 2;
    static constexpr int32_t kStartMoney = 200;
    static constexpr int32_t kMoneySound = 382;

    const char* getRecordName() const override { return "money"; }
    void write() override;
    bool read() override;

    // The wallet in use: event flag 4 when it is 0 or 1, else wallet 0 (the flag comes from
    // events and saves, so it is not trusted as an index).
    static int32_t getWalletIndex();
    static int32_t getMoney();
    static int32_t getWallet(int32_t index); // 0 outside 0 and 1
    static void addMoney(int32_t delta, bool playSound);
    static void setMoney(int32_t value);
    static int32_t getMaxMoney() { return kMaxMoney; }
    static void reset();
};
