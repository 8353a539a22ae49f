// Base of every battle HUD part: a value given at construction (the parts pass 0) and a request
// flag that asks the HUD manager to terminate the part; the parts override the steps they use.
// Also the HUD's line for a built-in skill.
#pragma once

#include <cstdint>

class BtlHudMgr;

class BtlHud {
public:
    static constexpr int kTextBufferSize = 256;
    using TextLookup = const char* (*)(int32_t textId);

    explicit BtlHud(int32_t value) : m_value(value) {}
    virtual ~BtlHud() = default;
    BtlHud(const BtlHud&) = delete;
    BtlHud& operator=(const BtlHud&) = delete;

    virtual bool update(float) { return true; }
    virtual void terminate(BtlHudMgr*) {
        m_value = 0;
        m_request = false;
    }
    virtual void open(BtlHudMgr*) {}
    virtual void close(BtlHudMgr*) {}
    virtual void show(float) {}
    virtual void hide(float) {}

    int32_t getValue() const { return m_value; }
    bool isRequested() const { return m_request; }
    void setRequested(bool flag) { m_request = flag; }

    // The text of a built-in skill row's name text id printed with "%s" into a 256-byte buffer.
    // False (nothing shown) for a row outside the table or an empty text.
    static bool formatSkillName(int32_t row, TextLookup lookup, char (&out)[kTextBufferSize]);

private:
    int32_t m_value;
    bool m_request = false;
};
