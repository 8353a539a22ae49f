// The music selection screen's information panel.
#include "menu/music/DLCBgmInfoPanel.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/text/TextTable.h"
#include "menu/music/DLCBgm.h"
#include "save/sections/UserDataDLCBgm.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

namespace {

// The number is padded to three digits: 28 looks up "STR_EXTRA_DEFINE_028".
int32_t extraText(int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "STR_EXTRA_DEFINE_%03d", number);
    return TextTable::nameToId(name);
}

// Two texts are the same when their ids are, or when both read the same.
bool sameText(int32_t a, int32_t b) {
    if (a == b)
        return true;
    // Reached when the ids differ. A negative id stands for no text and equals nothing but itself,
    // so it must not reach the string comparison, which exists for separate ids that carry the
    // same wording.
    if (a < 0 || b < 0)
        return false;
    const char* left = TextTable::getText(a);
    const char* right = TextTable::getText(b);
    return left != nullptr && right != nullptr && std::strcmp(left, right) == 0;
}

// Accepts null so that the result of a node search can be passed on directly; a scene without that
// node just lacks the part.
void show(UINode* node, bool visible) {
    if (node != nullptr)
        node->setVisible(visible);
}

void setTextId(UINode* from, const char* path, int32_t id) {
    if (UIText* text = from != nullptr ? from->findText(path) : nullptr)
        text->setTextById(id);
}

void setHeight(UINode* from, const char* path, float height) {
    UIImage* image = from != nullptr ? from->findImage(path) : nullptr;
    if (image == nullptr)
        return;
    // The whole parameter set is read, changed in one field and written back, so position, width
    // and the rest keep their values.
    UINodeParam param = image->getNodeParam();
    param.sizeH = height;
    image->setImageParam(param);
}

} // namespace

DLCBgmInfoPanel::DLCBgmInfoPanel(UIDataBase* scene) : m_scene(scene) {
    // When the scene has no "Info" node the display methods return early, and the screen works
    // without the panel.
    if (scene != nullptr && scene->getRoot() != nullptr)
        m_info = UINode::findNode(scene->getRoot(), "Info");
}

void DLCBgmInfoPanel::setView(int32_t kind) {
    if (m_info == nullptr)
        return;
    // Any kind other than kViewPack shows the list, so one of the two views is always the visible
    // one.
    const bool pack = kind == kViewPack;
    show(UINode::findNode(m_info, "pack"), pack);
    show(UINode::findNode(m_info, "list"), !pack);
}

void DLCBgmInfoPanel::showPack(int32_t imageIndex, int32_t nameTextId) {
    if (m_info == nullptr)
        return;
    if (UIImage* picture = m_info->findImage("pack/package_image"))
        picture->setImageIndex(imageIndex, true);
    setTextId(m_info, "pack/name/pack_text", nameTextId);
}

