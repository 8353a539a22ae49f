// What the world and the parts it installs ask of the field's state stack: an event state for an
// event the player walked into, whether a state with an id waits in the stack, the mark that the
// field has been returned to, and the encounter state of a pending battle. The state core
// installs its answers while it lives and takes them back as it goes; with none installed the
// requests do nothing and the queries answer false.
#pragma once

#include <cstdint>

struct FMWorldStateRequests {
    bool (*event)(int32_t eventIndex) = nullptr;
    bool (*isQueued)(int32_t stateId) = nullptr;
    void (*markReturned)() = nullptr;
    bool (*encount)(int32_t fieldId, int32_t encountRow, bool firstStrike, int32_t kind) = nullptr;

    static const FMWorldStateRequests* get() { return s_requests; }
    static void install(const FMWorldStateRequests* requests) { s_requests = requests; }
    // Takes the requests back only while they are still the ones installed.
    static void uninstall(const FMWorldStateRequests* requests) {
        if (s_requests == requests)
            s_requests = nullptr;
    }

    static bool askEvent(int32_t eventIndex) {
        return s_requests != nullptr && s_requests->event != nullptr && s_requests->event(eventIndex);
    }
    static bool isStateQueued(int32_t stateId) {
        return s_requests != nullptr && s_requests->isQueued != nullptr && s_requests->isQueued(stateId);
    }
    static void askMarkReturned() {
        if (s_requests != nullptr && s_requests->markReturned != nullptr)
            s_requests->markReturned();
    }
    static bool askEncount(int32_t fieldId, int32_t encountRow, bool firstStrike, int32_t kind) {
        return s_requests != nullptr && s_requests->encount != nullptr &&
               s_requests->encount(fieldId, encountRow, firstStrike, kind);
    }

private:
    static inline const FMWorldStateRequests* s_requests = nullptr;
};
