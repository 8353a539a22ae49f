// The printing commands of nerith-texture, nerith-shaderfile, nerith-vslt and nerith-terrain, given
// a file cut anywhere before the end of what the game reads from it, fail with one line that names
// the file and says it is cut short; the whole file prints with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ShaderFileWriter.h"
#include "SpriteSheetWriter.h"
#include "TempFolder.h"
#include "TerrainFileWriter.h"
#include "TextureFileWriter.h"
#include "ToolRun.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tooltest::runTool;
using tooltest::ToolRun;

void writeCutFileBytes(const std::string& path, const Bytes& bytes) {
    nerith_test::writeWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Two textures after an attribute block: a 2D texture with its mip chain and a cube map with the
// header extension, so cuts fall in the header, the tables, the attributes and both texel runs.
Bytes cutTestTwoTextures() {
    texfile::File file;
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 7);
    file.textures.push_back(texfile::makeRgbaTexture(rgba, 8, 8, true));
    file.textures[0].attributes.push_back({3, {1, 2}});
    texfile::Texture cube;
    cube.kind = 1;
    cube.log2Width = 2;
    cube.log2Height = 2;
    cube.extension = true;
    cube.data = texfile::patternData(cube, 5);
    file.textures.push_back(cube);
    return texfile::writeTextureFile(file);
}

Bytes cutTestTexture() {
    texfile::File file;
    texfile::Texture texture;
    texture.log2Width = 1;
    texture.log2Height = 1;
    texture.data = texfile::patternData(texture, 1);
    file.textures.push_back(texture);
    return texfile::writeTextureFile(file);
}

Bytes cutTestAtlas() {
    shaderfile::BrdfAtlasDesc desc;
    desc.records.resize(2);
    desc.names = {"skin", "cloth"};
    desc.texture = cutTestTexture();
    return shaderfile::writeBrdfAtlas(desc);
}

Bytes cutTestShaderFile(const std::string& version) {
    shaderfile::ShaderFileDesc desc;
    desc.version = version;
    desc.programs[0].push_back(shaderfile::programContainer(0, {"vColor"}));
    desc.programs[1].push_back(shaderfile::programContainer(1, {"vColor"}));
    desc.blocks.push_back({0, {{1, 0, 0, 0, "sStage0"}}});
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
    return shaderfile::writeShaderFile(desc);
}

Bytes cutTestSheet(const std::string& version) {
    spritesheet::Sheet sheet;
    sheet.version = version;
    sheet.entries.push_back(spritesheet::solidEntry("first", 4, 2, 0xFF0000FFu));
    sheet.entries.push_back(spritesheet::solidEntry("second", 2, 2, 0x00FF00FFu));
    std::string error;
    return spritesheet::writeSheet(sheet, &error);
}

// A blend-map terrain with a texture set, the height field and texture set 4 behind its data.
Bytes cutTestTerrain(bool cover) {
    terrainfile::TerrainDesc desc = terrainfile::gridTerrain(2, 64.0f, cover);
    desc.textureSet1 = cutTestTexture();
    const uint32_t cells = 2;
    desc.heightField.assign(32 + (cells + 1) * (cells + 1) * 4, 0);
    const uint32_t magic = 0x56484D5Fu, version = 0x30313030u, size = uint32_t(desc.heightField.size());
    std::memcpy(desc.heightField.data(), &magic, 4);
    std::memcpy(desc.heightField.data() + 4, &version, 4);
    std::memcpy(desc.heightField.data() + 12, &size, 4);
    desc.heightField[16] = cells;
    desc.heightField[18] = cells;
    const float cellSize = 64.0f;
    std::memcpy(desc.heightField.data() + 20, &cellSize, 4);
    desc.textureSet4 = cutTestTexture();
    return terrainfile::writeTerrainFile(desc);
}

// Every cut from the first byte past the magic to one byte short, thinned to about 60 points
// (and each of the last 40 bytes, where the final run of data ends).
std::vector<size_t> cutTestPoints(size_t size) {
    std::set<size_t> points;
    const size_t stride = std::max<size_t>(1, size / 60);
    for (size_t cut = 4; cut < size; cut += stride)
        points.insert(cut);
    for (size_t cut = size > 40 ? size - 40 : 4; cut < size; ++cut)
        points.insert(cut);
    return {points.begin(), points.end()};
}

TEST(CutFileTest, EveryPrintRefusesAFileCutShortAndPrintsTheWholeOne) {
    nerith_test::TempFolder folder;
    struct Case {
        const char* what;
        std::string command; // the file's path follows
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"texture file", std::string(NERITH_TEXTURE_TOOL) + " print ", cutTestTwoTextures()},
        {"shader file 1000", std::string(NERITH_SHADERFILE_TOOL) + " print ", cutTestShaderFile("1000")},
        {"shader file 3000", std::string(NERITH_SHADERFILE_TOOL) + " print ", cutTestShaderFile("3000")},
        {"shader file 7110", std::string(NERITH_SHADERFILE_TOOL) + " print ", cutTestShaderFile("7110")},
        {"BRDF atlas", std::string(NERITH_SHADERFILE_TOOL) + " print ", cutTestAtlas()},
        {"sprite sheet 3100", std::string(NERITH_VSLT_TOOL) + " info ", cutTestSheet("3100")},
        {"sprite sheet 1100", std::string(NERITH_VSLT_TOOL) + " info ", cutTestSheet("1100")},
        {"blend-map terrain", std::string(NERITH_TERRAIN_TOOL) + " info ", cutTestTerrain(false)},
        {"cover terrain", std::string(NERITH_TERRAIN_TOOL) + " info ", cutTestTerrain(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("file");
        writeCutFileBytes(path, c.bytes);
        const ToolRun whole = runTool(c.command + path);
        ASSERT_EQ(whole.status, 0) << whole.output;
        for (const size_t cut : cutTestPoints(c.bytes.size())) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(c.bytes.size()));
            writeCutFileBytes(path, Bytes(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(cut)));
            const ToolRun run = runTool(c.command + path);
            EXPECT_EQ(run.status, 1) << run.output;
            const std::string last = run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1);
            EXPECT_NE(last.find(path + ": "), std::string::npos) << run.output;
            EXPECT_NE(last.find("cut short"), std::string::npos) << run.output;
            if (run.status != 1)
                break; // one report per file is enough to see the fault
        }
    }
}

// The file keeps each side of a texture as a power of two, so the RGBA writer refuses any other
// size (and texels that do not fill the size) rather than write a sheared picture.
TEST(CutFileTest, TheRgbaTextureWriterTakesOnlyPowerOfTwoSidesItsTexelsFill) {
    EXPECT_THROW(texfile::makeRgbaTexture(std::vector<uint8_t>(288 * 96 * 4), 288, 96, false), std::invalid_argument);
    EXPECT_THROW(texfile::makeRgbaTexture(std::vector<uint8_t>(16 * 4), 8, 8, false), std::invalid_argument);
    const texfile::Texture texture = texfile::makeRgbaTexture(std::vector<uint8_t>(256 * 128 * 4), 256, 128, false);
    EXPECT_EQ(texture.log2Width, 8u);
    EXPECT_EQ(texture.log2Height, 7u);
}

} // namespace
