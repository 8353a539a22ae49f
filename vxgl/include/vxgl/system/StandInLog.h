// The call log of the graphics library's stand-ins. Shaders, scenes, coordinators and the
// recording context exist here only as far as the framework calls them; until their subsystems
// are built, each operation appends one line ("CScene::beginScene", ...) so tests can check the
// order in which the framework drives them.
#pragma once

#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace vxgl {

// Storage from the C heap: the log outlives the framework heaps that operator new serves from
// while the game runs, and is destroyed at exit after they are gone.
template <typename T>
struct CStandInLogAllocator {
    using value_type = T;
    CStandInLogAllocator() = default;
    template <typename U>
    CStandInLogAllocator(const CStandInLogAllocator<U>&) {} // NOLINT: converting by design
    T* allocate(std::size_t n) {
        if (void* block = std::malloc(n * sizeof(T)))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, std::size_t) { std::free(block); }
    template <typename U>
    bool operator==(const CStandInLogAllocator<U>&) const { return true; }
};

class CStandInLog {
public:
    // The oldest lines are dropped past this many, so a long run does not grow without end.
    static constexpr size_t kMaxLines = 4096;

    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_lines.size() >= kMaxLines)
            m_lines.erase(m_lines.begin(), m_lines.begin() + kMaxLines / 4);
        m_lines.emplace_back(line.data(), line.size());
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> copy;
        copy.reserve(m_lines.size());
        for (const Line& line : m_lines)
            copy.emplace_back(line.data(), line.size());
        return copy;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    using Line = std::basic_string<char, std::char_traits<char>, CStandInLogAllocator<char>>;
    std::mutex m_mutex;
    std::vector<Line, CStandInLogAllocator<Line>> m_lines;
};

// The process's stand-in log.
CStandInLog& standInLog();

} // namespace vxgl
