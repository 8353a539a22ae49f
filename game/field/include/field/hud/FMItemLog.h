// The items the player obtained on the field during a frame, handed once per frame to the item
// image log of the field notices, which shows them as a list of item pictures. Records are
// copied when added, so the caller's records may go at once.
#pragma once

#include <cstdint>
#include <deque>

#include "ambrix/core/AXSingleton.h"

struct FMItemLogRecord {
    int32_t itemId = -1;
    int32_t count = 0;
};

// The notices' item image log: takes the records it shows and empties the queue.
class FMItemLogReceiver {
public:
    virtual ~FMItemLogReceiver() = default;
    virtual void takeItems(std::deque<FMItemLogRecord>& queue) = 0;
};

class FMItemLog : public ambrix::AXSingleton<FMItemLog> {
public:
    virtual void initialize() {}
    virtual void clear() { m_queue.clear(); }
    // Hands the frame's records to the receiver; they wait while there is none.
    virtual bool update(float dt);

    // An item id of -1 is not queued.
    void add(const FMItemLogRecord& record);
    const std::deque<FMItemLogRecord>& entries() const { return m_queue; }

    // The field notices register their image log while they are loaded.
    static void setReceiver(FMItemLogReceiver* receiver) { s_receiver = receiver; }

private:
    std::deque<FMItemLogRecord> m_queue;
    static inline FMItemLogReceiver* s_receiver = nullptr;
};
