// Wave banks: record layouts with and without stored sizes, lookups, names, group parameters,
// the voice format of a wave, and the checks every bank from outside passes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "../SeTestSupport.h"
#include "vxsl/soundeffects/CSeEngine.h"
#include "vxsl/soundeffects/WaveBank.h"

namespace {

using namespace setest;
using vxsl::impl::se::CSeEngine;

// The returned pointer looks straight into the bank's header vector, with no copy. It stays good
// only while the BankMemory lives and its header isn't resized.
const S_WAVE_BANK_HEADER* headerOf(const BankMemory& bank) {
    return reinterpret_cast<const S_WAVE_BANK_HEADER*>(bank.built.header.data());
}

TEST(WaveBankRecords, WaveRecordsFollowTheStandardOrStoredSizes) {
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(100))));
    spec.sounds[0].waves.push_back(sePcmWave(seTone(200)));
    // The second sound is a copy with the same two waves, so the stored sizes are the only
    // difference between the records compared below.
    soundbank::SoundSpec sized = spec.sounds[0];
    sized.flags = kSoundSizedRecords;
    sized.headSize = 64;
    sized.waveSize = 80;
    spec.sounds.push_back(sized);
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_TRUE(validateWaveBank(bank.built.header.data(), bank.built.header.size(), bank.built.data.size(),
                                 nullptr));

    for (uint32_t s = 0; s < 2; ++s) {
        const S_WAVE_BANK_SOUND* sound = getSoundRecord(headerOf(bank), s);
        ASSERT_NE(sound, nullptr);
        const auto* base = reinterpret_cast<const uint8_t*>(sound);
        // Sound 0 stores no sizes, so its first wave lies 44 bytes in and its second at 44 + 72 =
        // 116. Sound 1 stores 64 and 80, which moves its second wave to 144. A lookup that ignored
        // the stored sizes would land inside the wrong record.
        const uint32_t head = s == 0 ? 44 : 64, stride = s == 0 ? 72 : 80;
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(getWaveRecord(sound, 0)), base + head);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(getWaveRecord(sound, 1)), base + head + stride);
        EXPECT_EQ(getWaveRecord(sound, 1)->length, 200u);
        // Index 2 equals the wave count, so the lookup must answer null and not step on to
        // whatever follows the last record.
        EXPECT_EQ(getWaveRecord(sound, 2), nullptr);
    }
    EXPECT_EQ(getSoundRecord(headerOf(bank), 2), nullptr);
}

TEST(WaveBankRecords, VoiceFormats) {
    // One record is reused for all cases. The format word holds the sample rate in its low bits, a
    // kind from bit 20 (1 is ADPCM) and the channel count from bit 24.
    S_WAVE_BANK_WAVE wave{};
    WaveBankFormat f;
    // Six channels without a mask: extensible with the 5.1 mask.
    wave.format = 48000u | 6u << 24;
    ASSERT_TRUE(buildWaveFormat(wave, &f));
    EXPECT_EQ(f.base.wFormatTag, platform::WAVE_FORMAT_EXTENSIBLE);
    // The extensible form adds 22 bytes behind the base format. The block align of 12 below is six
    // channels of two bytes each.
    EXPECT_EQ(f.base.cbSize, 22);
    EXPECT_EQ(f.extensible.dwChannelMask, 0x60Fu);
    EXPECT_EQ(f.extensible.wValidBitsPerSample, 16);
    EXPECT_EQ(f.base.nBlockAlign, 12);
    // Stereo without a mask stays plain PCM; a mono side-left short form widens.
    wave.format = 44100u | 2u << 24;
    ASSERT_TRUE(buildWaveFormat(wave, &f));
    EXPECT_EQ(f.base.wFormatTag, platform::WAVE_FORMAT_PCM);
    // Two channels of 16 bits make 4 bytes a frame, so 44100 frames take 176400 bytes a second.
    EXPECT_EQ(f.base.nAvgBytesPerSec, 44100u * 4);
    wave.format = 48000u | 1u << 24;
    wave.speakerMask = 16;
    ASSERT_TRUE(buildWaveFormat(wave, &f));
    EXPECT_EQ(f.extensible.dwChannelMask, platform::SPEAKER_SIDE_LEFT);
    // ADPCM: tag 2 with its block shape and the standard coefficients.
    wave.format = 24000u | 1u << 20 | 1u << 24;
    // The speaker mask of 16 from the mono case is still set here, and the ADPCM tag is expected
    // all the same.
    wave.blockSize = 512;
    wave.samplesPerBlock = 1012;
    ASSERT_TRUE(buildWaveFormat(wave, &f));
    EXPECT_EQ(f.base.wFormatTag, platform::WAVE_FORMAT_ADPCM);
    // The 32 extra bytes are the samples per block (2), the coefficient count (2) and seven
    // coefficient pairs of 4 bytes each.
    EXPECT_EQ(f.base.cbSize, 32);
    EXPECT_EQ(f.base.wBitsPerSample, 4);
    EXPECT_EQ(f.adpcm.wSamplesPerBlock, 1012);
    EXPECT_EQ(f.adpcm.aCoef[5].iCoef2, -208);
    // A block of 512 bytes carries 1012 samples, so the rate is 24000 * 512 / 1012 = 12142,
    // rounded down. Dividing before multiplying would give 23 * 512 = 11776.
    EXPECT_EQ(f.base.nAvgBytesPerSec, 24000u * 512 / 1012);
    // Kind 2 is neither PCM nor ADPCM here, and the builder refuses it. The rate and channel count
    // are ones that passed above.
    wave.format = 48000u | 2u << 20 | 1u << 24;
    EXPECT_FALSE(buildWaveFormat(wave, &f));
}

