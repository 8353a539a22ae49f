// Fuzzes environment override documents: any text read over an environment block in both layouts
// (the document's "ver" decides). Only the block's own fields may change, and a text without a root
// element must leave the block as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ambrix/env/EnvironmentXml.h"
#include "ambrix/render/RenderManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ambrix::EnvData block;
    const ambrix::EnvData before = block;
    const bool read = ambrix::readEnvironmentDocumentText(block, reinterpret_cast<const char*>(data), size);
    if (!read && std::memcmp(&block, &before, sizeof block) != 0)
        std::abort();
    return 0;
}
