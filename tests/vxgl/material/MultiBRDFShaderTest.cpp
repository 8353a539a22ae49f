// The multi-BRDF shader over shader files that embed a BRDF atlas: slots filled from the chosen
// records (empty ones for unknown indices), the requested BRDF count, the atlas texture bound at
// the sampler of its usage code, record names offered for "MBIdx", names given line by line through
// "MBName", and files whose atlas is missing or damaged (or that are older layouts with parameter
// defaults) still loading.
#include "../accessory/AccessoryTestSupport.h"

#include "TextureFileWriter.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/MultiBRDFData.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Floats = std::vector<float>;
using S = vxgl::CMultiBRDFShader;

std::vector<uint8_t> atlasPageTexture() {
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(std::vector<uint8_t>(4 * 4 * 4, 0x80), 4, 4, false));
    return texfile::writeTextureFile(file);
}

// Three records; record i has scale (i + 1, 2, 3), offset (i / 4, ...), size 0.25 and ambient w i.
shaderfile::BrdfAtlasDesc atlas(std::vector<std::string> names, uint32_t count = 3) {
    shaderfile::BrdfAtlasDesc desc;
    for (uint32_t i = 0; i < count; ++i) {
        shaderfile::BrdfRecord r;
        r.scale[0] = float(i + 1);
        r.scale[1] = 2.0f;
        r.scale[2] = 3.0f;
        r.offset[0] = 0.25f * float(i);
        r.offset[1] = 0.5f;
        r.size[0] = 0.25f;
        r.size[1] = 1.0f;
        r.ambient[3] = float(i);
        desc.records.push_back(r);
    }
    desc.names = std::move(names);
    desc.texture = atlasPageTexture();
    return desc;
}

// A record of the parameter-defaults section naming a parameter, as the name queries take it.
std::vector<uint8_t> namedRecord(const char* name) {
    std::vector<uint8_t> bytes(sizeof(vxgl::S_SHADER_DEFAULT_ENTRY) + 16, 0);
    vxgl::S_SHADER_DEFAULT_ENTRY entry{};
    entry.nameOffset = sizeof entry;
    std::memcpy(bytes.data(), &entry, sizeof entry);
    std::strcpy(reinterpret_cast<char*>(bytes.data()) + sizeof entry, name);
    return bytes;
}

// A parameter list entry laid out as a model's parameter record.
vxgl::S_SHADER_PARAMETER_LIST_ENTRY listEntry(const char* name, void* value, uint32_t bytes, uint16_t count) {
    vxgl::S_SHADER_PARAMETER_LIST_ENTRY entry{};
    std::memcpy(entry.unused0, &bytes, 4);
    std::memcpy(entry.unused12 + 2, &count, 2);
    std::memcpy(entry.unused24, &value, sizeof value);
    entry.name = name;
    return entry;
}

class MultiBRDFShaderTest : public accessorytest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        m_graphics = std::make_unique<shadertest::ScopedGraphicsDevice>(&m_allocator);
        ASSERT_NE(m_graphics->get(), nullptr);
    }
    void TearDown() override {
        for (vxgl::CShader* shader : m_shaders)
            shader->release();
        m_shaders.clear();
        m_graphics.reset();
        MaterialFixture::TearDown();
    }
    // A file with the atlas bytes (none when empty), the atlas sampler at slot 3 and parameter
    // sets of four words for one, four and no BRDFs.
    S* makeBrdf(const std::vector<uint8_t>& atlasBytes, const std::string& version = "3000") {
        shaderfile::ShaderFileDesc desc = accessorytest::materialDesc({}, {}, {{S::kAtlasTextureCode, 3}});
        desc.version = version;
        desc.brdfAtlas = atlasBytes;
        desc.parameterSetSize = 16;
        for (uint8_t count : {1, 4, 0}) {
            desc.parameterSets.push_back(std::vector<uint8_t>(16, 0));
            desc.parameterSets.back()[0] = count;
        }
        desc.techniques.assign(3, desc.techniques[0]);
        desc.hasDefaults = true;
        desc.defaults.push_back({"rDirt", 0, 1, 1, {0.5f}});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        EXPECT_NE(file, nullptr) << "the file loads";
        if (file == nullptr)
            return nullptr;
        vxgl::CShader* shader = vxgl::createShader<S>(m_recorder, file, 0, nullptr, &m_allocator, false, m_manager);
        if (shader != nullptr)
            m_shaders.push_back(shader);
        return dynamic_cast<S*>(shader);
    }
    static void setIndices(S* shader, std::vector<int32_t> indices) {
        shader->getParameterTable()->setIntArray(S::ROW_INDICES, 0, 4, indices.data());
    }
    // A word of the parameter set in force.
    static int32_t setWord(S* shader, uint32_t n) {
        int32_t value = 0;
        std::memcpy(&value, shader->getWorkingParameterSet() + 4 * n, 4);
        return value;
    }
    static Floats slot(const float* v) { return Floats(v, v + 4); }

    std::unique_ptr<shadertest::ScopedGraphicsDevice> m_graphics;
};

