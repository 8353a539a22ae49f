// The menus' start-up tables fed one fuzzed XML text as every one of their files, read through the
// real file system from a temporary game folder: the six library record lists, the craft recipe
// rows, the support members' fragment fields (also composed and linked on the board data), and
// the music catalogue's target file and packs. Then every query at and past its ranges. Names,
// counts and coordinates from the text must never reach past a table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzGameFolder.h"
#include "MenuTables.h"
#include "data/items/ItemTagTable.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/library/LibraryData.h"
#include "menu/music/DLCBgm.h"
#include "menu/reinforce/ReinforcementBoardData.h"
#include "menu/reinforce/SupportMemberFieldTable.h"
#include "save/sections/UserDataLibrary.h"

namespace {

// The six sizes come to 14.5 MiB (4 + 1 + 8 and three of 0.5). They are handed over once, when the
// first input builds the static game folder, so later inputs run on the same setup.
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 1 << 20, 8 << 20, 1 << 19, 1 << 19, 1 << 19};

// Indices just outside and inside each table.
constexpr int32_t kProbes[] = {-1, 0, 1, 42, 43, 57, 58, 131, 132, 142, 143, 145, 146, 223, 224, 264, 265, 356};

// Every result is dropped: a query passes if it returns without a fault, whatever it answers.
// Loading comes first so that the queries see this input's records, and the instance is released
// at the end so that the next input loads its own.
void askLibrary() {
    LibraryData::loadAll();
    for (int32_t i : kProbes) {
        library::getFragEpiId(i);
        library::getFragEffId(i);
        library::getMonsterId(i);
        library::getItemId(i);
        library::getFragEpiName(i);
        library::getMonsterName(i);
        library::getItemName(i);
        library::getWordName(i);
        library::getHelpName(i);
        library::findFragEpi(i);
        library::findFragEff(i);
        library::findMonster(i);
        library::findItem(i);
        library::getFragEpiNumber(i);
        library::getFragEffNumber(i);
        library::getMonsterNumber(i);
        library::getItemNumber(i);
        library::getWordNumber(i);
        library::getHelpNumber(i);
        // Crossing the 18 probes with these four pages gives 72 calls for each page query, among
        // them calls where both arguments are out of range.
        for (int32_t page : {-1, 0, 4, 5}) {
            library::getWordPageText(i, page);
            library::getHelpPageText(i, page);
            library::getWordPageImage(i, page);
            library::getHelpPageImage(i, page);
        }
        // The kind runs one past each end, from -1 to kLibraryKindCount itself, hence the <= in
        // the condition.
        for (int32_t kind = -1; kind <= kLibraryKindCount; ++kind)
            library::getPermittedEntry(kind, i);
    }
    library::unlockByEvents();
    for (int32_t kind = 0; kind <= 5; ++kind)
        library::getCompletionRate(kind);
    library::hasAnyNew();
    UserDataLibrary::reset();
    LibraryData::releaseInstance();
}

// Lookups by item use two sources of numbers: the fixed probes and the material items of the
// recipes found, which come from the loaded rows. getRecipe can answer null, so its materials are
// walked only behind the check.
void askRecipes() {
    CraftRecipeData* recipes = CraftRecipeData::getInstance();
    recipes->load();
    for (int32_t i : kProbes) {
        if (const CraftRecipe* recipe = recipes->getRecipe(i))
            for (const CraftMaterial& material : recipe->materials)
                recipes->findRecipeByItem(material.item);
        recipes->getResultItem(i);
        recipes->findRecipeByItem(i);
    }
    CraftRecipeData::release();
}

