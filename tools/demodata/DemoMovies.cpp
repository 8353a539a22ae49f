// The demo set's movies: a 2-second pattern movie (WMV2 video with a silent WMA2 track in ASF),
// loose under Movie/ so the decoder reads it from disk, as the movie table's opening entry and as
// the teaser, the first entry of the phone's movie channel. Without an encoder in the build the
// set has no movie and the movie mode moves on at once.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "DemoTables.h"
#include "VideoStreamsetWriter.h"

namespace demodata {

void writeDemoMovies(DemoDataSet& set) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("nerith-demo-movie-" + std::to_string(::getpid()) + ".wmv");
    std::string error;
    if (!videoset::writePatternMovie(scratch.string(), 64, 36, 15, 30, true, &error)) {
        std::error_code ignored;
        std::filesystem::remove(scratch, ignored);
        if (error != "built without FFmpeg")
            set.fail("opening movie: " + error);
        return;
    }
    std::ifstream in(scratch, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ignored;
    std::filesystem::remove(scratch, ignored);
    if (bytes.empty()) {
        set.fail("opening movie: nothing written");
        return;
    }
    set.addLooseFile("Data/x64/Movie/opening.wmv", bytes);
    set.addLooseFile("Data/x64/Movie/teaser.wmv", bytes);
}

} // namespace demodata
