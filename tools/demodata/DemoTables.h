// The table writers of the demo set, one function per family of tables. To add tables: write a
// function that adds them to the set, declare it here and list it in tableWriters
// (DemoTables.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include <string>
#include <utility>
#include <vector>

#include "DemoDataSet.h"
#include "LayoutFromDescription.h"
#include "ambrix/env/EnvData.h"

namespace terrainfile {
struct TerrainDesc;
}

namespace texfile {
struct Texture;
}

namespace charatables {
struct CharaTableSet;
}
struct BonusRecord;

namespace demodata {

// A pane of a demo layout by its name and kind. A text box (kind 2) is sized for what it shows, a
// number ("Num_") in a short box and any other text in one wide line: a text box of no size has no
// text target, so it would draw nothing.
inline constexpr int16_t kDemoNumberBoxWidth = 128;
inline constexpr int16_t kDemoTextBoxWidth = 480;
inline constexpr int16_t kDemoTextBoxHeight = 40;
// The layout font set's fixed-pitch font (font 2) and its size in pixels: its characters advance
// 48 pixels, the cell a message window sized to its text gives each character at text scale 1.
inline constexpr uint8_t kCellFont = 2;
inline constexpr uint32_t kCellFontPixels = 80;
inline layoutfile::LayoutPaneDescription demoPane(const std::string& name, uint8_t kind) {
    if (kind != 2)
        return {name, kind, false};
    const bool number = name.rfind("Num_", 0) == 0;
    return {name, kind, false, number ? kDemoNumberBoxWidth : kDemoTextBoxWidth, kDemoTextBoxHeight};
}

// Sizes and places a pane of a layout by its name (layout units from the screen's middle, y up),
// with the drawn picture a picture pane shows; panes not named keep what they had.
inline void placeDemoPane(layoutfile::LayoutDescription& d, const std::string& name, int16_t width,
                          int16_t height, float x, float y, const char* texture = nullptr) {
    for (layoutfile::LayoutPaneDescription& pane : d.panes) {
        if (pane.name != name)
            continue;
        pane.width = width;
        pane.height = height;
        pane.x = x;
        pane.y = y;
        if (texture != nullptr && pane.kind == 1)
            pane.texture = texture;
        return;
    }
}

// A pane that animations show and hide: hidden in the file, shown from the second frame of the
// animation `in` (frames 0 to `frames`), so that playing it to its end shows the pane and rewinding
// it hides the pane again; with `out`, that animation (frames 2 x to 3 x `frames`) hides it by its
// last frame. Each pane keeps one visibility curve, so a pane takes one such pair.
inline void showPaneWith(layoutfile::LayoutDescription& d, const std::string& pane, const std::string& in,
                         uint16_t frames, const std::string& out = {}) {
    for (layoutfile::LayoutPaneDescription& p : d.panes)
        if (p.name == pane)
            p.hidden = true;
    for (layoutfile::LayoutAnimationDescription& tag : d.animationTags) {
        if (tag.name == in) {
            tag.startFrame = 0;
            tag.endFrame = frames;
            tag.panes.push_back(pane);
        } else if (!out.empty() && tag.name == out) {
            tag.startFrame = uint16_t(2 * frames);
            tag.endFrame = uint16_t(3 * frames);
            tag.panes.push_back(pane);
        }
    }
    std::vector<layoutfile::LayoutKeyDescription> keys = {{0.0f, 0.0f, layoutfile::kKeyConstant},
                                                         {1.0f, 1.0f, layoutfile::kKeyConstant}};
    if (!out.empty())
        keys.push_back({3.0f * float(frames) - 0.5f, 0.0f, layoutfile::kKeyConstant});
    d.curves.push_back({pane, layoutfile::kCurveVisibility, 0, std::move(keys)});
}

// The animations that show where a cursor stands on an entry or a row; the loop and the decide
// flash are optional.
struct CursorTags {
    std::string in;
    std::string out;
    std::string loop = {};
    std::string enter = {};
};

// The alpha a decided entry's cursor keeps while the screen it opened takes the input, and the
// lowest one a resting cursor breathes down to.
inline constexpr float kDecidedAlpha = 0.55f;
inline constexpr float kRestingAlpha = 0.8f;

// The cursor's look on an entry: panes (a highlight bar, a mark) hidden in the file, which the
// cursor's animations drive over frame ranges of their own: `in` (frames 0 to `frames`) shows them
// and fades them in, `out` (2 x to 3 x `frames`) fades them out and hides them at its last frame,
// `loop` (from 4 x `frames`, `loopFrames` long) lets them breathe while the cursor rests and
// `enter` (after the loop, `frames` long) flashes them once as the entry is decided, leaving them
// dimmed on it while the screen it opened takes the input. An animation the layout lacks is
// added. The panes take no other curve of alpha or visibility.
inline void addCursorLook(layoutfile::LayoutDescription& d, const std::vector<std::string>& panes,
                          const CursorTags& tags, uint16_t frames, uint16_t loopFrames = 0) {
    const float f = float(frames);
    const float loopStart = 4.0f * f;
    const float loopEnd = loopStart + float(loopFrames);
    const float enterStart = loopEnd + f;
    const auto drive = [&](const std::string& name, float start, float end) {
        if (name.empty())
            return;
        auto tag = std::find_if(d.animationTags.begin(), d.animationTags.end(),
                                [&](const layoutfile::LayoutAnimationDescription& t) { return t.name == name; });
        if (tag == d.animationTags.end()) {
            d.animationTags.push_back({name, 0, 0, {}});
            tag = d.animationTags.end() - 1;
        }
        tag->startFrame = uint16_t(start);
        tag->endFrame = uint16_t(end);
        for (const std::string& pane : panes)
            if (std::find(tag->panes.begin(), tag->panes.end(), pane) == tag->panes.end())
                tag->panes.push_back(pane);
    };
    drive(tags.in, 0.0f, f);
    drive(tags.out, 2.0f * f, 3.0f * f);
    drive(tags.loop, loopStart, loopEnd);
    drive(tags.enter, enterStart, enterStart + f);
    using layoutfile::kKeyConstant;
    for (layoutfile::LayoutPaneDescription& p : d.panes)
        if (std::find(panes.begin(), panes.end(), p.name) != panes.end())
            p.hidden = true;
    for (const std::string& pane : panes) {
        d.curves.push_back({pane, layoutfile::kCurveVisibility, 0,
                            {{0.0f, 0.0f, kKeyConstant},
                             {1.0f, 1.0f, kKeyConstant},
                             {3.0f * f - 0.5f, 0.0f, kKeyConstant},
                             {loopStart, 1.0f, kKeyConstant}}});
        std::vector<layoutfile::LayoutKeyDescription> alpha = {
            {0.0f, 0.25f}, {f, 1.0f, kKeyConstant}, {2.0f * f, 1.0f}, {3.0f * f, 0.0f, kKeyConstant}};
        if (loopFrames > 0)
            alpha.insert(alpha.end(),
                         {{loopStart, 1.0f}, {(loopStart + loopEnd) / 2.0f, kRestingAlpha}, {loopEnd, 1.0f}});
        alpha.insert(alpha.end(), {{enterStart, 1.0f}, {enterStart + f / 2.0f, 0.2f}, {enterStart + f, kDecidedAlpha}});
        d.curves.push_back({pane, layoutfile::kCurveAlpha, 0, std::move(alpha)});
    }
}

// Hangs a pane under an earlier one, so that hiding the parent hides it and its place is taken
// from the parent's middle.
inline void hangPane(layoutfile::LayoutDescription& d, const std::string& pane, const std::string& parent) {
    d.parents.push_back({pane, parent});
}

// A text box with a text of its own (a caption the screen never changes, or the text shown until
// the screen sets its own), placed like placeDemoPane, its lines set by `alignment`.
inline layoutfile::LayoutPaneDescription demoLabel(const std::string& name, const char16_t* text, int16_t width,
                                                   float x, float y, uint8_t alignment = 0x01) {
    layoutfile::LayoutPaneDescription pane = {name, 2, false, width, kDemoTextBoxHeight, 0x11, 1, text, x, y};
    pane.textAlignment = alignment;
    return pane;
}

void writeShaderTables(DemoDataSet& set);
void writeProjectScripts(DemoDataSet& set);
// Monsters, skills, party, fragments, layout lists, battle voices, effects, actions, dungeons, the
// school map, event shadow sets, day events, bonuses, effect packs and friends (the table writers
// of tools/tables).
void writeCoreTables(DemoDataSet& set);
// The curve-data table ("curve/curve_data.xml").
void writeCurveTables(DemoDataSet& set);
// The text table ("Text/strCombineAll.xml").
void writeTextTables(DemoDataSet& set);
// The explanations of the named items by item number, their library notes, which the item screen's
// detail, the library's item page and the craft screen's recipe detail show under the item's name.
const std::vector<std::pair<int, const char*>>& demoItemNotes();
// The goal definitions and their rewards; the first battle won grants the victory reward below.
inline constexpr int32_t kDemoFirstVictoryExp = 40;
inline constexpr int32_t kDemoFirstVictoryGrowthPoints = 1;
// The rewards' texts, by bonus (0 the item goal's, 1 the first victory's, 2 to 4 the missions'
// target goals'), and the money of bonuses 2 to 4.
inline constexpr std::array<int32_t, 5> kDemoBonusTexts{106, 107, 108, 109, 110};
inline constexpr std::array<int32_t, 3> kDemoMissionBonusMoney{300, 500, 800};
void writeGoalTables(DemoDataSet& set);
// What writeGoalTables writes: the goal table's text (before encoding) and the bonus records.
std::string demoGoalTableText();
std::vector<BonusRecord> demoBonusRecords();
// The event process data and the opener event's script and messages in every language.
void writeEventTables(DemoDataSet& set);
// The events the opener's follow-up marks as run: the support members' unlocks, the phone's and
// the school map's story events.
std::vector<uint32_t> demoFollowUpMarkedEvents();
// The effect package list and its resident packages ("effect/eff_pack_list.xml", RES:effect/).
void writeEffectPackages(DemoDataSet& set);
// The post-effect pack with its base package (RES:PostEffect/pe_pack.ambrix.gz).
void writePostEffectPack(DemoDataSet& set);
// The camera-shake patterns ("cameraQuake/camera_quake_data.xml").
void writeCameraQuakeTables(DemoDataSet& set);
// The menus' screen-effect scripts (Saves/ez_eff_player/).
void writeScreenEffectScripts(DemoDataSet& set);
// The path data of the demo field maps (RES:Field/<folder>/<folder>.g1pf).
void writeFieldPathData(DemoDataSet& set);
// The occluder of demo field map 0 (RES:Field/<folder>/<folder>_le.voq).
void writeFieldOccluders(DemoDataSet& set);
// The main scene containers of the demo field maps with their floors (RES:Field/<folder>/
// <folder>.ambrix.gz).
void writeFieldScenes(DemoDataSet& set);
// The demo maps' ground before it is written: map 0's blend-map terrain, or the cover terrain of
// map 1 and the battle stage.
terrainfile::TerrainDesc demoGroundTerrainDesc(bool cover);
// The blend map of map 0's blend-map terrain, its texture set 2: one level, clamped at its edges,
// red the dirt's weight, spanning the floor by its material's placement.
texfile::Texture demoBlendMap();
// How far a point of maps 0 and 1 (field units) lies from the nearest bank of their stream and
// brook: negative in the water.
float demoWaterBankDistance(float x, float z);
// The control points (x, y, z, width) of each river of maps 0 and 1, as their scenes store them.
std::vector<std::vector<std::array<float, 4>>> demoRiverPoints();
// Whether the navigation floor of map 0 or 1 keeps the 2 m square whose middle is (x, z): a dry
// square, or one on the map's ford over the water.
bool demoMapSquareIsWalkable(int32_t map, float x, float z);
// The side of a ford's stepping stone (field units) and the places (x, z) of the stones that mark
// the ford of map 0 or 1 over the water: rows down the ford from bank to bank, side by side from
// one of its edges to the other.
inline constexpr float kDemoFordStoneSide = 100.0f;
// The ford's half width (field units) either side of its line: the floor lets a walk cross the
// water there, and the stones cover it.
inline constexpr float kDemoFordHalfWidth = 200.0f;
std::vector<std::array<float, 2>> demoFordStonePlaces(int32_t map);
// The box (field units about map 1's entry point, x either side and z ahead) whose entering
// starts the ending: across the way ahead to the map's two lanterns (15 m either side, 25 m
// ahead), as wide as they stand apart, so a walk that bends on the way still meets it. It ends
// short of the stream, whose near bank crosses the way at 12.5 m, so the player it stops stands
// on the grass with the ford's stones ahead, not out on them.
inline constexpr int32_t kDemoEndingNear = 1100;
inline constexpr int32_t kDemoEndingFar = 1200;
inline constexpr int32_t kDemoEndingSide = 1500;
// The environment containers of the demo field maps, twenty preset records each (RES:Field/<folder>/
// <folder>_Env.ambrix.gz).
void writeFieldEnvironments(DemoDataSet& set);
// The demo environment preset of a weather and time of day.
ambrix::EnvData demoEnvironmentPreset(int32_t weather, int32_t time);
// The fifteen character tables ("chara/...").
void writeCharaTables(DemoDataSet& set);
// The same tables, built into a table set (false when the stand's tags are missing).
bool buildCharaTables(charatables::CharaTableSet& tables);
// The demo character's model set (RES:Chara000/chara000.ambrix.gz) and its motions (motion set
// 0: an idle, motion 0, and a walk, motion 11).
void writeDemoModels(DemoDataSet& set);
// The shader-table rows the demo models draw with: the characters' toon shader and the placed
// objects' physically based map shader.
inline constexpr const char* kCharacterShader = "CharaToon";
inline constexpr const char* kMapObjectShader = "PBB-Map-demo";
// The model file of the set (the demo body: a skinned box on two skeletons with a cape, its mesh
// drawn with the shader row) and the motion files inside the idle's and the walk's containers.
std::vector<uint8_t> demoCharacterModel(const std::string& shader);
// The demo figure's weapon nodes: the sword of weapon 0 and the staff of weapon 1.
inline constexpr const char* kDemoSwordNode = "WPN_Sword";
inline constexpr const char* kDemoStaffNode = "WPN_Staff";
// The object-id table of the figure's model set ("chara000_nodes.bin"): with its header, the name
// of each weapon node by its node id.
std::vector<uint8_t> demoCharacterNodeNames();
// The figure's texture atlas (skin, hair, clothes, the weapons' metal and wood): the player's, in
// the model set, or the one every other character on the figure draws with, the file
// "Chara000/<kDemoOtherFigureTexture>.g1t" that their character rows name as LoadTexture.
std::vector<uint8_t> demoFigureTexture(bool player);
inline constexpr const char* kDemoOtherFigureTexture = "chara000_other";
// The costumes of the costume screen's first character (the player) that have a model of their
// own besides the uniform, each drawn in clothes of its kind: the base model and the texture file
// "Chara000/<texture>.g1t" beside the figure's. The character table names the texture for the
// model (as the LoadTexture of the model's filler character row, or as the base's
// defaultTexture past the rows).
struct DemoCostumeLook {
    int model;
    const char* texture;
};
inline constexpr DemoCostumeLook kDemoCostumeLooks[] = {
    {573, "chara000_gym_wear"},       {611, "chara000_swimwear"},   {657, "chara000_festival_robe"},
    {655, "chara000_winter_coat"},    {603, "chara000_formal_wear"}, {609, "chara000_casual_clothes"},
    {605, "chara000_swimwear"},       {607, "chara000_festival_robe"}, {613, "chara000_winter_coat"},
    {615, "chara000_pajamas"},        {617, "chara000_formal_wear"},
};
// The sky plane's colour and haze textures (RGBA, kDemoSkyWidth x kDemoSkyHeight, the zenith in
// the first row, the horizon at 80 % of the way down).
inline constexpr uint32_t kDemoSkyWidth = 4;
inline constexpr uint32_t kDemoSkyHeight = 64;
void demoSkyTexels(std::vector<uint8_t>& colour, std::vector<uint8_t>& haze);

// The texture of a costume look by its file name; empty for a name that is none of them.
std::vector<uint8_t> demoCostumeTexture(const std::string& texture);
std::vector<uint8_t> demoIdleMotion();
// The placed objects' models of the demo field (DemoFieldModels.cpp): the lantern, the tower and a
// ford's stepping stone; and the costume screen's stand (a character of its own, DRESSROOM_STAND).
std::vector<uint8_t> demoLanternModel();
std::vector<uint8_t> demoTowerModel();
std::vector<uint8_t> demoFordStoneModel();
std::vector<uint8_t> demoStandModel();
// The stand's stone texture, in its model set beside it.
std::vector<uint8_t> demoStandTexture();
// The lantern's, the tower's and the stepping stones' stage textures in the maps' shared texture
// set.
inline constexpr int kLanternTexture = 0;
inline constexpr int kTowerTexture = 1;
inline constexpr int kFordStoneTexture = 2;
// The stand's model set (RES:Chara900/chara900.ambrix.gz).
inline constexpr const char* kDemoStandFolder = "Chara900";
inline constexpr const char* kDemoStandModel = "chara900";
// The field's item box (a chest), save point (a stone under a crystal), map door (a door in its
// frame) and making station (a workbench with a pot), each a character model of its own with its
// texture atlas in its model set (RES:Chara901/chara901.ambrix.gz for the chest, Chara902 for
// the stone, Chara903 for the door, Chara904 for the station).
// The first names of the fifteen characters (the costume screen's texts; the party's three
// first, whose names the growth screen shows as pictures).
inline constexpr const char* kDemoCharacterNames[15] = {"Aoi",  "Ren", "Mika", "Sora", "Kei",  "Nana", "Yuu", "Hana",
                                                        "Taro", "Emi", "Jun",  "Rio",  "Saki", "Toma", "Mei"};
// The first names of the twelve support members (characters 20 to 31), and their family names
// by member number modulo 6 (the texts' full names).
inline constexpr const char* kDemoSupportGivenNames[12] = {"Haru", "Kaito", "Yuna", "Shin", "Airi", "Daichi",
                                                           "Noa",  "Riku",  "Mio",  "Sena", "Kota", "Yui"};
inline constexpr const char* kDemoSupportFamilyNames[6] = {"Mori", "Ishida", "Kawa", "Ono", "Hoshi", "Tani"};
enum class DemoFieldThing { ItemBox, SavePoint, Door, MakingStation, FieldEnemy, Phone };
std::vector<uint8_t> demoItemBoxModel();
// The chest's opening, its motion 0 (the motion the item box's reaction plays on the box): the
// lid turns back on its hinge (bone 1, at the body's top edge kDemoItemBoxHingeDepth behind the
// middle) by kDemoItemBoxLidOpenAngle radians about x in kDemoItemBoxOpenSeconds and stays open.
// It is motion set kDemoItemBoxMotionSet's, which no other base uses.
std::vector<uint8_t> demoItemBoxOpenMotion();
inline constexpr float kDemoItemBoxHingeHeight = 32.0f;
inline constexpr float kDemoItemBoxHingeDepth = 24.0f;
inline constexpr float kDemoItemBoxLidOpenAngle = 1.9f;
// The reaction takes the box away about six frames after it starts the opening.
inline constexpr float kDemoItemBoxOpenSeconds = 0.1f;
inline constexpr int kDemoItemBoxMotionSet = 37;
std::vector<uint8_t> demoSavePointModel();
std::vector<uint8_t> demoDoorModel();
std::vector<uint8_t> demoMakingStationModel();
// The phone the player holds while the phone's screens come and go, in RES:Chara906/chara906.ambrix.gz.
std::vector<uint8_t> demoPhoneModel();
// The field's visible enemies' model (a horned shade), in RES:Chara905/chara905.ambrix.gz.
std::vector<uint8_t> demoFieldEnemyModel();
std::vector<uint8_t> demoFieldObjectTexture(DemoFieldThing thing);
inline constexpr const char* kDemoItemBoxFolder = "Chara901";
inline constexpr const char* kDemoItemBoxModel = "chara901";
inline constexpr const char* kDemoSavePointFolder = "Chara902";
inline constexpr const char* kDemoSavePointModel = "chara902";
inline constexpr const char* kDemoDoorFolder = "Chara903";
inline constexpr const char* kDemoDoorModel = "chara903";
inline constexpr const char* kDemoMakingStationFolder = "Chara904";
inline constexpr const char* kDemoMakingStationModel = "chara904";
inline constexpr const char* kDemoFieldEnemyFolder = "Chara905";
inline constexpr const char* kDemoFieldEnemyModel = "chara905";
inline constexpr const char* kDemoPhoneFolder = "Chara906";
inline constexpr const char* kDemoPhoneModel = "chara906";
// The phone's two characters: the bare phone and the phone in its case (once the case is given).
inline constexpr const char* kDemoPhoneChara = "CHARA_ITEM_PHONE_A";
inline constexpr const char* kDemoCasedPhoneChara = "CHARA_ITEM_PHONECASE_00";
// The figure's walk (motion 11) and run (motion 21): a cycle of the body's sway about y to each
// side (its turning points a quarter and three quarters of the way) and its bob (the walk's top
// half way, the run's on each of its two steps), in seconds, radians and field units.
inline constexpr float kDemoWalkSeconds = 1.0f;
inline constexpr float kDemoWalkSway = 0.15f;
inline constexpr float kDemoWalkBob = 3.0f;
inline constexpr float kDemoRunSeconds = 0.6f;
inline constexpr float kDemoRunSway = 0.2f;
inline constexpr float kDemoRunBob = 4.0f;
std::vector<uint8_t> demoWalkMotion();
std::vector<uint8_t> demoRunMotion();
// The demo monster's model set (RES:Chara100/chara100.ambrix.gz): a beast on three bones.
void writeDemoBattleModels(DemoDataSet& set);
std::vector<uint8_t> demoMonsterModel(const std::string& shader);
// The beast's texture atlas (hide, legs and tail, horns, snout), in its model set beside it.
std::vector<uint8_t> demoMonsterTexture();
// The monsters' character rows: the encounter tables' monster characters (100 + the monster
// number) draw the beast, on a motion set of their own (which holds no files yet).
inline constexpr int kMonsterMotionSet = 42;
// The height of the demo figure's chest bone (bone 1) over its root, in field units: the demo
// motions are keyed on that skeleton, so it is their motion sets' skeleton base.
inline constexpr float kDemoFigureChestHeight = 80.0f;
// The battle monsters' characters (100 + the monster id): the six demo monsters, the demo boss
// (monster 26) and the two encounter monsters.
inline bool isDemoMonsterChara(int charaId) {
    return (charaId >= 100 && charaId <= 105) || charaId == 126 || charaId == 160 || charaId == 164;
}
// The field sound maps ("FieldMap/semap/FMSound.xml", "FMSoundLine.xml", "FMSoundTime.xml").
void writeFieldSoundMaps(DemoDataSet& set);
void writeFieldOverrideEnvironment(DemoDataSet& set);
// The free-time tables: the free-space files beside channel.xml, the talk topics, the story
// summary and the jukebox tracks.
void writeFreeTimeTables(DemoDataSet& set);
// The field data tables: map controls, simple events, visual effects, NPC costume parts and the
// NPC cache ("FieldMap/...").
void writeFieldDataTables(DemoDataSet& set);
// Voice series 0 and 1 with their lists (RES:Sound/Voice/).
void writeVoiceSeries(DemoDataSet& set);
// The effect table's three start-up wave banks, loose under Sound/SE/.
void writeSoundEffectBanks(DemoDataSet& set);
// The title music, a looping VOVS stream, loose under Sound/BGM/.
void writeTitleMusic(DemoDataSet& set);
// The battle music, the victory fanfare, the field's music and the second map's ambience, VOVS
// streams loose under Sound/BGM/ and Sound/SE/env/.
void writeRunMusic(DemoDataSet& set);
// Where the field's music lies: the music table's "fm_school01" (music 45), which the demo maps'
// rows name for every time of day.
inline constexpr const char* kDemoFieldMusicPath = "Data/x64/Sound/BGM/fm_school01.vvs";
// Encodes interleaved stereo samples as a VOVS stream (looping from loopStart, in frames) and adds
// it loose at path; false, with the set failed, when the encoder refuses them.
bool writeStereoVovs(DemoDataSet& set, const std::string& path, const std::vector<int16_t>& samples,
                     uint32_t sampleRate, float quality, uint32_t loopStart);
// The effect table's streamed-effect set (a WAV and a VOVS stream), loose under Sound/SE/.
void writeStreamedEffects(DemoDataSet& set);
// The battle's skill effect files: the common test file the skills fall back on and the macros
// of the battle start and end ("event/skill/").
void writeBattleSkillFiles(DemoDataSet& set);
// Texture files: the boot's pictures, the character shader textures and the console font.
void writeDemoTextures(DemoDataSet& set);
// The layout font set in every language's layout folder.
void writeDemoFontsets(DemoDataSet& set);
// The UI bitmap fonts' textures under "Font/" (tools/uifont).
void writeDemoUiFonts(DemoDataSet& set);
// The layout files of the landed screens in every language's layout folder, and the descriptions
// they are written from (by layout name).
void writeDemoLayouts(DemoDataSet& set);
// The common sprite sheet and the "External/" sheets in every language's layout folder.
void writeDemoSpriteSheets(DemoDataSet& set);
// A sprite sheet of drawn pictures by name: each name's own picture where it has one (see
// DemoArt.h), else the window panel (one block that every panel entry shares) or, for an icon
// sheet, an icon of kDrawnIconSide with a shape of its own. Empty, with the reason, on failure.
enum class DrawnSheet { Panels, Icons };
inline constexpr uint32_t kDrawnIconSide = 32;
std::vector<uint8_t> drawnSheet(const std::vector<std::string>& names, DrawnSheet kind, std::string* error);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& demoLayoutDescriptions();
// The support equipment screen's layout files and "External/" sheets in every language's layout
// folder, the descriptions they are written from and the pictures of each sheet (by sheet name).
void writeSupportEquipLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& supportEquipLayoutDescriptions();
std::vector<std::pair<std::string, std::vector<std::string>>> supportEquipSheets();
// Writes layout files (each with its own placeholder sheet) and "External/" sheets into every
// language's layout folder.
void writeScreenLayouts(DemoDataSet& set, const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& layouts,
                        const std::vector<std::pair<std::string, std::vector<std::string>>>& sheets);
// The tab bar "99_cmn_listchange" the list screens share, each showing its own group of tabs.
layoutfile::LayoutDescription listChangeLayout();
// The craft screen's layouts (detail, list row and area, making background) and its sheets; the
// category tab shares "99_cmn_listchange" with the support equipment screen.
void writeCraftLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& craftLayoutDescriptions();
// The extras phone's movie list ("23_moviechannel").
layoutfile::LayoutDescription movieChannelLayout();
// The fragment reinforcement screen's layouts (detail panel, list row and area) and the
// descriptions they are written from; the tab bar shares "99_cmn_listchange".
void writeReinforceLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& reinforceLayoutDescriptions();
// The costume screen's layouts (title and arrows, background, list row and area) and the
// descriptions they are written from.
void writeCostumeLayouts(DemoDataSet& set);
// The school map screen's layouts (the area list, the place windows and the marker templates) and
// the descriptions they are written from.
void writeSchoolMapLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& schoolMapLayoutDescriptions();
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& costumeLayoutDescriptions();
// The head-up layouts of the battle and the field and the portrait balloon window, and the
// descriptions they are written from.
void writeHudLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& hudLayoutDescriptions();
// The options screen's layout "24_config" and the description it is written from.
void writeOptionLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& optionLayoutDescriptions();
// The save menu's window, list frame and row ("25_saveload", "25_saveload_SL", "25_saveload_VL").
void writeSaveMenuLayouts(DemoDataSet& set);
// The main menu's layouts and the descriptions they are written from.
void writeMainMenuLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& mainMenuLayoutDescriptions();
// The growth screen's layouts and the descriptions they are written from.
void writeGrowthLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& growthLayoutDescriptions();
std::vector<std::pair<std::string, std::vector<std::string>>> craftSheets();
// The library screen's layouts (shared screen, top-menu and entry-list rows and areas) and its
// sheet.
void writeLibraryLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& libraryLayoutDescriptions();
std::vector<std::pair<std::string, std::vector<std::string>>> librarySheets();
// The free-time movie list's layout and its sheet of page pictures.
void writeMovieChannelLayouts(DemoDataSet& set);
// The item screen's layouts and the descriptions they are written from, the item information
// panel's UI scene (and its styles) and a saved game holding items of every tab.
void writeItemScreenData(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& itemScreenLayoutDescriptions();
std::string itemInfoScene();
std::string itemInfoSceneStyles();
// The fragment screen's layouts and the descriptions they are written from; the fragments the
// menu's demo save holds (into the fragment save section).
void writeFragmentLayouts(DemoDataSet& set);
const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& fragmentLayoutDescriptions();
void setDemoSaveFragments();
// The shader files the shader table names.
void writeDemoShaderFiles(DemoDataSet& set);
// The stand-alone program files under ShaderOriginal/ and the compiled programs they carry
// {file name, program name}.
inline constexpr size_t kDemoStandAloneProgramCount = 6;
extern const std::pair<const char*, const char*> kDemoStandAlonePrograms[kDemoStandAloneProgramCount];
// A texture-slot entry of a demo shader file: its two usage codes, register, value slot and name.
struct DemoTextureSlot {
    int16_t firstCode;
    int16_t secondCode;
    int16_t slot;
    int16_t valueSlot;
    const char* name;
};
// What the draws of a demo shader file feed its vertex program: the position, nothing (the vertex
// id alone), the effect vertex (position, two colours, texture coordinates), the picture vertex
// (position, colour, texture coordinates) or the layout packet vertex (position, three texture
// coordinate pairs, colour and the instance index as a blend weight), the river's grid vertex
// beside its segment record (the river's draw declaration), the cloud puff's quad vertex, the
// position with the bone indices and weights of a skinned character mesh (with or without its
// texture coordinates), a placed mesh's position and texture coordinates, or a mesh's position and
// normal, with or without its bone indices.
enum class DemoVertexInputs {
    Position,
    PositionTexture,
    PositionBones,
    PositionTextureBones,
    PositionNormal,
    PositionNormalBones,
    VertexId,
    EffectVertex,
    PositionColourTexture,
    LayoutVertex,
    RiverVertex,
    CloudParticleVertex,
    GrassVertex,
    StarVertex
};
// A parameter of a general shader's file (its defaults section, which a general shader makes its
// own rows from): name, the stages that read it (bit n for stage n: vertex, pixel, hull, domain,
// geometry, compute), type code, elements (0 for a single value) and start value (empty: none).
struct DemoParameterRow {
    const char* name;
    uint8_t stages;
    int8_t type;
    uint16_t elementCount;
    std::vector<float> value;
};
// A demo shader file that carries compiled programs: the vertex and pixel programs of its passes
// or its compute program (null for a stage it has none of), what its vertex program reads, its
// texture-slot block, for a general shader's file the parameters of its defaults section, and
// the geometry program its passes run between the vertex and pixel programs (null: none).
struct DemoShaderPrograms {
    const char* vertex;
    const char* pixel;
    const char* compute;
    DemoVertexInputs inputs;
    std::vector<DemoTextureSlot> slots;
    std::vector<DemoParameterRow> parameters = {};
    const char* geometry = nullptr;
};
// The depth shaders: the alpha-tested variant's programs (the plain variant's pixel program is
// kDemoWriteDepthPlainPixel).
inline const DemoShaderPrograms kDemoWriteDepthShader = {"demo_write_depth_vertex",
                                                         "demo_write_depth_alpha_pixel",
                                                         nullptr,
                                                         DemoVertexInputs::Position,
                                                         {{1, 0, 0, 0, "sDiffuse"}}};
// Bits of the shader state manager's general rows 31 to 33 ("vS2VZ", "vSMDF", "vSMOf"): the
// cascade lookup a file receiving the cascaded shadows reads.
inline constexpr uint64_t kDemoCascadeLookupRows = (uint64_t(1) << 31) | (uint64_t(1) << 32) | (uint64_t(1) << 33);
// The characters' shadow-map shader: the depth programs with the vertex placed by its bones, its
// texture coordinates taken for the alpha test. The row's reflective-shadow-map variant is the characters' reflective-shadow-map shader, which the
// light propagation's pass draws in its place. The shadow-map shaders' alpha-tested pixel program
// keeps a fixed threshold: their class writes no "atest" row.
inline constexpr const char* kCharacterShadowMapShader = "ShadowMapChara";
inline const DemoShaderPrograms kDemoShadowMapCharaShader = {"demo_write_depth_skinned_vertex",
                                                             "demo_shadow_map_alpha_pixel",
                                                             nullptr,
                                                             DemoVertexInputs::PositionTextureBones,
                                                             {{1, 0, 0, 0, "sDiffuse"}}};
// The placed objects' shadow-map shader: the depth programs with the vertex placed by the draw's
// block, as the objects' material places it, its texture coordinates taken for the alpha test. The
// row's reflective-shadow-map variant is the placed objects' reflective-shadow-map shader, which
// the light propagation's pass draws in its place.
inline constexpr const char* kMapObjectShadowMapShader = "ShadowMapObject";
inline const DemoShaderPrograms kDemoShadowMapObjectShader = {"demo_write_depth_textured_vertex",
                                                              "demo_shadow_map_alpha_pixel",
                                                              nullptr,
                                                              DemoVertexInputs::PositionTexture,
                                                              {{1, 0, 0, 0, "sDiffuse"}}};
// The shadow-map rows of casters whose textures have no cut-outs (the block models: every texel of
// their atlases and of the placed objects' grained textures is opaque): the characters' and the
// placed objects' vertex programs, but both parameter sets draw with the plain pixel program. A
// shadow-map shader with a mapper attached always asks for the alpha-tested set; for these casters
// its test would never discard, and a program that may discard keeps the device from testing
// depth before it runs the program, besides the texture read it spends on every texel. (A model
// file keeps 16 bytes of a mesh entry's name.)
inline constexpr const char* kCharacterSolidShadowMapShader = "ShadowSolidChara";
inline constexpr const char* kMapObjectSolidShadowMapShader = "ShadowSolidObj";
// The reflective-shadow-map shaders of the placed objects and of the characters (placed by their
// bones): the flux, the light-facing normal and the presence into the map's three colour targets,
// the material's diffuse texture at t0 where it binds one, sampled at the vertex's texture
// coordinates.
inline constexpr const char* kMapObjectRsmShader = "RsmObject";
inline const DemoShaderPrograms kDemoRsmObjectShader = {
    "demo_rsm_vertex", "demo_rsm_pixel", nullptr, DemoVertexInputs::PositionTexture, {{1, 0, 0, 0, "sDiffuse"}}};
inline constexpr const char* kCharacterRsmShader = "RsmChara";
inline const DemoShaderPrograms kDemoRsmCharaShader = {"demo_rsm_skinned_vertex",
                                                       "demo_rsm_pixel",
                                                       nullptr,
                                                       DemoVertexInputs::PositionTextureBones,
                                                       {{1, 0, 0, 0, "sDiffuse"}}};
// The pixel program of the depth shaders' plain variant, which samples nothing.
inline constexpr const char* kDemoWriteDepthPlainPixel = "demo_write_depth_pixel";
inline const DemoShaderPrograms kDemoNoiseShader = {"demo_noise_vertex",
                                                    "demo_noise_pixel",
                                                    nullptr,
                                                    DemoVertexInputs::Position,
                                                    {{128, 0, 0, 8, "sPermutation"}}};
inline const DemoShaderPrograms kDemoClusterLightCullingShader = {
    nullptr, nullptr, "demo_cluster_light_culling", DemoVertexInputs::Position, {}};
inline const DemoShaderPrograms kDemoLightInjectionShader = {
    "demo_lpv_inject_vertex",
    "demo_lpv_inject_pixel",
    nullptr,
    DemoVertexInputs::VertexId,
    {{128, 0, 0, 8, "sRsmFlux"}, {129, 0, 1, 8, "sRsmNormal"}, {130, 0, 2, 8, "sRsmDepth"}},
    {},
    "demo_lpv_inject_geometry"};
inline const DemoShaderPrograms kDemoLightPropagationShader = {
    nullptr,
    nullptr,
    "demo_lpv_propagate",
    DemoVertexInputs::Position,
    {{128, 0, 0, 8, "sSrcR"},
     {129, 0, 1, 8, "sSrcG"},
     {130, 0, 2, 8, "sSrcB"},
     {131, 0, 3, 8, "sAccum"},
     {134, 0, 4, 8, "sHistory"}}};
// Outline.g1s (the characters' toon meshes, placed by their bones) and OutlineC.g1s (the physically
// based meshes, placed by the draw's block). Both files' defaults give the outline its width
// ("vOLAParams" x, the scale of the environment's intensity in clip space; the class's own default
// is 0, no outline): at the demo environment's far intensity a line of two or three pixels in a
// 1280 x 720 frame.
inline const std::vector<DemoParameterRow> kDemoOutlineDefaults = {
    {"vOLAParams", 0x01, 2, 0, {0.06f, 350.0f}}};
inline const DemoShaderPrograms kDemoOutlineShader = {
    "demo_outline_vertex", "demo_outline_pixel", nullptr, DemoVertexInputs::PositionNormalBones, {},
    kDemoOutlineDefaults};
inline const DemoShaderPrograms kDemoOutlineCShader = {
    "demo_outline_c_vertex", "demo_outline_pixel", nullptr, DemoVertexInputs::PositionNormal, {},
    kDemoOutlineDefaults};
inline const DemoShaderPrograms kDemoGBufferEditShader = {
    "demo_gbuffer_edit_vertex",
    "demo_gbuffer_edit_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{8, 0, 0, 8, "sDepth"}, {128, 0, 1, 8, "sGBuffer0"}}};
// The clustered decals: a full-screen quad; the depth, then the first decal group's four textures
// in a row. The group's code names its first register and the shader binds the group from there
// on, so the three after it carry no code of their own.
inline const DemoShaderPrograms kDemoDeferredDecalShader = {"demo_deferred_decal_vertex",
                                                            "demo_deferred_decal_pixel",
                                                            nullptr,
                                                            DemoVertexInputs::VertexId,
                                                            {{8, 0, 0, 8, "sDepth"},
                                                             {134, 0, 4, 8, "sDecal0"},
                                                             {0, 0, 5, 8, "sDecal1"},
                                                             {0, 0, 6, 8, "sDecal2"},
                                                             {0, 0, 7, 8, "sDecal3"}}};
inline const DemoShaderPrograms kDemoVoxelizeShader = {
    "demo_voxelize_vertex", "demo_voxelize_pixel", nullptr, DemoVertexInputs::Position, {}};
// The reflection's ray march; its chain passes' program the file adds.
inline constexpr const char* kDemoLocalReflectionChainProgram = "demo_local_reflection_chain";
inline const DemoShaderPrograms kDemoLocalReflectionShader = {
    "demo_local_reflection_vertex",
    "demo_local_reflection_pixel",
    nullptr,
    DemoVertexInputs::VertexId,
    {{128, 0, 0, 8, "sDepth"}, {129, 0, 1, 8, "sColor"}, {130, 0, 2, 8, "sGBuffer2"}}};
inline const DemoShaderPrograms kDemoSkyPlaneShader = {"demo_sky_plane_vertex",
                                                       "demo_sky_plane_pixel",
                                                       nullptr,
                                                       DemoVertexInputs::Position,
                                                       {{1, 0, 0, 0, "sSky0"}, {2, 0, 1, 1, "sSky1"}}};
inline const DemoShaderPrograms kDemoStarShader = {
    "demo_star_vertex", "demo_star_pixel", nullptr, DemoVertexInputs::StarVertex, {{128, 0, 0, 8, "sStar"}}};
inline const DemoShaderPrograms kDemoCloudPlaneShader = {
    "demo_cloud_plane_vertex",
    "demo_cloud_plane_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{128, 0, 0, 8, "sCloudHeight"}, {129, 0, 1, 8, "sCloudNoise"}}};
inline const DemoShaderPrograms kDemoCloudHeightShader = {"demo_cloud_height_vertex",
                                                          "demo_cloud_height_pixel",
                                                          nullptr,
                                                          DemoVertexInputs::Position,
                                                          {{64, 0, 0, 8, "sNoise"}}};
inline const DemoShaderPrograms kDemoCloudParticleShader = {"demo_cloud_particle_vertex",
                                                            "demo_cloud_particle_pixel",
                                                            nullptr,
                                                            DemoVertexInputs::CloudParticleVertex,
                                                            {{3, 0, 0, 8, "sPiece"}}};
// demo_grass.g1s and demo_grass_gb.g1s: the grass scene's blade vertices.
inline const DemoShaderPrograms kDemoGrassShader = {
    "demo_grass_vertex", "demo_grass_pixel", nullptr, DemoVertexInputs::GrassVertex, {{1, 0, 0, 0, "sStage0"}}};
inline const DemoShaderPrograms kDemoGrassGBufferShader = {"demo_grass_vertex",
                                                           "demo_grass_gbuffer_pixel",
                                                           nullptr,
                                                           DemoVertexInputs::GrassVertex,
                                                           {{1, 0, 0, 0, "sStage0"}}};
// The physically based material files (the character's, the skin's and the map's): each file's
// programs declare the rows of its accessories; the map's pixel program writes the G-buffer.
inline const DemoShaderPrograms kDemoPhysicallyBasedCharacterShader = {
    "demo_pb_character_vertex",
    "demo_pb_character_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{1, 0, 0, 0, "sStage0"},
     {26, 0, 1, 8, "AmbientSpecularMap"},
     {27, 0, 2, 8, "MultiAmbientSpecularMap"},
     {16, 0, 3, 8, "sRampTexture"}}};
inline const DemoShaderPrograms kDemoPhysicallyBasedSkinShader = {
    "demo_pb_skin_vertex",
    "demo_pb_skin_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{1, 0, 0, 0, "sStage0"}, {26, 0, 1, 8, "AmbientSpecularMap"}, {27, 0, 2, 8, "MultiAmbientSpecularMap"}}};
inline const DemoShaderPrograms kDemoPhysicallyBasedMapShader = {
    "demo_pb_map_vertex",
    "demo_pb_map_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{1, 0, 0, 0, "sStage0"}, {26, 0, 1, 8, "AmbientSpecularMap"}, {27, 0, 2, 8, "MultiAmbientSpecularMap"}}};
// The four deferred lighting files: the shadow cascades in slots 0 to 3 (the shader's light
// configuration places them there, the block only names them), the ambient maps after the inputs,
// the indirect light (the sixth input, kind 133) at slot 12 and the frame's occlusion (the seventh,
// kind 134) at slot 13.
inline const DemoShaderPrograms kDemoDeferredShadingShader = {"demo_deferred_shading_vertex",
                                                              "demo_deferred_shading_pixel",
                                                              nullptr,
                                                              DemoVertexInputs::VertexId,
                                                              {{0, 0, 0, 8, "sShadow"},
                                                               {0, 0, 1, 8, "sShadow2"},
                                                               {0, 0, 2, 8, "sShadow3"},
                                                               {0, 0, 3, 8, "sShadow4"},
                                                               {26, 0, 9, 8, "AmbientSpecularMap"},
                                                               {27, 0, 10, 8, "MultiAmbientSpecularMap"},
                                                               {8, 0, 4, 8, "sDepth"},
                                                               {128, 0, 5, 8, "sGBuffer0"},
                                                               {129, 0, 6, 8, "sGBuffer1"},
                                                               {130, 0, 7, 8, "sGBuffer2"},
                                                               {131, 0, 8, 8, "sGBuffer3"},
                                                               {133, 0, 12, 8, "sIndirect"},
                                                               {134, 0, 13, 8, "sOcclusion"}}};
// The characters' two lighting files: the lighting programs through the toon ramp, whose texture
// (usage kind 16) the indexed ramp accessory binds after the ambient maps.
inline const DemoShaderPrograms kDemoDeferredCharacterShadingShader = {
    "demo_deferred_shading_character_vertex",
    "demo_deferred_shading_character_pixel",
    nullptr,
    DemoVertexInputs::VertexId,
    {{0, 0, 0, 8, "sShadow"},
     {0, 0, 1, 8, "sShadow2"},
     {0, 0, 2, 8, "sShadow3"},
     {0, 0, 3, 8, "sShadow4"},
     {26, 0, 9, 8, "AmbientSpecularMap"},
     {27, 0, 10, 8, "MultiAmbientSpecularMap"},
     {8, 0, 4, 8, "sDepth"},
     {128, 0, 5, 8, "sGBuffer0"},
     {129, 0, 6, 8, "sGBuffer1"},
     {130, 0, 7, 8, "sGBuffer2"},
     {131, 0, 8, 8, "sGBuffer3"},
     {16, 0, 11, 8, "sRampTexture"},
     {133, 0, 12, 8, "sIndirect"},
     {134, 0, 13, 8, "sOcclusion"}}};
// The river's lighting file: the lighting programs with the scene copy its refraction accessory
// binds (usage kind 34) after the ambient maps.
inline const DemoShaderPrograms kDemoDeferredShadingRefractionShader = {
    "demo_deferred_shading_refraction_vertex",
    "demo_deferred_shading_refraction_pixel",
    nullptr,
    DemoVertexInputs::VertexId,
    {{0, 0, 0, 8, "sShadow"},
     {0, 0, 1, 8, "sShadow2"},
     {0, 0, 2, 8, "sShadow3"},
     {0, 0, 3, 8, "sShadow4"},
     {26, 0, 9, 8, "AmbientSpecularMap"},
     {27, 0, 10, 8, "MultiAmbientSpecularMap"},
     {8, 0, 4, 8, "sDepth"},
     {128, 0, 5, 8, "sGBuffer0"},
     {129, 0, 6, 8, "sGBuffer1"},
     {130, 0, 7, 8, "sGBuffer2"},
     {131, 0, 8, 8, "sGBuffer3"},
     {34, 0, 11, 8, "sScene"},
     {133, 0, 12, 8, "sIndirect"},
     {134, 0, 13, 8, "sOcclusion"}}};
inline const DemoShaderPrograms kDemoMergeReflectionShader = {
    "demo_merge_reflection_vertex",
    "demo_merge_reflection_pixel",
    nullptr,
    DemoVertexInputs::VertexId,
    {{17, 0, 0, 8, "sReflection"}, {8, 0, 4, 8, "sDepth"}, {129, 0, 6, 8, "sGBuffer1"}, {130, 0, 7, 8, "sGBuffer2"}}};
inline const DemoShaderPrograms kDemoWriteIndirectShader = {"demo_write_indirect_vertex",
                                                            "demo_write_indirect_pixel",
                                                            nullptr,
                                                            DemoVertexInputs::VertexId,
                                                            {{8, 0, 0, 8, "sDepth"},
                                                             {128, 0, 1, 8, "sNormal"},
                                                             {129, 0, 2, 8, "sColor"},
                                                             {130, 0, 3, 8, "sGBuffer2"},
                                                             {40, 0, 4, 8, "sLPV"},
                                                             {26, 0, 5, 8, "AmbientSpecularMap"}}};
inline const DemoShaderPrograms kDemoStreamWaterShader = {
    "demo_stream_water_vertex",
    "demo_stream_water_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{1, 0, 0, 0, "sReflection"}, {2, 0, 1, 1, "sSecond"}}};
inline const DemoShaderPrograms kDemoCalmWaterShader = {
    "demo_calm_water_vertex",
    "demo_calm_water_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{1, 0, 0, 0, "sReflection"}, {2, 0, 1, 1, "sSecond"}}};
inline const DemoShaderPrograms kDemoCalmWater2Shader = {
    "demo_calm_water2_vertex",
    "demo_calm_water2_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{1, 0, 0, 0, "sReflection"}, {2, 0, 1, 1, "sSecond"}}};
// The skin blur's two passes: the rows (the file's first pixel program), then the columns
// (kDemoS4SkinColumnsProgram).
inline const DemoShaderPrograms kDemoS4SkinShader = {
    "demo_s4_skin_vertex",
    "demo_s4_skin_horizontal_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{128, 0, 0, 8, "sDepth"}, {129, 0, 1, 8, "sSource"}, {130, 0, 2, 8, "sSecond"}}};
inline constexpr const char* kDemoS4SkinColumnsProgram = "demo_s4_skin_pixel";
inline const DemoShaderPrograms kDemoTwinkleEyeShader = {"demo_twinkle_eye_vertex",
                                                         "demo_twinkle_eye_pixel",
                                                         nullptr,
                                                         DemoVertexInputs::Position,
                                                         {{1, 0, 0, 0, "sDiffuse"}}};
inline const DemoShaderPrograms kDemoEffectShader = {"demo_effect_vertex",
                                                     "demo_effect_pixel",
                                                     nullptr,
                                                     DemoVertexInputs::EffectVertex,
                                                     {{1, 0, 0, 0, "sStage0"}}};
// The animated effect material's: the effect programs with the camera-facing quad's rows.
inline const DemoShaderPrograms kDemoAnimatedEffectShader = {"demo_effect_anim_vertex",
                                                             "demo_effect_anim_pixel",
                                                             nullptr,
                                                             DemoVertexInputs::EffectVertex,
                                                             {{1, 0, 0, 0, "sStage0"}}};
inline const DemoShaderPrograms kDemoHeightFogShader = {"demo_height_fog_vertex",
                                                        "demo_height_fog_pixel",
                                                        nullptr,
                                                        DemoVertexInputs::Position,
                                                        {{8, 0, 0, 8, "sDepth"}, {128, 0, 1, 8, "sColor"}}};
// The occlusion passes and the blur's compute passes: the occlusion's own pair and compute
// program (the rows), and the other passes' programs the file adds.
inline constexpr const char* kDemoOcclusionLinearDepthProgram = "demo_occlusion_linear_depth";
inline constexpr const char* kDemoOcclusionHalfDepthProgram = "demo_occlusion_half_depth";
inline constexpr const char* kDemoOcclusionBlurRowsProgram = "demo_occlusion_blur_rows_pixel";
inline constexpr const char* kDemoOcclusionBlurColumnsProgram = "demo_occlusion_blur_columns_pixel";
inline constexpr const char* kDemoOcclusionBlurColumnsComputeProgram = "demo_occlusion_blur_columns";
inline const DemoShaderPrograms kDemoOcclusionShader = {"demo_occlusion_vertex",
                                                        "demo_occlusion_pixel",
                                                        "demo_occlusion_blur",
                                                        DemoVertexInputs::VertexId,
                                                        {{8, 0, 0, 8, "sDepth"},
                                                         {3, 0, 1, 8, "sNormal"},
                                                         {129, 0, 2, 8, "sNoise"},
                                                         {130, 0, 3, 8, "sExtra"},
                                                         {131, 0, 4, 8, "sBlur"},
                                                         {128, 0, 5, 8, "sDepthCs"}}};
// The full-screen pictures: the plain one fades by "fAlphaRate", the other also takes the screen
// rates (the picture writes the four, floats read by the pixel and the vertex program).
inline const DemoShaderPrograms kDemoPictureShader = {"demo_picture_vertex",
                                                      "demo_picture_pixel",
                                                      nullptr,
                                                      DemoVertexInputs::PositionColourTexture,
                                                      {{1, 0, 0, 0, "sStage0"}},
                                                      {{"fAlphaRate", 0x02, 1, 0, {1}}}};
inline const DemoShaderPrograms kDemoPictureRateShader = {"demo_picture_rate_vertex",
                                                          "demo_picture_rate_pixel",
                                                          nullptr,
                                                          DemoVertexInputs::PositionColourTexture,
                                                          {{1, 0, 0, 0, "sStage0"}},
                                                          {{"fAlphaRate", 0x02, 1, 0, {1}},
                                                           {"rate", 0x01, 1, 0, {1}},
                                                           {"widthRate", 0x01, 1, 0, {0}},
                                                           {"heightRate", 0x01, 1, 0, {0}}}};
// The screen contrast overlay: the quad's corners stand in clip space (one float4 position a
// vertex), and the pixel program mixes the start and the end colour by the rate the overlay writes.
inline const DemoShaderPrograms kDemoContrastShader = {"demo_contrast_vertex",
                                                       "demo_contrast_pixel",
                                                       nullptr,
                                                       DemoVertexInputs::Position,
                                                       {},
                                                       {{"rate", 0x02, 1, 0, {1}},
                                                        {"sColor", 0x02, 4, 0, {0, 0, 0, 0}},
                                                        {"eColor", 0x02, 4, 0, {0, 0, 0, 0}}}};
// The layouts' 2D primitive shaders: the material colour (float4), the mask and the vertex-colour
// flags (ints) the primitives write, all read by the pixel program.
inline const std::vector<DemoParameterRow> kDemoLayout2DParameters = {
    {"materialColor", 0x02, 4, 0, {1, 1, 1, 1}},
    {"maskFlag", 0x02, 5, 0, {}},
    {"ignoreVtxColorFlag", 0x02, 5, 0, {}}};
// Their draws feed the 2D primitive vertex (position, colour, texture coordinates).
inline const DemoShaderPrograms kDemoLayout2DTextureShader = {"demo_layout_2d_vertex",
                                                              "demo_layout_2d_texture_pixel",
                                                              nullptr,
                                                              DemoVertexInputs::PositionColourTexture,
                                                              {{1, 0, 0, 0, "sStage0"}},
                                                              kDemoLayout2DParameters};
inline const DemoShaderPrograms kDemoLayout2DColourShader = {"demo_layout_2d_vertex",
                                                             "demo_layout_2d_colour_pixel",
                                                             nullptr,
                                                             DemoVertexInputs::PositionColourTexture,
                                                             {{1, 0, 0, 0, "sStage0"}},
                                                             kDemoLayout2DParameters};
// The characters' toon files: the character's (its ramp and rim textures beside the stage texture,
// and the shared tone-map and light-propagation tables of its accessories), the plain one of the
// highlight file, the G-buffer file's with its stage texture and the refracting one.
inline const DemoShaderPrograms kDemoCharaToonShader = {
    "demo_chara_toon_vertex",
    "demo_chara_toon_pixel",
    nullptr,
    DemoVertexInputs::PositionTextureBones,
    {{1, 0, 0, 0, "sStage0"}, {2, 0, 1, 1, "g_ToonRampTex"}, {3, 0, 2, 2, "g_RimTex"}}};
inline const DemoShaderPrograms kDemoToonShader = {
    "demo_toon_vertex", "demo_toon_pixel", nullptr, DemoVertexInputs::Position, {{1, 0, 0, 0, "sStage0"}}};
inline const DemoShaderPrograms kDemoToonGBufferShader = {"demo_toon_skinned_vertex",
                                                          "demo_toon_gbuffer_pixel",
                                                          nullptr,
                                                          DemoVertexInputs::PositionTextureBones,
                                                          {{1, 0, 0, 0, "sStage0"}}};
inline const DemoShaderPrograms kDemoToonRefractionShader = {"demo_toon_vertex",
                                                             "demo_toon_refraction_pixel",
                                                             nullptr,
                                                             DemoVertexInputs::Position,
                                                             {{1, 0, 0, 0, "sStage0"}}};
inline const DemoShaderPrograms kDemoRiverSurfaceShader = {"demo_river_surface_vertex",
                                                           "demo_river_surface_pixel",
                                                           nullptr,
                                                           DemoVertexInputs::RiverVertex,
                                                           {{1, 0, 0, 0, "sWaveNormal"},
                                                            {2, 0, 1, 1, "sReflection"},
                                                            {3, 0, 2, 2, "sRefraction"},
                                                            {5, 0, 7, 7, "sSurface"}}};
// The rivers' G-buffer pixel program without the reflection's look-up (the shader's second
// parameter set).
inline constexpr const char* kDemoRiverSurfaceUnreflectedPixel = "demo_river_surface_unreflected_pixel";
// The layout shader: the instanced vertex program and the pixel program with the shader
// parameters; the file's other parameter sets use the single-matrix vertex program and the plain
// pixel program named below. The renderer binds stage n's texture at slot n.
inline const DemoShaderPrograms kDemoLayoutShader = {"demo_layout_vertex",
                                                     "demo_layout_pixel",
                                                     nullptr,
                                                     DemoVertexInputs::LayoutVertex,
                                                     {{1, 0, 0, 0, "sStage0"}, {2, 0, 1, 1, "sStage1"}, {3, 0, 2, 2, "sStage2"}}};
inline constexpr const char* kDemoLayoutSingleVertexProgram = "demo_layout_single_vertex";
inline constexpr const char* kDemoLayoutPlainPixelProgram = "demo_layout_plain_pixel";
// The layout shader's file as the demo set writes it.
std::vector<uint8_t> writeDemoLayoutShaderFile();
// A 2D primitive shader's file as the demo set writes it under the name: the textured programs
// or the colour-only ones.
std::vector<uint8_t> writeDemo2DPrimitiveShaderFile(const std::string& name, bool textured);
// The effect shader's file (demo_effect.g1s) as the demo set writes it.
std::vector<uint8_t> writeDemoEffectShaderFile();
// demo_multi_brdf.g1s and the material scene's BRDF entry: the atlas beside the stage texture.
inline const DemoShaderPrograms kDemoMultiBrdfShader = {
    "demo_multi_brdf_vertex",
    "demo_multi_brdf_pixel",
    nullptr,
    DemoVertexInputs::Position,
    {{1, 0, 0, 0, "sStage0"}, {130, 0, 1, 8, "sBrdfAtlas"}}};
// The material scene's fur shell entry.
inline const DemoShaderPrograms kDemoFurUtilShader = {"demo_fur_util_vertex",
                                                      "demo_fur_util_pixel",
                                                      nullptr,
                                                      DemoVertexInputs::Position,
                                                      {{1, 0, 0, 0, "sStage0"}}};
// The compiled programs of the field's terrain shader files.
inline constexpr const char* kDemoTerrainVertexProgram = "demo_terrain_vertex";
inline constexpr const char* kDemoTerrainPixelProgram = "demo_terrain_pixel";
inline constexpr const char* kDemoTerrainPreRenderPixelProgram = "demo_terrain_pre_render_pixel";
inline constexpr const char* kDemoTerrainPreRenderedPixelProgram = "demo_terrain_pre_rendered_pixel";
inline constexpr const char* kDemoTerrainCoverPixelProgram = "demo_terrain_cover_pixel";
// The programs of a pre-render batch that lays a third layer over the blend of the first two.
inline constexpr const char* kDemoTerrainThirdLayerVertexProgram = "demo_terrain_third_layer_vertex";
inline constexpr const char* kDemoTerrainThirdLayerPreRenderPixelProgram = "demo_terrain_third_layer_pre_render_pixel";
// Their texture slots: layer 0 and 1 (usage kinds 64 and 65), the blend map of texture set 2
// (kind 67), the pre-rendered colour, the terrain's external texture 0 (kind 70), which the
// blend-map terrain's main pass reads in place of the layers, and layer 2 (kind 66), which the
// terrain binds for its pre-render batches alone.
inline const std::vector<DemoTextureSlot> kDemoTerrainTextureSlots = {
    {64, 0, 0, 0, "sLayer0"}, {65, 0, 1, 1, "sLayer1"}, {67, 0, 2, 2, "sBlendMap"},
    {70, 0, 3, 3, "sTerrainColour"}, {66, 0, 4, 4, "sLayer2"}};
// The opening movie, loose under Movie/.
void writeDemoMovies(DemoDataSet& set);
// The selection list's UI scenes ("ui/...": style, template, row format, fades).
void writeMenuScenes(DemoDataSet& set);
// "Saves/systemMessage/SysMess.xml" with a few messages.
void writeSystemMessages(DemoDataSet& set);
// The library, craft recipe and support-member field tables, and the downloadable music
// catalogue loose under DLC/bgm/.
void writeMenuTableFiles(DemoDataSet& set);
// A documents folder whose system data says the game was cleared (the title then offers the
// extras), loose under "scenario/cleared-docs/".
void writeClearedDocuments(DemoDataSet& set);

} // namespace demodata
