// The sound-effect engine's per-tick update with 128 playing instances, 2D and 3D, against the
// 3D calculation alone for the same 128 emitters (computeEmitter x 128), the floor of a 3D tick.
// A second pair decodes the same ten seconds of MS ADPCM blocks with the audio engine's decoder
// and with libsndfile.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WaveBankWriter.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioAdpcm.h"
#include "platform/audio/Com.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/soundeffects/CVxslSeManager.h"
#include "vxsl/calls/SoundCalls.h"

namespace {

using namespace platform;
constexpr uint32_t kSeBenchInstances = 128;

// A device and a manager with 128 looping sounds playing, 2D or 3D around the listener.
class SeEngineBench {
public:
    explicit SeEngineBench(bool threeD) {
        // Manual pacing is chosen before the device exists; the constructor then drives the audio
        // itself with renderAudioPasses.
        setAudioPacing(AudioPacing::manual);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        S_DEVICE_CORE_DESC desc;
        m_coreSize = vxslDeviceGetMemorySize(&desc);
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up to
        // 64: 100 bytes become (163 / 64) * 64 = 128.
        m_coreMemory = std::aligned_alloc(64, (m_coreSize + 63) / 64 * 64);
        // On failure manager stays null, which runSeUpdate tests for, and the destructor copes
        // with the members that were not set.
        if (vxslDeviceCreate(&core, &desc, m_coreMemory, m_coreSize) != 0)
            return;
        soundbank::BankSpec spec;
        soundbank::SoundSpec sound;
        soundbank::WaveSpec wave;
        wave.samples.assign(48000, 1000);
        wave.flags = 0x01; // loops
        sound.waves.push_back(wave);
        sound.flags = 0x0001;
        sound.maxDistance = 50.0f;
        spec.sounds.push_back(sound);
        std::string error;
        soundbank::buildWaveBank(spec, &m_bank, &error);
        // The last two values give all 128 places to the mode in use and none to the other. The
        // same descriptor must go to getMemorySize and initialize, or the block would not fit the
        // manager's needs.
        const vxsl::impl::se::S_SE_MANAGER_DESC md{
            0, 1, 1, kSeBenchInstances, threeD ? 0u : kSeBenchInstances, threeD ? kSeBenchInstances : 0u};
        m_managerMemory = std::aligned_alloc(64, (CVxslSeManager::getMemorySize(md) + 63) / 64 * 64);
        manager = std::make_unique<CVxslSeManager>(core);
        manager->initialize(md, m_managerMemory);
        // The bank's bytes live in the member m_bank, which is destroyed after the destructor body
        // has reset the manager, so these pointers stay valid for the manager's whole life.
        manager->loadBank(0, 0, m_bank.header.data(), m_bank.header.size(), m_bank.data.data(),
                          m_bank.data.size());
        for (uint32_t i = 0; i < kSeBenchInstances; ++i) {
            if (threeD) {
                S_SE_PLAY_REQUEST_3D r{};
                r.note = 60;
                r.volume = 1.0f;
                // Spreads the emitters over a grid of 16 by 8: i = 0 lies at (-8, -4), i = 17 at
                // (-7, -3) and i = 127 at (7, 3). The farthest is about 8.9 from the origin, well
                // below the sound's maxDistance of 50.
                r.position[0] = float(i % 16) - 8.0f;
                r.position[2] = float(i / 16) - 4.0f;
                r.velocity[0] = 1.0f;
                manager->play3D(0, r, nullptr);
            } else {
                S_SE_PLAY_REQUEST r{};
                r.note = 60;
                r.volume = 1.0f;
                // Pans run evenly from -1 for i = 0 through 0 for i = 64 to about 0.98 for i =
                // 127.
                r.pan = float(i) / kSeBenchInstances * 2.0f - 1.0f;
                manager->play2D(0, r, nullptr);
            }
        }
        vxslDeviceUpdate(core, 0);
        renderAudioPasses(1);
    }
    ~SeEngineBench() {
        // The order is fixed: the manager was built on the core and uses m_managerMemory, so it
        // goes before both, and the core is released before the block it lives in is freed. After
        // an early return the null pointers make the free calls harmless.
        manager.reset();
        std::free(m_managerMemory);
        if (core != nullptr)
            vxslDeviceRelease(core);
        std::free(m_coreMemory);
        CoUninitialize();
    }

