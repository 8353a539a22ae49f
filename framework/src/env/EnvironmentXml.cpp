// Environment documents: the blocks' attribute writer and reader over their field declarations,
// and whole documents read into a parameter block or written from one.
#include "ambrix/env/EnvironmentXml.h"

#include <atomic>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <string>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/file/AXXMLDocument.h"
#include "ambrix/file/XmlElementUtil.h"
#include "ambrix/render/RenderManager.h"

namespace ambrix {


namespace {

// The layout of the document being read: 0 means the older layout with one element per block, any
// other value means prefixed attributes. readFields looks it up for each block.
std::atomic<int32_t> g_envXmlVersion{0};

// Element names of the older layout; null for the post effects, whose keys sit on the root.
template <class T> constexpr const char* kEnvElement = nullptr;
// These names are used only to read the older layout. Blocks of one type share a name, such as the
// two parallel lights, and are told apart by the order in which the elements are met.
template <> constexpr const char* kEnvElement<EnvDataHeightFog> = "EnvDataHeightFog";
template <> constexpr const char* kEnvElement<EnvDataHeightFogLayer> = "EnvDataHeightFogLayer";
template <> constexpr const char* kEnvElement<EnvDataHeightFogLayerFluc> = "EnvDataHeightFogLayerFluc";
template <> constexpr const char* kEnvElement<EnvSkyPlane> = "EnvSkyPlane";
template <> constexpr const char* kEnvElement<EnvCloud> = "EnvCloud";
template <> constexpr const char* kEnvElement<EnvCloudParticle> = "EnvCloudParticle";
template <> constexpr const char* kEnvElement<EnvRLR> = "EnvRLR";
template <> constexpr const char* kEnvElement<EnvShadowMap> = "EnvShadowMap";
template <> constexpr const char* kEnvElement<EnvSSAO> = "EnvSSAO";
template <> constexpr const char* kEnvElement<EnvGust> = "EnvGust";
template <> constexpr const char* kEnvElement<EnvDataLightShaft> = "EnvDataLightShaft";
template <> constexpr const char* kEnvElement<EnvLPV> = "EnvLPV";
template <> constexpr const char* kEnvElement<EnvDataAmbientLight> = "EnvDataAmbientLight";
template <> constexpr const char* kEnvElement<EnvDataParallelLight> = "EnvDataParallelLight";
template <> constexpr const char* kEnvElement<EnvDataFog> = "EnvDataFog";
template <> constexpr const char* kEnvElement<EnvIndirect> = "EnvIndirect";
template <> constexpr const char* kEnvElement<EnvPatternMap> = "EnvPatternMap";
template <> constexpr const char* kEnvElement<EnvAlbedoRetouch> = "EnvAlbedoRetouch";
template <> constexpr const char* kEnvElement<EnvTwinkle> = "EnvTwinkle";
template <> constexpr const char* kEnvElement<EnvIR> = "EnvIR";
template <> constexpr const char* kEnvElement<EnvOutline> = "EnvOutline";
template <> constexpr const char* kEnvElement<EnvIllustration> = "EnvIllustration";

// Whether the XML parser accepts name as an attribute name. The rim entries' key holds "[i]",
// which no parser of the documents accepts: writing it would make the whole document unreadable,
// so such keys are left out of written documents.
bool isXmlName(const char* name) {
    // The character classes need an unsigned value, as isalpha is undefined for a negative char.
    // Bytes from 128 up are accepted, so names in UTF-8 pass.
    auto start = [](unsigned char c) { return c >= 128 || std::isalpha(c) != 0 || c == ':' || c == '_'; };
    // An empty name fails here, since its first character is the terminator.
    if (!start(static_cast<unsigned char>(name[0])))
        return false;
    // After the first character, digits, dots and hyphens are allowed too: "Layer02_x" passes,
    // while a name with "[" is refused at that bracket.
    for (const char* c = name + 1; *c != '\0'; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (!start(u) && std::isdigit(u) == 0 && u != '.' && u != '-')
            return false;
    }
    return true;
}

// A visitor for declareFields: each declared field calls the method for its type, which writes one
// attribute. The element must not be null; writeFields checks that before it makes a writer.
class AttributeWriter {
public:
    AttributeWriter(tinyxml2::XMLElement* element, const std::string& prefix) : m_element(element), m_prefix(prefix) {}
    void visitInt(const char* key, int32_t& value) { XmlElementUtil::writeInt(m_element, name(key), value, 4); }
    void visitFloat(const char* key, float& value) { XmlElementUtil::writeFloat(m_element, name(key), value, 4); }
    void visitBool(const char* key, bool& value) { XmlElementUtil::writeBool(m_element, name(key), value, 1); }
    // The floats may lie apart in the block, so they are first gathered into one array. It has
    // room for four, which is the largest count a declaration may use.
    void visitFloats(const char* key, const EnvFloatRefs& refs) {
        float values[4] = {};
        for (uint32_t i = 0; i < refs.count; ++i)
            values[i] = *refs.at[i];
        XmlElementUtil::writeFloats(m_element, name(key), values, 4 * refs.count);
    }
    // The four references stand in the order x, y, z, w, the same order in which the reader stores
    // them back.
    void visitQuaternion(const char* key, const EnvFloatRefs& refs) {
        XmlElementUtil::writeQuaternion(m_element, name(key), Quaternion(*refs.at[0], *refs.at[1], *refs.at[2], *refs.at[3]),
                                        16);
    }

private:
    // Null (nothing written) for a name a document could not be parsed back with.
    const char* name(const char* key) {
        // The joined name is kept in a member because the caller gets a pointer into it. That
        // pointer is good until the next call of name, so two names cannot be held at once.
        m_name = m_prefix + key;
        return isXmlName(m_name.c_str()) ? m_name.c_str() : nullptr;
    }
    tinyxml2::XMLElement* m_element;
    // Held by reference, so the prefix must outlive the writer. A temporary passed to writeXml
    // does, as it lives to the end of the full expression with the call.
    const std::string& m_prefix;
    std::string m_name;
};

// Reads attribute prefix + key (versioned) or the plain key (older layout) of one element.
class AttributeReader {
public:
    AttributeReader(const tinyxml2::XMLElement* element, const std::string& prefix, bool prefixed)
        : m_element(element), m_prefix(prefix), m_prefixed(prefixed) {}
    void visitInt(const char* key, int32_t& value) { XmlElementUtil::readInt(m_element, name(key), value, 4); }
    void visitFloat(const char* key, float& value) { XmlElementUtil::readFloat(m_element, name(key), value, 4); }
    void visitBool(const char* key, bool& value) { XmlElementUtil::readBool(m_element, name(key), value, 1); }
    // The array starts with the block's present values, so any component that readFloats leaves
    // alone is written back unchanged and a default survives a missing attribute.
    void visitFloats(const char* key, const EnvFloatRefs& refs) {
        float values[4] = {};
        for (uint32_t i = 0; i < refs.count; ++i)
            values[i] = *refs.at[i];
        XmlElementUtil::readFloats(m_element, name(key), values, 4 * refs.count);
        for (uint32_t i = 0; i < refs.count; ++i)
            *refs.at[i] = values[i];
    }
    // As with the floats, the quaternion starts from the block's own values, so it goes back
    // unchanged when nothing is read into it.
    void visitQuaternion(const char* key, const EnvFloatRefs& refs) {
        Quaternion q(*refs.at[0], *refs.at[1], *refs.at[2], *refs.at[3]);
        XmlElementUtil::readQuaternion(m_element, name(key), q, 16);
        *refs.at[0] = q.x();
        *refs.at[1] = q.y();
        *refs.at[2] = q.z();
        *refs.at[3] = q.w();
    }

private:
    // The older layout has no prefixes, so the key itself is the name. Otherwise the result points
    // into m_name and is replaced by the next call.
    const char* name(const char* key) {
        if (!m_prefixed)
            return key;
        m_name = m_prefix + key;
        return m_name.c_str();
    }
    const tinyxml2::XMLElement* m_element;
    const std::string& m_prefix;
    bool m_prefixed;
    std::string m_name;
};

// Writes the fields declared by the block itself, not those of nested blocks. A null element makes
// it do nothing.
template <class T>
void writeFields(const T& block, tinyxml2::XMLElement* element, const std::string& prefix) {
    if (element == nullptr)
        return;
    AttributeWriter writer(element, prefix);
    // The writer only reads through the declarations.
    declareFields(const_cast<T&>(block), writer);
}

// The element this block reads from, or null when the older layout's element is missing.
template <class T>
const tinyxml2::XMLElement* readFields(T& block, const tinyxml2::XMLElement* element, const std::string& prefix) {
    // Decides between the layouts. For EnvCloud, a versioned document is read from the given
    // element with names such as "cloud_" plus the key, while the older layout looks for an
    // EnvCloud element and uses the plain key.
    const bool versioned = getEnvironmentXmlVersion() != 0;
    // A type without an element name stays on the element it was given, even in the older layout.
    if (!versioned && kEnvElement<T> != nullptr)
        element = findNextElement(element, kEnvElement<T>);
    // Reached with null by a missing element or by a caller that passed null. The block keeps the
    // values it had.
    if (element == nullptr)
        return nullptr;
    AttributeReader reader(element, prefix, versioned);
    declareFields(block, reader);
    // The caller passes this element on to the next block, so in the older layout the search moves
    // forward through the document.
    return element;
}

// Index 2 under "heightFog_" gives "heightFog_Layer02_". The text is cut at 511 characters.
std::string layerPrefix(const std::string& prefix, int index) {
    char text[512];
    std::snprintf(text, sizeof text, "%sLayer%02d_", prefix.c_str(), index);
    return text;
}

// Builds on a layer's prefix: index 1 under "heightFog_Layer02_" gives
// "heightFog_Layer02_fluc01_".
std::string flucPrefix(const std::string& prefix, int index) {
    char text[512];
    std::snprintf(text, sizeof text, "%sfluc%02d_", prefix.c_str(), index);
    return text;
}

} // namespace

// Relaxed order is enough because only the number itself is shared; no other data is published
// through it.
int32_t getEnvironmentXmlVersion() { return g_envXmlVersion.load(std::memory_order_relaxed); }
void setEnvironmentXmlVersion(int32_t version) { g_envXmlVersion.store(version, std::memory_order_relaxed); }

// Makes the write and read overloads for a block without nested blocks. The height fog and its
// layers contain further blocks and have overloads of their own below.
#define AMBRIX_ENV_PLAIN_BLOCK(Type)                                                                  \
    void writeXml(const Type& block, tinyxml2::XMLElement* element, const std::string& prefix) {     \
        writeFields(block, element, prefix);                                                          \
    }                                                                                                 \
    const tinyxml2::XMLElement* readXml(Type& block, const tinyxml2::XMLElement* element,            \
                                        const std::string& prefix) {                                  \
        return readFields(block, element, prefix);                                                    \
    }
AMBRIX_ENV_PLAIN_BLOCK(EnvTrueHDR)
AMBRIX_ENV_PLAIN_BLOCK(EnvDataHeightFogLayerFluc)
AMBRIX_ENV_PLAIN_BLOCK(EnvSkyPlane)
AMBRIX_ENV_PLAIN_BLOCK(EnvCloud)
AMBRIX_ENV_PLAIN_BLOCK(EnvCloudParticle)
AMBRIX_ENV_PLAIN_BLOCK(EnvRLR)
AMBRIX_ENV_PLAIN_BLOCK(EnvShadowMap)
AMBRIX_ENV_PLAIN_BLOCK(EnvSSAO)
AMBRIX_ENV_PLAIN_BLOCK(EnvGust)
AMBRIX_ENV_PLAIN_BLOCK(EnvDataLightShaft)
AMBRIX_ENV_PLAIN_BLOCK(EnvLPV)
AMBRIX_ENV_PLAIN_BLOCK(EnvDataAmbientLight)
AMBRIX_ENV_PLAIN_BLOCK(EnvDataParallelLight)
AMBRIX_ENV_PLAIN_BLOCK(EnvDataFog)
AMBRIX_ENV_PLAIN_BLOCK(EnvIndirect)
AMBRIX_ENV_PLAIN_BLOCK(EnvPatternMap)
AMBRIX_ENV_PLAIN_BLOCK(EnvAlbedoRetouch)
AMBRIX_ENV_PLAIN_BLOCK(EnvTwinkle)
AMBRIX_ENV_PLAIN_BLOCK(EnvIR)
AMBRIX_ENV_PLAIN_BLOCK(EnvOutline)
AMBRIX_ENV_PLAIN_BLOCK(EnvIllustration)
#undef AMBRIX_ENV_PLAIN_BLOCK

void writeXml(const EnvDataHeightFogLayer& block, tinyxml2::XMLElement* element, const std::string& prefix) {
    // The layer's own fields come before its flucs, in the order the reader follows.
    writeFields(block, element, prefix);
    for (int j = 0; j < EnvDataHeightFogLayer::kFlucs; ++j)
        writeXml(block.flucs[j], element, flucPrefix(prefix, j));
}

// Reads the layer's fields, then each fluc from the element the previous step answered. A missing
// element gives null, which ends this loop and is handed up, so the walk over the whole document
// ends as well.
const tinyxml2::XMLElement* readXml(EnvDataHeightFogLayer& block, const tinyxml2::XMLElement* element,
                                    const std::string& prefix) {
    element = readFields(block, element, prefix);
    for (int j = 0; j < EnvDataHeightFogLayer::kFlucs && element != nullptr; ++j)
        element = readXml(block.flucs[j], element, flucPrefix(prefix, j));
    return element;
}

void writeXml(const EnvDataHeightFog& block, tinyxml2::XMLElement* element, const std::string& prefix) {
    for (int i = 0; i < EnvDataHeightFog::kLayers; ++i)
        writeXml(block.layers[i], element, layerPrefix(prefix, i));
}

const tinyxml2::XMLElement* readXml(EnvDataHeightFog& block, const tinyxml2::XMLElement* element,
                                    const std::string& prefix) {
    // In the older layout this moves on to the EnvDataHeightFog element, from which the first
    // layer is then searched. In a versioned document the element stays the same and the prefixes
    // alone tell the layers apart.
    element = readFields(block, element, prefix);
    for (int i = 0; i < EnvDataHeightFog::kLayers && element != nullptr; ++i)
        element = readXml(block.layers[i], element, layerPrefix(prefix, i));
    return element;
}



namespace {

// Set while a document is read: the document version is one process-wide value, so two documents
// must never be read at once.
std::atomic<bool> g_readingDocument{false};

// Entry n belongs to the nth step of forEachBlock: entry 12, counted from 0, is "parallelLight00_"
// and goes with parallelLights[0]. A new block must be added at the same place in both and counted
// in kEnvironmentGroupCount, or the blocks after it would use the wrong prefixes.
constexpr const char* kBlockPrefixes[kEnvironmentGroupCount] = {
    "trueHDR_",         "heightFog_",       "skyPlane_",     "cloud_",          "cloudParticle_", "rlr_",
    "shadowMap_",       "ssao_",            "gust_",         "lightShaft_",     "lpv_",           "ambientLight_",
    "parallelLight00_", "parallelLight01_", "fog_",          "indirectStage_",  "patternMap_",    "skyFog_",
    "indirectChara_",   "albedoRetouch_",   "twinkle_",      "ir_",             "outline_",       "illustration_",
};

// Hands every block of the record to visit in document order with its prefix; reading and writing
// share this one order.
template <typename Record, typename Step>
void forEachBlock(Record& b, Step&& visit) {
    int prefix = 0;
    // The lambda is generic so that each block arrives with its own type and picks its own
    // overload. A const record yields const blocks, which lets the writer use the same walk.
    auto step = [&](auto& block) { visit(block, kBlockPrefixes[prefix++]); };
    step(b.trueHDR);
    step(b.heightFog);
    step(b.skyPlane);
    step(b.cloud);
    step(b.cloudParticle);
    step(b.rlr);
    step(b.shadowMap);
    step(b.ssao);
    step(b.gust);
    step(b.lightShaft);
    step(b.lpv);
    step(b.ambientLight);
    step(b.parallelLights[0]);
    step(b.parallelLights[1]);
    step(b.fog);
    step(b.indirectStage);
    step(b.patternMap);
    step(b.skyFog);
    step(b.indirectChara);
    step(b.albedoRetouch);
    step(b.twinkle);
    step(b.ir);
    step(b.outline);
    step(b.illustration);
}

// Reads the blocks in document order, each from the element the previous one answered; a missing
// element of the older layout stops the walk there.
void readBlocks(EnvData& b, const tinyxml2::XMLElement* root) {
    // Once this turns null, the remaining blocks are passed over and keep the values they held
    // before the read.
    const tinyxml2::XMLElement* at = root;
    forEachBlock(b, [&](auto& block, const char* prefix) {
        if (at != nullptr)
            at = readXml(block, at, prefix);
    });
}

// Every block is written onto the root itself, so the document is one flat element whose
// attributes are told apart by prefix.
void writeBlocks(const EnvData& b, tinyxml2::XMLElement* root) {
    forEachBlock(b, [&](const auto& block, const char* prefix) { writeXml(block, root, prefix); });
}

// False means that the document has no root element, and the block is then untouched. Missing
// attributes or elements are not reported: the answer is still true.
bool readDocument(EnvData& block, const AXXMLDocument& document) {
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr)
        return false;
    // The exchange must run in each build because it sets the flag. The variable is used only by
    // the assertion, which NDEBUG removes, hence the attribute.
    [[maybe_unused]] const bool wasReading = g_readingDocument.exchange(true);
    assert(!wasReading && "environment documents are read on one thread");
    // Must come before readBlocks, since each block asks for the version. A root without "ver"
    // gives 0 and so selects the older layout.
    setEnvironmentXmlVersion(root->IntAttribute("ver", 0));
    readBlocks(block, root);
    g_readingDocument.store(false);
    return true;
}

void buildDocument(const EnvData& block, AXXMLDocument& document) {
    // The document owns the elements it creates, so the root needs no release here.
    tinyxml2::XMLElement* root = document.NewElement("root");
    document.InsertEndChild(root);
    // Any value other than 0 makes the reader expect the prefixed names that writeBlocks produces.
    root->SetAttribute("ver", 100);
    writeBlocks(block, root);
}

} // namespace

