// The shader files the demo set's shader table names ("Shader/" + its File attribute, and
// Shader/Outline.g1s for the entries with the outline flag): the newest layout, one pass with a
// vertex and a pixel program as program containers, and a texture-slot block naming the stage
// textures.
#include <string>
#include <vector>

#include "DemoTables.h"
#include "ShaderFileWriter.h"

namespace demodata {

namespace {

constexpr const char* kShaderArchive = "PACK00_01.PAK";

std::vector<uint8_t> demoShaderFile(const std::string& name, std::vector<std::string> textures,
                                    const std::vector<std::string>& constants) {
    shaderfile::ShaderFileDesc desc;
    desc.name = name;
    desc.states[0].push_back(shaderfile::wordRecord({0, 1, 0, 0, 0, 0, 0, 1}));
    desc.programs[0].push_back(shaderfile::programContainer(0, constants));
    desc.programs[1].push_back(shaderfile::programContainer(1, constants));
    shaderfile::TextureSlotBlock block;
    for (size_t i = 0; i < textures.size(); ++i)
        block.entries.push_back({int16_t(1 + i), 0, int16_t(i), int16_t(i), textures[i]});
    desc.blocks.push_back(block);
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
    return shaderfile::writeShaderFile(desc);
}

} // namespace

void writeDemoShaderFiles(DemoDataSet& set) {
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_chara_toon.g1s",
                demoShaderFile("CharaToon", {"sStage0", "g_ToonRampTex", "g_RimTex"}, {"cDiff", "vEye"}));
    set.addFile(kShaderArchive, "Data/x64/Shader/demo_layout.g1s",
                demoShaderFile("Layout", {"sStage0"}, {"cDiff"}));
    set.addFile(kShaderArchive, "Data/x64/Shader/Outline.g1s", demoShaderFile("Outline", {}, {"cDiff"}));
}

} // namespace demodata
