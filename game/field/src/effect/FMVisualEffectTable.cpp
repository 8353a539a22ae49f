// The visual effect groups.
#include "field/effect/FMVisualEffectTable.h"

#include <numbers>

#include "data/records/FileXmlLoader.h"
#include "data/records/XmlRecordList.h"

namespace {

// Turns the visual effect XML into groups of entries that other code fetches by number. load()
// reads the file and hands its text to parse(), which maps each record onto this struct, converts
// units and starts a group whenever the index changes. Both clear the table first, so a failed
// load leaves it empty. getVisualEffectGroup() reads from the shared instance and returns null
// when there is none.
struct VisualEffectXml {
    int32_t index = 0;
    int32_t no = 0;
    Vector3 offset{0.0f};
    Vector3 rot{0.0f};
    Vector3 scale{0.0f};
    float eLife = 0.0f;
    float pLife = 0.0f;
    Vector4 color{1.0f};
    int32_t ztest = 0;
};

constexpr float kEffectMetresToField = 100.0f;
constexpr float kEffectDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

} // namespace

FMVisualEffectTable* FMVisualEffectTable::s_instance = nullptr;

FMVisualEffectTable* FMVisualEffectTable::getInstance() {
    if (s_instance == nullptr)
        s_instance = new FMVisualEffectTable();
    return s_instance;
}

// Resetting the pointer lets the next getInstance() build a new, empty table; load() has to be
// called on it again.
void FMVisualEffectTable::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

bool FMVisualEffectTable::load() {
    m_groups.clear();
    FileXmlLoader loader;
    if (!loader.load(kFile) || loader.textBuffer() == nullptr)
        return false;
    return parse(loader.textBuffer()->data(), loader.textBuffer()->size());
}

bool FMVisualEffectTable::parse(const void* text, uint64_t length) {
    m_groups.clear();
    FileXmlLoader loader;
    loader.addInt(&VisualEffectXml::index, "index");
    loader.addInt(&VisualEffectXml::no, "no");
    loader.addVector3(&VisualEffectXml::offset, "offset");
    loader.addVector3(&VisualEffectXml::rot, "rot");
    loader.addVector3(&VisualEffectXml::scale, "scale");
    loader.addFloat(&VisualEffectXml::eLife, "eLife");
    loader.addFloat(&VisualEffectXml::pLife, "pLife");
    loader.addVector4(&VisualEffectXml::color, "color");
    loader.addInt(&VisualEffectXml::ztest, "ztest");
    std::vector<VisualEffectXml> records;
    if (!parseXmlRecords(loader, text, length, records, kFile))
        return false;
    for (size_t i = 0; i < records.size(); ++i) {
        const VisualEffectXml& x = records[i];
        // Only neighbouring records are compared: indexes 5, 5, 9 give groups 0 and 1, with two
        // entries and one. A group's number is thus its place in the file order, not its index
        // value, and an index that comes back later opens another group. The i == 0 test makes
        // sure back() below has a group to return.
        if (i == 0 || x.index != records[i - 1].index)
            m_groups.emplace_back();
        FMVisualEffectEntry entry;
        entry.no = x.no;
        entry.offset = x.offset * kEffectMetresToField;
        entry.rotation = x.rot * kEffectDegreesToRadians;
        entry.scale = x.scale;
        entry.eLife = x.eLife;
        entry.pLife = x.pLife;
        entry.color = x.color;
        entry.ztest = x.ztest;
        m_groups.back().push_back(entry);
    }
    for (FMVisualEffectGroup& group : m_groups)
        group.shrink_to_fit();
    m_groups.shrink_to_fit();
    return true;
}

const FMVisualEffectGroup* getVisualEffectGroup(int32_t n) {
    const FMVisualEffectTable* table = FMVisualEffectTable::peekInstance();
    if (table == nullptr || n < 0 || n >= FMVisualEffectTable::kMaxGroups || size_t(n) >= table->getGroups().size())
        return nullptr;
    return &table->getGroups()[size_t(n)];
}
