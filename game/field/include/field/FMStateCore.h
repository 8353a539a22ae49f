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

    // A queued encounter with a field enemy.
    struct EncountRequest {
        int32_t fieldId = -1;
        int32_t encountNo = -1;
        bool firstStrike = false;
        int32_t kind = -1;
    };
    // The id of the event state.
    static constexpr int32_t kStateEvent = 8;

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

    // Queues the talk state with an NPC (by serial, so a removed NPC is noticed).
    void requestTalk(FMICharacter* npc);
    const std::vector<uint32_t>& getTalkRequests() const { return m_talks; }
    void requestEncount(int32_t fieldId, int32_t encountNo, bool firstStrike, int32_t kind);
    const std::vector<EncountRequest>& getEncountRequests() const { return m_encounts; }

private:
    static inline FMStateCore* s_instance = nullptr;
    std::vector<uint32_t> m_talks;
    std::vector<EncountRequest> m_encounts;
    std::vector<ForceEncountRequest> m_forceEncounts;
    int32_t m_currentStateId = -1;
};
