// The first data-file problem of the current data-load entry, per thread.
#include "data/DataFileProblem.h"

namespace {

thread_local std::string t_problem;

} // namespace

void noteDataFileProblem(const std::string& file, const std::string& reason) {
    if (t_problem.empty())
        t_problem = file + ": " + reason;
}

std::string takeDataFileProblem() {
    std::string problem;
    problem.swap(t_problem);
    return problem;
}
