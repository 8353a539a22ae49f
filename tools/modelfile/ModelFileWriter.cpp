// Model file writer and frame listing.
#include "ModelFileWriter.h"

#include <cstring>

#include "vxgl/model/ModelFile.h"

namespace modelfile {

namespace {

uint32_t readWord(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

std::string tagText(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((tag >> (8 * i)) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

} // namespace

Bytes& Bytes::u8(uint8_t value) {
    m_data.push_back(value);
    return *this;
}

Bytes& Bytes::u16(uint16_t value) { return u8(uint8_t(value)).u8(uint8_t(value >> 8)); }

Bytes& Bytes::u32(uint32_t value) { return u16(uint16_t(value)).u16(uint16_t(value >> 16)); }

Bytes& Bytes::f32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

Bytes& Bytes::text(const std::string& value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        u8(i < value.size() ? uint8_t(value[i]) : 0);
    return *this;
}

Bytes& Bytes::raw(const std::vector<uint8_t>& value) {
    m_data.insert(m_data.end(), value.begin(), value.end());
    return *this;
}

std::vector<uint8_t> writeModelFile(const ModelFile& file) {
    Bytes chunks;
    const uint32_t recordBytes = vxgl::modelCountsRecordBytes(file.countsVersion);
    chunks.u32(word("FM1G")).u32(file.countsVersion).u32(12 + recordBytes);
    for (uint32_t i = 0; i < recordBytes / 4; ++i)
        chunks.u32(file.counts[i]);
    for (const Chunk& chunk : file.chunks)
        chunks.u32(chunk.tag).u32(chunk.version).u32(uint32_t(12 + chunk.body.size())).raw(chunk.body);
    const uint32_t headerSize = 24 + file.headerPadding;
    const uint32_t chunkCount =
        file.chunkCountOverride >= 0 ? uint32_t(file.chunkCountOverride) : uint32_t(1 + file.chunks.size());
    Bytes out;
    out.u32(word("_M1G")).u32(file.version).u32(uint32_t(headerSize + chunks.size())).u32(headerSize).u32(0);
    out.u32(chunkCount).text("", file.headerPadding).raw(chunks.data());
    return out.data();
}

void addGeometry(ModelFile& file, const Geometry& geometry) {
    const auto count = [&file](uint32_t offset, size_t add) { file.counts[offset / 4] += uint32_t(add); };
    Bytes body;
    body.u32(0).u32(0);
    for (float value : geometry.boundsMin)
        body.f32(value);
    for (float value : geometry.boundsMax)
        body.f32(value);
    Bytes sections;
    uint32_t sectionCount = 0;
    const auto section = [&sections, &sectionCount](uint32_t type, const Bytes& content) {
        sections.u32(type).u32(uint32_t(8 + content.size())).raw(content.data());
        ++sectionCount;
    };
    if (!geometry.section1.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.section1.size())).u32(0);
        for (const auto& record : geometry.section1)
            content.raw(std::vector<uint8_t>(record.begin(), record.end()));
        section(1, content);
        count(16, geometry.section1.size());
    }
    if (!geometry.materials.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.materials.size()));
        for (const Material& material : geometry.materials) {
            content.u32(0).u32(uint32_t(material.textures.size())).u32(material.first).u32(material.second);
            for (const auto& texture : material.textures)
                content.raw(std::vector<uint8_t>(texture.begin(), texture.end()));
        }
        section(2, content);
        count(20, geometry.materials.size());
    }
    if (!geometry.parameterSets.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.parameterSets.size()));
        for (const auto& set : geometry.parameterSets) {
            content.u32(uint32_t(set.size()));
            for (const Parameter& parameter : set) {
                const size_t nameBytes = parameter.name.empty() ? 0 : parameter.name.size() + 1;
                content.u32(uint32_t(16 + nameBytes + parameter.value.size())).u32(uint32_t(nameBytes));
                content.u32(parameter.flags).u16(parameter.type).u16(parameter.count);
                content.text(parameter.name, nameBytes).raw(parameter.value);
                count(28, 1);
                count(32, nameBytes);
                count(36, parameter.value.size());
            }
        }
        section(3, content);
        count(24, geometry.parameterSets.size());
    }
    if (!geometry.palettes.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.palettes.size()));
        for (const auto& palette : geometry.palettes) {
            content.u32(uint32_t(palette.size()));
            for (const PaletteEntry& entry : palette)
                content.u32(entry.index).u32(entry.first).u32(entry.second);
            count(56, palette.size());
        }
        section(6, content);
        count(52, geometry.palettes.size());
    }
    if (!geometry.submeshes.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.submeshes.size()));
        for (const Submesh& submesh : geometry.submeshes) {
            for (int i = 0; i < 8; ++i)
                content.u32(submesh.words[i]);
            content.u32(uint32_t(submesh.ranges.size()));
            for (const auto& range : submesh.ranges)
                for (uint32_t value : range)
                    content.u32(value);
            count(68, submesh.ranges.size());
        }
        section(8, content);
        count(64, geometry.submeshes.size());
    }
    body.u32(sectionCount).raw(sections.data());
    file.chunks.push_back(Chunk{word("GM1G"), geometry.version, body.data()});
}

std::vector<size_t> chunkBoundaries(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> places;
    if (bytes.size() < 24)
        return places;
    size_t at = readWord(bytes, 12);
    while (at + 12 <= bytes.size()) {
        places.push_back(at);
        const uint32_t size = readWord(bytes, at + 8);
        if (size < 12)
            break;
        at += size;
    }
    places.push_back(bytes.size());
    return places;
}

bool describeModelFile(const std::vector<uint8_t>& bytes, std::string& out, std::string& error) {
    if (bytes.size() < 24 || readWord(bytes, 0) != word("_M1G")) {
        error = "not a model file (no \"_M1G\" header)";
        return false;
    }
    const uint32_t headerSize = readWord(bytes, 12);
    const uint32_t chunkCount = readWord(bytes, 20);
    out = "model file version " + tagText(readWord(bytes, 4)) + ", header " + std::to_string(headerSize) +
          " bytes, " + std::to_string(chunkCount) + " chunks\n";
    size_t at = headerSize;
    for (uint32_t i = 0; i < chunkCount; ++i) {
        if (at + 12 > bytes.size() || at < headerSize) {
            error = "chunk " + std::to_string(i) + ": the file ends before its frame";
            return false;
        }
        const uint32_t size = readWord(bytes, at + 8);
        out += "chunk " + std::to_string(i) + ": " + tagText(readWord(bytes, at)) + " version " +
               tagText(readWord(bytes, at + 4)) + ", " + std::to_string(size) + " bytes at " + std::to_string(at) +
               "\n";
        if (size < 12 || size > bytes.size() - at) {
            error = "chunk " + std::to_string(i) + ": its size does not fit the file";
            return false;
        }
        at += size;
    }
    return true;
}

} // namespace modelfile
