// Opening requested files and building the children of framework containers.
#include "ambrix/resource/ContainerFiles.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "ResourceLoaderInternal.h"
#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/AXResourceReaders.h"
#include "ambrix/resource/AXResourceSwg.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/ResourceParams.h"
#include "ambrix/resource/ResourceStreamReader.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/file/NormalFile.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"

namespace ambrix {

namespace {

// zlib never inflates to more than about 1032 times its input.
constexpr uint64_t kZlibMaxExpansion = 1032;

uint32_t wordAt(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool endsWith(const char* text, const char* suffix) {
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

// Builds a section's resource from a view of exactly its bytes.
using SectionBuilder = std::function<vxgl::CResource*(vxgl::IInputStream& view, const S_CONTAINER_SECTION& section)>;

// Walks a container's sections in table order over one stream.
class SectionWalker {
public:
    SectionWalker(vxgl::IInputStream* stream, AXResourceHandle* container)
        : m_stream(stream), m_container(container) {}

    uint32_t count() const { return uint32_t(m_container->sections().size()); }
    const S_CONTAINER_SECTION& section(uint32_t index) const { return m_container->sections()[index]; }

    // Reads section index with build; the stream then stands at the section's end. Null for an
    // absent section (or one beyond the count). A section the data ends inside is damaged: what
    // was built from its part is dropped, and the container is marked damaged, so the loader
    // refuses it like any other damaged file; later sections are not read.
    vxgl::CResource* build(uint32_t index, const SectionBuilder& builder) {
        if (index >= count() || section(index).size == 0 || m_container->isContainerDamaged())
            return nullptr;
        AXResourceInputStream view;
        view.setView(m_stream, 0, section(index).size);
        vxgl::takeRefusal();
        vxgl::CResource* resource = builder(view, section(index));
        const std::string reason = vxgl::takeRefusal();
        // What the reader left of the section is read through and dropped: the stream is read
        // strictly in order, and a compressed stream's skip is not relied on here.
        uint8_t scrap[4096];
        while (view.remaining() != 0 && view.read(scrap, 0, std::min<uint64_t>(sizeof scrap, view.remaining())) != 0) {
        }
        char name[S_CONTAINER_SECTION::kNameBytes + 1] = {};
        std::memcpy(name, section(index).name, S_CONTAINER_SECTION::kNameBytes);
        if (view.remaining() != 0) {
            // The loader logs the container's refusal with this reason.
            vxgl::noteRefusal("section " + std::to_string(index) + " \"" + name + "\" ends after " +
                              std::to_string(section(index).size - view.remaining()) + " of its " +
                              std::to_string(section(index).size) + " bytes");
            m_container->setContainerDamaged(true);
            if (resource != nullptr)
                resource->release();
            return nullptr;
        }
        // The section's reader knew why it refused; the container's name and the section's are
        // known here. Written whatever the log levels, like the field's.
        if (resource == nullptr && !reason.empty())
            debugPrintf("resource: %s: section %u (%s) is refused: %s\n", m_container->getName().c_str(),
                        index, name, reason.c_str());
        return resource;
    }

    // Enters resource under section index's name and appends the child.
    AXResourceHandle* enter(uint32_t index, vxgl::CResource* resource) {
        // Nothing of a damaged container is entered: it is refused as a whole.
        if (m_container->isContainerDamaged()) {
            if (resource != nullptr)
                resource->release();
            m_container->children().push_back(nullptr);
            return nullptr;
        }
        char name[S_CONTAINER_SECTION::kNameBytes + 1] = {};
        std::memcpy(name, section(index).name, S_CONTAINER_SECTION::kNameBytes);
        AXResourceHandle* child = registerResource(name, resource, m_container->getChannel());
        if (child == nullptr && resource != nullptr)
            resource->release();
        m_container->children().push_back(child);
        return child;
    }

    // Builds and enters section index; an absent section appends a null child.
    AXResourceHandle* add(uint32_t index, const SectionBuilder& builder) {
        if (index >= count() || section(index).size == 0) {
            m_container->children().push_back(nullptr);
            return nullptr;
        }
        return enter(index, build(index, builder));
    }

private:
    vxgl::IInputStream* m_stream;
    AXResourceHandle* m_container;
};

template <class Params>
bool takeParams(Params& out, uint32_t length, const void* params) {
    if (params == nullptr || length < sizeof(Params))
        return false;
    std::memcpy(&out, params, sizeof(Params));
    return true;
}

// The common frame of every container kind: checks, parameter copy, the kind's layout.
template <class Params, class Layout>
vxgl::CResource* buildContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                const void* params, Layout layout) {
    Params block;
    if (stream == nullptr || entry == nullptr || !entry->hasContainerTable() || !takeParams(block, length, params))
        return nullptr;
    SectionWalker walker(stream, entry);
    entry->children().reserve(walker.count());
    layout(walker, block);
    return nullptr;
}

AXResourceReaders& readers() { return *getResourceReaders(); }

SectionBuilder textureBuilder(uint8_t device, uint8_t a, uint8_t b) {
    return [=](vxgl::IInputStream& view, const S_CONTAINER_SECTION&) { return readers().readTexture(&view, device, a, b); };
}

SectionBuilder dataBuilder(vxgl::IMemoryAllocator* allocator) {
    return [=](vxgl::IInputStream& view, const S_CONTAINER_SECTION& section) -> vxgl::CResource* {
        return readResourceData(&view, section.size, allocator);
    };
}

// The field scene's collision data: a height-field image becomes the engine height field the
// field's ground stands on; any other file is read by the collision world.
vxgl::CResource* readFieldCollisionData(vxgl::IInputStream& view, uint64_t size, const S_CONTAINER_PARAMS& p) {
    std::vector<uint8_t> bytes;
    if (!ResourceStreamReader(&view).block(bytes, size))
        return nullptr;
    if (bytes.size() >= sizeof(uint32_t) && wordAt(bytes.data()) == vxgl::S_HEIGHT_FIELD_HEADER::kMagic) {
        vxgl::CHeightField* field = vxgl::CHeightField::createFromImage(bytes.data(), bytes.size(), p.allocator);
        if (field == nullptr)
            vxgl::noteRefusal("the height field's header is refused");
        return field;
    }
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return readers().readCollisionData(&stream, p.collisionWorld);
}

} // namespace

// ---- opening ----

bool readContainerTable(vxgl::IInputStream* stream, uint64_t available, S_CONTAINER_HEADER& header,
                        std::vector<S_CONTAINER_SECTION>& sections) {
    ResourceStreamReader reader(stream);
    uint8_t bytes[kContainerHeaderBytes];
    if (available < kContainerHeaderBytes || !reader.bytes(bytes, sizeof bytes))
        return false;
    uint32_t words[7];
    for (uint32_t i = 0; i < 7; ++i)
        words[i] = wordAt(bytes + 4 * i);
    std::memcpy(&header, words, sizeof header);
    const uint32_t recordBytes = containerRecordBytes(header.version);
    // The table must fit the bytes known to be there; a cut table ends reading too.
    if (uint64_t(header.sectionCount) * recordBytes > available - kContainerHeaderBytes)
        return false;
    sections.clear();
    for (uint32_t i = 0; i < header.sectionCount; ++i) {
        S_CONTAINER_SECTION record{};
        uint8_t raw[kContainerRecordBytes] = {};
        if (!reader.bytes(raw, recordBytes))
            return false;
        record.word0 = wordAt(raw);
        record.size = wordAt(raw + 4);
        std::memcpy(record.name, raw + 8, recordBytes - 8);
        sections.push_back(record);
    }
    return true;
}

bool openResourceFile(AXResourceInputStream& channelStream, const char* path, AXResourceHandle* entry,
                      AXBufferedFileInputStreamMemory& fileStream, vxgl::CZlibDecompressInputStream& zlibStream,
                      vxgl::IMemoryAllocator* allocator) {
    // A missing file reads as an empty one; only a compressed one fails below.
    fileStream.open(path, 1, 2);
    if (entry->isContainer()) {
        uint8_t head[8];
        if (fileStream.read(head, 0, sizeof head) == sizeof head && wordAt(head) == kContainerMagic &&
            wordAt(head + 4) <= 1)
            entry->setCompressed(false); // a raw container may carry ".gz" in its name
        fileStream.setPosition(0);
    }
    vxgl::IInputStream* inner = &fileStream;
    if (entry->isCompressed()) {
        if (!zlibStream.create(kRequestZlibMaxBlockSize, kRequestZlibWorkers, allocator) ||
            !zlibStream.attach(&fileStream, kRequestZlibBlockSize)) {
            fileStream.close();
            return false;
        }
        inner = &zlibStream;
    }
    uint64_t position = 0;
    uint64_t end = 0;
    if (entry->isContainer()) {
        // A compressed table can hold no more than zlib's largest expansion of the file allows.
        const uint64_t available =
            entry->isCompressed() ? fileStream.getSize() * kZlibMaxExpansion : fileStream.getSize();
        if (!readContainerTable(inner, available, entry->header(), entry->sections())) {
            // A missing container fails here too; only one that is there is refused (the loader
            // logs it with this reason).
            if (fileStream.isOpened())
                vxgl::noteRefusal("its section table is cut short or does not fit the file");
            entry->sections().clear();
            fileStream.close();
            return false;
        }
        entry->setContainerTableRead(true);
        position = uint64_t(entry->header().dataOffsetA) + entry->header().dataOffsetB;
        end = position + entry->header().dataLength;
    }
    channelStream.setView(inner, position, end);
    return true;
}

// ---- container kinds ----

vxgl::CResource* createTextureSetContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                           const void* params) {
    return buildContainer<S_TEXTURE_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_TEXTURE_PARAMS& p) {
        for (uint32_t i = 0; i < walker.count(); ++i)
            walker.add(i, textureBuilder(p.deviceIndex, p.argumentA, p.argumentB));
    });
}

