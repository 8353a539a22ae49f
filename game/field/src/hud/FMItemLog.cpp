// The field's item log.
#include "field/hud/FMItemLog.h"

// Holds item records until a receiver is set, then hands them all over on the next update.
void FMItemLog::add(const FMItemLogRecord& record) {
    if (record.itemId != -1)
        m_queue.push_back(record);
}

bool FMItemLog::update(float) {
    if (m_queue.empty() || s_receiver == nullptr)
        return true;
    s_receiver->takeItems(m_queue);
    m_queue.clear();
    return true;
}
