// One device step with eight stream channels, four tracks and 240 sound-effect handles busy (each
// channel and track with a fresh request staged, so the step merges and posts a block for each)
// against copying the same twelve command blocks, the floor of handing them over. A second pair
// opens a stream set by path and reads its first stream buffer through the set's stream file,
// against an open and read of the same bytes through the engine's file device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "StreamWriters.h"
#include "WaveBankWriter.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/frontend/SoundStreamset.h"
#include "vxgl/system/System.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/soundeffects/CVxslSeManager.h"
#include "vxsl/streams/CVxslStreamChannel.h"
#include "vxsl/streams/CVxslTrackPlayer.h"
#include "vxsl/calls/SoundCalls.h"

namespace {

using namespace platform;
constexpr uint32_t kBenchChannels = 8;
constexpr uint32_t kBenchTracks = 4;
constexpr uint32_t kBenchHandles = 240;
constexpr uint32_t kBenchVoices = 128; // the engine's most; the other handles wait or steal
constexpr uint32_t kBenchFirstBuffer = 64 * 1024;

std::vector<uint8_t> loopingWav(uint32_t frames) {
    soundstream::WavSpec spec;
    spec.channels = 1;
    spec.data = soundstream::pcmBytes(soundstream::makeTone(frames, 1, 48000));
    spec.hasLoop = true;
    spec.loopStart = 0;
    spec.loopEnd = frames - 1;
    return soundstream::buildWav(spec);
}

// A device core with every player kind registered and busy.
class BusyDevice {
public:
    BusyDevice() {
        setAudioPacing(AudioPacing::manual);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        S_DEVICE_CORE_DESC desc;
        desc.flags = VXSL_DEVICE_EIGHT_STREAM_SLOTS;
        m_coreMemory.resize(vxslDeviceGetMemorySize(&desc) / 8 + 1);
        if (vxslDeviceCreate(&core, &desc, m_coreMemory.data(), m_coreMemory.size() * 8) != 0)
            return;
        m_wav = loopingWav(48000);
        m_file.openMemory(m_wav.data(), uint32_t(m_wav.size()));
        m_work.resize(kBenchChannels, std::vector<uint8_t>(256 * 1024));
        m_channelMemory.resize(kBenchChannels, std::vector<uint64_t>(sizeof(CVxslStreamChannel) / 8 + 1));
        for (uint32_t i = 0; i < kBenchChannels; ++i) {
            S_STREAM_START start;
            start.workMemory = m_work[i].data();
            start.workSize = uint32_t(m_work[i].size());
            CVxslStreamChannel* channel = nullptr;
            vxslStreamChannelCreate(&channel, core, &start, m_channelMemory[i].data(), m_channelMemory[i].size() * 8);
            S_STREAM_PLAY_SHORT play;
            play.loopCount = -1;
            vxslStreamChannelPlaySimple(channel, &m_file, 0, &play);
            channels.push_back(channel);
        }
        S_TRACK_PLAYER_DESC tracks;
        tracks.trackCount = kBenchTracks;
        m_trackMemory.resize(vxslTrackPlayerGetMemorySize(&tracks) / 8 + 1);
        vxslTrackPlayerCreate(&trackPlayer, core, &tracks, m_trackMemory.data(), m_trackMemory.size() * 8);
        for (uint32_t i = 0; i < kBenchTracks; ++i) {
            S_TRACK_PLAY play;
            vxslTrackPlayerPlay(trackPlayer, 0, &m_file, 0, &play, nullptr);
        }
        soundbank::BankSpec spec;
        soundbank::SoundSpec sound;
        soundbank::WaveSpec wave;
        wave.samples.assign(48000, 1000);
        wave.flags = 0x01; // loops
        sound.waves.push_back(wave);
        spec.sounds.push_back(sound);
        std::string error;
        soundbank::buildWaveBank(spec, &m_bank, &error);
        const vxsl::impl::se::S_SE_MANAGER_DESC md{0, 1, 1, kBenchVoices, kBenchHandles, 0};
        m_managerMemory.resize(vxslSeManagerGetMemorySize(&md) / 8 + 1);
        vxslSeManagerCreate(&manager, core, &md, m_managerMemory.data(), m_managerMemory.size() * 8);
        vxslSeManagerLoadBank(manager, 0, 0, m_bank.header.data(), m_bank.header.size(), m_bank.data.data(),
                              m_bank.data.size());
        for (uint32_t i = 0; i < kBenchHandles; ++i) {
            S_SE_PLAY_REQUEST r{};
            r.note = 60;
            r.volume = 0.5f;
            vxslSeManagerPlay(manager, 0, &r, nullptr);
        }
        vxslDeviceUpdate(core, 0);
        renderAudioPasses(2);
    }
    ~BusyDevice() {
        vxslSeManagerRelease(manager);
        vxslTrackPlayerRelease(trackPlayer);
        for (CVxslStreamChannel* channel : channels)
            vxslStreamChannelRelease(channel);
        if (core != nullptr)
            vxslDeviceRelease(core);
        CoUninitialize();
        setAudioPacing(AudioPacing::clock);
    }
    // A request on every channel and track, as a frame of a busy game makes.
    void stageRequests(float volume) {
        for (CVxslStreamChannel* channel : channels)
            vxslStreamChannelSetVolume(channel, volume, 100);
        vxslTrackPlayerFadeVolume(trackPlayer, 0, volume, 100);
    }

