// The reason a file reader on this thread last refused its input.
#include "vxgl/system/Refusal.h"

namespace vxgl {

namespace {
// Readers run on the loader threads and the game thread at once: each keeps its own reason.
thread_local std::string t_reason;
} // namespace

void noteRefusal(const char* reason) {
    if (t_reason.empty() && reason != nullptr)
        t_reason = reason;
}

void noteRefusal(const std::string& reason) {
    if (t_reason.empty())
        t_reason = reason;
}

std::string takeRefusal() {
    std::string reason;
    reason.swap(t_reason);
    return reason;
}

} // namespace vxgl
