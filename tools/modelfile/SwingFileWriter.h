// Writes swing files (".swg"): the 12-byte header {"SWGQ", first record offset, record count, two
// spare bytes}, the version text and the 72-byte swing records. The swing tests, the fuzz seeds
// and the demo data build their files with it; the overrides write other header values so tests
// can build broken files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/model/SwingStd.h"

namespace modelfile {

struct SwingFile {
    std::string version = "def013";
    // Where the records start; the header names this offset.
    uint32_t firstRecord = 72;
    std::vector<vxgl::S_SWING_RECORD> records;
    // The header's record count when set (>= 0); otherwise the number of records.
    int64_t countOverride = -1;
};

// A record with every limit switched off (-1), the given ids and solver type.
vxgl::S_SWING_RECORD swingRecord(uint16_t swingId, uint16_t boneId, uint8_t solverType);

std::vector<uint8_t> writeSwingFile(const SwingFile& file);

} // namespace modelfile
