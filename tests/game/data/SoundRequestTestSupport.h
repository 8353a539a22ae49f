// A ROOT: folder whose DISC: and RES: aliases hold the sound-effect banks and the voice series
// lists, with the framework's effect pool reset around each test and the sound front end (with the
// voice player) started over sound device 0 for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../sound/SoundTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "VoiceSeriesListSupport.h"
#include "WaveBankSupport.h"
#include "ambrix/sound/AXVoicePlayer.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "ambrix/sound/SoundUtil.h"
#include "data/sound/SeRequest.h"
#include "data/sound/VoiceRequest.h"
#include "platform/audio/Audio.h"

namespace soundtest {

class SoundRequestTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        ambrix::registerPathAlias((packtest::drivePath(m_folder) + ambrix::kResourceSubfolder).c_str(),
                                  ambrix::kAliasDisc);
        pool().reset();
        // Voices play only as far as a test renders them.
        platform::setAudioPacing(platform::AudioPacing::manual);
        ASSERT_TRUE(ambrix::initSound(&m_soundHeap));
    }
    void TearDown() override {
        SoundUtil::releaseSound();
        pool().reset();
        ambrix::terminateSound();
        platform::setAudioPacing(platform::AudioPacing::clock);
        packtest::FileSystemTest::TearDown();
    }

    static ambrix::AXSoundEffectPool& pool() { return *SoundUtil::getSePlayer(); }
    static ambrix::AXVoicePlayer& voices() { return ambrix::AXVoicePlayer::getInstance(); }

    soundtest::CountingHeap m_soundHeap;

    // Writes a resource file: "Sound/SE/bank_se.wh2" lands below the DISC: and RES: folder.
    void writeResource(const std::string& relative, const std::vector<uint8_t>& bytes) {
        writeFile("Data/x64/" + relative, bytes);
    }
    // The three start-up banks, each one sound of a short wave (the effect pool checks the files).
    void writeSeBanks(bool withSecond = true) {
        const soundbank::BuiltBank bank = smallWaveBank();
        for (const char* name : {"bank_se", "bank_se02", "bank_se03"}) {
            if (!withSecond && std::string(name) == "bank_se02")
                continue;
            writeResource(std::string("Sound/SE/") + name + ".wh2", soundbank::wrapHeaderFile(bank.header));
            writeResource(std::string("Sound/SE/") + name + ".wb2", soundbank::wrapDataFile(bank.data));
        }
    }
    // A voice: a second of 8-bit mono WAV at 48 kHz, so a voice the tests start is still playing
    // when they look at it.
    static std::vector<uint8_t> voiceWav() {
        constexpr uint32_t kFrames = 48000;
        std::vector<uint8_t> bytes;
        auto text = [&](const char* four) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(four[i]));
        };
        auto word = [&](uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                bytes.push_back(uint8_t(value >> (8 * i)));
        };
        text("RIFF");
        word(36 + kFrames, 4);
        text("WAVE");
        text("fmt ");
        word(16, 4);
        word(1, 2); // PCM
        word(1, 2); // mono
        word(48000, 4);
        word(48000, 4);
        word(1, 2);
        word(8, 2);
        text("data");
        word(kFrames, 4);
        for (uint32_t n = 0; n < kFrames; ++n)
            bytes.push_back(uint8_t(128 + ((n / 24) % 2 == 0 ? 40 : -40)));
        return bytes;
    }
    // Every voice bank lists `count` voices, all the same WAV at the start of its series file.
    void writeVoiceLists(uint32_t count) {
        const std::vector<uint8_t> voice = voiceWav();
        std::vector<ambrix::VoiceListEntry> entries(count, ambrix::VoiceListEntry{uint32_t(voice.size()), 0});
        for (int32_t k = 0; k < SoundUtil::kVoiceBankCount; ++k) {
            const std::string series = "Sound/Voice/Series" + std::string(k == 0 ? "0000" : std::to_string(k * 1000));
            writeResource(series + ".fpl", voicetest::seriesList(entries, count));
            writeResource(series + ".fp", voice);
        }
    }
};

} // namespace soundtest