// Titles and loops are parallel, one entry per line: a title of -1 marks an empty line, and a loop
// value of 1 selects the repeat icon while any other selects the play icon.
void DLCBgmInfoPanel::showList(int32_t defaultTitle, int32_t defaultLoop, const Titles& titles, const Titles& loops) {
    if (m_info == nullptr)
        return;
    setTextId(m_info, "list/default_text", defaultTitle);
    show(UINode::findNode(m_info, "list/icon/playicon"), defaultLoop != 1);
    show(UINode::findNode(m_info, "list/icon/repeaticon"), defaultLoop == 1);
    int32_t count = 0;
    for (int32_t j = 0; j < kLineCount; ++j) {
        char path[40];
        std::snprintf(path, sizeof path, "random/music_name/clone_name_%d", j);
        UINode* line = UINode::findNode(m_info, path);
        // A line the scene does not have is left out of the count too, so the frame heights below
        // follow the lines actually shown.
        if (line == nullptr)
            continue;
        UINode* icon = UINode::findNode(line, "icon");
        UIText* text = line->findText("text");
        if (titles[size_t(j)] == -1) {
            line->setVisible(false);
            if (text != nullptr)
                text->setString("");
            show(icon, false);
            continue;
        }
        ++count;
        line->setVisible(true);
        if (text != nullptr)
            text->setTextById(titles[size_t(j)]);
        show(icon, true);
        show(UINode::findNode(icon, "playicon"), loops[size_t(j)] != 1);
        show(UINode::findNode(icon, "repeaticon"), loops[size_t(j)] == 1);
    }
    // With no line shown, the first one is made visible again, as the loop has hidden it, and
    // carries a substitute text. Its icon stays hidden. This has to come after the loop.
    if (count == 0) {
        setTextId(m_info, "random/music_name/clone_name_0/text", extraText(28));
        show(UINode::findNode(m_info, "random/music_name/clone_name_0"), true);
    }
    // The substitute text needs room as well, so the height is at least one line. With three lines
    // the window is kWindowBase plus three times kLineHeight; "random/line_1" spans the lines
    // alone and has no base added.
    const float lines = float(count > 0 ? count : 1);
    setHeight(m_info, "list/win", kWindowBase + kLineHeight * lines);
    setHeight(m_info, "random/frame", kFrameBase + kLineHeight * lines);
    setHeight(m_info, "random/line_1", kLineHeight * lines);
}

void DLCBgmInfoPanel::showTarget(const DLCBgm& catalogue, int32_t target) {
    // The default shown when the target is unknown or no track qualifies: a fixed text with the
    // repeat icon.
    int32_t defaultTitle = extraText(27);
    int32_t defaultLoop = 1;
    if (const DLCBgmTarget* entry = catalogue.getTarget(target)) {
        std::vector<DLCBgmTrackRef> tracks;
        // A track belongs to a target when its category text is the target's title. The target's
        // own category field plays no part here.
        catalogue.collectTracksOfCategory(entry->title, tracks);
        const int32_t ownProduct = extraText(12);
        const int32_t ownPack = extraText(25);
        for (const DLCBgmTrackRef& ref : tracks) {
            DLCBgmTrack track;
            // Product and pack are compared by wording through sameText(), since separate ids may
            // read the same. The first track that satisfies both supplies the default, and the
            // search stops there.
            if (catalogue.getTrack(ref.first, ref.second, track) && sameText(track.product, ownProduct) &&
                sameText(catalogue.getPackName(ref.first), ownPack)) {
                defaultTitle = track.title;
                defaultLoop = track.loop ? 1 : 0;
                break;
            }
        }
    }
    Titles titles;
    Titles loops;
    // Starts with every line empty, so a target without saved places goes to showList() as an
    // empty list.
    titles.fill(-1);
    loops.fill(0);
    if (const DlcBgmPlace* places = UserDataDLCBgm::getTrack(target)) {
        for (int32_t j = 0; j < kLineCount; ++j) {
            DLCBgmTrack track;
            if (places[j].secondId == -1 || !catalogue.getTrack(places[j].firstId, places[j].secondId, track))
                continue;
            titles[size_t(j)] = track.title;
            loops[size_t(j)] = track.loop ? 1 : 0;
        }
    }
    showList(defaultTitle, defaultLoop, titles, loops);
}

void DLCBgmInfoPanel::showSource(const DLCBgm& catalogue, int32_t product) {
    DLCBgmTrack track;
    // For an unknown product the panel keeps what it showed before.
    if (!catalogue.findTrackByProduct(product, track))
        return;
    std::vector<DLCBgmTrackRef> refs;
    catalogue.collectTracksOfProduct(product, refs);
    // The image comes from the first track of the product and the name from the pack of the first
    // reference. Both searches walk the packs in the same order, so the two belong to the same
    // track.
    showPack(track.image, refs.empty() ? -1 : catalogue.getPackName(refs.front().first));
}