void askFields() {
    SupportMemberFieldTable* table = SupportMemberFieldTable::getInstance();
    table->load();
    ReinforcementBoardData* board = ReinforcementBoardData::getInstance();
    board->reset();
    // The first fields read become templates, fields and board lines, then everything is linked,
    // composed and collected.
    const std::vector<SupportMemberField>& fields = table->getFields();
    // Both bounds matter, as the text decides how many fields there are. With two fields only
    // templates 0 and 1 are overwritten; with none the loop does nothing.
    for (size_t i = 0; i < fields.size() && i < size_t(ReinforcementBoardData::kTemplateCount); ++i)
        *board->getTemplate(int32_t(i)) = fields[i];
    // The modulus keeps the last argument below kTemplateCount: for f = kTemplateCount - 1 it
    // wraps to 0.
    for (int32_t f = 0; f < ReinforcementBoardData::kFieldCount; ++f)
        board->composeField(f, f, (f + 1) % ReinforcementBoardData::kTemplateCount);
    // Columns shift by one on the way: field column 0 lands in board column 1 and the last one in
    // board column kColumns, so board column 0 is not written here.
    for (size_t i = 0; i < fields.size() && i < size_t(ReinforcementBoardData::kBoardCount); ++i)
        for (int32_t x = 0; x < SupportMemberField::kColumns; ++x)
            for (int32_t y = 0; y < SupportMemberField::kLines; ++y)
                board->getBoard(int32_t(i))->cell(x + 1, y) = fields[i].cell(x, y);
    // The cells were written directly through cell(), so linking has to wait until all boards are
    // filled, and collecting the skill groups has to follow it.
    board->relink();
    for (int32_t b = -1; b <= ReinforcementBoardData::kBoardCount; ++b)
        board->collectSkillGroups(b);
    // One extra column and line on every side makes (kColumns + 2) * (kLines + 2) queries for each
    // field.
    for (const SupportMemberField& field : fields)
        for (int32_t x = -1; x <= SupportMemberField::kColumns; ++x)
            for (int32_t y = -1; y <= SupportMemberField::kLines; ++y)
                board->getFieldCellType(field, x, y);
    for (int32_t i : kProbes) {
        table->findField(i);
        board->getFragmentEntry(i);
        board->getFragmentEffectRecord(i);
    }
    board->onLoaded();
    board->onSave();
    ReinforcementBoardData::release();
    // The table goes last because the loops above still read its fields.
    SupportMemberFieldTable::release();
}

void askCatalogue() {
    DLCBgm catalogue([] { return false; });
    DLCBgmTrack track;
    std::vector<DLCBgmTrackRef> refs;
    std::vector<int32_t> sources;
    for (int32_t i : kProbes) {
        // Here the target is only asked for, not dereferenced, since most probes may lie outside
        // the list. The loop below stays under getTargetCount() and reads the title without a null
        // check.
        catalogue.getTarget(i);
        // Pack and track are probed one at a time, with the other held at 0.
        catalogue.getTrack(0, i, track);
        catalogue.getTrack(i, 0, track);
        catalogue.getPackName(i);
    }
    for (int32_t t = 0; t < catalogue.getTargetCount(); ++t) {
        catalogue.collectTracksOfCategory(catalogue.getTarget(t)->title, refs);
        for (const DLCBgmTrackRef& ref : refs)
            catalogue.getTrack(ref.first, ref.second, track);
    }
    for (const DLCBgmPack& pack : catalogue.getPacks())
        for (const DLCBgmTrack& each : pack.tracks) {
            catalogue.collectTracksOfProduct(each.product, refs);
            catalogue.findTrackByProduct(each.product, track);
        }
    catalogue.collectSources(sources);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzsupport::TempGameFolder game("menu_tables_fuzz_", kHeapSizes, false);
    // The sink is built from the game folder, so it must be declared after it; statics are
    // destroyed in reverse order, so the folder also outlives it.
    static FolderTableSink sink(game.folder(), {"Saves_EN"});
    // The comma expression runs install() once, on the first input, and yields true just to
    // initialise the static.
    static const bool installed = (ItemTagTable::install(), true);
    (void)installed;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int kind = 0; kind < kLibraryKindCount; ++kind)
        sink.addTable(libraryTablePath(kind), text, true);
    sink.addTable(kCraftRecipeFile, text, true);
    sink.addTable(kSupportMemberFieldFile, text, true);
    sink.addTable(kDlcBgmTargetFile, text, false);
    sink.addTable(dlcBgmPackPath(0), text, false);
    sink.addTable(dlcBgmPackPath(31), text, false);

    // The tables must all be in the sink by now, because each of these calls loads its own files
    // afresh.
    askLibrary();
    askRecipes();
    askFields();
    askCatalogue();
    return 0;
}
