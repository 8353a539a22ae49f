// Fuzzes the field resource readers (collision, object ids, placements in both layouts, decals,
// grass, rivers, placed lights), swing data and raw data blocks. The first byte picks the reader; the rest is the
// file. Counts and lengths from the data must never size an allocation beyond what is there.
#include "FuzzFrameworkSupport.h"

#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/AXResourceSwg.h"
#include "ambrix/field/FieldResources.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::setUpFramework(false);
    if (size < 1)
        return 0;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(data + 1, 0, size - 1);
    vxgl::CResource* resource = nullptr;
    switch (data[0] % 10) {
    case 0: resource = ambrix::createResourceColl(&stream, nullptr); break;
    case 1: resource = ambrix::createResourceOid(&stream, nullptr); break;
    case 2: resource = ambrix::createResourceOpl2(&stream, nullptr, true); break;
    case 3: resource = ambrix::createResourceOpl2(&stream, nullptr, false); break;
    case 4: resource = ambrix::createResourceDecal(&stream, nullptr); break;
    case 5: resource = ambrix::createResourceGrass(&stream, nullptr); break;
    case 6: resource = ambrix::createResourceRiver(&stream, nullptr); break;
    case 7: resource = ambrix::createResourceSwg(&stream, size - 1, nullptr); break;
    case 9: resource = ambrix::AXResourceLight::read(&stream, nullptr); break;
    default: resource = ambrix::readResourceData(&stream, size - 1, nullptr); break;
    }
    if (resource != nullptr)
        resource->release();
    return 0;
}