vxgl::CResource* createMotionSetContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                          const void* params) {
    return buildContainer<S_ALLOCATOR_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_ALLOCATOR_PARAMS& p) {
        for (uint32_t i = 0; i < walker.count(); ++i)
            walker.add(i, [&](vxgl::IInputStream& view, const S_CONTAINER_SECTION&) { return readers().readMotion(&view, p.allocator); });
    });
}

vxgl::CResource* createFieldSceneContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                           const void* params) {
    return buildContainer<S_CONTAINER_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_CONTAINER_PARAMS& p) {
        const uint32_t count = walker.count();
        const bool olderLayout = count <= kFieldSceneOlderLayoutSections;
        const uint32_t last = std::max<uint32_t>(kFieldSceneFixedSections, std::min<uint32_t>(count, kFieldSceneSectionCount));
        for (uint32_t i = 0; i < last; ++i) {
            SectionBuilder builder;
            switch (i) {
            case kFieldSceneTerrain:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readTerrain(&v, p.deviceIndex, p.allocator, AXResourceReaders::kTerrainByMagic);
                };
                break;
            case kFieldSceneTerrainShader:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readTerrainShader(&v, p.allocator, !olderLayout);
                };
                break;
            case kFieldSceneTexture:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    vxgl::CResource* texture = readers().readTexture(&v, p.deviceIndex, p.argumentA, p.argumentB);
                    if (texture != nullptr)
                        readers().setFieldTextureStates(texture);
                    return texture;
                };
                break;
            case kFieldScenePlacement:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) -> vxgl::CResource* {
                    return createResourceOpl2(&v, p.allocator, olderLayout);
                };
                break;
            case kFieldSceneCollisionData:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION& section) {
                    return readFieldCollisionData(v, section.size, p);
                };
                break;
            case kFieldSceneData:
            case kFieldSceneData2:
                builder = dataBuilder(p.allocator);
                break;
            case kFieldSceneLight:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) { return readers().readLight(&v, p.allocator); };
                break;
            case kFieldSceneCollision:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) -> vxgl::CResource* {
                    return createResourceColl(&v, p.allocator);
                };
                break;
            case kFieldSceneDecal:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) -> vxgl::CResource* {
                    return createResourceDecal(&v, p.allocator);
                };
                break;
            case kFieldSceneGrass:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) -> vxgl::CResource* {
                    return createResourceGrass(&v, p.allocator);
                };
                break;
            case kFieldSceneRiver:
                builder = [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) -> vxgl::CResource* {
                    return createResourceRiver(&v, p.allocator);
                };
                break;
            default: // 6, 11, 13: textures
                builder = textureBuilder(p.deviceIndex, p.argumentA, p.argumentB);
                break;
            }
            walker.add(i, builder);
        }
    });
}

