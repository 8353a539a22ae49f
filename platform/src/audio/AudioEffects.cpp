// The engine's reverb stand-in, its volume meter and the I3DL2 conversion.
#include "platform/audio/AudioEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AudioClasses.h"
#include "platform/audio/Xapo.h"

namespace platform {
namespace {

// Implements the reverb and volume meter effects and converts I3DL2 reverb settings to the native
// record. Both effects hand their base class a buffer of three parameter records that they own;
// the reverb takes its parameters from the client, while the meter publishes readings for the
// client to fetch. An effect is locked to a format before it processes, and the meter takes its
// channel count from that lock. One template creates both kinds for the class factories.
constexpr XAPO_REGISTRATION_PROPERTIES makeEngineEffectProperties(GUID id, const char* name, uint32_t flags) {
    XAPO_REGISTRATION_PROPERTIES p{};
    p.classId = id;
    // Stopping one short of the field's length leaves a zero from the initialisation to end the
    // name.
    for (int i = 0; name[i] != '\0' && i < XAPO_REGISTRATION_PROPERTIES::kTextLength - 1; ++i)
        p.friendlyName[i] = char16_t(name[i]);
    p.majorVersion = 2;
    p.minorVersion = 7;
    p.flags = flags;
    p.minInputBufferCount = p.maxInputBufferCount = 1;
    p.minOutputBufferCount = p.maxOutputBufferCount = 1;
    return p;
}

constexpr XAPO_REGISTRATION_PROPERTIES kReverbProperties =
    makeEngineEffectProperties(CLSID_AudioReverb, "AudioReverb", XAPO_FLAG_FRAMERATE_MUST_MATCH);
constexpr XAPO_REGISTRATION_PROPERTIES kMeterProperties = makeEngineEffectProperties(
    CLSID_AudioVolumeMeter, "AudioVolumeMeter",
    XAPO_FLAG_CHANNELS_MUST_MATCH | XAPO_FLAG_FRAMERATE_MUST_MATCH | XAPO_FLAG_INPLACE_SUPPORTED |
        XAPO_FLAG_INPLACE_REQUIRED);

// Two channels in, six out; keeps its parameters and writes silence.
class ReverbEffect final : public CXAPOParametersBase {
public:
    // The array has no initialiser on purpose of order: one would run after the base constructor
    // and wipe anything that had been stored there.
    ReverbEffect() : CXAPOParametersBase(&kReverbProperties, m_blocks, sizeof(XAUDIO2FX_REVERB_PARAMETERS), false) {
        comObjectCreated();
    }
    ~ReverbEffect() override { comObjectDestroyed(); }

    HRESULT LockForProcess(uint32_t inputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                           uint32_t outputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override {
        // Process clears six floats per frame without looking at the format again, so any other
        // output layout has to be refused here.
        if (inputCount != 1 || outputCount != 1 || inputs[0].pFormat->nChannels > 2 ||
            outputs[0].pFormat->nChannels != 6)
            return XAPO_E_FORMAT_UNSUPPORTED;
        return CXAPOParametersBase::LockForProcess(inputCount, inputs, outputCount, outputs);
    }
    void Process(uint32_t, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t,
                 XAPO_PROCESS_BUFFER_PARAMETERS* outputs, bool) override {
        BeginProcess();
        // The samples are zeroed as well as flagged silent, so a reader that ignores the flag
        // still gets silence. For 480 frames this clears 480 * 6 * 4 = 11520 bytes.
        std::memset(outputs[0].pBuffer, 0, size_t(inputs[0].ValidFrameCount) * 6 * sizeof(float));
        outputs[0].BufferFlags = XAPO_BUFFER_SILENT;
        outputs[0].ValidFrameCount = inputs[0].ValidFrameCount;
    }

private:
    // Aligned for the parameter records the blocks are read and written as.
    alignas(XAUDIO2FX_REVERB_PARAMETERS) uint8_t m_blocks[3 * sizeof(XAUDIO2FX_REVERB_PARAMETERS)];
};

// A flat record without pointers, so the base class can handle it as plain bytes. The client's
// levels structure holds pointers to its own arrays, and GetParameters translates between the two.
struct MeterReadout {
    float peak[XAUDIO2_MAX_CHANNELS];
    float rms[XAUDIO2_MAX_CHANNELS];
    uint32_t channels;
};

class VolumeMeterEffect final : public CXAPOParametersBase {
public:
    // The last argument makes this a producer: the processing side writes the parameters and the
    // client reads them.
    VolumeMeterEffect() : CXAPOParametersBase(&kMeterProperties, m_blocks, sizeof(MeterReadout), true) {
        comObjectCreated();
    }
    ~VolumeMeterEffect() override { comObjectDestroyed(); }

