// Checks the sounds of a seeded run in the mix it wrote (NERITH_AUDIO=wav:<file>, 32-bit float).
// A seeded run mixes 100 passes a second of its 60 frames a second, so frame f of the run begins
// at sample f × rate / 60 of the file. Each check names frames of the run:
//   quiet <name> <from> <to> <max dB>       the mix's RMS over frames [from, to) is at most max dB
//   loud <name> <from> <to> <min dB>        the mix's RMS over frames [from, to) is at least min dB
//   tone <name> <frame> <hertz> <tolerance> <min dB> <rise dB>
//        a sound of that pitch (a demo sound effect or voice is a tone of one pitch) starts within
//        <tolerance> frames of <frame>: measured a frame at a time over the half second around
//        it, the pitch's loudest level is at least <min dB> and at least <rise dB> above its
//        loudest in the second before (the music under it may hold the pitch too), and the
//        sound starts (first reaches half that level) within the tolerance
// Usage: nerith-mix-events <mix.wav> <check>...   (each check's words as separate arguments)
// Prints what it measured for each check; ends with 0 when every check holds, 1 when one does not
// (named), 2 on bad arguments or a file that is not such a mix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Mix {
    uint32_t channels = 0;
    uint32_t rate = 0;
    std::vector<float> mono; // the channels averaged
    double samplesPerFrame() const { return rate / 60.0; }
};

uint32_t word16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t word32(const uint8_t* p) { return word16(p) | word16(p + 2) << 16; }

bool readMix(const char* path, Mix* mix, std::string* problem) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        *problem = std::string("cannot open ") + path;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *problem = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = word32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        const size_t left = bytes.size() - at - 8;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16 && left >= 16) {
            const uint32_t tag = word16(body);
            mix->channels = word16(body + 2);
            mix->rate = word32(body + 4);
            const uint32_t bits = word16(body + 14);
            // The format tag 3 (float), or the extensible tag whose sub-format begins with 3.
            const bool isFloat = tag == 3 || (tag == 0xFFFE && size >= 26 && left >= 26 && word16(body + 24) == 3);
            if (!isFloat || bits != 32 || mix->channels == 0 || mix->rate < 60) {
                *problem = "not a 32-bit float mix";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat) {
            const size_t frames = std::min<size_t>(size, left) / (4 * mix->channels);
            mix->mono.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                double sum = 0;
                for (uint32_t c = 0; c < mix->channels; ++c) {
                    float v;
                    std::memcpy(&v, body + (f * mix->channels + c) * 4, 4);
                    sum += v;
                }
                mix->mono[f] = float(sum / mix->channels);
            }
            return true;
        }
        at += 8 + size + (size & 1);
    }
    *problem = "no format record before the data";
    return false;
}

// How far around the expected start a tone is looked for, in frames beyond the tolerance.
constexpr double kSearchFrames = 30;

double decibels(double level) { return level > 0 ? 20.0 * std::log10(level) : -200.0; }

// RMS of the samples [first, first + count), clipped to the mix.
double rms(const Mix& mix, size_t first, size_t count) {
    const size_t end = std::min(mix.mono.size(), first + count);
    double sum = 0;
    for (size_t n = first; n < end; ++n)
        sum += double(mix.mono[n]) * mix.mono[n];
    return end > first ? std::sqrt(sum / double(end - first)) : 0.0;
}

// The amplitude of the pitch over the samples [first, first + count) (Goertzel): a full-scale
// sine of that pitch gives 1.
double pitchLevel(const Mix& mix, size_t first, size_t count, double hertz) {
    if (first + count > mix.mono.size())
        return 0.0;
    const double w = 2 * M_PI * hertz / mix.rate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t n = 0; n < count; ++n) {
        const double s0 = mix.mono[first + n] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / double(count);
}

