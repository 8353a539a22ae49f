// The queue of pending field news {kind, value}, highest priority first, newest first among equal
// priorities. It lives with the field world: its constructor takes back the queue the save data
// holds, and while it exists the save writes its first ten entries.
#pragma once

#include <cstdint>
#include <deque>

#include "ambrix/core/AXSingleton.h"

struct FMMarqueeEntry {
    int32_t kind = -1;
    int32_t value = -1;
};

class FMMarqueeManager : public ambrix::AXSingleton<FMMarqueeManager> {
public:
    FMMarqueeManager();
    ~FMMarqueeManager() override;

    // False for a kind outside 0 to 5, an entry already queued, or a kind outside its story window.
    bool addEntry(int32_t kind, int32_t value);
    const FMMarqueeEntry* front() const { return m_queue.empty() ? nullptr : &m_queue.front(); }
    void popFront();
    bool remove(int32_t kind, int32_t value);
    void clear() { m_queue.clear(); }
    const std::deque<FMMarqueeEntry>& entries() const { return m_queue; }
    // The world's per-frame step: the queue only changes through the calls above, so there is
    // nothing to advance.
    bool update(float) { return true; }

    // Copies at most max entries as pairs in queue order; answers the count.
    int32_t copyTo(int32_t* pairs, int32_t max) const;

private:
    std::deque<FMMarqueeEntry> m_queue;
};

// Lets the save data ask the marquee for its queue while a manager exists.
void installMarqueeSaveService(bool install);
