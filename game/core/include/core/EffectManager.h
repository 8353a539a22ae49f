// The game's effect manager as the screens that own one use it: built empty, then it takes the
// resident effect groups. The effect system grows the groups and their effects on this base.
#pragma once

#include <cstdint>

class EffectManager {
public:
    static constexpr int32_t kResidentGroupCount = 4;

    EffectManager() = default;
    virtual ~EffectManager() = default;
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Releases its groups, then takes the global groups 0 to 3 and records them.
    virtual void acquireResidentGroups() { m_residentGroups = kResidentGroupCount; }
    int32_t getResidentGroupCount() const { return m_residentGroups; }

private:
    int32_t m_residentGroups = 0;
};
