// nerith-soundbank: lists wave banks, or writes one from sound files.
//   nerith-soundbank --list <bank.wh2 | folder>...    (the data file is the .wb2 beside each header)
//   nerith-soundbank --write <base> [--adpcm] <sound file>...   (one sound per file, named by it)
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WaveBankWriter.h"

namespace {

bool readWhole(const std::filesystem::path& path, std::vector<uint8_t>* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

int listOne(const std::filesystem::path& header) {
    std::filesystem::path data = header;
    data.replace_extension(".wb2");
    std::vector<uint8_t> headerBytes, dataBytes;
    if (!readWhole(header, &headerBytes) || !readWhole(data, &dataBytes)) {
        std::fprintf(stderr, "nerith-soundbank: cannot read %s and %s\n", header.c_str(), data.c_str());
        return 1;
    }
    std::string listing;
    const bool ok = soundbank::listWaveBank(headerBytes, dataBytes, &listing);
    std::printf("%s: %s%s", header.filename().c_str(), ok ? "" : "refused: ", listing.c_str());
    if (!ok)
        std::printf("\n");
    return ok ? 0 : 1;
}

int list(const std::vector<std::string>& paths) {
    int status = 0;
    for (const std::string& p : paths) {
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            std::vector<std::filesystem::path> headers;
            for (const auto& entry : std::filesystem::directory_iterator(p, ec))
                if (entry.path().extension() == ".wh2")
                    headers.push_back(entry.path());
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
    spec.names = true;
    for (const std::string& input : inputs) {
        SF_INFO info{};
        SNDFILE* file = sf_open(input.c_str(), SFM_READ, &info);
        if (file == nullptr) {
            std::fprintf(stderr, "nerith-soundbank: %s: %s\n", input.c_str(), sf_strerror(nullptr));
            return 1;
        }
        soundbank::WaveSpec wave;
        wave.sampleRate = uint32_t(info.samplerate);
        wave.channels = uint32_t(info.channels);
        wave.adpcm = adpcm;
        wave.samples.resize(size_t(info.frames) * size_t(info.channels));
        sf_readf_short(file, wave.samples.data(), info.frames);
        sf_close(file);
        soundbank::SoundSpec sound;
        sound.name = std::filesystem::path(input).stem().string();
        sound.waves.push_back(std::move(wave));
        spec.sounds.push_back(std::move(sound));
    }
    soundbank::BuiltBank bank;
    std::string error;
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
        const bool adpcm = args[2] == "--adpcm";
        std::vector<std::string> inputs(args.begin() + (adpcm ? 3 : 2), args.end());
        if (!inputs.empty())
            return write(args[1], adpcm, inputs);
    }
    usage();
    return 2;
}