vxgl::CResource* createFieldEnvironmentContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                                 const void* params) {
    return buildContainer<S_CONTAINER_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_CONTAINER_PARAMS& p) {
        const uint32_t last = std::min(walker.count(), kFieldEnvironmentLastSection + 1);
        for (uint32_t i = 0; i < last; ++i) {
            if (i == 0) {
                walker.add(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readEnvironment(&v, p.allocator);
                });
            } else {
                walker.add(i, textureBuilder(p.deviceIndex, p.argumentA, p.argumentB));
            }
        }
    });
}

vxgl::CResource* createFieldObjectsContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                             const void* params) {
    return buildContainer<S_CONTAINER_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_CONTAINER_PARAMS& p) {
        for (uint32_t i = 0; i < walker.count(); ++i) {
            const uint32_t slot = i % kFieldObjectGroupSections;
            if (slot < 3) {
                walker.add(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readModel(&v, p.deviceIndex, p.allocator, false);
                });
            } else if (slot < 11) {
                walker.add(i, dataBuilder(p.allocator));
            } else if (slot == 11) {
                walker.add(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) { return readers().readMotion(&v, p.allocator); });
            } else {
                walker.add(i, textureBuilder(p.deviceIndex, p.argumentA, p.argumentB));
            }
        }
    });
}

