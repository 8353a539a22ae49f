// Reading the downloadable music catalogue.
#include "menu/music/DLCBgm.h"

#include <algorithm>
#include <cstdio>

#include "ambrix/core/Framework.h"
#include "ambrix/file/AXXMLDocument.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "ambrix/file/XmlElementUtil.h"
#include "vxgl/system/Log.h"

namespace {

// The quit query used when the constructor is given none. Without a framework instance there is
// nobody to ask, and the answer is no.
bool catalogueQuitRequested() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// Asks for an empty string as the fallback, because callers build std::string objects from the
// result and those cannot be built from a null pointer.
const char* catalogueText(const tinyxml2::XMLElement* element, const char* name) {
    return XmlElementUtil::getString(element, name, "");
}
// The attribute holds the name of a text, not the text itself. What is kept in the catalogue is
// the id, so titles, categories and products can be compared as numbers.
int32_t catalogueTextId(const tinyxml2::XMLElement* element, const char* name) {
    return TextTable::findTextId(catalogueText(element, name));
}
int32_t catalogueEvent(const tinyxml2::XMLElement* element) { return findEventTag(catalogueText(element, "event")); }

DLCBgmTarget readMusicTarget(const tinyxml2::XMLElement* element) {
    DLCBgmTarget target;
    target.title = catalogueTextId(element, "title");
    target.explain = catalogueTextId(element, "explain");
    target.category = catalogueTextId(element, "category");
    target.event = catalogueEvent(element);
    target.files.reserve(DLCBgm::kFileCapacity);
    for (const tinyxml2::XMLElement* file = element->FirstChildElement("file"); file != nullptr;
         file = file->NextSiblingElement("file"))
        target.files.emplace_back(catalogueText(file, "name"));
    return target;
}

DLCBgmTrack readMusicTrack(const tinyxml2::XMLElement* element) {
    DLCBgmTrack track;
    track.category = catalogueTextId(element, "category");
    track.file = catalogueText(element, "file");
    // The colon is added here, so the catalogue file gives the bare device name: "abc" becomes
    // "abc:". A missing attribute leaves just ":".
    track.device = std::string(catalogueText(element, "device")) + ":";
    track.product = catalogueTextId(element, "product");
    track.title = catalogueTextId(element, "title");
    track.image = XmlElementUtil::getInt(element, "image", 0);
    track.icon = XmlElementUtil::getInt(element, "icon", 0);
    track.order = XmlElementUtil::getInt(element, "order", 0);
    // Any value other than zero means the track loops.
    track.loop = XmlElementUtil::getInt(element, "loop", 0) != 0;
    track.event = catalogueEvent(element);
    return track;
}

} // namespace

// Reading happens entirely in the constructor. A null query is replaced here, so load() can call
// quit without testing it.
DLCBgm::DLCBgm(QuitQuery quit) { load(quit != nullptr ? quit : &catalogueQuitRequested); }

void DLCBgm::load(QuitQuery quit) {
    m_targets.reserve(kTargetCapacity);
    m_packs.reserve(kPackCapacity);

    ambrix::AXXMLDocument targets;
    // The element pointers belong to the document, which is why the document is a local that
    // outlives the loop. What is kept is copied into the target objects.
    const tinyxml2::XMLElement* root =
        targets.loadFile(kTargetFile) == ambrix::AX_XML_SUCCESS ? targets.FirstChildElement() : nullptr;
    if (root == nullptr)
        return;
    int32_t targetsPastLimit = 0;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("target"); element != nullptr;
         element = element->NextSiblingElement("target")) {
        // Elements past the limit are counted, not cut off with a break, so the warning below can
        // give their number: three more than kMaxTargets in the file reports 3.
        if (m_targets.size() >= size_t(kMaxTargets))
            ++targetsPastLimit;
        else
            m_targets.push_back(readMusicTarget(element));
    }
    if (targetsPastLimit > 0)
        vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, "DLCBgm",
                       "%s: %d targets past the first %d are not read\n", kTargetFile, targetsPastLimit, kMaxTargets);
    // Tracks are only of use when assigned to a target, so without targets no pack file is opened.
    if (m_targets.empty())
        return;

    m_packs.clear();
    // Tries every number below kPackNumberCount. A file that is missing or does not load is
    // skipped and does not end the search, so pack numbers may have gaps: files 0 and 4 give two
    // packs at positions 0 and 1. This is why each pack stores its number and findPack() searches
    // for it.
    for (int32_t number = 0; number < kPackNumberCount; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, kPackFileFormat, number);
        ambrix::AXXMLDocument document;
        const tinyxml2::XMLElement* packRoot =
            document.loadFile(name) == ambrix::AX_XML_SUCCESS ? document.FirstChildElement() : nullptr;
        if (packRoot == nullptr)
            continue;
        DLCBgmPack pack;
        pack.number = number;
        const tinyxml2::XMLElement* package = packRoot->FirstChildElement("package");
        // A file without a package element still yields a pack, with -1 as its name.
        pack.name = package != nullptr ? catalogueTextId(package, "name") : -1;
        pack.tracks.reserve(kTrackCapacity);
        for (const tinyxml2::XMLElement* element = packRoot->FirstChildElement("bgm"); element != nullptr;
             element = element->NextSiblingElement("bgm"))
            pack.tracks.push_back(readMusicTrack(element));
        m_packs.push_back(std::move(pack));
        // Asked after a pack has been stored, so stopping early leaves a shorter catalogue made of
        // completely read packs. Numbers without a file do not reach this test.
        if (quit())
            return;
    }
}

