// The Vorbis stream reader decoding 60 s of 48 kHz stereo, from a memory file (buffers decoded
// straight into 32 KB buffers) and from a disk file (the reader thread filling a 1 MB ring while
// 32 KB buffers are taken out of it), against a bare ov_read loop over the same Ogg bytes into a
// 32 KB buffer. The goal is at most 1.1 times the bare loop; compare CPU times, the disk
// benchmark counting the whole process's since its decoding runs on the reader thread. A last
// benchmark reports how long a stream player takes from a posted play of a disk stream to a voice
// that plays (its ring filled far enough), in milliseconds.
#include <benchmark/benchmark.h>

#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StreamWriters.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/streams/CVxslStrPlayer.h"
#include "vxsl/calls/SoundCalls.h"
#include "vxsl/streams/VovsHeader.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kSeconds = 60;
constexpr uint32_t kBufferBytes = 32768;

struct Streams {
    std::vector<uint8_t> ogg;
    std::vector<uint8_t> vovs;
    std::string vovsPath;
};

const Streams& streams() {
    static const Streams s = [] {
        Streams out;
        soundstream::VorbisSpec spec;
        spec.sampleRate = kRate;
        std::string error;
        if (!soundstream::encodeVorbis(spec, soundstream::makeTone(kRate * kSeconds, 2, kRate), &out.ogg, &error))
            std::abort();
        soundstream::VovsSpec vovs;
        vovs.flags = VXSL_VOVS_NO_LOOP;
        out.vovs = soundstream::buildVovs(vovs, out.ogg);
        out.vovsPath = "/tmp/nerith_stream_reader_bench.vvs";
        if (!soundstream::writeFile(out.vovsPath, out.vovs))
            std::abort();
        return out;
    }();
    return s;
}

struct OggMemory {
    const uint8_t* data;
    size_t size;
    size_t at;
};

size_t oggMemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<OggMemory*>(source);
    const size_t bytes = std::min(size * count, m->size - m->at);
    std::memcpy(out, m->data + m->at, bytes);
    m->at += bytes;
    return bytes / size;
}
int oggMemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* m = static_cast<OggMemory*>(source);
    const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? int64_t(m->at) : int64_t(m->size);
    if (base + offset < 0 || base + offset > int64_t(m->size))
        return -1;
    m->at = size_t(base + offset);
    return 0;
}
long oggMemoryTell(void* source) { return long(static_cast<OggMemory*>(source)->at); }

void BM_OvReadLoop(benchmark::State& state) {
    const Streams& s = streams();
    std::vector<char> out(kBufferBytes);
    for (auto _ : state) {
        OggMemory memory{s.ogg.data(), s.ogg.size(), 0};
        OggVorbis_File vf;
        const ov_callbacks callbacks = {&oggMemoryRead, &oggMemorySeek, nullptr, &oggMemoryTell};
        if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0)
            std::abort();
        int64_t total = 0;
        for (;;) {
            int stream = 0;
            const long n = ov_read(&vf, out.data(), int(out.size()), 0, 2, 1, &stream);
            if (n <= 0)
                break;
            total += n;
        }
        ov_clear(&vf);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRate * kSeconds * 4);
}
BENCHMARK(BM_OvReadLoop)->Unit(benchmark::kMillisecond);

void BM_VorbisReaderMemory(benchmark::State& state) {
    const Streams& s = streams();
    std::vector<uint8_t> buffer(kBufferBytes);
    for (auto _ : state) {
        CVxslStrFile file;
        file.openMemory(s.vovs.data(), uint32_t(s.vovs.size()));
        CVxslStrSource source;
        if (source.attach(&file, 0) != 0 || source.prepare({0, 0}) != 0)
            std::abort();
        S_STREAM_BUFFER_DESC desc;
        int32_t loops = 0;
        uint64_t frames = 0;
        do {
            desc = S_STREAM_BUFFER_DESC{};
            if (source.submitNext(nullptr, buffer.data(), kBufferBytes, &desc, &loops) < 0)
                std::abort();
            frames += desc.frames;
        } while ((desc.flags & VXSL_BUFFER_LAST) == 0);
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRate * kSeconds * 4);
}
BENCHMARK(BM_VorbisReaderMemory)->Unit(benchmark::kMillisecond);

void BM_VorbisReaderDisk(benchmark::State& state) {
    const Streams& s = streams();
    // A ring of a megabyte, as a player's work memory: the reader thread fills it while the
    // buffers are taken out of it, until the whole stream went through.
    std::vector<uint8_t> work(1u << 20);
    std::vector<uint8_t> buffer(kBufferBytes);
    for (auto _ : state) {
        CVxslStrFile file;
        if (file.openFileA(s.vovsPath.c_str()) != 0)
            std::abort();
        CVxslStrSource source;
        source.setWorkMemory(work.data(), uint32_t(work.size()));
        if (source.attach(&file, 0) != 0 || source.prepare({0, 0}) != 0)
            std::abort();
        S_STREAM_BUFFER_DESC desc;
        int32_t loops = 0;
        uint64_t frames = 0;
        do {
            desc = S_STREAM_BUFFER_DESC{};
            const platform::HRESULT hr = source.submitNext(nullptr, buffer.data(), kBufferBytes, &desc, &loops);
            if (hr < 0)
                std::abort();
            if (desc.frames == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            frames += desc.frames;
        } while ((desc.flags & VXSL_BUFFER_LAST) == 0);
        benchmark::DoNotOptimize(frames);
        source.detach();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRate * kSeconds * 4);
}
// The decoding runs on the reader's thread: the process's CPU time counts it (the taking thread
// sleeps while the ring is empty), which on a busy machine says more than the wall time.
BENCHMARK(BM_VorbisReaderDisk)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_StreamStartLatency(benchmark::State& state) {
    const Streams& s = streams();
    platform::setAudioPacing(platform::AudioPacing::manual);
    platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED);
    const size_t coreSize = vxslDeviceGetMemorySize(nullptr);
    void* coreMemory = std::aligned_alloc(64, (coreSize + 63) & ~size_t(63));
    CVxslDeviceCore* core = nullptr;
    S_DEVICE_CORE_DESC desc;
    if (vxslDeviceCreate(&core, &desc, coreMemory, coreSize) != 0)
        std::abort();
    std::vector<uint8_t> work(1u << 20);
    auto player = std::make_unique<CVxslStrPlayer>(core);
    S_STREAM_START start;
    start.workMemory = work.data();
    start.workSize = uint32_t(work.size());
    if (player->start(start) != 0)
        std::abort();
    CVxslStrFile file;
    if (file.openFileA(s.vovsPath.c_str()) != 0)
        std::abort();
    double totalMs = 0;
    for (auto _ : state) {
        S_STREAM_COMMAND play;
        play.commandFlags = VXSL_CMD_PLAY;
        play.file = &file;
        const auto began = std::chrono::steady_clock::now();
        player->post(play, nullptr, true);
        while ((player->getStateBits() & VXSL_STREAM_PLAYING) == 0 || !player->isVoiceActive())
            std::this_thread::yield();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        player->stopNow();
    }
    state.counters["start_ms"] = totalMs / double(state.iterations());
    player->terminate();
    player.reset();
    vxslDeviceRelease(core);
    std::free(coreMemory);
    platform::CoUninitialize();
}
BENCHMARK(BM_StreamStartLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

BENCHMARK_MAIN();