class WaveBankLookup : public SeFixture {};

TEST_F(WaveBankLookup, LengthsNamesAndEndlessSounds) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.names = true;
    // At 48 kHz this wave lasts 1000 ms and the one beside it 100 ms. The sound's length is
    // expected to be 1000, so it is neither the first wave's length nor the sum of 1100.
    soundbank::WaveSpec second = sePcmWave(seTone(48000));
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(4800))));
    spec.sounds[0].waves.push_back(second);
    spec.sounds[0].name = "door_open";
    spec.sounds[0].flags = kSoundLoops;
    spec.sounds[0].limitClass = 7;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(10))));
    spec.sounds[1].flags = kSoundLoops;
    spec.sounds[1].playTime = 500;
    // This sound has a number but no record. Number 2 is therefore within the bank's count and
    // still answers like number 3, which is past it.
    spec.sounds.push_back(soundbank::SoundSpec{});
    spec.sounds[2].present = false;
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 1, bank), 0);

    int32_t ms = 0;
    EXPECT_EQ(manager->getSoundLength(0, 1, 0, 0, &ms), 0);
    EXPECT_EQ(ms, 1000);
    EXPECT_EQ(manager->getSoundLength(0, 1, 2, 0, &ms), -5); // empty sound number
    EXPECT_EQ(manager->getSoundLength(0, 1, 3, 0, &ms), -5); // past the count
    EXPECT_EQ(manager->getSoundLength(0, 1, 0, 0, nullptr), -5);

    vxsl::impl::se::S_SOUND_INFO info;
    // The mask picks what is filled in: 3 asks for the name and the limit class together, 1 for
    // the name alone.
    info.mask = 3;
    ASSERT_EQ(manager->getSoundInfo(0, 1, 0, 0, &info), 0);
    EXPECT_STREQ(info.name, "door_open");
    EXPECT_EQ(info.limitClass, 7);
    vxsl::impl::se::S_SOUND_INFO_W wide;
    wide.mask = 1;
    ASSERT_EQ(manager->getSoundInfoW(0, 1, 0, 0, &wide), 0);
    EXPECT_EQ(std::u16string(wide.name), u"door_open");
    // Sound 1 was given no name. The old text makes sure that the empty string is written by the
    // call and not just left alone.
    std::strcpy(info.name, "stale");
    ASSERT_EQ(manager->getSoundInfo(0, 1, 1, 0, &info), 0);
    EXPECT_STREQ(info.name, "");

    // The 9 is none of the expected answers, so each pair shows that its answer was really
    // written.
    vxsl::impl::se::S_SOUND_ENDLESS_QUERY pairs[3] = {{0, 9}, {1, 9}, {2, 9}};
    EXPECT_EQ(manager->querySoundsEndless(0, 1, pairs, 3), 0);
    EXPECT_EQ(pairs[0].answer, 1);   // loops, no play-time limit
    EXPECT_EQ(pairs[1].answer, 0);   // loops with a limit
    EXPECT_EQ(pairs[2].answer, 255); // no such sound
    // A bad group fails the whole query with -5, while a missing sound in a loaded bank only marks
    // its own pair with 255.
    EXPECT_EQ(manager->querySoundsEndless(5, 0, pairs, 3), -5);
}

