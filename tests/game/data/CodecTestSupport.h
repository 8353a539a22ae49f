// Shared fixtures of the codec tests: sample inputs, hand-made compressed streams and access to
// the payload of an encoded file beneath its outer layers.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/codec/BitPairPermutation.h"
#include "data/codec/ByteOrder.h"
#include "data/codec/CodecStages.h"
#include "data/codec/DataFileCodec.h"
#include "data/codec/GammaCode.h"
#include "data/files/ByteBuffer.h"

namespace codectest {

using Bytes = std::vector<uint8_t>;

inline Bytes randomBytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t(generator());
    return bytes;
}

// Text shaped like the game's data tables: repeated elements with varying attribute values.
inline Bytes xmlLikeText(size_t size, uint32_t seed) {
    static const char* const kNames[] = {"id", "name", "value", "charaId", "skill", "flag", "STR_ITEM", "rate"};
    std::mt19937 generator(seed);
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    while (text.size() < size) {
        text += "  <record";
        const int attributes = 2 + int(generator() % 5);
        for (int a = 0; a < attributes; ++a) {
            text += ' ';
            text += kNames[generator() % 8];
            text += "=\"";
            text += std::to_string(generator() % (a == 0 ? 100000 : 300));
            text += '"';
        }
        text += " />\n";
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

inline Bytes toBytes(const ByteBuffer& buffer) { return Bytes(buffer.data(), buffer.data() + buffer.size()); }

// A compressed stream from its parts: control symbols (gamma-coded with base 1), literal stream
// and long-run stream.
inline Bytes makeStream(uint32_t decodedLength, const Bytes& control, const Bytes& literals, const Bytes& runs = {}) {
    Bytes coded(kGammaCountBytes + control.size() * 2 + 8);
    size_t codedLength = 0;
    gammaEncodeBytes(control.data(), uint32_t(control.size()), coded.data(), coded.size(), 1, codedLength);
    coded.resize(codedLength);
    Bytes stream(4);
    writeBigEndian32(stream.data(), decodedLength);
    auto append = [&](const Bytes& body) {
        const size_t at = stream.size();
        stream.resize(at + 4);
        writeBigEndian32(stream.data() + at, uint32_t(body.size()));
        stream.insert(stream.end(), body.begin(), body.end());
    };
    append(coded);
    append(literals);
    append(runs);
    return stream;
}

// Undoes the outer permutation and word stage of an encoded file, lets edit change the payload,
// and redoes them, so a test can damage what the decoder sees after unscrambling.
inline void editPayload(ByteBuffer& file, const std::function<void(uint8_t* payload, size_t length)>& edit) {
    const int version = getEncodedHeaderVersion(file.data(), file.size());
    uint8_t* payload = file.data() + (version != 0 ? kEncodedHeaderBytes : 0);
    const size_t length = file.size() - (version != 0 ? kEncodedHeaderBytes : 0);
    const size_t span = version != 0 ? std::min(length, kEncodedPermutedSpan) : length;
    DataCodecContext context;
    permuteBitPairs(context, payload + length - span, span, kDataFileOuterSeed, kOuterPermutationBlockBytes);
    unmaskDataFileWords(context, payload, length);
    edit(payload, length);
    maskDataFileWords(context, payload, length);
    permuteBitPairs(context, payload + length - span, span, kDataFileOuterSeed, kOuterPermutationBlockBytes);
}

} // namespace codectest
