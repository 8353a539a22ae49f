// A ROOT: folder whose DISC: and RES: aliases hold the sound-effect banks and the voice series
// lists, with the framework's effect pool reset around each test and the sound front end (with the
// voice player) started over the stand-in sound device for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../sound/SoundTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "VoiceSeriesListSupport.h"
#include "ambrix/sound/AXVoicePlayer.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "ambrix/sound/SoundUtil.h"
#include "data/SeRequest.h"
#include "data/VoiceRequest.h"

namespace soundtest {

class SoundRequestTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        ambrix::registerPathAlias((packtest::drivePath(m_folder) + ambrix::kResourceSubfolder).c_str(),
                                  ambrix::kAliasDisc);
        pool().reset();
        ASSERT_TRUE(ambrix::initSound(&m_soundHeap));
    }
    void TearDown() override {
        SoundUtil::releaseSound();
        pool().reset();
        ambrix::terminateSound();
        packtest::FileSystemTest::TearDown();
    }

    static ambrix::AXSoundEffectPool& pool() { return *SoundUtil::getSePlayer(); }
    static ambrix::AXVoicePlayer& voices() { return ambrix::AXVoicePlayer::getInstance(); }

    soundtest::CountingHeap m_soundHeap;

    // Writes a resource file: "Sound/SE/bank_se.wh2" lands below the DISC: and RES: folder.
    void writeResource(const std::string& relative, const std::vector<uint8_t>& bytes) {
        writeFile("Data/x64/" + relative, bytes);
    }
    void writeSeBanks(bool withSecond = true) {
        for (const char* name : {"bank_se", "bank_se02", "bank_se03"}) {
            if (!withSecond && std::string(name) == "bank_se02")
                continue;
            writeResource(std::string("Sound/SE/") + name + ".wh2", {1});
            writeResource(std::string("Sound/SE/") + name + ".wb2", {2});
        }
    }
    // Every voice bank lists `count` small voices, all the same 16 bytes of its series file.
    void writeVoiceLists(uint32_t count) {
        std::vector<ambrix::VoiceListEntry> entries(count, ambrix::VoiceListEntry{16, 0});
        for (int32_t k = 0; k < SoundUtil::kVoiceBankCount; ++k) {
            const std::string series = "Sound/Voice/Series" + std::string(k == 0 ? "0000" : std::to_string(k * 1000));
            writeResource(series + ".fpl", voicetest::seriesList(entries, count));
            writeResource(series + ".fp", std::vector<uint8_t>(16, 0));
        }
    }
};

} // namespace soundtest
