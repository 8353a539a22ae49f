#include "MenuTables.h"

#include <cstdio>
#include <cstring>

#include "DemoTableNames.h"
#include "TableXml.h"
#include "data/items/ItemTagTable.h"
#include "data/tables/TextNameTable.h"

namespace {

constexpr int kWordKind = kDemoLibraryWordKind;
constexpr int kHelpKind = kDemoLibraryHelpKind;

// Sets the attribute unless the value is empty.
void setIf(TableXml& xml, const char* name, const std::string& value) {
    if (!value.empty())
        xml.set(name, value);
}

std::string attribute(const char* name, const std::string& value) {
    return value.empty() ? std::string() : std::string(" ") + name + "=\"" + escapeXmlAttribute(value) + "\"";
}
std::string attribute(const char* name, int value) { return attribute(name, std::to_string(value)); }

// The n-th name (counting round) of the STR_ group with that prefix; empty when there is none.
std::string demoTextName(const char* prefix, int n) {
    const TextNameGroup* groups = getTextNameGroups();
    for (int g = 0; g < kTextNameGroupCount; ++g)
        if (std::strcmp(groups[g].prefix, prefix) == 0 && groups[g].count > 0)
            return std::string(prefix) + groups[g].entries[n % groups[g].count].suffix;
    return std::string();
}

// How many names the STR_ group with that prefix holds.
int demoTextNameCount(const char* prefix) {
    const TextNameGroup* groups = getTextNameGroups();
    for (int g = 0; g < kTextNameGroupCount; ++g)
        if (std::strcmp(groups[g].prefix, prefix) == 0)
            return groups[g].count;
    return 0;
}

// Rows from this one on unlock with an event of the story; the rows before them from the start.
constexpr int kFirstEventRow = 6;

std::string itemTag(int item) {
    const char* name = ItemTagTable::itemName(item);
    return name != nullptr ? name : "";
}

} // namespace

std::string libraryTablePath(int kind) {
    return kind >= 0 && kind < 6 ? std::string("Saves/library/") + kLibraryTableFiles[kind] : std::string();
}

bool writeLibraryTable(TableSink& sink, int kind, const std::vector<LibraryFileRow>& rows) {
    const std::string path = libraryTablePath(kind);
    if (path.empty())
        return false;
    const bool paged = kind == kWordKind || kind == kHelpKind;
    TableXml xml("library", "data");
    for (const LibraryFileRow& row : rows) {
        xml.row();
        setIf(xml, "tag", row.tag);
        setIf(xml, "note_id", row.noteId);
        xml.set("permit", row.permit ? "TRUE" : "FALSE");
        if (!paged)
            continue;
        setIf(xml, "startEv", row.startEvent);
        setIf(xml, "endEv", row.endEvent);
        for (size_t page = 0; page < row.images.size(); ++page) {
            setIf(xml, ("img" + std::to_string(page)).c_str(), row.images[page]);
            setIf(xml, ("text" + std::to_string(page)).c_str(), row.pageTexts[page]);
        }
        setIf(xml, "tab", row.tab);
    }
    return sink.addTable(path, xml.text(), true);
}

bool writeCraftRecipeTable(TableSink& sink, const std::vector<CraftFileRecipe>& recipes) {
    TableXml xml("craft_recipe", "recipe");
    for (const CraftFileRecipe& recipe : recipes) {
        const size_t rows = recipe.materials.empty() ? 1 : recipe.materials.size();
        for (size_t r = 0; r < rows; ++r) {
            xml.row();
            if (r == 0) {
                setIf(xml, "result_item", recipe.resultItem);
                setIf(xml, "ev_start", recipe.eventStart);
            }
            if (r < recipe.materials.size())
                xml.set("material_item", recipe.materials[r].first).set("need_num", recipe.materials[r].second);
        }
    }
    return sink.addTable(kCraftRecipeFile, xml.text(), true);
}

bool writeReleaseConditionTable(TableSink& sink, const char* path, const std::vector<ReleaseConditionFileRow>& rows) {
    TableXml xml("ReleaseCondition", "Condition");
    for (const ReleaseConditionFileRow& row : rows) {
        xml.row();
        setIf(xml, "tag", row.tag);
        setIf(xml, "ev_begin", row.event);
    }
    return sink.addTable(path, xml.text(), true);
}

