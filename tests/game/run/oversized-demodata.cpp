// nerith-oversized-demodata: writes the demo data set into a folder with the named entries'
// bytes replaced by a run of filler bytes of the given size, for the runs that check how the game
// meets entries too large for their readers.
//
// Usage: nerith-oversized-demodata <folder> <bytes> <stored path>...
//   a stored path is the entry's path below the game folder, such as "Saves_EN/cameraQuake/x.xml";
//   one that names no entry of the set fails the run (status 1).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoDataSet.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: nerith-oversized-demodata <folder> <bytes> <stored path>...\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long size = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || size > UINT32_MAX) {
        std::fprintf(stderr, "nerith-oversized-demodata: %s is not a size of at most 4294967295 bytes\n",
                     argv[2]);
        return 2;
    }
    demodata::DemoDataSet set;
    for (const demodata::TableWriterEntry& entry : demodata::tableWriters())
        entry.writer(set);
    const std::vector<uint8_t> filler(size_t(size), uint8_t('x'));
    for (int i = 3; i < argc; ++i) {
        if (set.replaceFile(argv[i], filler) == 0) {
            std::fprintf(stderr, "nerith-oversized-demodata: the demo set has no entry %s\n", argv[i]);
            return 1;
        }
    }
    std::string error;
    if (!set.write(argv[1], &error)) {
        std::fprintf(stderr, "nerith-oversized-demodata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