TEST_F(WaveBankLookup, NamesAreEmptyWithoutABlockWithAForeignOneAndFromSound128On) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.names = true;
    // With 130 sounds both 127 and 128 exist, so an empty name for 128 comes from the limit on
    // names and not from a missing sound.
    for (int s = 0; s < 130; ++s) {
        spec.sounds.push_back(seSoundOf(sePcmWave(seTone(10))));
        spec.sounds.back().name = "s" + std::to_string(s);
    }
    BankMemory named = BankMemory::build(spec);
    BankMemory foreign = named;
    const uint32_t block = headerOf(foreign)->nameBlockOffset;
    // Only the tag at the start of the name block is overwritten. The bank still loads with 0
    // below; it is just its names that read as empty.
    std::memcpy(foreign.built.header.data() + block, "XXXX", 4);
    spec.names = false;
    const BankMemory plain = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, named), 0);
    ASSERT_EQ(load(0, 1, foreign), 0);
    ASSERT_EQ(load(1, 0, plain), 0);

    // A gtest ASSERT returns without a value, which a lambda returning a string can't do, so the
    // result is checked with EXPECT here.
    auto name = [&](uint32_t group, uint32_t slot, uint32_t sound) {
        vxsl::impl::se::S_SOUND_INFO info;
        info.mask = 1;
        EXPECT_EQ(manager->getSoundInfo(group, slot, sound, 0, &info), 0);
        return std::string(info.name);
    };
    EXPECT_EQ(name(0, 0, 127), "s127");
    EXPECT_EQ(name(0, 0, 128), "");
    EXPECT_EQ(name(0, 1, 3), "");
    EXPECT_EQ(name(1, 0, 3), "");
}

TEST_F(WaveBankLookup, GroupParametersAreAllOrNothing) {
    // The 16 voices set the upper limit for the instance count, which makes 17 the first value
    // refused below.
    ASSERT_EQ(createManager(16), 0);
    vxsl::impl::se::S_GROUP_PARAMS p{40, 8, 0.5f};
    ASSERT_EQ(manager->setGroupParams(1, p, 7), 0);
    // Mask 5 selects the bias (1) and the volume (4). The volume of 1.5 is out of range, so the
    // bias of 90 must not be stored either; the reads at the end still find 40.
    vxsl::impl::se::S_GROUP_PARAMS bad{90, 4, 1.5f};
    EXPECT_EQ(manager->setGroupParams(1, bad, 5), -5);
    EXPECT_EQ(manager->setGroupParams(1, {101, 0, 0.0f}, 1), -5);
    EXPECT_EQ(manager->setGroupParams(1, {0, 17, 0.0f}, 2), -5); // above the voice count
    EXPECT_EQ(manager->setGroupParams(2, p, 7), -5);
    vxsl::impl::se::S_GROUP_PARAMS out;
    ASSERT_EQ(manager->getGroupInfo(1, &out), 0);
    EXPECT_EQ(out.priorityBias, 40u);
    EXPECT_EQ(out.maxInstances, 8u);
    EXPECT_EQ(out.volume, 0.5f);
    // A null result pointer is accepted here, unlike in getSoundLength, which answers -5 to one.
    EXPECT_EQ(manager->getGroupInfo(1, nullptr), 0);
}

TEST_F(WaveBankLookup, SlotsTakeTheirRoutingFromTheBank) {
    ASSERT_EQ(createManager(), 0);
    uint8_t routing = 0;
    // Routing can be set while the slot is still empty, but it does not survive a load: the bank's
    // own output kind replaces the 5.
    ASSERT_EQ(manager->setSlotRouting(0, 0, 5), 0);
    ASSERT_EQ(manager->getSlotRouting(0, 0, &routing), 0);
    EXPECT_EQ(routing, 5);
    soundbank::BankSpec spec;
    spec.outputKind = 2;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(10))));
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    ASSERT_EQ(manager->getSlotRouting(0, 0, &routing), 0);
    EXPECT_EQ(routing, 4); // output kind 2: bus 1
    const void* header = nullptr;
    const void* data = nullptr;
    ASSERT_EQ(manager->getBankPointers(0, 0, &header, &data), 0);
    // The manager hands back the very pointers it was given, so it works on the caller's memory.
    // The bank has to outlive its use in the slot.
    EXPECT_EQ(header, bank.built.header.data());
    EXPECT_EQ(data, bank.built.data.data());
    EXPECT_EQ(manager->getSlotRouting(0, 2, &routing), -5);
}

