// One 10 ms pass of the sound device's full graph (master equaliser, meters and limiter, four
// buses, detector and reverb) with 16, 64 and 128 mono voices, each resampled from 44,100 Hz and
// filtered by a biquad effect, against a plain float loop that applies the same per-channel gains
// of the same voices into 8 channels. The budget is a pass of 128 voices in under 5% of a core
// (0.5 ms). Both run ten passes per iteration. Two more pairs run the 8-channel and the
// one-channel biquad kernels against a scalar biquad loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"
#include "vxsl/effects/Biquad.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/effects/CVxslFXBiquadFilter.h"
#include "vxsl/calls/SoundCalls.h"

namespace {

using namespace platform;

constexpr uint32_t kPassFrames = 480;
constexpr uint32_t kPassesPerIteration = 10;

// A device with its voices, built once per benchmark run.
class MixBench {
public:
    explicit MixBench(uint32_t voices) {
        setAudioPacing(AudioPacing::manual);
        const AudioDeviceShape shape{8, 0x63F};
        setAudioDeviceShape(&shape);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        S_DEVICE_CORE_DESC desc;
        desc.flags = VXSL_DEVICE_LIMITER | VXSL_DEVICE_EQUALIZER | VXSL_DEVICE_METERS;
        desc.channelCount = 8;
        desc.busCount = 4;
        m_size = vxslDeviceGetMemorySize(&desc);
        m_memory = std::aligned_alloc(64, (m_size + 63) / 64 * 64);
        if (vxslDeviceCreate(&m_core, &desc, m_memory, m_size) != 0)
            return;
        m_samples.resize(44100);
        for (size_t i = 0; i < m_samples.size(); ++i)
            m_samples[i] = float((i * 7919) % 2000) / 1000.0f - 1.0f;
        S_BIQUAD_COEFFS lowPass;
        designBiquad(&lowPass, S_FILTER_DESC{1, 6000.0f, 0.7f, 1.0f});
        IXAudio2* engine = m_core->getEngine();
        m_filters.resize(voices);
        for (uint32_t v = 0; v < voices; ++v) {
            auto* filter = new (&m_filters[v]) CVxslFXBiquadFilter(m_core->cpuFlags);
            XAUDIO2_EFFECT_DESCRIPTOR effect{static_cast<IXAPO*>(filter), true, 1};
            const XAUDIO2_EFFECT_CHAIN chain{1, &effect};
            XAUDIO2_SEND_DESCRIPTOR sends[3];
            const XAUDIO2_VOICE_SENDS list{m_core->getOutputSends(v % 2 == 0 ? 1 : 4, sends), sends};
            WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 44100, 0);
            IXAudio2SourceVoice* voice = nullptr;
            engine->CreateSourceVoice(&voice, &mono.Format, 0, 2.0f, nullptr, &list, &chain);
            filter->Release();
            if (voice == nullptr)
                continue;
            voice->SetEffectParameters(0, &lowPass, sizeof lowPass);
            voice->SetFrequencyRatio(1.0f + 0.001f * float(v));
            XAUDIO2_BUFFER b{};
            b.AudioBytes = uint32_t(m_samples.size() * sizeof(float));
            b.pAudioData = reinterpret_cast<const uint8_t*>(m_samples.data());
            b.LoopCount = XAUDIO2_LOOP_INFINITE;
            b.Flags = XAUDIO2_END_OF_STREAM;
            voice->SubmitSourceBuffer(&b);
            voice->Start();
            m_voices.push_back(voice);
        }
        engine->Release();
    }
    ~MixBench() {
        for (IXAudio2SourceVoice* voice : m_voices)
            voice->DestroyVoice();
        if (m_core != nullptr)
            vxslDeviceRelease(m_core);
        std::free(m_memory);
        CoUninitialize();
        setAudioDeviceShape(nullptr);
        setAudioPacing(AudioPacing::clock);
    }
    bool ok() const { return m_core != nullptr && !m_voices.empty(); }

private:
    struct alignas(16) FilterStorage {
        unsigned char bytes[sizeof(CVxslFXBiquadFilter)];
    };
    size_t m_size = 0;
    void* m_memory = nullptr;
    CVxslDeviceCore* m_core = nullptr;
    std::vector<float> m_samples;
    std::vector<FilterStorage> m_filters;
    std::vector<IXAudio2SourceVoice*> m_voices;
};

