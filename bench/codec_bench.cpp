// Speed of the encoded-data codec. Decompression of table-like XML text (1 to 4 MB) against zlib's
// inflate of the same text, with memcpy of the decoded bytes as the ceiling, and of incompressible
// bytes against that memcpy; the whole data-file decode; and the library's bit-pair permutation (a
// list of remaining positions) against an order-statistics tree form of it, which must give
// identical bytes.
#include <benchmark/benchmark.h>

#include <bit>
#include <algorithm>

#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/codec/BitPairPermutation.h"
#include "data/codec/ByteOrder.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/EncodedDataFile.h"
#include "data/codec/GammaCode.h"
#include "data/codec/TokenCompression.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes xmlLikeText(size_t size) {
    static const char* const kNames[] = {"id", "name", "value", "charaId", "skill", "flag", "STR_ITEM", "rate"};
    std::mt19937 generator(1234);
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

size_t megabytes(const benchmark::State& state) { return size_t(state.range(0)) << 20; }

void BM_DecompressData(benchmark::State& state) {
    const Bytes text = xmlLikeText(megabytes(state));
    Bytes stream(compressedBound(text.size()));
    size_t streamLength = 0;
    if (!compressData(text.data(), text.size(), stream.data(), stream.size(), streamLength)) {
        state.SkipWithError("compression failed");
        return;
    }
    Bytes out(text.size());
    for (auto _ : state) {
        size_t decoded = 0;
        if (!decompressDataInto(stream.data(), streamLength, out.data(), out.size(), decoded)) {
            state.SkipWithError("decompression failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (out != text)
        state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
    state.counters["ratio"] = double(text.size()) / double(streamLength);
}

// Random bytes of the benchmark's size and their compressed stream.
struct NoiseStream {
    Bytes noise;
    Bytes stream;
    size_t streamLength = 0;

    // False, with the benchmark marked as failed, when compression fails.
    bool make(benchmark::State& state) {
        noise.resize(megabytes(state));
        std::mt19937 generator(99);
        for (uint8_t& b : noise)
            b = uint8_t(generator());
        stream.resize(compressedBound(noise.size()));
        if (!compressData(noise.data(), noise.size(), stream.data(), stream.size(), streamLength)) {
            state.SkipWithError("compression failed");
            return false;
        }
        return true;
    }
};

// Incompressible input, compared with BM_Memcpy of the same size: the stream is literal runs, cut
// about every twelve bytes by a short copy wherever a byte repeats one of the seven before it, so
// decoding is bound by its tokens rather than by copying.
void BM_DecompressIncompressible(benchmark::State& state) {
    NoiseStream input;
    if (!input.make(state))
        return;
    const Bytes& noise = input.noise;
    Bytes out(noise.size());
    for (auto _ : state) {
        size_t decoded = 0;
        if (!decompressDataInto(input.stream.data(), input.streamLength, out.data(), out.size(), decoded)) {
            state.SkipWithError("decompression failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (out != noise)
        state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(int64_t(state.iterations() * noise.size()));
}

// The least work any decoder of the incompressible stream above must do: read its control symbols
// one after the other. A gamma code's length is only known from its own leading zeros, so each
// symbol waits for the one before; this walk does nothing else (one count of leading zeros, one
// shift and a refill per symbol, no tokens, no output). Its time against BM_Memcpy bounds from
// below what a faster decoder of the same stream could reach. Counters: the control symbols and
// the tokens they make.
void BM_IncompressibleSymbolWalk(benchmark::State& state) {
    NoiseStream input;
    if (!input.make(state))
        return;
    const Bytes& stream = input.stream;
    // Layout: decoded length, control length, then the control block (count word, codes).
    const size_t controlLength = readBigEndian32(stream.data() + 4);
    const uint8_t* control = stream.data() + 8;
    const uint32_t count = readBigEndian32(control);
    Bytes codes(control + kGammaCountBytes, control + controlLength);
    codes.resize(codes.size() + 8, 0xFF);
    for (auto _ : state) {
        const uint8_t* next = codes.data();
        uint64_t cache = 0;
        int valid = 0;
        uint32_t sum = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (valid < 15) {
                uint64_t word;
                std::memcpy(&word, next, 8);
                word = __builtin_bswap64(word);
                cache |= word >> valid;
                next += (63 - valid) >> 3;
                valid |= 56;
            }
            const int zeros = __builtin_clzll(cache | (uint64_t(1) << 55));
            const int bits = zeros == 8 ? 8 : 2 * zeros + 1;
            sum += uint32_t(cache >> (64 - bits));
            cache <<= bits;
            valid -= bits;
        }
        benchmark::DoNotOptimize(sum);
    }
    Bytes symbols(count);
    uint32_t decodedCount = 0;
    if (!gammaDecodeBytes(control, controlLength, symbols.data(), symbols.size(), 1, decodedCount) ||
        decodedCount != count) {
        state.SkipWithError("control block does not decode");
        return;
    }
    // Every token starts with its kind; the parameters that follow are skipped.
    size_t tokens = 0;
    for (size_t i = 0; i < symbols.size(); ++tokens) {
        const uint8_t kind = symbols[i++];
        i += kind == 2 || kind == 4 || kind == 6 ? 1 : kind == 3 || kind == 5 ? 2 : 0;
    }
    state.counters["symbols"] = double(count);
    state.counters["tokens"] = double(tokens);
    state.SetBytesProcessed(int64_t(state.iterations() * input.noise.size()));
}

void BM_DecodeDataFile(benchmark::State& state) {
    const Bytes text = xmlLikeText(megabytes(state));
    ByteBuffer file;
    if (!encodeDataFile(text.data(), text.size(), DataFileEncodeOptions{}, file)) {
        state.SkipWithError("encoding failed");
        return;
    }
    ByteBuffer decoded;
    for (auto _ : state) {
        if (!decodeEncodedDataBytes(file.data(), file.size(), decoded)) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
    state.counters["ratio"] = double(text.size()) / double(file.size());
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes text = xmlLikeText(megabytes(state));
    uLongf compressedLength = compressBound(uLong(text.size()));
    Bytes compressed(compressedLength);
    if (compress2(compressed.data(), &compressedLength, text.data(), uLong(text.size()), Z_BEST_COMPRESSION) != Z_OK) {
        state.SkipWithError("zlib compression failed");
        return;
    }
    Bytes out(text.size());
    for (auto _ : state) {
        uLongf outLength = uLongf(out.size());
        if (uncompress(out.data(), &outLength, compressed.data(), compressedLength) != Z_OK) {
            state.SkipWithError("inflate failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
    state.counters["ratio"] = double(text.size()) / double(compressedLength);
}

void BM_Memcpy(benchmark::State& state) {
    const Bytes text = xmlLikeText(megabytes(state));
    Bytes out(text.size());
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}

using Permutation = bool (*)(DataCodecContext&, uint8_t*, size_t, uint32_t, uint32_t);

// The candidate that lost: the same permutation with each draw resolved in a Fenwick tree of the
// remaining positions, O(log b) per draw instead of a list move of O(b).
bool permuteBitPairsByTree(DataCodecContext& context, uint8_t* data, size_t length, uint32_t seed,
                           uint32_t blockBytes) {
    if (blockBytes == 0 || blockBytes > kMaxPermutationBlockBytes)
        return false;
    std::vector<uint16_t> tree(size_t(blockBytes) * 8 + 1);
    context.state = seed;
    for (size_t start = 0; start < length; start += blockBytes) {
        uint8_t* block = data + start;
        const uint32_t bits = uint32_t(std::min<size_t>(blockBytes, length - start)) * 8;
        for (uint32_t i = 1; i <= bits; ++i)
            tree[i] = uint16_t(i & (0u - i));
        const uint32_t topStep = std::bit_floor(bits);
        auto takeAt = [&](uint32_t k) {
            uint32_t pos = 0;
            for (uint32_t step = topStep; step != 0; step >>= 1) {
                const uint32_t next = pos + step;
                if (next <= bits && tree[next] <= k) {
                    pos = next;
                    k -= tree[next];
                }
            }
            for (uint32_t i = pos + 1; i <= bits; i += i & (0u - i))
                --tree[i];
            return pos;
        };
        for (uint32_t left = bits; left != 0; left -= 2) {
            const uint32_t p = takeAt(nextCodecRandom(context) % left);
            const uint32_t q = takeAt(nextCodecRandom(context) % (left - 1));
            const bool bitP = (block[p >> 3] >> (p & 7)) & 1;
            const bool bitQ = (block[q >> 3] >> (q & 7)) & 1;
            if (bitP != bitQ) {
                block[p >> 3] ^= uint8_t(1u << (p & 7));
                block[q >> 3] ^= uint8_t(1u << (q & 7));
            }
        }
    }
    return true;
}

// range(0): block size; the data is one 2,048-byte end span, as the data files permute it.
template <Permutation permute>
void BM_PermuteBitPairs(benchmark::State& state) {
    const uint32_t blockBytes = uint32_t(state.range(0));
    Bytes data = xmlLikeText(2048);
    {
        Bytes list = data, tree = data;
        DataCodecContext a, b;
        permuteBitPairs(a, list.data(), list.size(), 0x5E17, blockBytes);
        permuteBitPairsByTree(b, tree.data(), tree.size(), 0x5E17, blockBytes);
        if (list != tree || a.state != b.state) {
            state.SkipWithError("the two forms differ");
            return;
        }
    }
    DataCodecContext context;
    for (auto _ : state) {
        permute(context, data.data(), data.size(), 0x5E17, blockBytes);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * data.size()));
}

} // namespace

BENCHMARK(BM_DecompressData)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressIncompressible)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncompressibleSymbolWalk)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDataFile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PermuteBitPairs, permuteBitPairs)->Arg(128)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PermuteBitPairs, permuteBitPairsByTree)->Arg(128)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
