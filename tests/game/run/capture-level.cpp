// Measures a capture of the game's sound (raw 16-bit little-endian stereo at 48 kHz, as parec
// writes it) and checks it: the sound starts, lasts long enough, has the expected loudness, and
// has no gap: no stretch of digital silence between its first and its last loud sample longer
// than the music itself has, and no sound cut off into silence without the fade a note ends with.
// Usage: nerith-capture-level <capture.raw> --peak-db P [--peak-tolerance-db T] --rms-db-min A
//        --rms-db-max B --min-seconds S --max-silence-ms M
// Prints what it measured; ends with 0 when every check holds, 1 when one does not (named), 2 on
// bad arguments or an unreadable capture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
// A sample this near zero in both channels is silence; a sample above this level is loud.
constexpr int kSilent = 2;
constexpr int kLoud = 328; // -40 dBFS

double decibels(double level) {
    return level > 0 ? 20.0 * std::log10(level) : -200.0;
}

bool number(const char* text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(*value);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nerith-capture-level <capture.raw> --peak-db P [--peak-tolerance-db T] "
                             "--rms-db-min A --rms-db-max B --min-seconds S --max-silence-ms M\n");
        return 2;
    }
    double peakWanted = NAN, peakTolerance = 1.0, rmsMin = NAN, rmsMax = NAN, minSeconds = NAN,
           maxSilenceMs = NAN;
    for (int i = 2; i < argc; i += 2) {
        double* target = std::strcmp(argv[i], "--peak-db") == 0             ? &peakWanted
                         : std::strcmp(argv[i], "--peak-tolerance-db") == 0 ? &peakTolerance
                         : std::strcmp(argv[i], "--rms-db-min") == 0        ? &rmsMin
                         : std::strcmp(argv[i], "--rms-db-max") == 0        ? &rmsMax
                         : std::strcmp(argv[i], "--min-seconds") == 0       ? &minSeconds
                         : std::strcmp(argv[i], "--max-silence-ms") == 0    ? &maxSilenceMs
                                                                            : nullptr;
        if (target == nullptr || i + 1 >= argc || !number(argv[i + 1], target)) {
            std::fprintf(stderr, "nerith-capture-level: %s needs a number or is not an option\n", argv[i]);
            return 2;
        }
    }
    if (std::isnan(peakWanted) || std::isnan(rmsMin) || std::isnan(rmsMax) || std::isnan(minSeconds) ||
        std::isnan(maxSilenceMs)) {
        std::fprintf(stderr, "nerith-capture-level: every check needs its figure\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "nerith-capture-level: cannot open %s\n", argv[1]);
        return 2;
    }
    std::vector<int16_t> samples;
    int16_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, sizeof block[0], 4096, file)) > 0)
        samples.insert(samples.end(), block, block + got);
    std::fclose(file);
    const size_t frames = samples.size() / 2;
    auto level = [&](size_t frame) {
        return std::max(std::abs(int(samples[frame * 2])), std::abs(int(samples[frame * 2 + 1])));
    };
    size_t first = frames, last = 0;
    for (size_t f = 0; f < frames; ++f)
        if (level(f) > kLoud) {
            first = std::min(first, f);
            last = f;
        }
    if (first >= frames) {
        std::printf("capture: %.2f s, nothing loud in it\n", frames / kRate);
        std::printf("capture: failed: no sound reached the sink\n");
        return 1;
    }
    double sum = 0;
    int peak = 0;
    size_t silentRun = 0, longestSilence = 0, longestAt = first;
    // A note fades out before it falls silent; a dropout cuts the sound off: silence of 2 ms or
    // more that a loud sample precedes within 1 ms is a cut.
    constexpr size_t kCutSilence = 96, kCutLead = 48;
    size_t cuts = 0, firstCut = 0;
    for (size_t f = first; f <= last; ++f) {
        const int l = level(f);
        peak = std::max(peak, l);
        sum += double(samples[f * 2]) * samples[f * 2] + double(samples[f * 2 + 1]) * samples[f * 2 + 1];
        silentRun = l <= kSilent ? silentRun + 1 : 0;
        if (silentRun > longestSilence) {
            longestSilence = silentRun;
            longestAt = f + 1 - silentRun;
        }
        if (silentRun == kCutSilence) {
            const size_t start = f + 1 - silentRun;
            int lead = 0;
            for (size_t g = start >= kCutLead ? start - kCutLead : 0; g < start; ++g)
                lead = std::max(lead, level(g));
            if (lead > kLoud && cuts++ == 0)
                firstCut = start;
        }
    }
    const size_t span = last - first + 1;
    const double seconds = span / kRate;
    const double rmsDb = decibels(std::sqrt(sum / (2.0 * span)) / 32768.0);
    const double peakDb = decibels(peak / 32768.0);
    const double silenceMs = longestSilence * 1000.0 / kRate;
    std::printf("capture: %.2f s captured, sound from %.2f s for %.2f s; peak %.1f dB, RMS %.1f dB; longest "
                "silence %.1f ms (at %.2f s); %zu cuts\n",
                frames / kRate, first / kRate, seconds, peakDb, rmsDb, silenceMs, longestAt / kRate, cuts);
    std::vector<std::string> failures;
    char text[160];
    if (seconds < minSeconds) {
        std::snprintf(text, sizeof text, "the sound lasted %.2f s, less than %.2f s", seconds, minSeconds);
        failures.push_back(text);
    }
    if (std::fabs(peakDb - peakWanted) > peakTolerance) {
        std::snprintf(text, sizeof text, "the peak %.1f dB is not within %.1f dB of %.1f dB", peakDb,
                      peakTolerance, peakWanted);
        failures.push_back(text);
    }
    if (rmsDb < rmsMin || rmsDb > rmsMax) {
        std::snprintf(text, sizeof text, "the RMS %.1f dB is outside %.1f to %.1f dB", rmsDb, rmsMin, rmsMax);
        failures.push_back(text);
    }
    if (silenceMs > maxSilenceMs) {
        std::snprintf(text, sizeof text, "a gap of %.1f ms of silence at %.2f s (at most %.1f ms)", silenceMs,
                      longestAt / kRate, maxSilenceMs);
        failures.push_back(text);
    }
    if (cuts > 0) {
        std::snprintf(text, sizeof text, "the sound is cut off %zu times, first at %.2f s", cuts,
                      firstCut / kRate);
        failures.push_back(text);
    }
    for (const std::string& failure : failures)
        std::printf("capture: failed: %s\n", failure.c_str());
    return failures.empty() ? 0 : 1;
}