vxgl::CResource* createEffectSetContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                          const void* params) {
    return buildContainer<S_EFFECT_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_EFFECT_PARAMS& p) {
        countEffectBundle();
        const uint32_t count = walker.count();
        for (uint32_t i = 0; i < count; ++i) {
            if (i + 1 == count) {
                walker.add(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readEffectMesh(&v, p.device, p.allocator);
                });
            } else if (i + 2 == count) {
                walker.add(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    // Graphics device 0 when the block names none.
                    void* device = p.device != nullptr ? p.device : vxgl::getGraphicsDevice();
                    return readers().readTextureOnDevice(&v, device, p.zero, p.twelve);
                });
            } else {
                walker.add(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readEffect(&v, p.device, p.allocator);
                });
            }
        }
    });
}

vxgl::CResource* createModelSetContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                         const void* params) {
    return buildContainer<S_MODEL_SET_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_MODEL_SET_PARAMS& p) {
        vxgl::CResource* defaultModel = nullptr;
        for (uint32_t i = 0; i < walker.count(); ++i) {
            const S_CONTAINER_SECTION& section = walker.section(i);
            if (section.size == 0)
                continue;
            char name[S_CONTAINER_SECTION::kNameBytes + 1] = {};
            std::memcpy(name, section.name, S_CONTAINER_SECTION::kNameBytes);
            if (endsWith(name, ".g1m")) {
                // A model whose reader fails is still entered, with no resource.
                vxgl::CResource* model = walker.build(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readModel(&v, p.deviceIndex, p.allocator, true);
                });
                if (model != nullptr)
                    readers().markModelSetParts(model);
                AXResourceHandle* child = walker.enter(i, model);
                if (std::strcmp(name, "default.g1m") == 0 && child != nullptr)
                    defaultModel = child->getResource();
                continue;
            }
            vxgl::CResource* resource = nullptr;
            if (endsWith(name, ".g1t")) {
                resource = walker.build(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readTexture(&v, p.deviceIndex, p.argumentA, p.argumentB);
                });
                if (resource != nullptr)
                    readers().setModelSetTextureStates(resource);
            } else if (endsWith(name, ".g1h")) {
                if (defaultModel != nullptr) {
                    resource = walker.build(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                        return readers().readShape(&v, defaultModel, p.deviceIndex, p.allocator);
                    });
                } else {
                    walker.build(i, [](vxgl::IInputStream&, const S_CONTAINER_SECTION&) { return nullptr; });
                }
            } else if (endsWith(name, ".bin")) {
                resource = walker.build(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) -> vxgl::CResource* {
                    return createResourceOid(&v, p.allocator);
                });
            } else if (endsWith(name, ".swg")) {
                resource = walker.build(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION& s) -> vxgl::CResource* {
                    return createResourceSwg(&v, s.size, p.allocator);
                });
            } else {
                walker.build(i, [](vxgl::IInputStream&, const S_CONTAINER_SECTION&) { return nullptr; });
            }
            if (resource != nullptr)
                walker.enter(i, resource);
        }
    });
}

