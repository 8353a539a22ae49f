// The battle's return record: owned by the field's encounter state, reset by the battle at start
// and given the outcome (0 victory, 2 defeat, 3 ended by an event) and one flag per party member.
#pragma once

#include <cstdint>

class BtlReturn {
public:
    BtlReturn() { reset(); }
    void reset() {
        m_result = 0;
        m_memberFlags[0] = m_memberFlags[1] = m_memberFlags[2] = true;
    }
    void setResult(int32_t value) { m_result = value; }
    int32_t getResult() const { return m_result; }
    void setMemberFlag(int32_t memberNo, bool value) {
        if (memberNo >= 0 && memberNo < 3)
            m_memberFlags[memberNo] = value;
    }
    // False for a member number outside 0 .. 2.
    bool getMemberFlag(int32_t memberNo) const { return memberNo >= 0 && memberNo < 3 && m_memberFlags[memberNo]; }

private:
    int32_t m_result = 0;
    bool m_memberFlags[3] = {true, true, true};
};