const DLCBgmTarget* DLCBgm::getTarget(int32_t index) const {
    // The pointer refers into m_targets and lasts as long as that vector is unchanged. An index
    // outside the list, including a negative one, gives null.
    return index >= 0 && size_t(index) < m_targets.size() ? &m_targets[size_t(index)] : nullptr;
}

const DLCBgmPack* DLCBgm::findPack(int32_t number) const {
    for (const DLCBgmPack& pack : m_packs)
        if (pack.number == number)
            return &pack;
    return nullptr;
}

// Takes the pair as the collect methods produce it: the pack's number and the track's position
// within that pack. The track is copied to out, which is left untouched when the result is false.
bool DLCBgm::getTrack(int32_t pack, int32_t index, DLCBgmTrack& out) const {
    const DLCBgmPack* found = findPack(pack);
    if (found == nullptr || index < 0 || size_t(index) >= found->tracks.size())
        return false;
    out = found->tracks[size_t(index)];
    return true;
}

bool DLCBgm::findTrackByProduct(int32_t product, DLCBgmTrack& out) const {
    // Returns the first match in pack order, then file order. Packs are stored in ascending
    // number, so the lowest-numbered pack wins when several hold the same product.
    for (const DLCBgmPack& pack : m_packs)
        for (const DLCBgmTrack& track : pack.tracks)
            if (track.product == product) {
                out = track;
                return true;
            }
    return false;
}

int32_t DLCBgm::getPackName(int32_t number) const {
    const DLCBgmPack* pack = findPack(number);
    return pack != nullptr ? pack->name : -1;
}

void DLCBgm::collectTracksOfCategory(int32_t category, std::vector<DLCBgmTrackRef>& out) const {
    // The result replaces whatever out held. Its entries are pack number and position, ready for
    // getTrack(), and not positions in m_packs.
    out.clear();
    for (const DLCBgmPack& pack : m_packs)
        for (size_t i = 0; i < pack.tracks.size(); ++i)
            if (pack.tracks[i].category == category)
                out.emplace_back(pack.number, int32_t(i));
}

void DLCBgm::collectTracksOfProduct(int32_t product, std::vector<DLCBgmTrackRef>& out) const {
    out.clear();
    for (const DLCBgmPack& pack : m_packs)
        for (size_t i = 0; i < pack.tracks.size(); ++i)
            if (pack.tracks[i].product == product)
                out.emplace_back(pack.number, int32_t(i));
}

void DLCBgm::collectSources(std::vector<int32_t>& out) const {
    out.clear();
    // Sorts pointers so that no track is copied; they stay valid because nothing here changes
    // m_packs.
    std::vector<const DLCBgmTrack*> tracks;
    for (const DLCBgmPack& pack : m_packs)
        for (const DLCBgmTrack& track : pack.tracks)
            tracks.push_back(&track);
    // The stable sort keeps pack and file order among tracks with an equal order value, which
    // makes the list of sources the same on each call.
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const DLCBgmTrack* a, const DLCBgmTrack* b) { return a->order < b->order; });
    const DLCBgmTrack* kept = nullptr;
    for (const DLCBgmTrack* track : tracks) {
        // A track is compared with the last one kept, so a run of tracks of one product gives one
        // entry: products 7, 7, 9 in sorted order give 7, 9. This relies on the order values
        // keeping a product's tracks together.
        if (kept != nullptr && track->product == kept->product)
            continue;
        out.push_back(track->product);
        kept = track;
    }
}
