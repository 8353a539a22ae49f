// The field's state queue: a deque used as a stack of field states. Every request builds one
// state and puts it in front; only the front state is animated, updated and rendered; a state that
// has finished is destroyed and the one behind it continues. The free-movement state sits at the
// back for as long as the field runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "field/FMIState.h"

class FMICharacter;

// Field state ids other objects test.
enum FMStateId : int32_t {
    FM_STATE_NORMAL = 0,
    FM_STATE_CHANGE_FIELD_MAP = 1,
    FM_STATE_CHANGE_WORLD_MAP = 2,
    FM_STATE_EVENT = 8,
    FM_STATE_GIMMICK_EXEC = 21,
    FM_STATE_GIMMICK_FORCE_ENCOUNT = 22,
};

class FMStateCore {
public:
    // An encounter with a field enemy, kept until the encounter state exists to take it.
    struct EncountRequest {
        int32_t fieldId = -1;
        int32_t encountNo = -1;
        bool firstStrike = false;
        int32_t kind = -1;
    };
    // The id of the event state.
    static constexpr int32_t kStateEvent = FM_STATE_EVENT;

    FMStateCore();
    // Destroys every queued state, front to back.
    virtual ~FMStateCore();
    FMStateCore(const FMStateCore&) = delete;
    FMStateCore& operator=(const FMStateCore&) = delete;

    // The live state core; null outside the field map.
    static FMStateCore* getInstance() { return s_instance; }

    // Requests the free-movement state.
    virtual void initialize();
    virtual void finalize() {}
    // False when the queue is empty.
    virtual bool animate(float dt);
    virtual bool update(float dt);
    virtual bool render();

    // The front state's id; -1 while the queue is empty.
    int32_t getCurrentStateId() const;
    FMIState* getFrontState() const { return m_states.empty() ? nullptr : m_states.front(); }
    size_t getStateCount() const { return m_states.size(); }
    void removeFront();
    // Destroys every queued state, front to back.
    void clearStates();
    // The first queued state with the id, from the front; nothing when none has it.
    void removeStateById(int32_t id);
    bool isStateQueued(int32_t id) const;

    // Set by a state that starts an event it built itself: the field is then neither prepared for
    // that event nor restored after it.
    void setSkipFieldResume(bool hold) { m_eventHold = hold; }
    bool isSkipFieldResume() const { return m_eventHold; }
    // Set when a state was removed, and by a map load: the free-movement state ignores input for
    // that frame.
    bool isReturned() const { return m_returned; }
    void setReturned(bool returned) { m_returned = returned; }

    // ---- requests: each false when the state could not be allocated (nothing is queued) ----
    bool requestNormal();
    // A map door or the school-map screen: starts with the before-leave event check.
    bool requestChangeFieldMap(const int32_t* origin, const FMMapEntry& destination, int32_t reserved,
                               bool resetLoadingIcon, bool reservedFlag);
    // The destination at the map's entry position from the map information, angle 0.
    bool requestChangeFieldMapToMap(const int32_t* origin, int32_t map, int32_t reserved, bool resetLoadingIcon,
                                    bool reservedFlag);
    // The field's start and the dungeon states: no before-leave check; the origin stays.
    bool requestChangeFieldMapEx(const FMMapEntry& destination, bool checkAfterEvents, bool checkAnnihilationReturn,
                                 bool resetLoadingIcon, bool restoreMusic, bool keepCharacters);
    bool requestChangeWorldMap(int32_t originMap, int32_t linkKey, int32_t reserved, int32_t reservedValue0,
                               int32_t reservedValue1, bool resetLoadingIcon);
    // The event state for an event; the loading icon shows (timer restarted) unless it already
    // does.
    bool requestEvent(int32_t eventId, bool startEvent, int32_t startValue, bool playerVisible);
    // The event state for the event manager's front event; nothing without one or while the event
    // state is already in front.
    bool requestPendingEvent();

    // Requests whose states are not part of the field yet: they are kept here, in order.
    void requestGimmickForceEncount(int32_t gimmickIndex, FMICharacter* enemy, int32_t kind);
    struct ForceEncountRequest {
        int32_t first = -1;
        uint32_t characterSerial = 0;
        int32_t last = 0;
    };
    const std::vector<ForceEncountRequest>& getForceEncountRequests() const { return m_forceEncounts; }
    // Takes the oldest request; false when none is kept.
    bool popForceEncount(ForceEncountRequest& out);
    // The gimmick-execution state for a placed gimmick's index.
    void requestGimmickExec(int32_t gimmickIndex);
    const std::vector<int32_t>& getGimmickExecRequests() const { return m_gimmickExecs; }
    // Takes the oldest request; false when none is kept.
    bool popGimmickExec(int32_t& gimmickIndex);
    // The talk state with an NPC (by serial, so a removed NPC is noticed).
    void requestTalk(FMICharacter* npc);
    const std::vector<uint32_t>& getTalkRequests() const { return m_talks; }
    void requestEncount(int32_t fieldId, int32_t encountNo, bool firstStrike, int32_t kind);
    const std::vector<EncountRequest>& getEncountRequests() const { return m_encounts; }

    // Queues a state made elsewhere (taken over): initialize runs, then it goes in front. False,
    // with the state destroyed, for null.
    bool pushState(FMIState* state);

private:
    static void destroyState(FMIState* state);

    static inline FMStateCore* s_instance = nullptr;
    std::deque<FMIState*> m_states;
    bool m_eventHold = false;
    bool m_returned = false;
    std::vector<uint32_t> m_talks;
    std::vector<EncountRequest> m_encounts;
    std::vector<ForceEncountRequest> m_forceEncounts;
    std::vector<int32_t> m_gimmickExecs;
};
