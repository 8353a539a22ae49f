// The first data-file problem of the current data-load entry, per thread.
#include "data/files/DataFileProblem.h"

#include <cstdio>

namespace {

// A fixed buffer, not a string: a thread's record may outlive the heaps its strings come from.
constexpr size_t kProblemCapacity = 512;
thread_local char t_problem[kProblemCapacity];

} // namespace

void noteDataFileProblem(const std::string& file, const std::string& reason) {
    if (t_problem[0] == '\0')
        std::snprintf(t_problem, sizeof t_problem, "%s: %s", file.c_str(), reason.c_str());
}

std::string takeDataFileProblem() {
    std::string problem = t_problem;
    t_problem[0] = '\0';
    return problem;
}
