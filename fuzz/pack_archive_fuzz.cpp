// Fuzzes the pack archive reader: header and directory validation, name descrambling and the name
// table, over archive images of any shape. Every archive that is accepted must describe entries
// that lie inside it and whose names are found again by lookup.
#include <cstdint>
#include <cstring>

#include "ambrix/file/PackArchive.h"
#include "vxgl/file/ByteArrayInputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vxgl::CByteArrayInputStream stream;
    static const uint8_t kEmpty = 0;
    stream.setBuffer(size != 0 ? data : &kEmpty, 0, size);
    ambrix::AXPackArchive archive;
    if (!archive.readDirectory(stream, size))
        return 0;
    const uint64_t dataSize = size - archive.getDataStart();
    for (size_t i = 0; i < archive.getEntryCount(); ++i) {
        const ambrix::PackEntry& entry = archive.getEntry(i);
        if (entry.offset + entry.size > dataSize || entry.name[ambrix::kPackNameSize - 1] != 0)
            __builtin_trap();
        if (entry.name[0] == 0)
            continue;
        const ambrix::PackEntry* found = archive.findEntry(entry.name);
        if (found == nullptr || std::strcmp(found->name, entry.name) != 0)
            __builtin_trap();
    }
    return 0;
}