bool writeSupportMemberFieldTable(TableSink& sink, const std::vector<SupportFieldFileRecord>& fields) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SupportMemberFragmentField>\n";
    for (const SupportFieldFileRecord& field : fields) {
        text += "  <Field" + attribute("SupportTag", field.supportTag) + ">\n";
        for (const SupportFieldFileSlot& slot : field.slots)
            text += "    <Slot" + attribute("IndexX", slot.x) + attribute("IndexY", slot.y) +
                    attribute("FragmentBaseTag", slot.fragment) + "/>\n";
        text += "  </Field>\n";
    }
    text += "</SupportMemberFragmentField>\n";
    return sink.addTable(kSupportMemberFieldFile, text, true);
}

std::string dlcBgmPackPath(int number) {
    char path[32];
    std::snprintf(path, sizeof path, "DLC/bgm/pack%02d.xml", number);
    return path;
}

bool writeDlcBgmTargets(TableSink& sink, const std::vector<DlcBgmFileTarget>& targets) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<bgm_target>\n";
    for (const DlcBgmFileTarget& target : targets) {
        text += "  <target" + attribute("event", target.event) + attribute("category", target.category) +
                attribute("explain", target.explain) + attribute("title", target.title) + ">\n";
        for (const std::string& file : target.files)
            text += "    <file" + attribute("name", file) + "/>\n";
        text += "  </target>\n";
    }
    text += "</bgm_target>\n";
    return sink.addTable(kDlcBgmTargetFile, text, false);
}

bool writeDlcBgmPack(TableSink& sink, int number, const DlcBgmFilePack& pack) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<bgm_pack>\n";
    if (!pack.name.empty())
        text += "  <package" + attribute("name", pack.name) + "/>\n";
    for (const DlcBgmFileTrack& track : pack.tracks)
        text += "  <bgm" + attribute("device", track.device) + attribute("loop", track.loop) +
                attribute("event", track.event) + attribute("order", track.order) + attribute("icon", track.icon) +
                attribute("image", track.image) + attribute("title", track.title) +
                attribute("product", track.product) + attribute("file", track.file) +
                attribute("category", track.category) + "/>\n";
    text += "</bgm_pack>\n";
    return sink.addTable(dlcBgmPackPath(number), text, false);
}

namespace {
constexpr const char* kNotePrefixes[6] = {"STR_LIBRARY_FRAGEPI", "STR_LIBRARY_EFF_DETAIL", "STR_LIBRARY_MONSTER",
                                          "STR_LIBRARY_ITEM",    "STR_LIBRARY_WORD",       "STR_LIBRARY_HELP"};
} // namespace

std::string demoLibraryNoteName(int kind, int entry) {
    return kind >= 0 && kind < 6 && entry >= 0 ? demoTextName(kNotePrefixes[kind], entry) : std::string();
}

std::string demoLibraryPageTextName(int kind, int entry, int page) {
    if ((kind != kWordKind && kind != kHelpKind) || entry < 0 || entry >= kLibraryTableSizes[kind] || page < 0 ||
        page > 1)
        return std::string();
    // The entries take the group's first names; each entry's two pages the names after them.
    const int name = kLibraryTableSizes[kind] + 2 * entry + page;
    return name < demoTextNameCount(kNotePrefixes[kind]) ? demoTextName(kNotePrefixes[kind], name) : std::string();
}

bool isDemoLibraryEntryListedAtStart(int kind, int entry) {
    return (kind == kWordKind || kind == kHelpKind) && entry >= 0 && entry < kFirstEventRow && entry % 3 != 2;
}

// Craft recipes: the first twelve mixing results, each from two or three materials (the first
// from one). Every one is known from the start once a material is held, and each takes the grass
// the first battle always drops, so the making station lists all twelve: more than the list's
// window shows at once, so the list scrolls.
std::vector<CraftFileRecipe> demoCraftRecipes() {
    constexpr int kFirstMixResult = 47;    // ITEM_MIX_REC_00
    constexpr int kFirstCommonMaterial = 73;  // ITEM_MAT_CMN_00
    std::vector<CraftFileRecipe> recipes;
    for (int r = 0; r < kDemoCraftRecipes; ++r) {
        CraftFileRecipe recipe;
        recipe.resultItem = itemTag(kFirstMixResult + r);
        recipe.materials.push_back({"ITEM_MAT_COBALT_GRASS", 1 + r % 3});
        if (r == 0) {
            // The first recipe takes only the grass, so a new game can craft it once it has won a
            // fight.
            recipes.push_back(recipe);
            continue;
        }
        recipe.materials.push_back({itemTag(kFirstCommonMaterial + r % 4), 2});
        if (r % 2 == 1)
            recipe.materials.push_back({itemTag(kFirstCommonMaterial + (r + 1) % 4), 1});
        recipes.push_back(recipe);
    }
    return recipes;
}