    HRESULT LockForProcess(uint32_t inputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                           uint32_t outputCount, const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) override {
        const HRESULT result = CXAPOParametersBase::LockForProcess(inputCount, inputs, outputCount, outputs);
        // A refused lock leaves the previous channel count in place.
        if (SUCCEEDED(result))
            m_channels = inputs[0].pFormat->nChannels;
        return result;
    }
    void Process(uint32_t, const XAPO_PROCESS_BUFFER_PARAMETERS* inputs, uint32_t, XAPO_PROCESS_BUFFER_PARAMETERS*,
                 bool enabled) override {
        // While disabled nothing is published, so the client keeps reading the last levels
        // measured. The audio needs no copy because the effect works in place.
        if (!enabled)
            return;
        auto* readout = reinterpret_cast<MeterReadout*>(BeginProcess());
        readout->channels = m_channels;
        const uint32_t frames = inputs[0].ValidFrameCount;
        const auto* samples = static_cast<const float*>(inputs[0].pBuffer);
        for (uint32_t c = 0; c < m_channels; ++c) {
            float peak = 0.0f;
            double sum = 0.0;
            // The samples of a silent buffer are not read; its levels come out as 0.
            if (inputs[0].BufferFlags == XAPO_BUFFER_VALID) {
                for (uint32_t n = 0; n < frames; ++n) {
                    const float v = samples[size_t(n) * m_channels + c];
                    peak = std::max(peak, std::fabs(v));
                    sum += double(v) * v;
                }
            }
            readout->peak[c] = peak;
            // Samples 1, 0, 0, 0 give a peak of 1 and an RMS of sqrt(1 / 4) = 0.5. An empty buffer
            // gives 0 instead of dividing by zero.
            readout->rms[c] = frames > 0 ? float(std::sqrt(sum / frames)) : 0.0f;
        }
        // Publishes the record, so all its fields must be filled in before this call.
        EndProcess();
    }
    void GetParameters(void* parameters, uint32_t bytes) override {
        // The size expected is that of the client's structure, not of the internal readout; on a
        // mismatch nothing is written.
        if (parameters == nullptr || bytes != sizeof(XAUDIO2FX_VOLUMEMETER_LEVELS))
            return;
        auto* levels = static_cast<XAUDIO2FX_VOLUMEMETER_LEVELS*>(parameters);
        MeterReadout readout;
        CXAPOParametersBase::GetParameters(&readout, sizeof readout);
        // Entries beyond the measured channels stay as the client left them: with 8 asked for and
        // 2 measured, only the first two are written.
        const uint32_t count = std::min(levels->ChannelCount, m_channels);
        for (uint32_t c = 0; c < count; ++c) {
            if (levels->pPeakLevels != nullptr)
                levels->pPeakLevels[c] = readout.peak[c];
            if (levels->pRMSLevels != nullptr)
                levels->pRMSLevels[c] = readout.rms[c];
        }
    }

private:
    // Aligned for the readouts the blocks are read and written as.
    alignas(MeterReadout) uint8_t m_blocks[3 * sizeof(MeterReadout)];
    // Zero until a lock succeeds, so GetParameters copies no levels before then.
    uint32_t m_channels = 0;
};

template <class Effect>
HRESULT createEffect(const IID& iid, void** object) {
    auto* effect = new Effect;
    const HRESULT result = effect->QueryInterface(iid, object);
    // Drops the creation reference. After a successful query the caller's reference keeps the
    // effect alive; after a failed one the effect goes away here.
    effect->Release();
    return result;
}

template <class T>
T clampTo(float value, float low, float high) {
    if (!(value >= low)) // NaN goes to the low end
        value = low;
    // The clamp comes before the cast because converting a float outside the target type's range
    // is undefined. The cast cuts off fractions.
    return T(std::min(value, high));
}

} // namespace

void ReverbConvertI3DL2ToNative(const XAUDIO2FX_REVERB_I3DL2_PARAMETERS* in, XAUDIO2FX_REVERB_PARAMETERS* out) {
    if (in == nullptr || out == nullptr)
        return;
    // The result is built in a local and copied out at the end; fields without an I3DL2 source get
    // fixed values.
    XAUDIO2FX_REVERB_PARAMETERS n{};
    n.WetDryMix = clampTo<float>(in->WetDryMix, 0.0f, 100.0f);
    // Seconds become milliseconds: 0.25 gives 250, and 0.5 is held at 300.
    n.ReflectionsDelay = clampTo<uint32_t>(in->ReflectionsDelay * 1000.0f, 0.0f, 300.0f);
    n.ReverbDelay = clampTo<uint8_t>(in->ReverbDelay * 1000.0f, 0.0f, 85.0f);
    n.RearDelay = 5;
    n.PositionLeft = n.PositionRight = 6;
    n.PositionMatrixLeft = n.PositionMatrixRight = 27;
    // Percent is scaled to steps of 0 to 15: a diffusion of 50 gives 7.5, stored as 7.
    n.EarlyDiffusion = n.LateDiffusion = clampTo<uint8_t>(in->Diffusion * 0.15f, 0.0f, 15.0f);
    n.LowEQGain = 8;
    n.LowEQCutoff = 4;
    // A ratio of 0.5 gives 4; 1.0 and above give the top value, 8.
    n.HighEQGain = clampTo<uint8_t>(in->DecayHFRatio * 8.0f, 0.0f, 8.0f);
    n.HighEQCutoff = 6;
    n.RoomFilterFreq = clampTo<float>(in->HFReference, 20.0f, 20000.0f);
    // Hundredths of a decibel become decibels: -1000 gives -10.
    n.RoomFilterMain = clampTo<float>(float(in->Room) / 100.0f, -100.0f, 0.0f);
    n.RoomFilterHF = clampTo<float>(float(in->RoomHF) / 100.0f, -100.0f, 0.0f);
    n.ReflectionsGain = clampTo<float>(float(in->Reflections) / 100.0f, -100.0f, 20.0f);
    n.ReverbGain = clampTo<float>(float(in->Reverb) / 100.0f, -100.0f, 20.0f);
    n.DecayTime = clampTo<float>(in->DecayTime, 0.1f, 1.0e6f);
    n.Density = clampTo<float>(in->Density, 0.0f, 100.0f);
    n.RoomSize = 100.0f;
    *out = n;
}

HRESULT CreateAudioVolumeMeter(IUnknown** effect) {
    return createEffect<VolumeMeterEffect>(IID_IUnknown, reinterpret_cast<void**>(effect));
}

IClassFactory* makeAudioReverbFactory() { return new SimpleClassFactory(&createEffect<ReverbEffect>); }
IClassFactory* makeAudioVolumeMeterFactory() { return new SimpleClassFactory(&createEffect<VolumeMeterEffect>); }

} // namespace platform