TEST_F(MultiBRDFShaderTest, SlotsFollowTheChosenRecordsAndTheAtlasTextureIsBound) {
    S* brdf = makeBrdf(shaderfile::writeBrdfAtlas(atlas({"a", "bb", "c"})));
    ASSERT_NE(brdf, nullptr);
    ASSERT_NE(brdf->getBrdfData(), nullptr);
    EXPECT_EQ(integer(brdf, "MBNum"), 1) << "one BRDF at prepare";
    EXPECT_EQ(floats(brdf, "rDirt", 1)[0], 1.0f);

    brdf->getParameterTable()->setInt(S::ROW_COUNT, 7);
    setIndices(brdf, {1, 0, 9, -1});
    ASSERT_TRUE(brdf->begin());
    ASSERT_TRUE(brdf->setPass(0));
    brdf->apply();
    EXPECT_EQ(setWord(brdf, 0), 4) << "at most four BRDFs";
    EXPECT_EQ(slot(brdf->getBrdfScale(0)), (Floats{2, 2, 3, 0})) << "record 1, w kept";
    EXPECT_EQ(slot(brdf->getBrdfOffset(0)), (Floats{0.25f, 0.5f, 0, 0}));
    EXPECT_EQ(slot(brdf->getBrdfSize(1)), (Floats{0.25f, 1, 0, 0}));
    EXPECT_EQ(slot(brdf->getBrdfAmbient(0)), (Floats{0, 0, 0, 1}));
    for (uint32_t s : {2u, 3u}) {
        EXPECT_EQ(slot(brdf->getBrdfSize(s)), (Floats{0, 0, 0, 0})) << "slot " << s << " has no record";
        EXPECT_EQ(slot(brdf->getBrdfScale(s)), (Floats{0, 0, 0, 1})) << s;
        EXPECT_EQ(slot(brdf->getBrdfAmbient(s)), (Floats{0, 0, 0, 0})) << s;
    }
    EXPECT_EQ(floats(brdf, "MBsc")[0], 2.0f) << "the pixel row reads the shader's arrays";

    EXPECT_EQ(brdf->getBrdfTextureSlot(), 3);
    const vxgl::CDX11TexContext* texture = brdf->getBrdfData()->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(brdf->getPixelTexture(3), const_cast<vxgl::CDX11TexContext*>(texture)->getEntries()[0]);

    // Changing only the indices refills; zero BRDFs fills nothing and requests zero.
    setIndices(brdf, {2, 0, 0, 0});
    brdf->apply();
    EXPECT_EQ(slot(brdf->getBrdfScale(0)), (Floats{3, 2, 3, 0}));
    brdf->getParameterTable()->setInt(S::ROW_COUNT, 0);
    setIndices(brdf, {0, 0, 0, 0});
    brdf->apply();
    EXPECT_EQ(setWord(brdf, 0), 0);
    EXPECT_EQ(slot(brdf->getBrdfScale(0)), (Floats{3, 2, 3, 0})) << "nothing filled";
    brdf->clearPass2();
    brdf->end();
}

TEST_F(MultiBRDFShaderTest, IndexParameterOffersRecordNamesOrTheirNumbers) {
    S* named = makeBrdf(shaderfile::writeBrdfAtlas(atlas({"a", "bb", "c"})));
    S* numbered = makeBrdf(shaderfile::writeBrdfAtlas(atlas({}, 13)));
    S* bare = makeBrdf({});
    ASSERT_TRUE(named && numbered && bare);
    std::vector<uint8_t> index = namedRecord("MBIdx");
    EXPECT_EQ(named->getNameCount(index.data()), 3u);
    EXPECT_EQ(numbered->getNameCount(index.data()), 13u);
    EXPECT_EQ(bare->getNameCount(index.data()), 0u);

    const struct {
        S* shader;
        uint32_t i;
        uint32_t capacity;
        uint32_t length;
        const char* text;
    } cases[] = {
        {named, 1, 8, 2, "bb"},
        {named, 1, 2, 2, ""},    // no room for the NUL: length only
        {named, 3, 8, 0, ""},    // beyond the count
        {numbered, 12, 8, 2, "12"},
        {numbered, 0, 8, 1, "0"},
        {numbered, 12, 2, 2, ""},
        {bare, 0, 8, 0, ""},
    };
    for (const auto& c : cases) {
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(c.shader->getNameAt(buffer, c.capacity, index.data(), c.i), c.length) << c.i;
        EXPECT_STREQ(buffer, c.text) << c.i << " capacity " << c.capacity;
    }
}

