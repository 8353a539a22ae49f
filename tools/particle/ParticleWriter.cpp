// Particle expression and record builders and the text form of particle records.
#include "ParticleWriter.h"

#include <bit>
#include <cstring>
#include <sstream>

namespace particlefile {
namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) { std::memcpy(out.data() + at, &value, 4); }
void put16(std::vector<uint8_t>& out, size_t at, uint16_t value) { std::memcpy(out.data() + at, &value, 2); }

uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t value;
    std::memcpy(&value, in.data() + at, 4);
    return value;
}

uint32_t elementBytes(const ParticleElement& element) { return uint32_t(8 + ((element.payload.size() + 3) & ~size_t(3))); }

} // namespace

ExprWords& ExprWords::f(float value) { return word(std::bit_cast<uint32_t>(value)); }

void ExprWords::placeConstant(size_t at, const std::vector<float>& values) {
    words[at] = uint32_t((words.size() - at) * 4);
    for (float v : values)
        f(v);
}

std::vector<uint8_t> ExprWords::bytes() const {
    std::vector<uint8_t> out(words.size() * 4);
    if (!words.empty())
        std::memcpy(out.data(), words.data(), out.size());
    return out;
}

ParticleElement makeNode(int32_t kind, uint32_t flags, uint32_t bytes) {
    ParticleElement node{kind, std::vector<uint8_t>(bytes > 8 ? bytes - 8 : 4, 0)};
    std::memcpy(node.payload.data(), &flags, 4);
    return node;
}

std::vector<uint8_t> buildParticleBlock(const ParticleBlock& block) {
    const std::vector<ParticleElement>* lists[4] = {&block.emitters, &block.generators, &block.nodes, &block.fieldSets};
    size_t tableStart[4];
    size_t size = kParticleHeaderBytes;
    for (int l = 0; l < 4; ++l) {
        tableStart[l] = size;
        size += lists[l]->size() * 4;
    }
    std::vector<uint8_t> out(size, 0);
    for (int l = 0; l < 4; ++l) {
        put32(out, 8 + 4 * l, uint32_t(lists[l]->size()));
        put32(out, 24 + 4 * l, uint32_t(int32_t(tableStart[l]) - (24 + 4 * l)));
        for (size_t i = 0; i < lists[l]->size(); ++i) {
            const ParticleElement& element = (*lists[l])[i];
            size_t at = out.size();
            out.resize(at + elementBytes(element), 0);
            put32(out, at, elementBytes(element));
            put32(out, at + 4, uint32_t(element.kind));
            if (!element.payload.empty())
                std::memcpy(out.data() + at + 8, element.payload.data(), element.payload.size());
            size_t entry = tableStart[l] + 4 * i;
            put32(out, entry, uint32_t(int32_t(at) - int32_t(entry)));
        }
    }
    put32(out, 0, uint32_t(out.size()));
    put32(out, 4, block.word4);
    put16(out, 42, block.fadeMode);
    float level = 1.0f;
    std::memcpy(out.data() + 44, &block.fadeDuration, 4);
    std::memcpy(out.data() + 52, &level, 4);
    put32(out, 64, block.warmUpSteps);
    std::memcpy(out.data() + 68, &block.warmUpStep, 4);
    return out;
}

std::vector<uint8_t> buildParticleRecord(const ParticleBlock& block, uint32_t version, uint32_t flags) {
    std::vector<uint8_t> out(4 + kEffectBaseRecordBytes, 0);
    put32(out, 0, version);
    put32(out, 4 + 76, flags);
    std::vector<uint8_t> body = buildParticleBlock(block);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool assembleParticleBlock(const std::string& text, ParticleBlock* out, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    ParticleBlock block;
    while (std::getline(lines, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string statement;
        if (!(words >> statement))
            continue;
        bool ok = true;
        if (statement == "emitter" || statement == "generator" || statement == "fieldset") {
            int32_t kind = 0;
            ok = bool(words >> kind);
            std::vector<ParticleElement>& list = statement == "emitter"     ? block.emitters
                                                 : statement == "generator" ? block.generators
                                                                            : block.fieldSets;
            list.push_back({kind, std::vector<uint8_t>(8, 0)});
        } else if (statement == "node") {
            int32_t kind = 0;
            uint32_t flags = 0;
            ok = bool(words >> kind >> std::hex >> flags);
            block.nodes.push_back(makeNode(kind, flags));
        } else if (statement == "fade") {
            ok = bool(words >> block.fadeMode >> block.fadeDuration);
        } else if (statement == "warmup") {
            ok = bool(words >> block.warmUpSteps >> block.warmUpStep);
        } else {
            ok = false;
        }
        std::string rest;
        if (!ok || (words >> rest)) {
            *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    *out = std::move(block);
    return true;
}

bool disassembleParticleRecord(const std::vector<uint8_t>& record, std::string* text, std::string* error) {
    const size_t head = 4 + kEffectBaseRecordBytes;
    if (record.size() < head + kParticleHeaderBytes) {
        *error = "record shorter than its headers";
        return false;
    }
    if (get32(record, 0) != kParticleRecordVersion) {
        *error = "record version " + std::to_string(get32(record, 0)) + " is not 1";
        return false;
    }
    const uint32_t length = get32(record, head);
    if (length < kParticleHeaderBytes || length > record.size() - head) {
        *error = "block length " + std::to_string(length) + " does not fit the record";
        return false;
    }
    std::ostringstream o;
    uint16_t mode;
    float duration, stepLength;
    std::memcpy(&mode, record.data() + head + 42, 2);
    std::memcpy(&duration, record.data() + head + 44, 4);
    std::memcpy(&stepLength, record.data() + head + 68, 4);
    o << "fade " << mode << ' ' << duration << '\n';
    uint32_t steps = get32(record, head + 64);
    if (steps != 0)
        o << "warmup " << steps << ' ' << stepLength << '\n';
    static const char* const kNames[4] = {"emitter", "generator", "node", "fieldset"};
    for (int l = 0; l < 4; ++l) {
        uint32_t count = get32(record, head + 8 + 4 * l);
        int64_t table = int64_t(24 + 4 * l) + int32_t(get32(record, head + 24 + 4 * l));
        for (uint32_t i = 0; i < count; ++i) {
            int64_t entry = table + 4 * int64_t(i);
            if (entry < 0 || entry + 4 > int64_t(length)) {
                *error = std::string(kNames[l]) + " table outside the block";
                return false;
            }
            int64_t at = entry + int32_t(get32(record, head + size_t(entry)));
            if (at < 0 || at + 12 > int64_t(length)) {
                *error = std::string(kNames[l]) + " " + std::to_string(i) + " outside the block";
                return false;
            }
            o << kNames[l] << ' ' << int32_t(get32(record, head + size_t(at) + 4));
            if (l == 2)
                o << ' ' << std::hex << get32(record, head + size_t(at) + 8) << std::dec;
            o << '\n';
        }
    }
    *text = o.str();
    return true;
}

} // namespace particlefile
