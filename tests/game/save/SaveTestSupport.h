// Probe save sections for the manager and file tests: each section of the real tables can be
// stood in for by a probe that writes a fixed set of fields (an int, a 16-bit value, a blob and a
// nested group) from a per-name state, and reads them back into it. Also the archive fixtures
// the malformed-archive cases edit.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/files/ByteBuffer.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveRequestFlags.h"
#include "save/archive/SaveSections.h"
#include "save/archive/UserDataBase.h"

namespace savetest {

struct ProbeState {
    int32_t value = 0;
    uint16_t half = 0;
    uint8_t blob[40] = {};
    uint32_t blobCount = 0;
    int32_t inner = 0;
    // Extra bytes written as one more field (to overflow the archive).
    uint32_t padding = 0;
    int reads = 0;
};

inline std::map<std::string, ProbeState>& probeStates() {
    static std::map<std::string, ProbeState> states;
    return states;
}

class ProbeSection : public UserDataBase {
public:
    explicit ProbeSection(const char* name) : m_name(name) {}
    const char* getRecordName() const override { return m_name; }
    void write() override {
        ProbeState& s = probeStates()[m_name];
        writeField("value", &s.value, 4, 4);
        writeField("half", &s.half, 2, 2);
        writeArray("blob", s.blob, s.blobCount, 1);
        beginRecord("group");
        writeField("inner", &s.inner, 4, 4);
        endRecord();
        if (s.padding != 0) {
            std::vector<uint8_t> zeros(s.padding);
            writeField("padding", zeros.data(), s.padding, 1);
        }
    }
    bool read() override {
        ProbeState& s = probeStates()[m_name];
        ++s.reads;
        bool ok = readField("value", &s.value, 4, 4);
        ok = readField("half", &s.half, 2, 2) && ok;
        ok = readArray("blob", s.blob, sizeof s.blob, 1, &s.blobCount) && ok;
        if (findRecord("group")) {
            ok = readField("inner", &s.inner, 4, 4) && ok;
            closeRecord();
        }
        return ok;
    }

private:
    const char* m_name;
};

template <int List, size_t Index>
std::unique_ptr<UserDataBase> createProbe() {
    return std::make_unique<ProbeSection>(List == kSaveListGame ? kGameSectionNames[Index] : kSystemSectionNames[Index]);
}

template <int List, size_t... Index>
void registerProbes(bool on, std::index_sequence<Index...>) {
    const char* const* names = List == kSaveListGame ? kGameSectionNames : kSystemSectionNames;
    (registerSaveSection(List, names[Index], on ? &createProbe<List, Index> : nullptr), ...);
}

// Registers probes for every section of both tables; clears the states and the request flags,
// and removes the probes again at the end.
class ProbeSections {
public:
    ProbeSections() {
        set(true);
        probeStates().clear();
        saveRequestFlags() = SaveRequestFlags{};
    }
    ~ProbeSections() {
        set(false);
        probeStates().clear();
        saveRequestFlags() = SaveRequestFlags{};
    }
    ProbeSections(const ProbeSections&) = delete;
    ProbeSections& operator=(const ProbeSections&) = delete;

private:
    static void set(bool on) {
        registerProbes<kSaveListGame>(on, std::make_index_sequence<kGameSectionCount>());
        registerProbes<kSaveListSystem>(on, std::make_index_sequence<kSystemSectionCount>());
    }
};

// Gives every probe state distinct values derived from its name.
inline void fillProbeStates(int seed) {
    int n = seed;
    for (const char* const* names : {kGameSectionNames, kSystemSectionNames}) {
        const size_t count = names == kGameSectionNames ? kGameSectionCount : kSystemSectionCount;
        for (size_t i = 0; i < count; ++i, ++n) {
            ProbeState& s = probeStates()[names[i]];
            s.value = 1000 * n + 7;
            s.half = uint16_t(0x1234 + n);
            s.blobCount = uint32_t(n % 40);
            for (uint32_t b = 0; b < s.blobCount; ++b)
                s.blob[b] = uint8_t(n + b);
            s.inner = -n;
            s.reads = 0;
        }
    }
}

inline std::vector<uint8_t> bytesOf(const ByteBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.size());
}

inline void copyInto(ByteBuffer& buffer, const std::vector<uint8_t>& bytes) {
    buffer.reserve(uint32_t(bytes.size()));
    buffer.resize(uint32_t(bytes.size()));
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
}

} // namespace savetest
