// Base of every battle HUD part. A part looks its panes and animations up once, at construction;
// the HUD manager updates every part each frame and sends open, close, show and hide from the
// battle flow. A part that wants to be cleared (its request dropped) sets its request flag; the
// manager then calls clearRequest on the next frame, before any part updates.
#pragma once

#include <cstdint>

class BtlHudMgr;

class BtlHud {
public:
    explicit BtlHud(int64_t requestValue) : m_requestValue(requestValue) {}
    virtual ~BtlHud() {
        m_isRequested = false;
        m_requestValue = 0;
    }
    BtlHud(const BtlHud&) = delete;
    BtlHud& operator=(const BtlHud&) = delete;

    // Every override ends by calling the base, which answers true.
    virtual bool update(float) { return true; }
    virtual void clearRequest(BtlHudMgr*) {
        m_isRequested = false;
        m_requestValue = 0;
    }
    virtual void open(BtlHudMgr*) {}
    virtual void close(BtlHudMgr*) {}
    // Visibility switches sent to groups of parts; the float is passed through by the callers.
    virtual void show(float) {}
    virtual void hide(float) {}

    bool isRequested() const { return m_isRequested; }
    void setRequested(bool flag) { m_isRequested = flag; }
    int64_t getRequestValue() const { return m_requestValue; }

private:
    int64_t m_requestValue;
    bool m_isRequested = false;
};
