// Writers of the movie formats the game reads: video stream sets ("SV1G" head, a table of stream
// base positions, then the data) and, with FFmpeg, small demo movies encoded with libavcodec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace videoset {

struct StreamsetLayout {
    // Offset of the table; 24 in every file the framework writes.
    uint32_t headSize = 24;
    // Written as the total size when set, else the real size.
    int64_t totalSizeOverride = -1;
    uint32_t version = 0x30303030;
};

std::vector<uint8_t> writeVideoStreamset(const std::vector<int64_t>& entries, const std::vector<uint8_t>& data,
                                         const StreamsetLayout& layout = {});

// A colour pattern movie: WMV2 video (with a silent WMA2 track when withAudio) in an ASF file.
// Frame f shows a bar that moves one step per frame; answers false and writes nothing usable when
// FFmpeg is missing or refuses the file.
bool writePatternMovie(const std::string& path, uint32_t width, uint32_t height, uint32_t framesPerSecond,
                       uint32_t frameCount, bool withAudio, std::string* error = nullptr);

// The expected BGRA colour of texel (x, y) of frame f of a pattern movie (before compression).
void patternColor(uint32_t frame, uint32_t x, uint32_t y, uint32_t width, uint8_t rgb[3]);

} // namespace videoset
