// Debugger output and breaks. A debugger counts as attached when the host reports a tracer.
#include "platform/system/Debug.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace platform {
namespace {

std::mutex g_outputMutex;
DebugOutputCapture* g_outputCapture = nullptr;
std::atomic<uint64_t> g_breaks{0};

bool detectTracer() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + std::strlen("TracerPid:")) != 0;
    }
    return false;
}

// NERITH_DEBUG_OUTPUT=off silences the channel when no capture is active.
bool outputSilenced() {
    static const bool silenced = [] {
        const char* value = std::getenv("NERITH_DEBUG_OUTPUT");
        // Printed in place: this runs under the output lock, which a string's allocation could
        // reach again through a heap's own log line.
        if (value != nullptr && *value != '\0' && std::strcmp(value, "off") != 0 && std::strcmp(value, "on") != 0)
            std::fprintf(stderr, "nerith: NERITH_DEBUG_OUTPUT=%s is not on or off; using on\n", value);
        return value != nullptr && std::strcmp(value, "off") == 0;
    }();
    return silenced;
}

} // namespace

void OutputDebugStringA(const char* text) {
    if (text == nullptr)
        return;
    std::lock_guard lock(g_outputMutex);
    if (g_outputCapture != nullptr) {
        g_outputCapture->m_text += text;
        return;
    }
    if (!outputSilenced())
        std::fputs(text, stderr);
}

void noticeUser(const std::string& text) { std::fprintf(stderr, "nerith: %s\n", text.c_str()); }

bool IsDebuggerPresent() {
    static const bool present = detectTracer();
    return present;
}

void DebugBreak() {
    if (IsDebuggerPresent()) {
        std::raise(SIGTRAP);
        return;
    }
    g_breaks.fetch_add(1);
}

uint64_t debugBreakCount() { return g_breaks.load(); }

DebugOutputCapture::DebugOutputCapture() {
    std::lock_guard lock(g_outputMutex);
    m_previous = g_outputCapture;
    g_outputCapture = this;
}

DebugOutputCapture::~DebugOutputCapture() {
    std::lock_guard lock(g_outputMutex);
    g_outputCapture = m_previous;
}

std::string DebugOutputCapture::text() const {
    std::lock_guard lock(g_outputMutex);
    return m_text;
}

void DebugOutputCapture::clear() {
    std::lock_guard lock(g_outputMutex);
    m_text.clear();
}

} // namespace platform
