// Swing file writer.
#include "SwingFileWriter.h"

#include <algorithm>
#include <cstring>

namespace modelfile {

vxgl::S_SWING_RECORD swingRecord(uint16_t swingId, uint16_t boneId, uint8_t solverType) {
    vxgl::S_SWING_RECORD record{};
    record.swingId = swingId;
    record.boneId = boneId;
    // Limits need this explicit -1, because the value-initialised record holds zeros.
    std::fill(std::begin(record.angleLimits), std::end(record.angleLimits), -1.0f);
    std::fill(std::begin(record.offsetLimits), std::end(record.offsetLimits), -1.0f);
    record.solverType = solverType;
    return record;
}

std::vector<uint8_t> writeSwingFile(const SwingFile& file) {
    constexpr size_t kRecordBytes = sizeof(vxgl::S_SWING_RECORD);
    // Records never start before byte 18, the end of the 12-byte header and the six version bytes.
    // The header still names firstRecord as given: 0 there puts the records at 18.
    const size_t start = std::max<size_t>(file.firstRecord, 18);
    std::vector<uint8_t> bytes(start + file.records.size() * kRecordBytes, 0);
    std::memcpy(bytes.data(), "SWGQ", 4);
    const uint32_t first = file.firstRecord;
    std::memcpy(bytes.data() + 4, &first, 4);
    const auto count = uint16_t(file.countOverride >= 0 ? file.countOverride : int64_t(file.records.size()));
    std::memcpy(bytes.data() + 8, &count, 2);
    // At most six characters are copied, and a shorter version text leaves zero bytes behind it.
    std::memcpy(bytes.data() + 12, file.version.data(), std::min<size_t>(file.version.size(), 6));
    for (size_t i = 0; i < file.records.size(); ++i)
        std::memcpy(bytes.data() + start + i * kRecordBytes, &file.records[i], kRecordBytes);
    return bytes;
}

} // namespace modelfile