// Every fault of an outside bank is refused with -11 and a log line, and leaves the slot empty.
TEST_F(WaveBankLookup, MalformedBanksAreRefused) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.names = true;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(100))));
    spec.sounds[0].name = "x";
    // The good bank holds one PCM and one ADPCM wave, so that the checks peculiar to each format
    // have a record to fail on.
    soundbank::WaveSpec adpcm = sePcmWave(seTone(2000));
    adpcm.adpcm = true;
    spec.sounds[0].waves.push_back(adpcm);
    const BankMemory good = BankMemory::build(spec);
    // The offset table starts at byte 24 and its first entry says where sound 0 begins. The value
    // is copied out byte by byte, so the read needs no aligned address.
    const uint32_t soundAt = [&] {
        uint32_t v;
        std::memcpy(&v, good.built.header.data() + 24, 4);
        return v;
    }();
    const uint32_t nameBlock = headerOf(good)->nameBlockOffset;

    struct Case {
        const char* what;
        std::function<void(BankMemory&)> spoil;
    };
    auto put32 = [](BankMemory& b, size_t at, uint32_t v) { std::memcpy(b.built.header.data() + at, &v, 4); };
    auto put16 = [](BankMemory& b, size_t at, uint16_t v) { std::memcpy(b.built.header.data() + at, &v, 2); };
    // These sums hold because sound 0 stores no sizes of its own, so the 44-byte head and 72-byte
    // waves apply.
    const uint32_t wave0 = soundAt + 44, wave1 = soundAt + 44 + 72;
    // Most limits are missed narrowly. One sound needs 24 + 4 = 28 header bytes, and the header is
    // cut to 26; the PCM wave has 100 frames, and its length says 101. The offset 0xFFFFFFF0 is
    // there because adding the size in 32 bits could wrap to a small number that looks in range.
    const Case cases[] = {
        {"no VWB2 magic", [&](BankMemory& b) { put32(b, 0, 0x12345678); }},
        {"header shorter than its table", [&](BankMemory& b) { b.built.header.resize(26); }},
        {"sound count past the header", [&](BankMemory& b) { put16(b, 6, 5000); }},
        {"sound offset outside", [&](BankMemory& b) { put32(b, 24, uint32_t(b.built.header.size()) - 10); }},
        {"wave count past the header", [&](BankMemory& b) { b.built.header[soundAt + 3] = 200; }},
        {"stored head size below 44",
         [&](BankMemory& b) {
             // With the flag set, the two sizes are read right behind the 44-byte head. The wave
             // size of 72 is valid, so the head size of 20 is what gets refused.
             put16(b, soundAt, kSoundSizedRecords);
             put16(b, soundAt + 44, 20);
             put16(b, soundAt + 46, 72);
         }},
        {"stored wave size below 72",
         [&](BankMemory& b) {
             put16(b, soundAt, kSoundSizedRecords);
             // A head size of 48 is just enough for the 44-byte head and the two stored sizes,
             // which leaves the wave size of 8 as the fault.
             put16(b, soundAt + 44, 48);
             put16(b, soundAt + 46, 8);
         }},
        {"sample rate 0", [&](BankMemory& b) { put32(b, wave0, 1u << 24); }},
        {"ADPCM samples per block 0", [&](BankMemory& b) { put16(b, wave1 + 6, 0); }},
        {"ADPCM block size 0", [&](BankMemory& b) { put16(b, wave1 + 4, 0); }},
        {"data past the data file",
         [&](BankMemory& b) { put32(b, wave0 + 20, uint32_t(b.built.data.size()) + 1); }},
        {"data offset wraps", [&](BankMemory& b) { put32(b, wave0 + 16, 0xFFFFFFF0u); }},
        {"PCM length past its data", [&](BankMemory& b) { put32(b, wave0 + 12, 101); }},
        {"ADPCM length past its blocks", [&](BankMemory& b) { put32(b, wave1 + 12, 0x00FFFFFFu); }},
        {"name block outside", [&](BankMemory& b) { put32(b, 20, uint32_t(b.built.header.size()) - 4); }},
        {"name record size 0", [&](BankMemory& b) { put32(b, nameBlock + 12, 0); }},
        {"name without its end", [&](BankMemory& b) { b.built.header.back() = 'z'; }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so that faults don't add up and each refusal belongs to
        // its own case.
        BankMemory bad = good;
        c.spoil(bad);
        platform::DebugOutputCapture log;
        EXPECT_EQ(load(1, 1, bad), -11) << c.what;
        EXPECT_NE(log.text().find("wave bank refused"), std::string::npos) << c.what;
        // The pointer starts out non-null, so the null checked below must have been written by the
        // call. Asking an empty slot is not an error: it returns 0.
        const void* header = &bad;
        ASSERT_EQ(manager->getBankHeader(1, 1, &header), 0);
        EXPECT_EQ(header, nullptr) << c.what;
    }
    // The unspoiled bank goes into the same slot last, which shows that the refusals came from the
    // changed bytes and left the slot usable.
    EXPECT_EQ(load(1, 1, good), 0);
}

} // namespace