vxgl::CResource* createModelTexturePairsContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                                  const void* params) {
    return buildContainer<S_CONTAINER_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_CONTAINER_PARAMS& p) {
        for (uint32_t i = 0; i < walker.count(); ++i) {
            if (i % 2 == 0) {
                walker.add(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                    return readers().readModel(&v, p.deviceIndex, p.allocator, false);
                });
            } else {
                walker.add(i, textureBuilder(p.deviceIndex, p.argumentA, p.argumentB));
            }
        }
    });
}

vxgl::CResource* createPostEffectSetContainer(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length,
                                              const void* params) {
    return buildContainer<S_POST_EFFECT_PARAMS>(stream, entry, length, params, [](SectionWalker& walker, const S_POST_EFFECT_PARAMS& p) {
        for (uint32_t i = 0; i < walker.count(); ++i) {
            walker.add(i, [&](vxgl::IInputStream& v, const S_CONTAINER_SECTION&) {
                return readers().readPostEffect(&v, p.postEffectSystem);
            });
        }
    });
}

// ---- containers in memory ----

namespace {

// The most a block stream of packed bytes can inflate to: its blocks, each behind its 32-bit
// length until a length of 0, inflate to no more than the reader's largest block. A stream cut
// short counts the blocks that are there.
uint64_t inflatedBound(const uint8_t* bytes, uint64_t length) {
    uint64_t blocks = 0;
    for (uint64_t at = 0; length - at >= 4;) {
        const uint32_t packed = wordAt(bytes + at);
        if (packed == 0)
            break;
        ++blocks;
        if (packed > length - at - 4)
            break;
        at += 4 + uint64_t(packed);
    }
    return blocks * kUnpackMaxBlockSize;
}

} // namespace

