// The leak checker of a sanitizer build reads the suppression file system-library-leaks.supp
// beside this source (unless LSAN_OPTIONS names another): the blocks a Vulkan driver, its layers,
// D-Bus and SDL lose for themselves are not reported, and every block the program's own code loses
// still is. The file names those libraries; a block counts as theirs when one of the frames that
// allocated it lies in one of them.
//
// A suppression can name a library only while it is loaded: the Vulkan loader unloads the driver
// when the instance goes, and what the driver's globals still held would then be reported as
// leaked from "<unknown module>". So the Vulkan context keeps what is loaded once its device is
// made until the process ends (keepLoadedModulesToTheEnd); the driver's blocks then stay reachable
// from its globals, as in a run that never destroys the instance.
#include "LeakChecks.h"

#if defined(NERITH_SANITIZE)
#include <dlfcn.h>
#include <link.h>
#endif

namespace platform::sanitizer {

void keepLoadedModulesToTheEnd() {
#if defined(NERITH_SANITIZE)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The program itself has an empty name; an object already loaded is only marked.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

} // namespace platform::sanitizer

#if defined(NERITH_SANITIZE) && defined(NERITH_LEAK_SUPPRESSIONS)
// The leak checker's defaults, read before main; LSAN_OPTIONS overrides them.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "suppressions=" NERITH_LEAK_SUPPRESSIONS;
}
#endif
