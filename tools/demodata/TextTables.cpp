// The demo set's text table: a few texts of every kind the game shows (pad captions, menu words,
// a chapter title, battle messages), enough for the text table to load and answer ids.
#include "DemoTables.h"
#include "data/text/TextTable.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DemoDataTables.h"
#include "FieldDataTables.h"
#include "FreeTimeTables.h"
#include "MenuTables.h"
#include "data/text/TextTable.h"

namespace demodata {

const std::vector<std::pair<int, const char*>>& demoItemNotes() {
    static const std::vector<std::pair<int, const char*>> notes = {
        {0, "A pale grass that glows faintly at night. Used in crafting."},
        {1, "A blue grass with a cool smell that eases small wounds."},
        {2, "A small oil lantern for dark places."},
        {3, "A silver charm that wards off bad luck."},
        {4, "An old key. Nobody remembers what it opens."},
        {5, "A coil of thin copper wire."},
        {6, "A sweet that clears the head."},
        {7, "A length of strong rope."},
        {8, "A red ribbon said to bring good luck."},
        {9, "A sealed letter addressed to someone at school."},
        {10, "A long clear crystal that hums in the hand."},
        {11, "Soft bread with honey on top."},
        {47, "A salve that closes cuts and bruises."},
        {48, "A tonic that lifts the spirits."},
        {49, "A ball that bursts into thick smoke."},
        {50, "A charm of iron that steadies its wearer."},
        {51, "A cup of warm tea for a cold day."},
        {52, "A powder that crackles with sparks."},
        {53, "An amulet that turns aside blows."},
        {54, "Water so clear the light passes straight through."},
        {55, "A drop that restores a little strength of mind."},
        {56, "Bread baked in the morning sun."},
        {57, "A coin that always lands face up."},
        {58, "A charm that carries the wind."},
        {73, "A scrap of cloth, good for mending and crafting."},
        {74, "A small glass bead."},
        {75, "A chip of hard wood."},
        {76, "Fine dust ground from stone."},
    };
    return notes;
}

void writeTextTables(DemoDataSet& set) {
    static const std::pair<int, const char*> kTexts[] = {
        // The area names of the demo maps 0 and 1 (their area records' name ids), which the field's
        // map-name banner shows on a map change and the library's monster page lists.
        {3, "School Grounds"}, {4, "Riverside Quad"},
        // The lines of the field's news header (the demo marquee's texts).
        {kDemoMarqueeTexts[0], "New lines in the table chat"}, {kDemoMarqueeTexts[1], "A new song for the jukebox"},
        {kDemoMarqueeTexts[2], "News from the train game"},    {kDemoMarqueeTexts[3], "A new topic to talk about"},
        // The talk near the first map's entry point: its four messages and the two options of
        // its choice.
        {20, "Morning! You must be the new student."}, {21, "Shall I show you the way to class?"},
        {22, "Straight ahead and up the stairs."},    {23, "All right. See you around!"},
        {30, "Yes, please"},                          {31, "No, thanks"},
        // The names of the first demo items (by kind: material, healing, field, accessory,
        // important, in turn), which the item list, the item log and the battle's result show.
        // The first two are the grasses their tags name (ITEM_MAT_MAGIC_GRASS and
        // ITEM_MAT_COBALT_GRASS), which the item boxes hold, the boars drop and the crafts take.
        {0x250001, "Magic Grass"}, {0x250002, "Cobalt Grass"}, {0x250003, "Lantern"},
        {0x250004, "Silver Charm"}, {0x250005, "Old Key"},     {0x250006, "Copper Wire"},
        {0x250007, "Mint Drop"},   {0x250008, "Rope"},        {0x250009, "Lucky Ribbon"},
        {0x25000A, "Letter"},      {0x25000B, "Crystal Shard"}, {0x25000C, "Honey Bread"},
        // The craft recipes' twelve results (items 47 to 58) and the four common materials they
        // take (items 73 to 76), which the craft list and its detail show.
        {0x250030, "Healing Salve"}, {0x250031, "Bright Tonic"}, {0x250032, "Smoke Ball"},
        {0x250033, "Iron Charm"},    {0x250034, "Warm Tea"},     {0x250035, "Spark Powder"},
        {0x250036, "Guard Amulet"},  {0x250037, "Clear Water"},  {0x250038, "Ether Drop"},
        {0x250039, "Sun Bread"},     {0x25003A, "Lucky Coin"},   {0x25003B, "Wind Charm"},
        {0x25004A, "Cloth Scrap"},   {0x25004B, "Glass Bead"},   {0x25004C, "Wood Chip"},
        {0x25004D, "Stone Dust"},
        // The goals' names (the demo goal table's six), which the mission screen lists as targets.
        {100, "Win three battles"},  {101, "Defeat five wild foes"}, {102, "Gather two items"},
        {103, "Earn 1,000 more"},    {104, "Clear both goals"},      {105, "Win a battle"},
        // The goals' rewards (the bonus table's names, kDemoBonusTexts), which the mission screen
        // shows beside REWARD.
        {kDemoBonusTexts[0], "1,000 money, 50 EXP"}, {kDemoBonusTexts[1], "40 EXP, 1 growth point"},
        {kDemoBonusTexts[2], "300 money"},           {kDemoBonusTexts[3], "500 money"},
        {kDemoBonusTexts[4], "800 money"},
        // The titles and explanations of the three missions the demo goals issue.
        {0x150001, "First Steps"}, {0x150002, "Hunter's Errand"}, {0x150003, "Collector"},
        {0x160001, "Hold your own in battle."}, {0x160002, "Thin out the wild foes."},
        {0x160003, "Bring back what you find."},
        // The party's skills, eight for each member and two general ones, by their action-name
        // ids, which the battle's skill list shows.
        {0x90001, "Slash"},        {0x90002, "Cross Cut"},    {0x90003, "Rally"},        {0x90004, "Iron Wall"},
        {0x90005, "Quick Step"},   {0x90006, "Focus"},        {0x90007, "Wind Edge"},    {0x90008, "Last Stand"},
        {0x90012, "Spark"},        {0x90013, "Ember Shot"},   {0x90014, "Mend"},         {0x90015, "Frost Veil"},
        {0x90016, "Dazzle"},       {0x90017, "Calm Mind"},    {0x90018, "Thunder Call"}, {0x90019, "Renew"},
        {0x90023, "Jab"},          {0x90024, "Sweep Kick"},   {0x90025, "Taunt"},        {0x90026, "Brace"},
        {0x90027, "Dash"},         {0x90028, "Second Wind"},  {0x90029, "Hammer Fist"},  {0x9002A, "Guard Up"},
        {0x9006D, "Strike"},       {0x9006E, "Power Strike"},
        // The encounter monsters' names, which the battle's target list and the library show.
        {0x70001, "Horned Boar"},  {0x70005, "Marsh Boar"},
        // The six skills each member learns by growth, by their action-name and action-comment
        // ids, which the growth screen's lists and skill detail show.
        {0x90009, "Rising Blade"}, {0x9000A, "Stone Skin"},   {0x9000B, "Cheer"},
        {0x9000C, "Keen Eye"},     {0x9000D, "Twin Slash"},   {0x9000E, "Battle Hymn"},
        {0x9001A, "Flare Burst"},  {0x9001B, "Mirror Ward"},  {0x9001C, "Soothing Light"},
        {0x9001D, "Arc Flow"},     {0x9001E, "Blaze Rain"},   {0x9001F, "Sanctuary"},
        {0x9002B, "Heavy Blow"},   {0x9002C, "Iron Stance"},  {0x9002D, "Rally Cry"},
        {0x9002E, "Feint"},        {0x9002F, "Quake Fist"},   {0x90030, "Pep Talk"},
        {0xA0009, "An upward cut at one foe."},        {0xA000A, "Hardens the body against blows."},
        {0xA000B, "Lifts the whole party's spirits."}, {0xA000C, "Finds the weak point of one foe."},
        {0xA000D, "Two quick cuts at one foe."},       {0xA000E, "A song that steadies the party."},
        {0xA0018, "A burst of flame at one foe."},     {0xA0019, "Turns part of a blow back."},
        {0xA001A, "A soft light that mends wounds."},  {0xA001B, "Lets the next skill come sooner."},
        {0xA001C, "Embers fall on every foe."},        {0xA001D, "A calm circle around the party."},
        {0xA0027, "One heavy punch at one foe."},      {0xA0028, "Stands firm and takes the hits."},
        {0xA0029, "A shout that fires up the party."}, {0xA002A, "A false move that opens a foe."},
        {0xA002B, "Shakes the ground under every foe."}, {0xA002C, "A few kind words for one ally."},
        {65537, "Decide"},      {65538, "Back"},   {65539, "Menu"},  {65540, "Skip"},
        {131073, "New Game"},   {131074, "Continue"}, {131075, "Extras"}, {131076, "Options"},
        {196609, "Chapter 1"},  {196610, "Chapter 2"},
        // The shared menu words: the captions of moving, deciding, going back and paging (the
        // title's too), choosing (the caption a choice holds until its first move) and the answers
        // of yes/no questions.
        {0x40003E, "Move"},     {0x40003F, "Decide"}, {0x400040, "Back"}, {0x400041, "Page"},
        {0x400042, "Choose"},
        // The caption of a decide that goes on: the raising app's "Next" prompt and its ending
        // pages, the table chat's next conversation and the growth result's close (a caption with
        // no text leaves its button out of the help line).
        {0x40000B, "Next"},
        // The field's captions: the player's jump, walk and wand, the menu, the school map, free
        // time, a gimmick's action (also a map door's and a shop counter's, which is also the
        // talk to a character in reach, and a save point's and a making station's) and leaving a
        // dungeon.
        {0x400023, "Jump"},     {0x400024, "Move"},   {0x400025, "Wand"},   {0x40002D, "Menu"},
        {0x40002E, "School Map"}, {0x400032, "Free Time"}, {0x400033, "Check"}, {0x400034, "Enter"},
        {0x400035, "Talk"},     {0x400036, "Leave"},  {0x400038, "Use"},
        {0x400047, "Yes"},      {0x400048, "No"},
        // The school map's question on the changing room, before the costume screen opens.
        {0x400061, "Change clothes in the changing room?"},
        // The school gate's answers: leave school (the day moves on to the night) or stay.
        {0x400008, "Leave"},    {0x400009, "Stay"},
        // The clear-save questions at the ending: save the clear data, decline for sure, and
        // after leaving the file screen without saving.
        {0x440001, "Save your clear data?"}, {0x440002, "Really go on without saving?"},
        {0x440003, "Nothing was saved. Go on without saving?"},
        // The file screen's questions: write the chosen file, read it, and the load's notice
        // when there is no file.
        {0x440040, "Save to this file?"}, {0x440041, "Load this file?"},
        {0x440042, "There is no save data."},
        // The save menu's commands; the save point's menu shows its heading text as the row that
        // returns to the title.
        {0x440005, "Save"}, {0x440006, "Load"}, {0x44000D, "Return to Title"}, {0x440010, "Return to Title"},
        {0x440009, "Save Clear Data"},
        // The file screen's slot details: the play time's label and the mark of a clear save.
        {0x440043, "Play Time"}, {0x440044, "Clear Data"},
        // The battle's item message (one string placeholder, the item's name) and its result
        // screen's row when nothing was obtained.
        {4718603, "Used %s."},  {4718614, "No items obtained"},
        // The result screen's decide captions in the button help: the first page opens the list
        // of the items won, the second closes the screen.
        {4718616, "Show items"}, {4718606, "Close"},
        // Boss-battle commentary: two lines for each of the six moments the battle offers.
        {0x550001, "Here it comes!"},          {0x550002, "Stay sharp, everyone."},
        // The phone's app titles, by app id from 0x580001 on.
        {0x580001, "Table Chat"}, {0x580002, "Jukebox"},  {0x580003, "Journal"}, {0x580004, "Raising"},
        {0x580005, "Hide and Seek"}, {0x580006, "Wallpaper"}, {0x580007, "Gallery"}, {0x580008, "Movies"},
        {0x550003, "Your move. Make it count."}, {0x550004, "I have your back."},
        {0x550005, "It is shaking it off."},   {0x550006, "Keep the pressure on!"},
        {0x550007, "That turn went well."},    {0x550008, "Watch its next move."},
        {0x550009, "The bar is moving fast."}, {0x55000A, "Hold steady and wait for it."},
        {0x55000B, "We can link up now!"},     {0x55000C, "Now, all together!"},
    };
    std::string text = "<root>";
    for (const auto& [id, words] : kTexts)
        text += "<t String_No=\"" + std::to_string(id) + "\" Text=\"" + words + "\"/>";
    // The costume screen's names: the fifteen characters (text ids from 0x40001) and the 118
    // costumes (from 0x60001), each costume named by a kind that cycles through the list.
    static const char* const kCostumeKinds[] = {"School Uniform", "Gym Wear",    "Casual Clothes", "Swimwear",
                                                "Festival Robe",  "Winter Coat", "Pajamas",        "Formal Wear",
                                                "Work Apron",     "Team Jersey"};
    for (int c = 0; c < 15; ++c)
        text += "<t String_No=\"" + std::to_string(0x40001 + c) + "\" Text=\"" + kDemoCharacterNames[c] + "\"/>";
    for (int k = 0; k < 118; ++k)
        text += "<t String_No=\"" + std::to_string(0x60001 + k) + "\" Text=\"" + kCostumeKinds[k % 10] + "\"/>";
    // The extras phone's movie channel: the titles of its 24 entries (text ids from 0x1D0001), the
    // teaser first.
    static const char* const kMovieTitles[] = {
        "Teaser",       "Opening",        "A New Term",      "The Gate",        "First Lesson", "After Hours",
        "Rooftop Talk", "The Festival",   "Rainy Day",       "Night Walk",      "The Storm",    "Winter Morning",
        "The Rival",    "Old Friends",    "The Exam",        "Summer Pool",     "Lantern Night", "The Ford",
        "Training Camp", "The Long Road", "Reunion",         "Farewell",        "The Term Is Over", "Credits"};
    for (int m = 0; m < 24; ++m)
        text += "<t String_No=\"" + std::to_string(0x1D0001 + m) + "\" Text=\"" + kMovieTitles[m] + "\"/>";
    // Texts named by their text names: the library pages' word for an empty list and the mark
    // after a name not yet fully known.
    static const std::pair<const char*, const char*> kNamedTexts[] = {
        {"STR_LIBRARY_DEFINE_061", "None"},
        {"STR_LIBRARY_DEFINE_063", " (?)"},
        // The options' button help: a slider's adjusting, deciding (the defaults row), going back,
        // moving between rows and changing a switch's choice.
        {"STR_OPTION_DEFINE_002", "Adjust"},
        {"STR_OPTION_DEFINE_003", "Decide"},
        {"STR_OPTION_DEFINE_004", "Back"},
        {"STR_OPTION_DEFINE_006", "Move"},
        {"STR_OPTION_DEFINE_007", "Change"},
        // The fragment reinforcement's question with its answers, its decide caption and its
        // result.
        {"STR_REINFORCEMENT_SYSTEM_000", "Reinforce this fragment?"},
        {"STR_REINFORCEMENT_SYSTEM_001", "Reinforce"},
        {"STR_REINFORCEMENT_SYSTEM_002", "The fragment was reinforced."},
        // The making station's question before a craft and its result, each naming the item made.
        {"STR_CRAFT_TEXT_000", "Make %s?"},
        {"STR_CRAFT_TEXT_001", "Made %s."},
        {"STR_ITEM_DEFINE_031", "Yes"},
        {"STR_ITEM_DEFINE_032", "No"},
        // The support equipment screen's leave question (system message 16).
        {"STR_SYSTEM_MESSAGE_016", "Leave the support equipment?"},
        // The save point's notice of a file that could not be loaded, and its question before
        // returning to the title.
        {"STR_SYSTEM_MESSAGE_005", "This save data is damaged and cannot be loaded. The game returns to the title."},
        {"STR_SYSTEM_MESSAGE_009", "Return to the title screen?"},
        // The costume screen's question when it is cancelled from its character list.
        {"STR_SYSTEM_MESSAGE_122", "Finish changing clothes?"},
        // The captions of the menus' own buttons, which the button help shows beside their
        // glyphs (without a text the button is left out of the line and the player never learns
        // of it): the library monster page's sub-page switch, the support screen's switch to the
        // next member, the tab rows' shoulder buttons (library, making station, reinforcement)
        // and the costume list's change of model.
        {"STR_MENU_DEFINE_001", "Switch Page"},
        {"STR_MENU_DEFINE_002", "Switch Member"},
        {"STR_MENU_DEFINE_009", "Change Tab"},
        {"STR_MENU_DEFINE_108", "Change Look"},
        // The phone apps' own buttons: the jukebox's play, playlist and stop, the open chat's
        // playing of a waiting conversation, the group list's talk topics, and the music strip's
        // and playback's previous, next, pause and resume.
        {"STR_MENU_DEFINE_086", "Play"},
        {"STR_MENU_DEFINE_087", "Add to Playlist"},
        {"STR_MENU_DEFINE_111", "Remove from Playlist"},
        {"STR_MENU_DEFINE_110", "Stop"},
        {"STR_MENU_DEFINE_092", "Read"},
        {"STR_MENU_DEFINE_094", "Topics"},
        {"STR_MENU_DEFINE_088", "Next Track"},
        {"STR_MENU_DEFINE_089", "Previous Track"},
        {"STR_MENU_DEFINE_090", "Pause"},
    };
    for (const auto& [name, words] : kNamedTexts)
        text += "<t String_No=\"" + std::to_string(TextTable::nameToId(name)) + "\" Text=\"" + words + "\"/>";
    // The explanations of the named items, their library notes.
    for (const auto& [item, words] : demoItemNotes())
        text += "<t String_No=\"" + std::to_string(TextTable::nameToId(demoLibraryNoteName(kDemoLibraryItemKind, item).c_str())) +
                "\" Text=\"" + words + "\"/>";
    // The library's glossary words and help topics a new game lists, each named, with its two
    // pages (without them the pages showed a bare number over an empty page).
    struct PagedNote {
        int kind;
        int entry;
        const char* name;
        const char* pages[2];
    };
    static const PagedNote kPagedNotes[] = {
        {kDemoLibraryWordKind, 0, "Ether", {"The power that fills the air of a battle.", "Strong skills draw on it as it rises."}},
        {kDemoLibraryWordKind, 1, "Fragments", {"Pieces of a bond, each with its own effect.", "Set them in the status menu."}},
        {kDemoLibraryWordKind, 2, "Free Time", {"Hours after class to spend as you like.", "Press R1 on the field to begin."}},
        {kDemoLibraryWordKind, 3, "Table Chat", {"Talk with classmates on the phone.", "New lines come as the days go by."}},
        {kDemoLibraryWordKind, 4, "Making Station", {"A bench where materials become items.", "Check it on the field to craft."}},
        {kDemoLibraryWordKind, 5, "Missions", {"Tasks that earn points and rewards.", "The menu lists those under way."}},
        {kDemoLibraryHelpKind, 0, "Walking", {"Move with the left stick or W, A, S and D.", "Turn the camera with the right stick."}},
        {kDemoLibraryHelpKind, 1, "Talking", {"Stand by someone and press decide.", "A balloon shows who has something to say."}},
        {kDemoLibraryHelpKind, 2, "Battles", {"Choose a command, a skill and a target.", "Win to earn experience and items."}},
        {kDemoLibraryHelpKind, 3, "Saving", {"Check a save point to keep your progress.", "Continue from the title screen."}},
        {kDemoLibraryHelpKind, 4, "The Phone", {"Press R1 on the field to take it out.", "Its apps open with decide."}},
        {kDemoLibraryHelpKind, 5, "Crafting", {"Bring materials to a making station.", "Choose a recipe and how many to make."}},
    };
    for (const PagedNote& note : kPagedNotes) {
        text += "<t String_No=\"" + std::to_string(TextTable::nameToId(demoLibraryNoteName(note.kind, note.entry).c_str())) +
                "\" Text=\"" + note.name + "\"/>";
        for (int page = 0; page < 2; ++page)
            text += "<t String_No=\"" +
                    std::to_string(TextTable::nameToId(demoLibraryPageTextName(note.kind, note.entry, page).c_str())) +
                    "\" Text=\"" + note.pages[page] + "\"/>";
    }
    // The parts of the story a save's slot names: every chapter's main part, its free time and
    // its intermissions, by the names the chapter texts have.
    static const std::pair<const char*, const char*> kChapterParts[] = {
        {"MAIN", ""}, {"FREE", ": Free Time"}, {"FREE1", ": Free Time"}, {"FREE2", ": Free Time"},
        {"FREE3", ": Free Time"}, {"INTERMISSION", ": Intermission"}, {"INTERMISSION1", ": Intermission"},
        {"INTERMISSION2", ": Intermission"}};
    for (int chapter = 1; chapter <= 12; ++chapter)
        for (const auto& [part, words] : kChapterParts) {
            char chapterName[64];
            std::snprintf(chapterName, sizeof chapterName, "STR_SAVELOAD_DEFINE_CHAPTER%02d_%s", chapter, part);
            const int32_t id = TextTable::nameToId(chapterName);
            if (id != -1)
                text += "<t String_No=\"" + std::to_string(id) + "\" Text=\"Chapter " + std::to_string(chapter) +
                        words + "\"/>";
        }
    // The twelve support members (characters 20 to 31): their names and full names, and the names
    // and comments of the support skills (96 to 107) that no growth skill names.
    const auto& kSupportGiven = kDemoSupportGivenNames;
    const auto& kSupportFamily = kDemoSupportFamilyNames;
    static const char* const kSupportSkillNotes[] = {"Heals the party a little.", "Raises the party's guard.",
                                                     "Strikes every foe once.",   "Speeds up the next turn."};
    static const char* const kSupportSkillNames[] = {"Mending", "Guard Up", "Sweep", "Haste"};
    char name[48];
    for (int s = 0; s < 12; ++s) {
        std::snprintf(name, sizeof name, "STR_EVENT_CHARA_NAME_%03d", 20 + s);
        text += "<t String_No=\"" + std::to_string(TextTable::nameToId(name)) + "\" Text=\"" + kSupportGiven[s] +
                "\"/>";
        std::snprintf(name, sizeof name, "STR_CHARA_NAME_%03d", 100 + s);
        text += "<t String_No=\"" + std::to_string(TextTable::nameToId(name)) + "\" Text=\"" + kSupportGiven[s] + " " +
                kSupportFamily[s % 6] + "\"/>";
        std::snprintf(name, sizeof name, "STR_ACTION_COMMENT_PT_CMN2_SKILL_%02d", s);
        text += "<t String_No=\"" + std::to_string(TextTable::nameToId(name)) + "\" Text=\"" +
                kSupportSkillNotes[s % 4] + "\"/>";
        std::snprintf(name, sizeof name, "STR_ACTION_NAME_PT_CMN2_SKILL_%02d", s);
        text += "<t String_No=\"" + std::to_string(TextTable::nameToId(name)) + "\" Text=\"" +
                kSupportSkillNames[s % 4] + "\"/>";
    }
    // The gallery's picture titles (entries 1 to 83; the first three are never shown), by kind and
    // number as the pictures are drawn.
    static const struct {
        int last;
        const char* kind;
    } kGalleryTitles[] = {{3, "Sketch"}, {30, "Character"}, {42, "Architecture"}, {47, "Item"}, {57, "Monster"},
                          {83, "Background"}};
    int first = 1;
    for (const auto& [last, kind] : kGalleryTitles) {
        for (int n = first; n <= last; ++n) {
            std::snprintf(name, sizeof name, "STR_EXTRA_IPU_%03d", n - 1);
            char title[48];
            std::snprintf(title, sizeof title, "%s %02d", kind, n - first + 1);
            text += "<t String_No=\"" + std::to_string(TextTable::nameToId(name)) + "\" Text=\"" + title + "\"/>";
        }
        first = last + 1;
    }
    // The school map's place comments, by the ids its table gives them.
    for (const auto& [id, words] : demoSchoolMapComments())
        text += "<t String_No=\"" + std::to_string(id) + "\" Text=\"" + words + "\"/>";
    // The raising app's texts, and the phone's list entries, by the names their tables and their
    // windows use.
    std::vector<std::pair<std::string, std::string>> named = demoGrowTexts();
    for (auto& entry : demoPhoneListTexts())
        named.push_back(std::move(entry));
    for (auto& entry : demoFragmentTexts())
        named.push_back(std::move(entry));
    for (auto& entry : demoBossBattleMonsterTexts())
        named.push_back(std::move(entry));
    for (auto& entry : demoPhoneAppTexts())
        named.push_back(std::move(entry));
    for (auto& entry : demoMusicTexts())
        named.push_back(std::move(entry));
    for (const auto& [name, words] : named)
        text += "<t String_No=\"" + std::to_string(TextTable::findTextId(name.c_str())) + "\" Text=\"" + words +
                "\"/>";
    text += "</root>";
    set.addTable("Text/strCombineAll.xml", TableForm::Plain, text); // the text table reads it plain
}

} // namespace demodata