    CVxslDeviceCore* core = nullptr;
    std::vector<CVxslStreamChannel*> channels;
    CVxslTrackPlayer* trackPlayer = nullptr;
    CVxslSeManager* manager = nullptr;

private:
    std::vector<uint64_t> m_coreMemory;
    std::vector<uint8_t> m_wav;
    CVxslStrFile m_file;
    std::vector<std::vector<uint8_t>> m_work;
    std::vector<std::vector<uint64_t>> m_channelMemory;
    std::vector<uint64_t> m_trackMemory;
    std::vector<uint64_t> m_managerMemory;
    soundbank::BuiltBank m_bank;
};

void BM_DeviceStepBusy(benchmark::State& state) {
    BusyDevice device;
    if (device.core == nullptr || device.manager == nullptr || device.trackPlayer == nullptr) {
        state.SkipWithError("the device did not start");
        return;
    }
    float volume = 0.5f;
    for (auto _ : state) {
        device.stageRequests(volume);
        volume = volume > 0.5f ? 0.4f : 0.6f;
        benchmark::DoNotOptimize(vxslDeviceUpdate(device.core, 0));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kBenchChannels + kBenchTracks));
}

// The peer: the same twelve command blocks copied once each.
void BM_CopyCommandBlocks(benchmark::State& state) {
    std::vector<S_STREAM_COMMAND> from(kBenchChannels + kBenchTracks), to(kBenchChannels + kBenchTracks);
    for (auto _ : state) {
        for (size_t i = 0; i < from.size(); ++i) {
            from[i].volumeB += 0.001f;
            std::memcpy(&to[i], &from[i], sizeof(S_STREAM_COMMAND));
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

// An engine system whose file device mounts a temporary folder as "ROOT:" with one stream set.
class MountedSet {
public:
    MountedSet() {
        m_folder = std::filesystem::temp_directory_path() / ("nerith-bench-" + std::to_string(std::rand()));
        std::filesystem::create_directories(m_folder);
        m_block = std::malloc(kBlockBytes);
        const vxgl::S_SYSTEM_DESC desc(vxgl::S_FILE_DEVICE_CONFIG(0x20002, 12, 7, 1, 0, 0), nullptr);
        m_system = vxgl::createSystem(m_block, kBlockBytes, &desc);
        if (m_system == nullptr)
            return;
        std::string root = "Z:" + m_folder.string();
        std::replace(root.begin(), root.end(), '/', '\\');
        m_system->getFileDevice()->registerAlias(root.c_str(), "ROOT:", 0);
        set = soundstream::buildStreamSet({loopingWav(480000)});
        std::ofstream(m_folder / "bench.g1l", std::ios::binary)
            .write(reinterpret_cast<const char*>(set.data()), std::streamsize(set.size()));
        setAudioPacing(AudioPacing::manual);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        device = vxgl::createSoundDevice(0, vxgl::S_SOUND_DEVICE_DESC{}, nullptr);
    }
    ~MountedSet() {
        if (device != nullptr)
            device->release();
        CoUninitialize();
        setAudioPacing(AudioPacing::clock);
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    vxgl::CFileDevice* files() const { return m_system->getFileDevice(); }

    std::vector<uint8_t> set;
    vxgl::CSoundDevice* device = nullptr;

private:
    static constexpr uint64_t kBlockBytes = 8u << 20;
    std::filesystem::path m_folder;
    void* m_block = nullptr;
    vxgl::CDX11System* m_system = nullptr;
};

void BM_StreamSetFromPathFirstBuffer(benchmark::State& state) {
    MountedSet mounted;
    if (mounted.device == nullptr) {
        state.SkipWithError("no sound device");
        return;
    }
    std::vector<uint8_t> buffer(kBenchFirstBuffer);
    for (auto _ : state) {
        vxgl::CByteArrayInputStream head;
        head.setBuffer(mounted.set.data(), 0, 28);
        vxgl::CSoundStreamset* set = mounted.device->createStreamSetFromPath(&head, "ROOT:bench.g1l", 0, nullptr);
        if (set == nullptr || set->getFile()->read(buffer.data(), kBenchFirstBuffer, set->getStreamOffset(0)) != 0) {
            state.SkipWithError("the set did not open");
            break;
        }
        set->release();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBenchFirstBuffer);
}

// The peer: the file device opens the same file and reads the head and the same buffer.
void BM_FileDeviceOpenAndRead(benchmark::State& state) {
    MountedSet mounted;
    std::vector<uint8_t> head(28);
    std::vector<uint8_t> buffer(kBenchFirstBuffer);
    const uint32_t offset = uint32_t(mounted.set[24]) | uint32_t(mounted.set[25]) << 8;
    for (auto _ : state) {
        uint64_t handle = 0;
        uint64_t got = 0;
        if (mounted.files()->open("ROOT:bench.g1l", vxgl::kOpenRead, 5, &handle, 0, false) != vxgl::kFileOk ||
            mounted.files()->readAt(handle, 0, head.data(), head.size(), &got, false) != vxgl::kFileOk ||
            mounted.files()->readAt(handle, offset, buffer.data(), buffer.size(), &got, false) != vxgl::kFileOk) {
            state.SkipWithError("the file did not open");
            break;
        }
        mounted.files()->close(&handle, false);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBenchFirstBuffer);
}

BENCHMARK(BM_DeviceStepBusy);
BENCHMARK(BM_CopyCommandBlocks);
BENCHMARK(BM_StreamSetFromPathFirstBuffer);
BENCHMARK(BM_FileDeviceOpenAndRead);

} // namespace

BENCHMARK_MAIN();
