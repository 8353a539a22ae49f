// Framework container files (".ambrix"): a 28-byte header ("CRAA", version, data length, data
// offset, section count), a table of named section records (40 bytes in version 0, 56 in later
// versions) and the present sections' data back to back. The loader reads the header and table
// into the container's entry; the creation function of the container's kind then builds one engine
// resource per section from the data and enters it as a child entry named after the section. Each
// section reader sees exactly its section's bytes, and the stream moves on to the section's end
// whatever the reader consumed, so one failed section does not misalign the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/resource/AXResourceHandle.h"
#include "vxgl/file/Stream.h"

namespace ambrix {

// "CRAA" read as a little-endian word.
inline constexpr uint32_t kContainerMagic = 0x41415243u;
inline constexpr uint32_t kContainerHeaderBytes = 28;
inline constexpr uint32_t kContainerRecordBytesV0 = 40;
inline constexpr uint32_t kContainerRecordBytes = 56;
inline constexpr uint32_t kContainerNameBytesV0 = 32;
// Field scenes of this many sections or fewer are in the older layout.
inline constexpr uint32_t kFieldSceneOlderLayoutSections = 12;
// Sections of a field-objects group: 3 models, 8 data blocks, a motion, a texture.
inline constexpr uint32_t kFieldObjectGroupSections = 13;
// The last environment section read (textures follow the environment data).
inline constexpr uint32_t kFieldEnvironmentLastSection = 23;
// unpackContainer's output buffer for a compressed container, in multiples of its length.
inline constexpr uint32_t kUnpackExpansion = 48;
// The largest container file a reader that takes one whole into memory before unpacking it reads.
inline constexpr uint64_t kMaxUnpackedContainerBytes = 16ull << 20;
// loadContainerFile opens its file with these open arguments.
inline constexpr uint32_t kContainerFileFlags = 1;
inline constexpr int32_t kContainerFilePriority = 2;
// unpackContainer's zlib block stream: created for blocks of up to kUnpackMaxBlockSize bytes and
// attached with kUnpackBlockSize, so no block may inflate to more than kUnpackBlockSize bytes.
inline constexpr uint32_t kUnpackMaxBlockSize = 20480;
inline constexpr uint32_t kUnpackBlockSize = 0x4000;

// Bytes of one record of a container version.
constexpr uint32_t containerRecordBytes(uint32_t version) {
    return version == 0 ? kContainerRecordBytesV0 : kContainerRecordBytes;
}

// Field scene section indices.
enum FieldSceneSection : uint32_t {
    kFieldSceneTerrain = 0,
    kFieldSceneTerrainShader = 1,
    kFieldSceneTexture = 2,
    kFieldScenePlacement = 3,
    kFieldSceneCollisionData = 4,
    kFieldSceneData = 5,
    kFieldSceneTexture2 = 6,
    kFieldSceneData2 = 7,
    kFieldSceneLight = 8,
    kFieldSceneCollision = 9,
    kFieldSceneDecal = 10,
    kFieldSceneTexture3 = 11,
    kFieldSceneGrass = 12,
    kFieldSceneTexture4 = 13,
    kFieldSceneRiver = 14,
    kFieldSceneSectionCount = 15,
    // Sections 0 to 5 always have a child (null when absent).
    kFieldSceneFixedSections = 6,
};

// Creation functions of the container kinds (ResourceCreateFunc). Each answers null: the
// container holds no engine resource of its own, only children. They do nothing when the stream,
// the entry's table or a parameter block of their kind is missing.
vxgl::CResource* createTextureSetContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);
vxgl::CResource* createMotionSetContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);
vxgl::CResource* createFieldSceneContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);
vxgl::CResource* createFieldEnvironmentContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);
vxgl::CResource* createFieldObjectsContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);
vxgl::CResource* createEffectSetContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);
vxgl::CResource* createModelSetContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);
vxgl::CResource* createModelTexturePairsContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);
vxgl::CResource* createPostEffectSetContainer(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*);

// Reads a container's header and section table from stream. False when the stream ends inside
// them, or when available (the bytes known to follow; UINT64_MAX when unknown) cannot hold the
// table the header claims.
bool readContainerTable(vxgl::IInputStream* stream, uint64_t available, S_CONTAINER_HEADER& header,
                        std::vector<S_CONTAINER_SECTION>& sections);

struct UnpackedSection {
    std::string name;
    std::vector<uint8_t> data;
    // The section's place in the container's table (absent sections count too).
    uint32_t index = 0;
};

// Splits a container held in memory (inflated first when compressed, into a buffer of at most 48
// times its length in the VXGL-System heap) into its present sections, named prefix + section
// name. Records are always 56 bytes. False when the header, the table or a section lies beyond the
// bytes there, and when operator new's heap (where a failed allocation ends the process) has no
// room for the sections.
// tableCount, when given, receives the number of sections of the table, absent ones included.
bool unpackContainer(const uint8_t* bytes, uint64_t length, bool compressed, std::vector<UnpackedSection>& out,
                     const std::string& prefix = {}, uint32_t* tableCount = nullptr);
// Reads the disk's file of that name whole (an engine native file; pack archives are not
// consulted) and unpacks it; compressed when the path contains ".gz".
bool loadContainerFile(const char* path, std::vector<UnpackedSection>& out);

} // namespace ambrix
