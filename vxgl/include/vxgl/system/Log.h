// The engine's diagnostics: a process-wide flag word that picks the line prefixes and the levels
// written, a replaceable line writer, and plain formatted output, all to the debugger output.
#pragma once

#include <cstdint>

namespace vxgl {

// Flag word bits 0..2 choose the prefixes of a log line; bit n (7..19) enables level n.
inline constexpr uint32_t kLogFlagSourceLocation = 1u << 0;
inline constexpr uint32_t kLogFlagThreadId = 1u << 1;
inline constexpr uint32_t kLogFlagTag = 1u << 2;
// The value before start-up: all prefixes, levels 7..13 and 15..19.
inline constexpr uint32_t kLogFlagsInitial = 0x820FBF87u;
// The value the framework sets at start-up: thread id and tag prefixes, levels 12, 13, 18, 19.
inline constexpr uint32_t kLogFlagsStartup = 0xC3006u;

enum LogLevel : int32_t {
    kLogLevelLog = 7,
    kLogLevelInfoR = 8,
    kLogLevelWarn1R = 9,
    kLogLevelWarn2R = 10,
    kLogLevelWarn3R = 11,
    kLogLevelError1R = 12,
    kLogLevelError2R = 13,
    kLogLevelInfoF = 14,
    kLogLevelWarn1F = 15,
    kLogLevelWarn2F = 16,
    kLogLevelWarn3F = 17,
    kLogLevelError1F = 18,
    kLogLevelError2F = 19,
};
inline constexpr int32_t kLogLevelFirst = kLogLevelLog;
inline constexpr int32_t kLogLevelLast = kLogLevelError2F;
inline constexpr int kLogLevelCount = kLogLevelLast - kLogLevelFirst + 1;
// Name of level n at index n - kLogLevelFirst.
inline constexpr const char* kLogLevelNames[kLogLevelCount] = {
    "log",    "info_r", "war1_r", "war2_r", "war3_r", "err1_r", "err2_r",
    "info_f", "war1_f", "war2_f", "war3_f", "err1_f", "err2_f",
};

// Every formatted text of the log fits this buffer; longer text is cut to one byte less.
inline constexpr int kLogBufferSize = 1024;

void setLogFlags(uint32_t flags);
uint32_t getLogFlags();
// True when any bit of mask is set.
bool isLogFlagSet(uint32_t mask);

class IDebugLogWriter {
public:
    virtual ~IDebugLogWriter() = default;
    // reserved is always 0; message is already formatted.
    virtual void write(int32_t level, uint64_t reserved, const char* file, uint32_t line, const char* tag,
                       const char* message) = 0;
};

// Writes the prefixes the flag word asks for, the level name and the message, each one
// through debugPrintf.
class CStandardDebugLogWriter : public IDebugLogWriter {
public:
    void write(int32_t level, uint64_t reserved, const char* file, uint32_t line, const char* tag,
               const char* message) override;
};

// Null restores the standard writer.
void setLogWriter(IDebugLogWriter* writer);
IDebugLogWriter* getLogWriter();

// Called with false before and true after the writes of one line, so lines from different threads
// do not interleave. Null removes it.
using LogLockHook = void (*)(bool release);
void setLogLockHook(LogLockHook hook);

// Writes one line when level's flag bit is set and suppress is false; otherwise costs only the
// test and neither formats nor calls the hook. Levels outside 7..19 write nothing.
[[gnu::format(printf, 6, 7)]] void logPrint(int32_t level, bool suppress, const char* file, uint32_t line,
                                            const char* tag, const char* format, ...);

// Each line: the offset of its first byte as 8 upper-case hex digits, up to 16 bytes as hex, and
// the same bytes as text ('.' for those outside ' '..'~'). Runs under the log lock hook.
void hexDump(const void* data, uint64_t size);

} // namespace vxgl

// Formats into a kLogBufferSize buffer (longer text is cut) and writes it to the debugger output.
[[gnu::format(printf, 1, 2)]] void debugPrintf(const char* format, ...);
