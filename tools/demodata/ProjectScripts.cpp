// The project's scripts in the demo set: every file under the source tree's data/Script folder,
// stored in PACK01.PAK under "script/" with its relative path, where the script host's
// "ROOT:/Script/<name>.nut" finds it.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DemoTables.h"

namespace demodata {

void writeProjectScripts(DemoDataSet& set) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(NERITH_DATA_DIR) / "Script";
    std::error_code failure;
    fs::recursive_directory_iterator entries(folder, failure);
    if (failure) {
        set.fail("cannot read the project's scripts in " + folder.string() + ": " + failure.message());
        return;
    }
    for (const fs::directory_entry& entry : entries) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!file.good() && !file.eof()) {
            set.fail("cannot read " + entry.path().string());
            return;
        }
        set.addFile("PACK01.PAK", "script/" + entry.path().lexically_relative(folder).generic_string(), bytes);
    }
}

} // namespace demodata