bool number(const char* text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(*value);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: nerith-mix-events <mix.wav> <check>...\n");
        return 2;
    }
    Mix mix;
    std::string problem;
    if (!readMix(argv[1], &mix, &problem)) {
        std::fprintf(stderr, "nerith-mix-events: %s: %s\n", argv[1], problem.c_str());
        return 2;
    }
    const double perFrame = mix.samplesPerFrame();
    std::printf("mix: %u channels at %u Hz, %.2f s (%.0f frames of the run)\n", mix.channels, mix.rate,
                mix.mono.size() / double(mix.rate), mix.mono.size() / perFrame);
    std::vector<std::string> failures;
    char text[256];
    for (int i = 2; i < argc;) {
        const std::string kind = argv[i];
        const int words = kind == "tone" ? 7 : kind == "quiet" || kind == "loud" ? 5 : 0;
        double v[6] = {};
        bool ok = words > 0 && i + words <= argc;
        for (int k = 2; ok && k < words; ++k)
            ok = number(argv[i + k], &v[k - 2]);
        if (!ok) {
            std::fprintf(stderr, "nerith-mix-events: a check at \"%s\" is not quiet, loud or tone with its numbers\n",
                         argv[i]);
            return 2;
        }
        const char* name = argv[i + 1];
        i += words;
        if (kind == "quiet" || kind == "loud") {
            const size_t first = size_t(v[0] * perFrame), last = size_t(v[1] * perFrame);
            if (v[1] <= v[0] || last > mix.mono.size()) {
                std::snprintf(text, sizeof text, "%s: frames %.0f to %.0f are not inside the mix", name, v[0], v[1]);
                failures.push_back(text);
                continue;
            }
            const double level = decibels(rms(mix, first, last - first));
            std::printf("%s: frames %.0f to %.0f, RMS %.1f dB\n", name, v[0], v[1], level);
            if (kind == "quiet" ? level > v[2] : level < v[2]) {
                std::snprintf(text, sizeof text, "%s: the RMS %.1f dB is %s %.1f dB", name, level,
                              kind == "quiet" ? "above" : "below", v[2]);
                failures.push_back(text);
            }
            continue;
        }
        // tone: frame, hertz, tolerance, min dB, rise dB
        const double frame = v[0], hertz = v[1], tolerance = v[2], minDb = v[3], riseDb = v[4];
        const size_t window = size_t(perFrame); // one frame: short enough to time the start
        const double step = perFrame / 8;
        const double from = (frame - tolerance - kSearchFrames) * perFrame;
        const double to = (frame + tolerance + kSearchFrames) * perFrame;
        if (hertz <= 0 || hertz >= mix.rate / 2.0 || tolerance < 0 || from < mix.rate ||
            size_t(to) + window > mix.mono.size()) {
            std::snprintf(text, sizeof text, "%s: frame %.0f ± %.0f is not inside the mix", name, frame, tolerance);
            failures.push_back(text);
            continue;
        }
        std::vector<double> levels;
        double peak = 0;
        for (double at = from; at <= to; at += step) {
            levels.push_back(pitchLevel(mix, size_t(at), window, hertz));
            peak = std::max(peak, levels.back());
        }
        // The start: the first window of the span at half the sound's peak level or more.
        size_t first = 0;
        while (first < levels.size() && levels[first] < peak / 2)
            ++first;
        const double start = (from + double(first) * step) / perFrame;
        // The pitch's level before the span: the loudest it was over any window of the second before.
        double before = 0;
        for (double at = from - mix.rate; at + double(window) <= from; at += step)
            before = std::max(before, pitchLevel(mix, size_t(at), window, hertz));
        const double peakDb = decibels(peak), beforeDb = decibels(before);
        std::printf("%s: %.1f Hz at %.1f dB, starting at frame %.1f (expected %.0f ± %.0f); %.1f dB in the second before\n",
                    name, hertz, peakDb, start, frame, tolerance, beforeDb);
        if (peakDb < minDb || peakDb - beforeDb < riseDb) {
            std::snprintf(text, sizeof text,
                          "%s: no %.1f Hz sound near frame %.0f (at most %.1f dB, %.1f dB above the second "
                          "before; wanted %.1f dB, %.1f above)",
                          name, hertz, frame, peakDb, peakDb - beforeDb, minDb, riseDb);
            failures.push_back(text);
        } else if (std::fabs(start - frame) > tolerance) {
            std::snprintf(text, sizeof text, "%s: the %.1f Hz sound starts at frame %.1f, not within %.0f of frame %.0f",
                          name, hertz, start, tolerance, frame);
            failures.push_back(text);
        }
    }
    for (const std::string& failure : failures)
        std::printf("mix: failed: %s\n", failure.c_str());
    return failures.empty() ? 0 : 1;
}
