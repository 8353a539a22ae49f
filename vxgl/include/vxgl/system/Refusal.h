// Why the last file reader on this thread refused its input. A reader sees only a stream and does
// not know the file's name; it notes the failed check here, and the caller that knows the name
// takes the reason after the refusal and writes the one log line for it.
#pragma once

#include <cstddef>
#include <string>

namespace vxgl {

// Keeps reason unless one was noted since the last take: the innermost check that failed is the
// one reported, not the outer readers that merely pass the failure on.
void noteRefusal(const char* reason);
void noteRefusal(const std::string& reason);
// The reason noted on this thread since the last take (empty when none), and forgets it. A caller
// takes once before a read to drop a stale reason, and again after the read refuses.
std::string takeRefusal();

// True the first time a run asks about this key (a file, or a file and its section), false after:
// a file read again (a map entered again, a package loaded again) is named once. It allocates
// nothing, so it may be asked while any heap is in use; past a few hundred keys every key answers
// true again.
bool isFirstRefusalOf(const std::string& key);

// Notes reason and answers null, for `return refused("...")` in readers that return a pointer.
inline std::nullptr_t refused(const char* reason) {
    noteRefusal(reason);
    return nullptr;
}

} // namespace vxgl