bool writeDemoMenuTables(TableSink& sink) {
    // Library: every table at its full size, two entries of three permitted.
    static constexpr TagGroup kTagGroups[4] = {TagGroup::Fragment, TagGroup::FragmentBase, TagGroup::Monster,
                                               TagGroup::Event};
    for (int kind = 0; kind < 6; ++kind) {
        std::vector<LibraryFileRow> rows(static_cast<size_t>(kLibraryTableSizes[kind]));
        for (int i = 0; i < kLibraryTableSizes[kind]; ++i) {
            LibraryFileRow& row = rows[size_t(i)];
            row.noteId = demoLibraryNoteName(kind, i);
            row.permit = i % 3 != 2;
            if (kind < 3)
                row.tag = demoTagName(kTagGroups[kind], i);
            else if (kind == 3)
                row.tag = itemTag(i);
            if (kind < kWordKind)
                continue;
            // Words under the five word tabs, help topics under the six help tabs; the first
            // entries of each unlock from the start, the later ones after an event of the story.
            row.tab = demoTagName(TagGroup::LibraryTab, kind == kWordKind ? i % 5 : 6 + i % 6);
            if (i >= kFirstEventRow)
                row.startEvent = demoTagName(TagGroup::Event, 10 + i);
            row.pageTexts[0] = demoLibraryPageTextName(kind, i, 0);
            row.pageTexts[1] = demoLibraryPageTextName(kind, i, 1);
            row.images[0] = demoTagName(TagGroup::Ipu, i);
        }
        if (!writeLibraryTable(sink, kind, rows))
            return false;
    }

    if (!writeCraftRecipeTable(sink, demoCraftRecipes()))
        return false;

    // Fields: each support member's field holds the fragments it owns in the demo fragment table
    // (fragment f belongs to member f % 12), one to a column down the lines.
    std::vector<SupportFieldFileRecord> fields;
    for (int member = 0; member < 12; ++member) {
        SupportFieldFileRecord field;
        field.supportTag = demoTagName(TagGroup::Support, member);
        for (int k = 0; k < 11; ++k)
            field.slots.push_back({k % 3, k / 3 % 6, demoTagName(TagGroup::Fragment, member + 12 * k)});
        fields.push_back(field);
    }
    if (!writeSupportMemberFieldTable(sink, fields))
        return false;

    // Main menu: the missions and the database open after the first events of the story, the
    // other items from the start; the status screen's fragments with the database.
    const std::vector<ReleaseConditionFileRow> top = {
        {"MAIN_MENU_TOP_SELECT_ITEMS_ITEM", ""},
        {"MAIN_MENU_TOP_SELECT_ITEMS_MISSION", demoTagName(TagGroup::Event, 1)},
        {"MAIN_MENU_TOP_SELECT_ITEMS_STATUS", ""},
        {"MAIN_MENU_TOP_SELECT_ITEMS_SAVE", ""},
        {"MAIN_MENU_TOP_SELECT_ITEMS_DATABASE", demoTagName(TagGroup::Event, 2)},
        {"MAIN_MENU_TOP_SELECT_ITEMS_CONFIG", ""},
    };
    const std::vector<ReleaseConditionFileRow> status = {
        {"MAIN_MENU_STATUS_SELECT_ITEMS_GROWTH", ""},
        {"MAIN_MENU_STATUS_SELECT_ITEMS_FRAGMENT", demoTagName(TagGroup::Event, 2)},
    };
    return writeReleaseConditionTable(sink, kTopReleaseConditionFile, top) &&
           writeReleaseConditionTable(sink, kStatusReleaseConditionFile, status);
}

