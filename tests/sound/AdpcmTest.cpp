// The audio engine's MS ADPCM decoder against libsndfile's decode of the same blocks, and ADPCM
// source voices playing what the decoder gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeTestSupport.h"
#include "WaveBankWriter.h"
#include "platform/audio/AudioAdpcm.h"

namespace {

using namespace setest;

// Whole blocks are decoded back to back, each landing at b * samplesPerBlock * channels. Bytes
// past the last full block are ignored, and the result keeps whatever padding the encoder put in
// the final block, so it can be longer than the source.
std::vector<int16_t> decodeAllBlocks(const soundbank::AdpcmStream& s, uint32_t channels) {
    std::vector<int16_t> out;
    const uint32_t blocks = uint32_t(s.blocks.size() / s.blockAlign);
    out.resize(size_t(blocks) * s.samplesPerBlock * channels);
    for (uint32_t b = 0; b < blocks; ++b)
        EXPECT_TRUE(platform::decodeAdpcmBlock(s.blocks.data() + size_t(b) * s.blockAlign, s.blockAlign,
                                               channels, s.samplesPerBlock,
                                               out.data() + size_t(b) * s.samplesPerBlock * channels));
    return out;
}

TEST(AdpcmDecoder, MatchesLibsndfileForMonoAndStereo) {
    for (uint32_t channels : {1u, 2u}) {
        for (uint32_t rate : {11025u, 22050u, 48000u}) {
            // A loud tone with sudden jumps exercises every delta step and the clamp.
            std::vector<int16_t> pcm = seTone(5000, channels, 30000);
            // The odd stride alternates the parity of i: index 0 gets -32768, 333 gets 32767, 666
            // gets -32768. In the interleaved stereo case this puts the negative spikes on channel
            // 0 and the positive ones on channel 1.
            for (size_t i = 0; i < pcm.size(); i += 333)
                pcm[i] = int16_t(i % 2 ? 32767 : -32768);
            soundbank::AdpcmStream stream;
            std::string error;
            ASSERT_TRUE(soundbank::encodeAdpcm(pcm, channels, rate, &stream, &error)) << error;
            EXPECT_EQ(stream.samplesPerBlock, platform::adpcmSamplesPerBlock(channels, stream.blockAlign));
            std::vector<int16_t> reference;
            ASSERT_TRUE(soundbank::decodeAdpcmReference(stream, channels, rate, &reference, &error)) << error;
            const std::vector<int16_t> ours = decodeAllBlocks(stream, channels);
            // The loop below indexes both vectors by the reference's length, so this check must
            // stop the test before it can read past ours.
            ASSERT_GE(ours.size(), reference.size());
            ASSERT_GE(reference.size(), pcm.size());
            for (size_t i = 0; i < reference.size(); ++i)
                ASSERT_EQ(ours[i], reference[i])
                    << "sample " << i << ", " << channels << " ch " << rate << " Hz";
        }
    }
}

TEST(AdpcmDecoder, RefusesShortBlocksAndSilencesBadPredictors) {
    std::vector<uint8_t> block(64, 0x77);
    std::vector<int16_t> out(200, 5);
    const uint32_t perBlock = platform::adpcmSamplesPerBlock(1, 64);
    // A mono block opens with a 7-byte header that already carries two samples; the other 57 bytes
    // hold two 4-bit codes each, so 2 + 57 * 2 = 116.
    EXPECT_EQ(perBlock, 116u);
    EXPECT_FALSE(platform::decodeAdpcmBlock(block.data(), 64, 1, perBlock + 1, out.data()));
    // Six bytes cannot hold even the 7-byte mono header.
    EXPECT_FALSE(platform::decodeAdpcmBlock(block.data(), 6, 1, 2, out.data()));
    EXPECT_FALSE(platform::decodeAdpcmBlock(block.data(), 64, 3, 10, out.data()));
    // The format defines seven predictors, 0 to 6, and a mono block names its own in the first
    // byte.
    block[0] = 7; // no such predictor
    ASSERT_TRUE(platform::decodeAdpcmBlock(block.data(), 64, 1, perBlock, out.data()));
    // The buffer was filled with 5, so zeros here show that the decoder wrote the silence itself.
    for (uint32_t i = 0; i < perBlock; ++i)
        ASSERT_EQ(out[i], 0);
}

} // namespace