bool unpackContainer(const uint8_t* bytes, uint64_t length, bool compressed, std::vector<UnpackedSection>& out,
                     const std::string& prefix, uint32_t* tableCount) {
    if (bytes == nullptr)
        return false;
    // A container inflates to at most 48 times its packed length; bytes past that are never read,
    // and such a container fails as cut short. The buffer takes no more than the stream's blocks
    // can hold, so a small container needs little room.
    const uint64_t capacity = compressed ? std::min(length * kUnpackExpansion, inflatedBound(bytes, length)) : 0;
    // The inflated bytes, held only while the sections are cut out, come from the VXGL-System
    // heap, which holds the raw bytes of files: the User heap that operator new serves (and that
    // keeps the sections) never has to find them in one piece. The inflater works in the User heap.
    HeapBytes inflated(HEAP_KIND_VXGL_SYSTEM);
    const uint8_t* data = bytes;
    uint64_t available = length;
    if (compressed) {
        // An empty block stream holds no container.
        if (capacity == 0)
            return false;
        if (!inflated.take(capacity)) {
            debugPrintf("container: no room for the %llu bytes a packed container of %llu bytes may inflate to\n",
                        static_cast<unsigned long long>(capacity), static_cast<unsigned long long>(length));
            return false;
        }
        vxgl::CByteArrayInputStream source;
        source.setBuffer(bytes, 0, length);
        vxgl::CZlibDecompressInputStream zlib;
        if (!zlib.create(kUnpackMaxBlockSize, 1, getHeapByKind(HEAP_KIND_USER)) ||
            !zlib.attach(&source, kUnpackBlockSize))
            return false;
        available = 0;
        while (available < capacity) {
            const uint64_t got = zlib.read(inflated.data(), available, capacity - available);
            if (got == 0)
                break;
            available += got;
        }
        zlib.release();
        data = inflated.data();
    }
    if (available < kContainerHeaderBytes)
        return false;
    const uint32_t count = wordAt(data + 20);
    const uint64_t tableEnd = kContainerHeaderBytes + uint64_t(count) * kContainerRecordBytes;
    if (tableEnd > available)
        return false;
    // The whole table is checked against the bytes before a section is copied, and the sections'
    // copies against the room of operator new's heap, where a failed allocation ends the process.
    uint64_t offset = tableEnd;
    uint64_t largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = wordAt(data + kContainerHeaderBytes + uint64_t(i) * kContainerRecordBytes + 4);
        if (size > available - offset)
            return false;
        largest = std::max<uint64_t>(largest, size);
        offset += size;
    }
    if (!defaultHeapHasFree(offset - tableEnd) || !defaultHeapCanTake(largest)) {
        debugPrintf("container: no room in the User heap for its %llu bytes of sections\n",
                    static_cast<unsigned long long>(offset - tableEnd));
        return false;
    }
    // Sections reach the caller's list only when the whole table fits the bytes.
    std::vector<UnpackedSection> sections;
    offset = tableEnd;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = data + kContainerHeaderBytes + uint64_t(i) * kContainerRecordBytes;
        const uint32_t size = wordAt(record + 4);
        if (size == 0)
            continue;
        char name[S_CONTAINER_SECTION::kNameBytes + 1] = {};
        std::memcpy(name, record + 8, S_CONTAINER_SECTION::kNameBytes);
        sections.push_back({prefix + name, std::vector<uint8_t>(data + offset, data + offset + size), i});
        offset += size;
    }
    for (UnpackedSection& section : sections)
        out.push_back(std::move(section));
    if (tableCount != nullptr)
        *tableCount = count;
    return true;
}

bool loadContainerFile(const char* path, std::vector<UnpackedSection>& out) {
    // An engine native file: the disk's file of that name, never a pack archive's entry.
    vxgl::CNormalFile file;
    if (path == nullptr || file.open(path, kContainerFileFlags, kContainerFilePriority, 0, false) != vxgl::kFileOk) {
        debugPrintf("\nCould not open the file.[%s]\n", path != nullptr ? path : "");
        return false;
    }
    debugPrintf("Open reading the file [%s].\n", path);
    const uint64_t size = file.getSize();
    HeapBytes whole(HEAP_KIND_VXGL_SYSTEM);
    uint64_t got = 0;
    const bool read = whole.take(size) && file.read(whole.data(), size, &got, false) == vxgl::kFileOk && got == size;
    file.close(false);
    if (!read) {
        debugPrintf("container: %s (%llu bytes) could not be read whole\n", path, static_cast<unsigned long long>(size));
        return false;
    }
    return unpackContainer(whole.data(), size, std::strstr(path, ".gz") != nullptr, out);
}

} // namespace ambrix
