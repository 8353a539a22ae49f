// Scroll bar thumb sizing and placement.
#include "core/dialog/ScrollBarGeometry.h"

void ScrollBarGeometry::init(int32_t id, int32_t trackStart, int32_t trackEnd, int32_t itemCount,
                             int32_t visibleCount, int32_t minThumbLength) {
    m_id = id;
    m_trackStart = trackStart;
    m_trackEnd = trackEnd;
    m_itemCount = itemCount;
    m_visibleCount = visibleCount;
    const int32_t track = trackEnd - trackStart;
    // Truncating the per-item length first is what the widget draws with; the minimum below
    // catches the lengths that truncate to nothing. A count of no items (with a negative visible
    // count) would divide by zero: the thumb then fills the track.
    m_thumbLength = visibleCount < itemCount && itemCount > 0 ? track / itemCount * visibleCount : track;
    m_thumbPosition = trackStart;
    m_firstVisible = 0;
    m_minThumbLength = minThumbLength;
    if (m_thumbLength < minThumbLength)
        m_thumbLength = minThumbLength;
}

void ScrollBarGeometry::update(int32_t cursor) {
    if (cursor < m_firstVisible)
        m_firstVisible = cursor;
    if (cursor - m_visibleCount >= m_firstVisible)
        m_firstVisible = cursor - m_visibleCount + 1;
    if (m_firstVisible < 0)
        m_firstVisible = 0;
    if (m_visibleCount < m_itemCount) {
        const int64_t travel = m_trackEnd - m_trackStart - m_thumbLength;
        m_thumbPosition =
            static_cast<int32_t>(m_firstVisible * travel / (m_itemCount - m_visibleCount)) + m_trackStart;
    } else {
        m_thumbPosition = m_trackStart;
    }
}