// Whether loading worked is judged by the result: a document without a root element gives false.
bool readEnvironmentDocument(EnvData& block, const char* path) {
    if (path == nullptr)
        return false;
    AXXMLDocument document;
    document.loadFile(path);
    return readDocument(block, document);
}

bool readEnvironmentDocumentText(EnvData& block, const char* text, uint64_t length) {
    AXXMLDocument document;
    // With null text the document stays empty, and readDocument then answers false.
    if (text != nullptr)
        document.parseMemory(text, length);
    return readDocument(block, document);
}

std::string environmentDocumentText(const EnvData& block) {
    AXXMLDocument document;
    buildDocument(block, document);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The printer's buffer ends with this function, so the text is copied into the returned
    // string.
    return printer.CStr();
}

// False for a null path or when saving fails.
bool writeEnvironmentDocument(const EnvData& block, const char* path) {
    if (path == nullptr)
        return false;
    AXXMLDocument document;
    buildDocument(block, document);
    return document.saveFile(path) == AX_XML_SUCCESS;
}

// Reads the override document of a map, if there is one, over the manager's live block and then
// applies the result. False means that nothing was read and the environment stands as it was.
bool applyOverrideEnvironment(RenderManager* renderManager, const char* mapName) {
    if (renderManager == nullptr || mapName == nullptr || renderManager->getEnvironmentParamBlock() == nullptr)
        return false;
    // Appended in place: GCC 12 reports a false out-of-bounds copy in a chain of operator+ once
    // this function is inlined among enough others.
    std::string path = kOverrideEnvironmentFolder;
    path += "env_";
    path += mapName;
    path += ".xml";
    // The document is read straight into the block in use, so values it does not mention keep
    // their present settings.
    EnvData& block = *renderManager->getEnvironmentParamBlock();
    if (!readEnvironmentDocument(block, path.c_str()))
        return false;
    // The document replaces every preset and both transition ends with the block it made.
    if (AXResourceEnv* resource = renderManager->getEnvironmentResource();
        resource != nullptr && &block == &resource->current) {
        // Here the block is the resource's own current block. Spreading it over the other blocks
        // first keeps a later change of preset from bringing the old values back.
        resource->overrideAllBlocks(block);
        applyEnvironment(resource, renderManager);
    } else {
        // The block belongs to no resource in use, so the manager is handed the block alone.
        renderManager->setEnvironment(&block);
    }
    return true;
}

} // namespace ambrix
