// Reading the camera-shake pattern file into the pattern table.
#include "camera/CameraQuakeData.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ambrix/file/AXXMLDocument.h"
#include "vxgl/system/Log.h"

namespace {

constexpr const char* kIdPrefix = "cq_obj_";

std::vector<CameraQuakeEntry> g_table;

// As atoi and atof read them: 0 when absent or not a number; integers saturate at 32 bits.
int readInt(const tinyxml2::XMLElement& element, const char* name) {
    const char* text = element.Attribute(name);
    if (text == nullptr)
        return 0;
    // The text is read at 64 bits first so that the clamp sees the excess: "3000000000" gives
    // 2147483647 rather than a wrapped number.
    const long long value = std::strtoll(text, nullptr, 10);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float readFloat(const tinyxml2::XMLElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text != nullptr ? float(std::strtod(text, nullptr)) : 0.0f;
}

// The pattern id of "cq_obj_<n>"; -1 when the text does not have that form or is out of range.
long long patternIdOf(const char* id) {
    if (id == nullptr || std::strncmp(id, kIdPrefix, std::strlen(kIdPrefix)) != 0)
        return -1;
    const char* digits = id + std::strlen(kIdPrefix);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good id look out of range.
    errno = 0;
    const long long value = std::strtoll(digits, &end, 10);
    if (end == digits || errno == ERANGE)
        return -1;
    // A negative number is returned as it is; readDocument drops it with the same test that
    // catches -1.
    return value;
}

// An element's name, or null for the other node kinds, which only take up their position.
const char* elementName(const tinyxml2::XMLNode* node) {
    const tinyxml2::XMLElement* element = node->ToElement();
    return element != nullptr ? element->Name() : nullptr;
}

bool isNamed(const tinyxml2::XMLNode* node, const char* name) {
    const char* actual = elementName(node);
    return actual != nullptr && std::strcmp(actual, name) == 0;
}

void readChannel(CurveDataEntry& channel, const tinyxml2::XMLElement& linker) {
    channel.initData = readFloat(linker, "initData");
    // A channel plays 1 to 16 keys.
    channel.num = std::clamp(readInt(linker, "num"), 1, kCurveDataKeySlots);
    channel.bLoop = readInt(linker, "bLoop");
    channel.offset = readInt(linker, "offset");
    int position = 0;
    // The key slot is the child's position among all nodes, comments and text included, so a
    // comment placed before a key moves it one slot on. Slots without a key element keep the
    // default entry's values.
    for (const tinyxml2::XMLNode* child = linker.FirstChild();
         child != nullptr && position < kCurveDataKeySlots; child = child->NextSibling(), ++position) {
        if (!isNamed(child, "CQ_ENVELOPE_DATA"))
            continue;
        const tinyxml2::XMLElement& keyElement = *child->ToElement();
        CurveDataKey& key = channel.keys[position];
        key.point = readFloat(keyElement, "point");
        key.frame = readInt(keyElement, "frame");
        key.liner = readInt(keyElement, "liner");
    }
}

void readPattern(CameraQuakeEntry& entry, const tinyxml2::XMLElement& pattern) {
    int position = 0;
    // Channels are placed by node position just like keys; nodes past the last channel are not
    // read.
    for (const tinyxml2::XMLNode* child = pattern.FirstChild();
         child != nullptr && position < kCameraQuakeChannels; child = child->NextSibling(), ++position) {
        if (isNamed(child, "CQ_ENVELOPE_LINKER_DATA"))
            readChannel(entry.channels[position], *child->ToElement());
    }
}

bool readDocument(const tinyxml2::XMLDocument& document) {
    // The expected nesting is root, then the database as its first element, then the type
    // information as the first element of that. The LIBRARY element is looked up by name beside
    // the type information.
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    const tinyxml2::XMLElement* database = root != nullptr ? root->FirstChildElement() : nullptr;
    const tinyxml2::XMLElement* typeInfo = database != nullptr ? database->FirstChildElement() : nullptr;
    if (typeInfo == nullptr) {
        debugPrintf("camera quake data: no database or type information element\n");
        return false;
    }
    const int typeCount = readInt(*typeInfo, "typeCount");
    // The count comes from the file and sizes the table, so it is bounded before the allocation
    // below.
    if (typeCount < 0 || typeCount > kMaxCameraQuakePatterns) {
        debugPrintf("camera quake data: pattern count %d outside 0..%d\n", typeCount,
                    kMaxCameraQuakePatterns);
        return false;
    }
    // Each slot starts as the default entry, so an id below the count that has no pattern in the
    // file still yields a valid, silent one. If an id appears twice, the later pattern writes over
    // the earlier one, and keys it lacks keep the earlier values.
    std::vector<CameraQuakeEntry> table(size_t(typeCount), makeDefaultCameraQuakeEntry());
    const tinyxml2::XMLElement* library = database->FirstChildElement("LIBRARY");
    for (const tinyxml2::XMLElement* pattern =
             library != nullptr ? library->FirstChildElement("CameraQuakeData") : nullptr;
         pattern != nullptr; pattern = pattern->NextSiblingElement("CameraQuakeData")) {
        const long long id = patternIdOf(pattern->Attribute("id"));
        if (id < 0 || id >= typeCount) {
            debugPrintf("camera quake data: pattern id \"%s\" ignored\n",
                        pattern->Attribute("id") != nullptr ? pattern->Attribute("id") : "");
            continue;
        }
        readPattern(table[size_t(id)], *pattern);
    }
    // The table is installed only once it is complete; each earlier return leaves g_table as the
    // loader left it, empty.
    g_table = std::move(table);
    return true;
}

} // namespace

// Each channel holds one key of value 0 at frame 0, and its other slots carry frame -1.
CameraQuakeEntry makeDefaultCameraQuakeEntry() {
    CameraQuakeEntry entry{};
    for (CurveDataEntry& channel : entry.channels) {
        channel.initData = 0.0f;
        channel.num = 1;
        channel.bLoop = 0;
        channel.offset = 0;
        channel.keys[0] = {0.0f, 0, 1};
        for (int i = 1; i < kCurveDataKeySlots; ++i)
            channel.keys[i] = {0.0f, -1, 1};
    }
    return entry;
}

bool loadCameraQuakeDataFile(const char* path) {
    // The old table goes first, so a failed load leaves no patterns at all rather than the
    // previous ones.
    releaseCameraQuakeData();
    ambrix::AXXMLDocument document;
    if (document.loadFile(path) != ambrix::AX_XML_SUCCESS) {
        debugPrintf("camera quake data: %s could not be read\n", path);
        return false;
    }
    return readDocument(document);
}

bool loadCameraQuakeDataFromMemory(const char* text, size_t length) {
    releaseCameraQuakeData();
    ambrix::AXXMLDocument document;
    if (document.parseMemory(text, length) != ambrix::AX_XML_SUCCESS)
        return false;
    return readDocument(document);
}

// Answers true even when the file cannot be read. The table is then empty, and getCameraQuakeData
// gives null for each id.
bool loadCameraQuakeData() {
    loadCameraQuakeDataFile(kCameraQuakeDataPath);
    return true;
}

void releaseCameraQuakeData() {
    g_table.clear();
    // clear alone keeps the vector's capacity; this asks for the memory to be given back too.
    g_table.shrink_to_fit();
}

const CameraQuakeEntry* getCameraQuakeData(int32_t patternId) {
    if (patternId < 0 || size_t(patternId) >= g_table.size())
        return nullptr;
    // The pointer leads into the table itself and is valid only until the next load or release.
    return &g_table[size_t(patternId)];
}
