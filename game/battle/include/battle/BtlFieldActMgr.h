// The field actions carried into a battle: whether their phase runs and running one by id.
#pragma once

#include <cstdint>

class BtlDamageMgr;

class BtlFieldActMgr {
public:
    explicit BtlFieldActMgr(BtlDamageMgr* damageMgr) : m_damageMgr(damageMgr) {}
    virtual ~BtlFieldActMgr() = default;
    BtlFieldActMgr(const BtlFieldActMgr&) = delete;
    BtlFieldActMgr& operator=(const BtlFieldActMgr&) = delete;

    virtual bool isRunning() const { return m_running; }
    void setRunning(bool flag) { m_running = flag; }
    virtual void run(int32_t id) { m_lastRun = id; }
    int32_t getLastRun() const { return m_lastRun; }
    BtlDamageMgr* getDamageMgr() const { return m_damageMgr; }
    // The last field effect a skill added: whether a party member added it, and its value.
    void setEffectRecord(bool byParty, int32_t value) {
        m_effectByParty = byParty;
        m_effectValue = value;
    }
    bool isEffectByParty() const { return m_effectByParty; }
    int32_t getEffectValue() const { return m_effectValue; }

private:
    BtlDamageMgr* m_damageMgr;
    int32_t m_lastRun = -1;
    bool m_running = false;
    bool m_effectByParty = false;
    int32_t m_effectValue = 0;
};