void BM_DevicePass(benchmark::State& state) {
    MixBench bench(uint32_t(state.range(0)));
    if (!bench.ok()) {
        state.SkipWithError("the device could not be created");
        return;
    }
    // Ten passes per hand-over to the engine thread, so the hand-over weighs little.
    for (auto _ : state)
        renderAudioPasses(kPassesPerIteration);
}

// The peer: the voices' samples times eight gains each, summed into an 8-channel pass.
void BM_PlainGainLoop(benchmark::State& state) {
    const uint32_t voices = uint32_t(state.range(0));
    std::vector<float> input(size_t(voices) * kPassFrames), gains(size_t(voices) * 8), out(8 * kPassFrames);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(i % 97) / 97.0f;
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = float(i % 5) / 5.0f;
    for (auto _ : state) {
        for (uint32_t pass = 0; pass < kPassesPerIteration; ++pass) {
            std::fill(out.begin(), out.end(), 0.0f);
            for (uint32_t v = 0; v < voices; ++v) {
                const float* in = input.data() + size_t(v) * kPassFrames;
                const float* g = gains.data() + size_t(v) * 8;
                for (uint32_t f = 0; f < kPassFrames; ++f)
                    for (uint32_t c = 0; c < 8; ++c)
                        out[f * 8 + c] += g[c] * in[f];
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
}

BENCHMARK(BM_DevicePass)->Arg(16)->Arg(64)->Arg(128)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGainLoop)->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

std::vector<float> kernelInput() {
    std::vector<float> samples(8 * kPassFrames);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float((i * 31) % 200) / 100.0f - 1.0f;
    return samples;
}

void BM_Biquad8Kernel(benchmark::State& state) {
    S_BIQUAD_STATE filter;
    designBiquad(&filter.coeffs, S_FILTER_DESC{8, 1000.0f, 1.0f, 2.0f});
    std::vector<float> samples = kernelInput();
    for (auto _ : state) {
        processBiquad8(&filter, samples.data(), kPassFrames);
        benchmark::DoNotOptimize(samples.data());
    }
}

// The peer: a direct-form biquad, one channel after another, with the same coefficients.
void BM_ScalarBiquad8(benchmark::State& state) {
    S_BIQUAD_COEFFS c;
    designBiquad(&c, S_FILTER_DESC{8, 1000.0f, 1.0f, 2.0f});
    std::vector<float> samples = kernelInput();
    float history[8][4] = {};
    for (auto _ : state) {
        for (int ch = 0; ch < 8; ++ch) {
            float* h = history[ch];
            for (uint32_t n = 0; n < kPassFrames; ++n) {
                float& s = samples[n * 8 + uint32_t(ch)];
                const float y = c.b0 * s + c.b1 * h[0] + c.b2 * h[1] + c.na1 * h[2] + c.na2 * h[3];
                h[1] = h[0];
                h[0] = s;
                h[3] = h[2];
                h[2] = y;
                s = y;
            }
        }
        benchmark::DoNotOptimize(samples.data());
    }
}

// One channel: the four-frame kernel against the direct form over the same 8 x 480 samples.
void BM_Biquad1Kernel(benchmark::State& state) {
    S_BIQUAD_STATE filter;
    designBiquad(&filter.coeffs, S_FILTER_DESC{8, 1000.0f, 1.0f, 2.0f});
    std::vector<float> samples = kernelInput();
    for (auto _ : state) {
        processBiquad1(&filter, samples.data(), uint32_t(samples.size()));
        benchmark::DoNotOptimize(samples.data());
    }
}

void BM_ScalarBiquad1(benchmark::State& state) {
    S_BIQUAD_COEFFS c;
    designBiquad(&c, S_FILTER_DESC{8, 1000.0f, 1.0f, 2.0f});
    std::vector<float> samples = kernelInput();
    float h[4] = {};
    for (auto _ : state) {
        for (float& s : samples) {
            const float y = c.b0 * s + c.b1 * h[0] + c.b2 * h[1] + c.na1 * h[2] + c.na2 * h[3];
            h[1] = h[0];
            h[0] = s;
            h[3] = h[2];
            h[2] = y;
            s = y;
        }
        benchmark::DoNotOptimize(samples.data());
    }
}

BENCHMARK(BM_Biquad8Kernel);
BENCHMARK(BM_ScalarBiquad8);
BENCHMARK(BM_Biquad1Kernel);
BENCHMARK(BM_ScalarBiquad1);

} // namespace

BENCHMARK_MAIN();
