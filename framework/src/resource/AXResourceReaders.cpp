// The default reader table: every graphics file kind reads as nothing until its subsystem exists.
#include "ambrix/resource/AXResourceReaders.h"

#include "ambrix/render/AXTerrainShader.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace ambrix {

namespace {
AXResourceReaders g_defaultReaders;
AXResourceReaders* g_readers = &g_defaultReaders;
} // namespace

vxgl::CResource* AXResourceReaders::readTerrainShader(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator,
                                                      bool physicallyBased) {
    if (physicallyBased)
        return nullptr;
    return createTerrainShader(vxgl::getGraphicsDevice(), stream, allocator, true, nullptr, nullptr);
}

AXResourceReaders* getResourceReaders() { return g_readers; }

void setResourceReaders(AXResourceReaders* readers) { g_readers = readers != nullptr ? readers : &g_defaultReaders; }

} // namespace ambrix
