// The integer geometry behind the UI scroll bar: from the track's extent, the item count and the
// number of items visible at once it sizes the thumb, keeps a cursor item visible by moving the
// first visible item, and places the thumb along the track. Pixels throughout.
#pragma once

#include <cstdint>

struct ScrollBarGeometry {
    int32_t m_id = 0;
    int32_t m_trackStart = 0;
    int32_t m_trackEnd = 0;
    int32_t m_itemCount = 0;
    int32_t m_visibleCount = 0;
    int32_t m_firstVisible = 0;
    int32_t m_thumbLength = 0;
    int32_t m_thumbPosition = 0;
    int32_t m_minThumbLength = 0;

    void init(int32_t id, int32_t trackStart, int32_t trackEnd, int32_t itemCount, int32_t visibleCount,
              int32_t minThumbLength);
    // Scrolls just enough that the cursor item is visible, then places the thumb.
    void update(int32_t cursor);
};
