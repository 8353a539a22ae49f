// Log flag word, level filter, the standard line writer, formatted debugger output and hex dumps.
#include "vxgl/system/Log.h"

#include "platform/system/Debug.h"
#include "platform/threads/Threads.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace vxgl {

namespace {

// Set during start-up and read by every thread without a lock.
std::atomic<uint32_t> g_logFlags{kLogFlagsInitial};
// Null selects the standard writer in logPrint. The pointer is not owned, so a writer has to live
// for as long as it is installed.
std::atomic<IDebugLogWriter*> g_writer{nullptr};
std::atomic<LogLockHook> g_lockHook{nullptr};

constexpr int kHexDumpBytesPerLine = 16;
// Three characters ("XX ") per byte, then one text character per byte.
constexpr int kHexDumpTextColumn = kHexDumpBytesPerLine * 3;
// 16 * 3 + 16 = 64 characters, without the terminator.
constexpr int kHexDumpLineLength = kHexDumpTextColumn + kHexDumpBytesPerLine;

// The hook is loaded anew for the take and for the release, so it should change only while no
// output is under way; otherwise one half of the pair goes missing.
void callLockHook(bool release) {
    if (LogLockHook hook = g_lockHook.load(std::memory_order_acquire))
        hook(release);
}

bool levelEnabled(int32_t level) {
    // The range check comes before the shift, as shifting by a negative or too large level is
    // undefined. Level 3, for instance, tests mask 8.
    if (level < kLogLevelFirst || level > kLogLevelLast)
        return false;
    return (g_logFlags.load(std::memory_order_relaxed) & (1u << level)) != 0;
}

// vsnprintf cuts an over-long text to the buffer and always terminates it; an encoding error
// leaves an empty text.
void formatInto(char (&buffer)[kLogBufferSize], const char* format, va_list arguments) {
    if (format == nullptr || std::vsnprintf(buffer, sizeof buffer, format, arguments) < 0)
        buffer[0] = '\0';
}

// Passing null for %s is undefined, so optional texts go through here first.
const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

} // namespace

void setLogFlags(uint32_t flags) {
    // Replaces the whole word instead of adding bits. Relaxed order is enough because no other
    // data is published through the flags.
    g_logFlags.store(flags, std::memory_order_relaxed);
}

uint32_t getLogFlags() {
    return g_logFlags.load(std::memory_order_relaxed);
}

// True when at least one bit of the mask is set; a mask of 0 gives false.
bool isLogFlagSet(uint32_t mask) {
    return (getLogFlags() & mask) != 0;
}

void setLogWriter(IDebugLogWriter* writer) {
    // Pairs with the acquire load in getLogWriter: a thread that sees the pointer also sees the
    // writer's finished state.
    g_writer.store(writer, std::memory_order_release);
}

IDebugLogWriter* getLogWriter() {
    return g_writer.load(std::memory_order_acquire);
}

void setLogLockHook(LogLockHook hook) {
    g_lockHook.store(hook, std::memory_order_release);
}

// One message goes out in several pieces. The lock that logPrint takes through the hook keeps
// those of different threads apart; a direct call has no such cover.
void CStandardDebugLogWriter::write(int32_t level, uint64_t, const char* file, uint32_t line, const char* tag,
                                    const char* message) {
    if (isLogFlagSet(kLogFlagSourceLocation))
        debugPrintf("%s(%d):", orEmpty(file), static_cast<int>(line));
    if (isLogFlagSet(kLogFlagThreadId))
        debugPrintf("(TID:0x%llx):", static_cast<unsigned long long>(platform::GetCurrentThreadId()));
    if (isLogFlagSet(kLogFlagTag))
        debugPrintf("(%s)", orEmpty(tag));
    // A level outside the table prints an empty name instead of reading past the array.
    const bool named = level >= kLogLevelFirst && level <= kLogLevelLast;
    debugPrintf(" - %s - ", named ? kLogLevelNames[level - kLogLevelFirst] : "");
    // Sent as plain text, not as a format, so percent signs in the message stay as they are.
    platform::OutputDebugStringA(orEmpty(message));
}

void logPrint(int32_t level, bool suppress, const char* file, uint32_t line, const char* tag,
              const char* format, ...) {
    if (suppress || !levelEnabled(level))
        return;
    // Taken only after the filter, so a suppressed message costs neither lock nor formatting. No
    // return may be added before the matching call at the end, or the lock stays held.
    callLockHook(false);
    char message[kLogBufferSize];
    va_list arguments;
    va_start(arguments, format);
    formatInto(message, format, arguments);
    va_end(arguments);
    if (IDebugLogWriter* writer = getLogWriter()) {
        writer->write(level, 0, file, line, tag, message);
    } else {
        CStandardDebugLogWriter standard;
        standard.write(level, 0, file, line, tag, message);
    }
    callLockHook(true);
}

// Ignores the log flags and levels. Null data or size 0 prints no line but still takes and
// releases the lock.
void hexDump(const void* data, uint64_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    callLockHook(false);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // 20 bytes give two lines, at offsets 0 and 10 hex, the second with four bytes and twelve
    // blank places.
    for (uint64_t offset = 0; bytes != nullptr && offset < size; offset += kHexDumpBytesPerLine) {
        char text[kHexDumpLineLength + 1];
        for (int i = 0; i < kHexDumpBytesPerLine; ++i) {
            char* hex = text + i * 3;
            char* character = text + kHexDumpTextColumn + i;
            if (offset + i < size) {
                const unsigned char byte = bytes[offset + i];
                hex[0] = kDigits[byte >> 4];
                hex[1] = kDigits[byte & 0xF];
                *character = (byte >= ' ' && byte <= '~') ? static_cast<char>(byte) : '.';
            } else {
                // Blanks fill the missing bytes so that the text column of a short last line stays
                // aligned.
                hex[0] = ' ';
                hex[1] = ' ';
                *character = ' ';
            }
            hex[2] = ' ';
        }
        text[kHexDumpLineLength] = '\0';
        debugPrintf("%.8llX %s\n", static_cast<unsigned long long>(offset), text);
    }
    callLockHook(true);
}

} // namespace vxgl

void debugPrintf(const char* format, ...) {
    // Text beyond the buffer is cut. No lock is taken here, because the log functions call this
    // while already holding it.
    char buffer[vxgl::kLogBufferSize];
    va_list arguments;
    va_start(arguments, format);
    vxgl::formatInto(buffer, format, arguments);
    va_end(arguments);
    platform::OutputDebugStringA(buffer);
}
