// nerith-soundbank: lists wave banks, or writes one from sound files.
//   nerith-soundbank --list <bank.wh2 | folder>...    (the data file is the .wb2 beside each header)
//   nerith-soundbank --write <base> [--adpcm] <sound file>...   (one sound per file, named by it)
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "WaveBankWriter.h"

namespace {

constexpr const char* kTool = "nerith-soundbank";

// Returns 0 only when both files were read and the bank passed its checks, so list can combine the
// results. The || stops at the first failed read, and the data file is not tried when the header
// cannot be read.
int listOne(const std::filesystem::path& header) {
    // Both files record their sizes in 32 bits.
    std::filesystem::path data = header;
    // Only the last extension is swapped, so music.wh2 leads to music.wb2 in the same folder.
    data.replace_extension(".wb2");
    std::vector<uint8_t> headerBytes, dataBytes;
    std::string error;
    if (!toolfiles::readInputFile(header.string(), UINT32_MAX, headerBytes, &error) ||
        !toolfiles::readInputFile(data.string(), UINT32_MAX, dataBytes, &error))
        return toolfiles::fail(kTool, error);
    std::string listing;
    const bool ok = soundbank::listWaveBank(headerBytes, dataBytes, &listing);
    std::printf("%s: %s%s", header.filename().c_str(), ok ? "" : "refused: ", listing.c_str());
    // A successful listing ends its own lines, while a refusal reason gets its line break here.
    if (!ok)
        std::printf("\n");
    return ok ? 0 : 1;
}

int list(const std::vector<std::string>& paths) {
    int status = 0;
    for (const std::string& p : paths) {
        std::error_code ec;
        // With the error code overload, a path that cannot be examined counts as no folder and
        // goes on to listOne instead of throwing.
        if (std::filesystem::is_directory(p, ec)) {
            std::vector<std::filesystem::path> headers;
            for (const auto& entry : std::filesystem::directory_iterator(p, ec))
                if (entry.path().extension() == ".wh2")
                    headers.push_back(entry.path());
            if (headers.empty())
                status = toolfiles::fail(kTool, p + ": no wave bank headers (.wh2) in this folder");
            // Directory iteration has no defined order; sorting keeps the output the same from run
            // to run.
            std::sort(headers.begin(), headers.end());
            for (const auto& h : headers)
                status |= listOne(h);
        } else {
            status |= listOne(p);
        }
    }
    return status;
}

int write(const std::string& base, bool adpcm, const std::vector<std::string>& inputs) {
    soundbank::BankSpec spec;
    // Without this, buildWaveBank leaves out the name block and ignores the names set below.
    spec.names = true;
    for (const std::string& input : inputs) {
        uint64_t size = 0;
        std::string error;
        if (!toolfiles::checkInputFile(input, UINT64_MAX, &size, &error))
            return toolfiles::fail(kTool, error);
        // libsndfile expects a zeroed info struct when it opens a file for reading, and fills it
        // from the file.
        SF_INFO info{};
        SNDFILE* file = sf_open(input.c_str(), SFM_READ, &info);
        if (file == nullptr)
            return toolfiles::fail(kTool, input + ": " + sf_strerror(nullptr));
        // A wave's 16-bit samples must fit the bank's 32-bit sizes.
        const uint64_t sampleBytes = uint64_t(std::max<sf_count_t>(info.frames, 0)) * uint64_t(info.channels) * 2;
        // Both early returns here must close the handle first, since nothing else releases it.
        if (info.channels < 1 || info.frames < 1) {
            sf_close(file);
            return toolfiles::fail(kTool, input + ": the sound holds no frames");
        }
        // Tested before the sample buffer is allocated. In stereo, 1073741823 frames take
        // 4294967292 bytes and pass; one frame more gives 4294967296 and is refused.
        if (sampleBytes > UINT32_MAX) {
            sf_close(file);
            return toolfiles::fail(kTool, input + ": " + std::to_string(info.frames) + " frames of " +
                                              std::to_string(info.channels) + " channels do not fit a wave");
        }
        soundbank::WaveSpec wave;
        wave.sampleRate = uint32_t(info.samplerate);
        wave.channels = uint32_t(info.channels);
        wave.adpcm = adpcm;
        wave.samples.resize(size_t(info.frames) * size_t(info.channels));
        const sf_count_t got = sf_readf_short(file, wave.samples.data(), info.frames);
        sf_close(file);
        if (got != info.frames)
            return toolfiles::fail(kTool, input + ": the sound ends after " + std::to_string(got) + " of its " +
                                              std::to_string(info.frames) + " frames");
        soundbank::SoundSpec sound;
        // The folder and last extension are dropped, so sfx/door.wav becomes "door". Sounds are
        // numbered from 0 in argument order.
        sound.name = std::filesystem::path(input).stem().string();
        sound.waves.push_back(std::move(wave));
        spec.sounds.push_back(std::move(sound));
    }
    soundbank::BuiltBank bank;
    std::string error;
    // The bank is built completely in memory first, so a build error leaves existing output files
    // untouched.
    if (!soundbank::buildWaveBank(spec, &bank, &error) ||
        !soundbank::writeWaveBankFiles(bank, base, &error)) {
        std::fprintf(stderr, "nerith-soundbank: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

void usage() {
    std::fprintf(stderr, "usage: nerith-soundbank --list <bank.wh2 | folder>...\n"
                         "       nerith-soundbank --write <base> [--adpcm] <sound file>...\n");
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--list")
        return list({args.begin() + 1, args.end()});
    if (args.size() >= 3 && args[0] == "--write") {
        // The option is recognised only directly after the base name; anywhere later it is taken
        // as a sound file.
        const bool adpcm = args[2] == "--adpcm";
        std::vector<std::string> inputs(args.begin() + (adpcm ? 3 : 2), args.end());
        // A lone --adpcm satisfies the size test above but leaves no inputs, so it falls through
        // to the usage text and status 2.
        if (!inputs.empty())
            return write(args[1], adpcm, inputs);
    }
    usage();
    return 2;
}