    CVxslDeviceCore* core = nullptr;
    std::unique_ptr<CVxslSeManager> manager;

private:
    size_t m_coreSize = 0;
    void* m_coreMemory = nullptr;
    void* m_managerMemory = nullptr;
    soundbank::BuiltBank m_bank;
};

void runSeUpdate(benchmark::State& state, bool threeD) {
    SeEngineBench bench(threeD);
    // The null test must come first. The count has to be exactly 128, because the item rate below
    // is computed from that constant and not from the sounds actually playing.
    if (bench.manager == nullptr || bench.manager->engine().activeInstances() != kSeBenchInstances) {
        state.SkipWithError("the sounds did not start");
        return;
    }
    for (auto _ : state)
        bench.manager->engine().update();
    state.SetItemsProcessed(int64_t(state.iterations()) * kSeBenchInstances);
}

void BM_SeUpdate2D(benchmark::State& state) {
    runSeUpdate(state, false);
}
void BM_SeUpdate3D(benchmark::State& state) {
    runSeUpdate(state, true);
}

// The peer: the 3D calculation of the same 128 emitters and nothing else.
void BM_ComputeEmitterOnly(benchmark::State& state) {
    SeEngineBench bench(true);
    std::vector<S_EMITTER> emitters;
    // Copies the emitters out of the engine's linked list into one contiguous vector, so the timed
    // loop pays for neither the list walk nor any other instance data, and the engine's own
    // emitters stay unchanged.
    for (const vxsl::impl::se::CSeInstance* i = bench.manager->engine().firstActive(); i != nullptr;
         i = i->next)
        emitters.push_back(i->emitter);
    for (auto _ : state) {
        for (S_EMITTER& e : emitters)
            CVxslDeviceCore::computeEmitter(&e, bench.core->listenerContext);
        benchmark::DoNotOptimize(emitters.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(emitters.size()));
}

struct AdpcmBenchStream {
    soundbank::AdpcmStream stream;
    AdpcmBenchStream() {
        std::vector<int16_t> pcm(480000);
        // A repeatable, fast-changing signal between -10000 and 9999: the first samples are
        // -10000, -2081, 5838 and -6243. The remainder is at most 19999, so it fits int16_t before
        // the subtraction. 480000 samples at 48000 per second make the ten seconds.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t((i * 7919) % 20000) - 10000;
        std::string error;
        soundbank::encodeAdpcm(pcm, 1, 48000, &stream, &error);
    }
};

void BM_AdpcmDecodeOurs(benchmark::State& state) {
    const AdpcmBenchStream s;
    // Whole blocks only; the division drops any incomplete tail. The output is sized from this
    // count before the loop, so each block has its own slot of samplesPerBlock samples and no
    // allocation is timed.
    const uint32_t blocks = uint32_t(s.stream.blocks.size() / s.stream.blockAlign);
    std::vector<int16_t> out(size_t(blocks) * s.stream.samplesPerBlock);
    for (auto _ : state) {
        for (uint32_t b = 0; b < blocks; ++b)
            decodeAdpcmBlock(s.stream.blocks.data() + size_t(b) * s.stream.blockAlign, s.stream.blockAlign, 1,
                             s.stream.samplesPerBlock, out.data() + size_t(b) * s.stream.samplesPerBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_AdpcmDecodeLibsndfile(benchmark::State& state) {
    const AdpcmBenchStream s;
    std::vector<int16_t> out;
    std::string error;
    for (auto _ : state) {
        // The output vector is kept between iterations, and the item count after the loop uses the
        // size that the last decode left in it.
        soundbank::decodeAdpcmReference(s.stream, 1, 48000, &out, &error);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

} // namespace

BENCHMARK(BM_SeUpdate2D);
BENCHMARK(BM_SeUpdate3D);
BENCHMARK(BM_ComputeEmitterOnly);
BENCHMARK(BM_AdpcmDecodeOurs);
BENCHMARK(BM_AdpcmDecodeLibsndfile);
BENCHMARK_MAIN();
