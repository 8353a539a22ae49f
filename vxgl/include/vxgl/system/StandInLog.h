// The call log of the graphics library's stand-ins. Shaders, scenes, coordinators and the
// recording context exist here only as far as the framework calls them; until their subsystems
// are built, each operation appends one line ("CScene::beginScene", ...) so tests can check the
// order in which the framework drives them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace vxgl {

class CStandInLog {
public:
    void add(std::string line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The process's stand-in log.
CStandInLog& standInLog();

} // namespace vxgl
