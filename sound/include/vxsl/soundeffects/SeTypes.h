// Records shared by the sound-effect engine and its manager: the manager's creation description,
// the play parameters a handle hands the engine, and the intrusive lists both keep their fixed
// pools in.
#pragma once

#include <cstdint>

namespace vxsl::impl::se {

// Six words: not interpreted, group count, slots per group, voice count, 2D handles, 3D handles.
struct S_SE_MANAGER_DESC {
    uint32_t reserved = 0;
    uint32_t groupCount = 0;
    uint32_t slotsPerGroup = 0;
    uint32_t voiceCount = 0;
    uint32_t handles2D = 0;
    uint32_t handles3D = 0;
};

// Play flags.
enum : uint32_t {
    kSePlayDistances = 0x1,    // the request gives the 3D distances
    kSePlayKeepSpeakers = 0x2, // a 3D sound keeps its speaker mask and wave pans
    kSePlaySend = 0x4,         // the request gives the reverb send
    kSePlayVariation = 0x8,    // the request gives the variation
};

struct S_SE_PLAY_PARAM {
    uint32_t handleIndex = 0;
    uint8_t group = 0, slot = 0, sound = 0, note = 60; // note 60 plays at the recorded pitch
    uint32_t flags = 0;
    float volume = 1.0f;
    float pitch = 0.0f; // octaves
    float pan = 0.0f;   // 2D
    float position[4] = {};
    float velocity[4] = {};
    float minDistance = 1.0f;
    float maxDistance = 1.0f;
    float send = 1.0f;
    int32_t cutoff = 0; // Hz, 0 none
    uint32_t pauseMask = 0;
    int32_t startOffset = 0; // ms
    uint8_t routing = 0;     // 0: the slot's
    uint8_t variation = 0;
};

// A doubly linked list over records with `next` and `prev` members.
template <class T> struct SeList {
    T* head = nullptr;
    T* tail = nullptr;
    uint32_t count = 0;

    void pushBack(T* item) {
        item->next = nullptr;
        item->prev = tail;
        if (tail != nullptr)
            tail->next = item;
        else
            head = item;
        tail = item;
        ++count;
    }
    void remove(T* item) {
        if (item->prev != nullptr)
            item->prev->next = item->next;
        else
            head = item->next;
        if (item->next != nullptr)
            item->next->prev = item->prev;
        else
            tail = item->prev;
        item->next = item->prev = nullptr;
        --count;
    }
    T* popFront() {
        T* item = head;
        if (item != nullptr)
            remove(item);
        return item;
    }
    void clear() {
        head = tail = nullptr;
        count = 0;
    }
};

} // namespace vxsl::impl::se
