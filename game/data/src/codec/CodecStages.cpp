// The keyed scrambling stages.
#include "data/codec/CodecStages.h"

#include "data/codec/ByteOrder.h"

// Masks data in place with generator output and computes the check words that verify it. The XOR
// stage is its own inverse, while each word mask has a matching unmask that must draw the same
// random numbers in the same order. The stages set context.state themselves but use the multiplier
// the caller has put in the context.
void applyXorStage(DataCodecContext& context, uint8_t* data, size_t count, const XorStageKey& key) {
    uint32_t states[3] = {key.seeds[0], key.seeds[1], key.seeds[2]};
    size_t pos = 0;
    for (size_t round = 0; pos < count; ++round) {
        for (int slot = 0; slot < 3 && pos < count; ++slot) {
            context.state = states[slot];
            // Runs grow by one byte each round: lengths 2, 3, 4 become 3, 4, 5 in the second
            // round.
            size_t run = key.runLengths[slot] + round;
            for (; run != 0 && pos < count; --run)
                data[pos++] ^= uint8_t(nextCodecRandom(context));
            // Saving the state lets this slot's stream resume where it stopped, although the three
            // slots share one context.
            states[slot] = context.state;
        }
    }
}

// An odd last byte is left as it is.
void maskDataFileWords(DataCodecContext& context, uint8_t* data, size_t length) {
    context.state = kDataFileWordSeed;
    for (size_t i = 0; i + 1 < length; i += 2) {
        const uint32_t r = nextCodecRandom(context);
        uint16_t w = uint16_t(readBigEndian16(data + i) + r);
        // The choice depends on r alone, not on the data, so the unmasking side can repeat it.
        if (r % kDataFileWordModulus > kDataFileWordThreshold)
            w ^= uint16_t(r);
        writeBigEndian16(data + i, w);
    }
}

void unmaskDataFileWords(DataCodecContext& context, uint8_t* data, size_t length) {
    context.state = kDataFileWordSeed;
    for (size_t i = 0; i + 1 < length; i += 2) {
        const uint32_t r = nextCodecRandom(context);
        uint16_t w = readBigEndian16(data + i);
        if (r % kDataFileWordModulus > kDataFileWordThreshold)
            w ^= uint16_t(r);
        // Undoes the steps in reverse, XOR before subtraction, modulo 65536. With r = 0xFFFF and
        // the XOR taken, 1 was masked to 0 and then 0xFFFF; here it goes back to 0 and then 1.
        writeBigEndian16(data + i, uint16_t(w - r));
    }
}

void maskSystemDataWords(DataCodecContext& context, uint8_t* data, size_t length) {
    context.state = kSystemDataWordSeed;
    for (size_t i = 0; i + 1 < length; i += 2) {
        const uint32_t r = nextCodecRandom(context);
        uint16_t w = uint16_t(readBigEndian16(data + i) + r);
        if (r % kSystemDataWordModulus > kSystemDataWordThreshold)
            w ^= uint16_t(nextCodecRandom(context));
        writeBigEndian16(data + i, w);
    }
}

void unmaskSystemDataWords(DataCodecContext& context, uint8_t* data, size_t length) {
    context.state = kSystemDataWordSeed;
    for (size_t i = 0; i + 1 < length; i += 2) {
        const uint32_t r = nextCodecRandom(context);
        uint16_t w = readBigEndian16(data + i);
        // The second draw must happen for exactly the words that had one when masking, or the
        // random numbers of all later words would shift.
        if (r % kSystemDataWordModulus > kSystemDataWordThreshold)
            w ^= uint16_t(nextCodecRandom(context));
        writeBigEndian16(data + i, uint16_t(w - r));
    }
}

CheckWords dataFileCheckWords(const uint8_t* data, size_t count) {
    uint32_t sum = 0;
    uint32_t xorWord = 0;
    for (size_t i = 0; i + 4 <= count; i += 4) {
        const uint32_t w = readBigEndian32(data + i);
        sum += w;
        xorWord ^= ~w;
    }
    // The words 1 and 2 give the sum 0xFFFFFFFD (minus 3) and the XOR word 3, as the complements
    // of an even number of words cancel out.
    return {0u - sum, xorWord};
}

CheckWords systemDataCheckWords(const uint8_t* data, size_t count) {
    uint32_t sum = 0;
    uint32_t xorWord = 0;
    for (size_t i = 0; i + 4 <= count; i += 4) {
        const uint32_t w = readBigEndian32(data + i);
        sum += w;
        xorWord ^= w;
    }
    return {sum, xorWord};
}
