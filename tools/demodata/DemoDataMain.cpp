// nerith-demodata: writes the demo data set into a folder, which then serves as the game's
// current directory (ROOT:). Usage: nerith-demodata <folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "DemoDataSet.h"
#include "ToolFiles.h"

// The file written last; its presence says the set is complete.
constexpr const char* kStampName = "demodata.stamp";

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nerith-demodata <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    std::string error;
    if (!toolfiles::checkOutputFolder(root, &error))
        return toolfiles::fail("nerith-demodata", error);
    demodata::DemoDataSet set;
    for (const demodata::TableWriterEntry& entry : demodata::tableWriters())
        entry.writer(set);
    if (!set.write(root, &error)) {
        std::fprintf(stderr, "nerith-demodata: %s\n", error.c_str());
        return 1;
    }
    std::ofstream stamp(root + "/" + kStampName, std::ios::trunc);
    stamp << "complete\n";
    if (!stamp) {
        std::fprintf(stderr, "nerith-demodata: cannot write %s/%s\n", root.c_str(), kStampName);
        return 1;
    }
    std::printf("nerith-demodata: demo data set written to %s (%zu table writers)\n", root.c_str(),
                demodata::tableWriters().size());
    return 0;
}
