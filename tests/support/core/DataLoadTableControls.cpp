// The data-load table's readers and control that only tests call: the character shader parameter
// records, the slot names and textures as loaded, and the queue that takes the texture loads.
#include "DataLoadTableRecords.h"

using namespace dataloadrecords;

void DataLoadTable::setTextureQueue(TextureQueue queue) { g_textureQueue = queue; }

ambrix::AXResourceHandle* DataLoadTable::getShaderTexture(int32_t slot) {
    return slot >= 0 && slot < kShaderTextureSlots ? g_textureHandles[size_t(slot)] : nullptr;
}

const std::vector<DataLoadTable::ShaderParamRecord>& DataLoadTable::getShaderParams() { return g_shaderParams; }

const std::vector<std::string>& DataLoadTable::getShaderTextureSlots() { return g_textureSlots; }
