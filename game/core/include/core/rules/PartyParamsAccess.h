// The party member records as the screens that change equipment reach them: whether member 0..2
// is in the party, the recomputation of its derived parameters and its parameters by index. The
// save data owns the records and installs the access; without it there is no party.
#pragma once

#include <cstdint>

class PartyParamsAccess {
public:
    // Current values and their maxima.
    static constexpr int32_t kParamHp = 0, kParamMp = 1, kParamHpMax = 59, kParamMpMax = 60;
    static constexpr int32_t kMemberCount = 3;

    virtual ~PartyParamsAccess() = default;
    // False for a member that is absent or not in the party.
    virtual bool isInParty(int32_t member) { return false; }
    virtual void recalcParams(int32_t member) {}
    virtual int32_t getParam(int32_t member, int32_t index) { return 0; }
    virtual void setParam(int32_t member, int32_t index, int32_t value) {}
};

// Installs the access (not owned); null removes it. Never null when read.
void setPartyParamsAccess(PartyParamsAccess* access);
PartyParamsAccess& getPartyParamsAccess();
