// Runs a built tool as a shell command and collects its status and output.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace tooltest {

struct ToolRun {
    int status = -1;    // the exit status; -1 when the tool did not exit (a signal, an abort)
    std::string output; // standard output and standard error together
};

// A tool that runs for a minute is taken as hung (status 124).
inline ToolRun runTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen(("timeout 60 " + command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> chunk;
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        run.output.append(chunk.data(), got);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

} // namespace tooltest
