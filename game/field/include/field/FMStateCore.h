// The field's state queue: field states that the field and its scripts request, taken in order
// by the field mode. So far it queues the forced-encounter state.
#pragma once

#include <cstdint>
#include <vector>

class FMICharacter;

class FMStateCore {
public:
    // A queued forced encounter: the two values and the serial of the character met.
    struct ForceEncountRequest {
        int32_t first = -1;
        uint32_t characterSerial = 0;
        int32_t last = 0;
    };

    FMStateCore();
    ~FMStateCore();
    FMStateCore(const FMStateCore&) = delete;
    FMStateCore& operator=(const FMStateCore&) = delete;

    // The live state core; null outside the field map.
    static FMStateCore* getInstance() { return s_instance; }

    // The id of the front field state; -1 while none runs.
    int32_t getCurrentStateId() const { return m_currentStateId; }
    void setCurrentStateId(int32_t id) { m_currentStateId = id; }

    void requestGimmickForceEncount(int32_t first, FMICharacter* character, int32_t last);
    const std::vector<ForceEncountRequest>& getForceEncountRequests() const { return m_forceEncounts; }
    // Takes the oldest request; false when none is queued.
    bool popForceEncount(ForceEncountRequest& out);

private:
    static inline FMStateCore* s_instance = nullptr;
    std::vector<ForceEncountRequest> m_forceEncounts;
    int32_t m_currentStateId = -1;
};
