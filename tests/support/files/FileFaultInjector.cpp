/*
 * Decides for each announced file transfer or operation whether it passes, fails with a chosen
 * error, is cut short or waits. The setters store rules; beforeTransfer and beforeOperation count
 * the calls whose path matches the filter and compare that count with the rules. No setter resets
 * a count, so a rule's number includes calls seen before it was set. One mutex guards all of this,
 * since one thread steers a read held on another.
 */
#include "files/FileFaultInjector.h"

#include <chrono>
#include <cstring>

namespace platform {

void FileFaultInjector::setPathFilter(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_filter = text;
}

void FileFaultInjector::shortenRead(int n, uint32_t bytes) {
    std::lock_guard lock(m_mutex);
    m_shortRead = n;
    m_shortBytes = bytes;
}

void FileFaultInjector::shortenWrite(int n, uint32_t bytes) {
    std::lock_guard lock(m_mutex);
    m_shortWrite = n;
    m_shortWriteBytes = bytes;
}

void FileFaultInjector::failWritesFrom(int n, uint32_t error) {
    std::lock_guard lock(m_mutex);
    m_failWritesFrom = n;
    m_failWriteError = error;
}

void FileFaultInjector::failRead(int n, uint32_t error) {
    std::lock_guard lock(m_mutex);
    m_failRead = n;
    m_failReadError = error;
}

void FileFaultInjector::failOperationsFrom(FileOperation operation, int n, uint32_t error) {
    std::lock_guard lock(m_mutex);
    OperationRule& rule = m_operations[int(operation)];
    rule.failFrom = n;
    rule.error = error;
}

uint32_t FileFaultInjector::beforeOperation(FileOperation operation, const char* hostPath) {
    std::lock_guard lock(m_mutex);
    if (!m_filter.empty() && std::strstr(hostPath, m_filter.c_str()) == nullptr)
        return 0;
    OperationRule& rule = m_operations[int(operation)];
    ++rule.seen;
    // With n = 3, calls one and two return 0 and later ones the error; n = 0 turns the rule off.
    return rule.failFrom > 0 && rule.seen >= rule.failFrom ? rule.error : 0;
}

// Clears both flags, so a release() made earlier does not count, while one made before the read
// arrives lets it through unblocked.
void FileFaultInjector::holdRead(int n) {
    std::lock_guard lock(m_mutex);
    m_holdRead = n;
    m_held = false;
    m_released = false;
}

bool FileFaultInjector::waitUntilHeld() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_held; });
}

void FileFaultInjector::release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

std::vector<FileFaultInjector::Transfer> FileFaultInjector::transfers() {
    std::lock_guard lock(m_mutex);
    return m_transfers;
}

uint32_t FileFaultInjector::beforeTransfer(bool write, const char* hostPath, uint64_t offset, uint32_t* count) {
    std::unique_lock lock(m_mutex);
    if (!m_filter.empty() && std::strstr(hostPath, m_filter.c_str()) == nullptr)
        return 0;
    // Logged before the rules apply, so the entry keeps the count asked for.
    m_transfers.push_back(Transfer{write, offset, *count});
    if (write) {
        ++m_writes;
        if (m_failWritesFrom > 0 && m_writes >= m_failWritesFrom)
            return m_failWriteError;
        // After shortenWrite(2, 100), a second write of 4096 bytes becomes 100, one of 60 stays
        // 60.
        if (m_writes == m_shortWrite && *count > m_shortWriteBytes)
            *count = m_shortWriteBytes;
        return 0;
    }
    ++m_reads;
    if (m_reads == m_holdRead) {
        m_held = true;
        m_changed.notify_all();
        // Waiting gives up the mutex, without which release() could never set the flag; there is
        // no time limit here.
        m_changed.wait(lock, [this] { return m_released; });
    }
    if (m_reads == m_failRead)
        return m_failReadError;
    if (m_reads == m_shortRead && *count > m_shortBytes)
        *count = m_shortBytes;
    return 0;
}

} // namespace platform
