// The debugger output channel and the debugger break. Output goes to standard error by default;
// a DebugOutputCapture collects it for a test instead. With no debugger attached, DebugBreak only
// counts, so a run continues exactly as it would after the developer pressed continue.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

void OutputDebugStringA(const char* text);

// One line for the user on standard error, "nerith: <text>", never silenced like debugger output:
// something the user chose or relies on was refused, failed or replaced (a save, a sound file).
void noticeUser(const std::string& text);

bool IsDebuggerPresent();
void DebugBreak();
// How many times DebugBreak was called with no debugger attached.
uint64_t debugBreakCount();

// While one exists, debugger output is appended to it instead of standard error. Captures nest;
// the newest receives the output.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::string text() const;
    void clear();

private:
    friend void OutputDebugStringA(const char* text);

    std::string m_text;
    DebugOutputCapture* m_previous;
};

} // namespace platform