TEST_F(MultiBRDFShaderTest, NamesGivenLineByLineBecomeIndices) {
    S* brdf = makeBrdf(shaderfile::writeBrdfAtlas(atlas({"a", "bb", "c"})));
    ASSERT_NE(brdf, nullptr);
    const struct {
        std::string text;
        uint16_t count;
        std::vector<int32_t> indices;
    } cases[] = {
        {"bb\r\nc", 2, {1, 2, 7, 7}},
        {"c\nzz\na", 4, {2, 7, 0, 7}},  // an unknown name keeps its index
        {"c\na\nbb", 2, {2, 0, 7, 7}},  // no more lines than the array holds
        {"bb\r", 4, {1, 7, 7, 7}},      // a closing CR ends the text
        {"c\rbb", 4, {2, 1, 7, 7}},
    };
    for (const auto& c : cases) {
        int32_t indices[4] = {7, 7, 7, 7};
        // The text carries no NUL: only its byte size bounds it.
        std::vector<char> text(c.text.begin(), c.text.end());
        text.push_back('a');
        vxgl::S_SHADER_PARAMETER_LIST_ENTRY entries[2] = {
            listEntry("MBName", text.data(), uint32_t(c.text.size()), 1),
            listEntry("MBIdx", indices, 4u * c.count, c.count),
        };
        vxgl::S_SHADER_PARAMETER_LIST list{2, entries};
        brdf->bindParameterList(&list);
        EXPECT_EQ(std::vector<int32_t>(indices, indices + 4), c.indices) << c.text;
        EXPECT_NE(entries[1].handle, 0xFFFF) << "the base still resolves handles";
    }
}

TEST_F(MultiBRDFShaderTest, MissingOrDamagedAtlasStillLoads) {
    std::vector<uint8_t> wrongVersion = shaderfile::writeBrdfAtlas(atlas({"a"}, 1));
    std::memcpy(wrongVersion.data() + 4, "1001", 4);
    std::vector<uint8_t> cut = shaderfile::writeBrdfAtlas(atlas({"a", "bb", "c"}));
    cut.resize(40);
    for (const auto& bytes : {std::vector<uint8_t>{}, wrongVersion, cut}) {
        S* brdf = makeBrdf(bytes);
        ASSERT_NE(brdf, nullptr) << bytes.size();
        EXPECT_EQ(brdf->getBrdfData(), nullptr);
        brdf->getParameterTable()->setInt(S::ROW_COUNT, 2);
        setIndices(brdf, {0, 1, 0, 0});
        ASSERT_TRUE(brdf->begin());
        ASSERT_TRUE(brdf->setPass(0));
        brdf->apply();
        EXPECT_EQ(slot(brdf->getBrdfScale(0)), (Floats{0, 0, 0, 0})) << "no slot filled";
        EXPECT_EQ(brdf->getPixelTexture(3), nullptr);
        brdf->clearPass2();
        brdf->end();
    }
}

TEST_F(MultiBRDFShaderTest, OlderLayoutsKeepTheirDefaultsBesideTheAtlas) {
    for (const char* version : {"1000", "2000", "3000"}) {
        S* brdf = makeBrdf(shaderfile::writeBrdfAtlas(atlas({"a", "bb"}, 2)), version);
        ASSERT_NE(brdf, nullptr) << version;
        ASSERT_NE(brdf->getBrdfData(), nullptr) << version;
        EXPECT_EQ(brdf->getBrdfData()->recordCount(), 2u);
        EXPECT_STREQ(brdf->getBrdfData()->nameAt(1), "bb");
        ASSERT_NE(brdf->getShaderFile()->getDefaults(), nullptr) << version << ": defaults still read";
    }
}

} // namespace