std::vector<std::pair<std::string, std::string>> demoMusicTexts() {
    std::vector<std::pair<std::string, std::string>> texts = {
        {demoTextName("STR_DLC_BGM", 0), "Menu Music"},
        {demoTextName("STR_DLC_BGM", 1), "Title Screen"},
        {demoTextName("STR_DLC_BGM", 2), "School Field"},
        {demoTextName("STR_DLC_BGM", 3), "Title Theme"},
        {demoTextName("STR_DLC_BGM", 4), "Field Theme"},
        {demoTextName("STR_DLC_BGM", 5), "Demo Sound Pack"},
        {demoTextName("STR_DLC_BGM", 6), "Morning Bell"},
        {demoTextName("STR_DLC_BGM", 7), "Hallway Stroll"},
        {demoTextName("STR_DLC_BGM", 8), "Sunset Rooftop"},
        {demoTextName("STR_DLC_BGM", 9), "Demo Pack 1"},
        {demoTextName("STR_DLC_BGM", 10), "Battle"},
        {demoTextName("STR_DLC_BGM", 11), "Battle Theme"},
        {demoTextName("STR_DLC_BGM", 12), "Victory"},
        {demoTextName("STR_DLC_BGM", 13), "Victory Theme"},
        {demoTextName("STR_DLC_BGM", 14), "Opening Overture"},
        {demoTextName("STR_DLC_BGM", 15), "School Grounds"},
        {demoTextName("STR_DLC_BGM", 16), "Battle March"},
        {demoTextName("STR_DLC_BGM", 17), "Victory Fanfare"},
    };
    // The screen's own words: a locked track, its button captions and questions, and the
    // information panel's names for the game's own music.
    static const std::pair<int, const char*> kScreenWords[] = {
        {0, "Locked"},         {12, "Original Score"}, {18, "Move"},          {19, "Preview"},
        {21, "Clear"},         {22, "Whole Source"},   {23, "Put every track of this source here?"},
        {24, "Keep the changes?"}, {25, "Original Pack"}, {27, "Original Music"}, {28, "Random"},
    };
    for (const auto& [number, words] : kScreenWords) {
        char name[32];
        std::snprintf(name, sizeof name, "STR_EXTRA_DEFINE_%03d", number);
        texts.emplace_back(name, words);
    }
    return texts;
}

namespace {
// The game's own music, one target each: the screen's line name, the target's title (the
// category its tracks carry), the stream the target plays, the original track's title and
// whether it loops (the fanfare plays once).
struct DemoMusicTarget {
    int explain, title;
    const char* file;
    int originalTitle, loop;
};
constexpr DemoMusicTarget kDemoMusic[kDemoMusicTargets] = {
    {1, 3, "sy_title01", 14, 1},
    {2, 4, "fm_school01", 15, 1},
    {10, 11, "bt_normal04", 16, 1},
    {12, 13, "sy_btwin01", 17, 0},
};
} // namespace

bool writeDemoMusicCatalogue(TableSink& sink) {
    // Every target is open from the start, so the screen lists all four.
    std::vector<DlcBgmFileTarget> targets;
    for (const DemoMusicTarget& music : kDemoMusic)
        targets.push_back({std::string(), demoTextName("STR_DLC_BGM", 0), demoTextName("STR_DLC_BGM", music.explain),
                           demoTextName("STR_DLC_BGM", music.title), {music.file}});
    if (!writeDlcBgmTargets(sink, targets))
        return false;
    DlcBgmFilePack pack;
    pack.name = demoTextName("STR_DLC_BGM", 5);
    for (int k = 0; k < 3; ++k) {
        DlcBgmFileTrack track;
        track.device = "DLC";
        track.loop = 1;
        track.order = k;
        track.icon = k;
        track.title = demoTextName("STR_DLC_BGM", 6 + k);
        track.product = demoTextName("STR_DLC_BGM", 9);
        track.file = "bgm/pack00_" + std::to_string(k) + ".ogg";
        track.category = demoTextName("STR_DLC_BGM", kDemoMusic[k % kDemoMusicTargets].title);
        pack.tracks.push_back(track);
    }
    if (!writeDlcBgmPack(sink, 0, pack))
        return false;
    // The original pack: each target's own stream under the product and pack names the
    // information panel takes for a target's default line, listed after the downloaded source.
    DlcBgmFilePack original;
    original.name = "STR_EXTRA_DEFINE_025";
    for (int t = 0; t < kDemoMusicTargets; ++t) {
        DlcBgmFileTrack track;
        track.device = "DISC";
        track.loop = kDemoMusic[t].loop;
        track.order = 100 + t;
        track.icon = t;
        track.title = demoTextName("STR_DLC_BGM", kDemoMusic[t].originalTitle);
        track.product = "STR_EXTRA_DEFINE_012";
        track.file = std::string("Sound/BGM/") + kDemoMusic[t].file + ".vvs";
        track.category = demoTextName("STR_DLC_BGM", kDemoMusic[t].title);
        original.tracks.push_back(track);
    }
    return writeDlcBgmPack(sink, 1, original);
}
