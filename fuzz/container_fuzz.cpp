// Fuzzes the framework container reader: the header and section table as the loader reads them,
// then the sections of a field scene, a model set or a texture set through their creation
// functions (entering children into a running cache), and the in-memory unpacking. The first byte
// picks the kind; the rest is the container image.
#include "FuzzFrameworkSupport.h"

#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ContainerFiles.h"
#include "ambrix/resource/ResourceParams.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::setUpFramework(true);
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 3;
    const uint8_t* image = data + 1;
    const size_t length = size - 1;

    std::vector<ambrix::UnpackedSection> unpacked;
    ambrix::unpackContainer(image, length, false, unpacked);

    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(image, 0, length);
    ambrix::AXResourceHandle entry(0, 1);
    entry.setContainer(true);
    if (!ambrix::readContainerTable(&stream, length, entry.header(), entry.sections()))
        return 0;
    entry.setContainerTableRead(true);
    vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM);
    if (kind == 0) {
        ambrix::S_CONTAINER_PARAMS params;
        params.allocator = heap;
        ambrix::createFieldSceneContainer(&stream, &entry, sizeof params, &params);
    } else if (kind == 1) {
        ambrix::S_MODEL_SET_PARAMS params;
        params.allocator = heap;
        ambrix::createModelSetContainer(&stream, &entry, sizeof params, &params);
    } else {
        ambrix::S_TEXTURE_PARAMS params;
        ambrix::createTextureSetContainer(&stream, &entry, sizeof params, &params);
    }
    // Drops the children; the entry itself lives on the stack.
    ambrix::ResourceLockGuard lock;
    entry.releaseChildren();
    return 0;
}
