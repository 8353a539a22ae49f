// The data-load table's character shader records that DataLoadTable.cpp keeps: the parameter
// records, the texture slot names, the handles of the 16 slot textures and the queue a test puts in
// place of the resource loader's. Private to the core: the loader fills them, and the tests'
// readers and control (tests/support/core) use them.
#pragma once

#include <array>
#include <string>
#include <vector>
#include "core/dataload/DataLoadTable.h"

namespace dataloadrecords {

extern std::vector<DataLoadTable::ShaderParamRecord> g_shaderParams;
extern std::vector<std::string> g_textureSlots;
extern std::array<ambrix::AXResourceHandle*, DataLoadTable::kShaderTextureSlots> g_textureHandles;
extern DataLoadTable::TextureQueue g_textureQueue;

} // namespace dataloadrecords
