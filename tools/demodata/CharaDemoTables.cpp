// The character database of the demo set: rows for the player, the party, the classmates and the
// school NPCs (character ids 0 to 247) and on to the costume screen's stand (604), a row for
// every base id with one model and motion set each, the figure's weapon sets, the base motions and a
// few emissive groups.
// Every base but the stand's, the monsters' (the beast), the field enemies' (a shade of their own)
// and those of the field's things (the item box, the save point, the map door and the making
// station) shares character 0's model set (DemoModels.cpp), so each character and each costume
// the game shows has a body to draw; the tables not named here are empty. Beside them, the player
// base's dynamics validity file, loose in each language folder.
#include <cstdio>
#include <string>
#include <vector>

#include "CharaTables.h"
#include "PeripheralTables.h"
#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "FieldDataTables.h"
#include "data/tags/TagTables.h"

namespace demodata {

namespace {

constexpr int kMotionSets = 43;
// The player's base: the model of its default costume, the school uniform (the costume table's
// first row). A character's costume is found by the model its base names, so on any other base
// the costume chosen on the costume screen never reaches the field's player.
constexpr int kPlayerBase = 2;
constexpr const char* kBasePrefix = "CHARA_BASE_";
constexpr const char* kStandChara = "CHARA_DRESSROOM_STAND";
constexpr const char* kStandBase = "CHARA_BASE_DRESSROOM_STAND";

// The field's things: characters on bases of their own, which carry their models (item bases: the
// bases of the party's costumes are taken for the costume the field shows, so a thing on one of
// them would be drawn as a party member). Height and radius in field units; the collision on the
// field a box (half sizes across, up and deep, in metres) or, without a depth, a cylinder.
struct FieldThing {
    const char* chara;
    const char* base;
    const char* folder;
    const char* model;
    const char* height;
    const char* radius;
    const char* collisionRadius;
    const char* collisionHeight;
    const char* collisionDepth;
};
const FieldThing kFieldThings[] = {
    {kDemoItemBoxChara, "CHARA_BASE_ITEM_POUCH_B", kDemoItemBoxFolder, kDemoItemBoxModel, "46", "40", "0.37", "0.23",
     "0.24"},
    {kDemoSavePointChara, "CHARA_BASE_ITEM_STONE", kDemoSavePointFolder, kDemoSavePointModel, "158", "40", "0.4", "1.5",
     nullptr},
    {kDemoDoorChara, "CHARA_BASE_ITEM_MIRROR_A", kDemoDoorFolder, kDemoDoorModel, "275", "90", "0.9", "1.38", "0.35"},
    {kDemoMakingStationChara, "CHARA_BASE_ITEM_MIX_UNI", kDemoMakingStationFolder, kDemoMakingStationModel, "148", "65",
     "0.65", "0.74", "0.45"},
    // The phone hung on the player's hand, bare or in its case: without a thing of its own it
    // was the people's figure, a whole person standing in the player while the phone was out.
    {kDemoPhoneChara, "CHARA_BASE_ITEM_PHONE_A", kDemoPhoneFolder, kDemoPhoneModel, "14", "4", "0.04", "0.07", "0.01"},
    {kDemoCasedPhoneChara, "CHARA_BASE_ITEM_PHONECASE_00", kDemoPhoneFolder, kDemoPhoneModel, "14", "4", "0.04", "0.07",
     "0.01"},
};
constexpr size_t kFieldThingCount = sizeof kFieldThings / sizeof kFieldThings[0];
// The one base the field's enemies share, the first enemy's own: the costume table names none of
// the enemies' bases but 108 as a costume's model, and a base a costume names would dress whoever
// wears that costume (the talk's NPC among them) as the enemy.
constexpr int kFieldEnemyBase = kDemoFieldEnemyCharas[0];
// The one base the battle's monsters share: the beast. The monsters' character ids (100 + the
// monster number) are bases the costume table names as one character's costumes (100 to 103), so
// a monster standing on its own id would put the beast on the costume screen; 104 is named by no
// costume.
constexpr int kMonsterBase = 104;

std::string baseTagOf(int baseId) {
    const char* name = getTagName(TagGroup::CharaBase, baseId, "");
    const std::string full = name;
    return full.rfind(kBasePrefix, 0) == 0 ? full.substr(std::char_traits<char>::length(kBasePrefix)) : full;
}

// The motion set of a base that has none of its own: one of the sets that hold no files, so its
// character stands in its bind pose (never the item box's set, whose motion 0 opens a lid).
int fillerMotionSet(int base) {
    const int set = base % kMotionSets;
    return set == kDemoItemBoxMotionSet ? kMonsterMotionSet : set;
}

std::string numbered(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Keeps plain tables as loose files in every language's "Saves" folder: the game lists some
// folders on disk, where an archive's files do not show.
class LooseSavesSink final : public TableSink {
public:
    explicit LooseSavesSink(DemoDataSet& set) : m_set(set) {}
    bool addTable(const std::string& path, const std::string& text, bool encoded) override {
        static constexpr const char* kSaves = "Saves/";
        if (encoded || path.rfind(kSaves, 0) != 0) {
            m_set.fail("the loose table " + path + " must be plain and under Saves/");
            return false;
        }
        for (const char* folder : {"Saves_EN/", "Saves_CH/", "Saves_JP/"})
            m_set.addLooseFile(folder + path.substr(std::char_traits<char>::length(kSaves)),
                               std::vector<uint8_t>(text.begin(), text.end()));
        return true;
    }

private:
    DemoDataSet& m_set;
};

} // namespace

bool buildCharaTables(charatables::CharaTableSet& tables) {
    // The rows are by position: character row n is character id n, base row n base id n.
    const int standChara = findTag(TagGroup::Chara, kStandChara);
    const int standBase = findTag(TagGroup::CharaBase, kStandBase);
    if (standChara < 0 || standBase < 0)
        return false;
    int thingCharas[kFieldThingCount] = {};
    int thingBases[kFieldThingCount] = {};
    for (size_t i = 0; i < kFieldThingCount; ++i) {
        thingCharas[i] = findTag(TagGroup::Chara, kFieldThings[i].chara);
        thingBases[i] = findTag(TagGroup::CharaBase, kFieldThings[i].base);
        if (thingCharas[i] < 0 || thingBases[i] < 0 || thingCharas[i] >= standChara)
            return false;
    }
    // The thing a character id or a base id is; null for any other.
    const auto thingOfChara = [&](int id) -> const FieldThing* {
        for (size_t i = 0; i < kFieldThingCount; ++i)
            if (thingCharas[i] == id)
                return &kFieldThings[i];
        return nullptr;
    };
    const auto thingOfBase = [&](int base) -> const FieldThing* {
        for (size_t i = 0; i < kFieldThingCount; ++i)
            if (thingBases[i] == base)
                return &kFieldThings[i];
        return nullptr;
    };
    const auto isFieldThing = [&](int id) { return thingOfChara(id) != nullptr; };
    const auto isThingBase = [&](int base) { return base == standBase || thingOfBase(base) != nullptr; };
    // The bases a character row stands on. A costume on any other base (a costume's own model, or
    // a character id whose row stands on another base) dresses its wearer from the base row alone.
    std::vector<bool> owned(size_t(kCharaBaseTagCount), false);
    for (int id = 0; id <= standChara; ++id) {
        // The monsters are the beast of the battle models on their own motion set; the stand and
        // the field's things are themselves; everybody else is the demo figure (the characters
        // whose ids are those things' base ids too: their own bases are the things').
        const bool monster = isDemoMonsterChara(id);
        const bool fieldEnemy = isDemoFieldEnemyChara(id);
        const FieldThing* thing = thingOfChara(id);
        const int base = id == standChara  ? standBase
                         : fieldEnemy       ? kFieldEnemyBase
                         : monster          ? kMonsterBase
                         : thing != nullptr ? thingBases[thing - kFieldThings]
                         : isThingBase(id)  ? 0
                         : id == 0          ? kPlayerBase
                                            : id;
        if (base >= 0 && base < kCharaBaseTagCount)
            owned[size_t(base)] = true;
        // Heights and radii in field units (centimetres), as the models are built: the figure
        // stands 170 tall, the beast 67 tall and 106 long. Foot, body, face and head are shares
        // of the height; the camera's height and radius frame the whole body.
        // The support members (characters 20 to 31) are named by the event character names.
        // The things take their own.
        // The field's enemies are the shade, 128 tall and about 150 long.
        const char* height = monster ? "67" : fieldEnemy ? "128" : thing != nullptr ? thing->height : "170";
        const char* radius = monster ? "50" : fieldEnemy ? "60" : thing != nullptr ? thing->radius : "30";
        TableXml& row = tables.chara(id >= 20 && id < 32 ? numbered("STR_EVENT_CHARA_NAME_%03d", id) : "", baseTagOf(base))
            .set("Size", charatables::vectorText(1.0f, 1.0f, 1.0f))
            .set("Color", charatables::vectorText(1.0f, 1.0f, 1.0f))
            .set("bbScale", "1")
            .set("Height", height)
            .set("Radius", radius)
            .set("Foot", "0.05")
            .set("Body", monster ? "0.6" : "0.65")
            .set("Face", monster ? "0.8" : "0.9")
            .set("Head", monster ? "0.9" : "0.95")
            .set("CamH", height)
            .set("CamR", monster ? "55" : "40");
        // The player draws the figure in the texture of its model set; every other character on
        // the figure loads the other clothes in its place, and the filler row of a costume's model
        // its costume's clothes (the costume screen takes the row of the model's base for it).
        const char* texture = kDemoOtherFigureTexture;
        for (const DemoCostumeLook& look : kDemoCostumeLooks)
            if (look.model == base)
                texture = look.texture;
        if (!monster && !fieldEnemy && id != standChara && id != 0 && !isFieldThing(id))
            row.set("LoadTexture", texture);
    }
    for (int base = 0; base < kCharaBaseTagCount; ++base) {
        if (base == standBase) {
            // Still under the character on it: no motion set.
            tables.base(kDemoStandFolder, numbered("chara%03d", base), kDemoStandModel);
            continue;
        }
        // The field's things move not at all (no motion set), but for the item box, whose
        // reaction opens its lid with its motion 0.
        if (const FieldThing* thing = thingOfBase(base)) {
            TableXml& row = tables.base(thing->folder, numbered("chara%03d", base), thing->model)
                                .set("FMrad", thing->collisionRadius)
                                .set("FMhig", thing->collisionHeight);
            if (thing->collisionDepth != nullptr)
                row.set("FMdepth", thing->collisionDepth);
            if (std::string(thing->chara) == kDemoItemBoxChara)
                row.set("motset0", getTagName(TagGroup::CharaMotionSet, kDemoItemBoxMotionSet, ""));
            continue;
        }
        const bool monster = base == kMonsterBase;
        // The field's enemies wear the shade's model set, so a player tells them from the people.
        const bool fieldEnemy = base == kFieldEnemyBase;
        TableXml& row = tables.base(monster ? "Chara100" : fieldEnemy ? kDemoFieldEnemyFolder : "Chara000",
                                    numbered("chara%03d", base),
                                    monster ? "chara100" : fieldEnemy ? kDemoFieldEnemyModel : "chara000");
        // A costume's model past the character rows takes its clothes from the base row. The
        // figure's motions are in motion set 0 alone: the player's bases (its uniform and every
        // costume with a model of its own) take that set, so the player walks in every costume.
        bool playerBase = base == kPlayerBase;
        bool look = false;
        for (const DemoCostumeLook& costumeLook : kDemoCostumeLooks)
            if (costumeLook.model == base) {
                row.set("defaultTexture", costumeLook.texture);
                playerBase = look = true;
            }
        // A character id whose row stands on another base (a monster's, a field enemy's) has no
        // row to take clothes from: without a texture of the base's the model set's own, the
        // player's clothes, would dress whoever wears that base as a costume.
        if (!look && !monster && !fieldEnemy && base <= standChara && !owned[size_t(base)])
            row.set("defaultTexture", kDemoOtherFigureTexture);
        row
            .set("FMrad", "0.3")
            .set("FMhig", "1.6")
            // A field character takes slopes up to 45 degrees and slides along walls and other
            // characters it meets at up to that angle; 0 would stop it at any touch.
            .set("FMslp", "45")
            .set("motset0",
                 getTagName(TagGroup::CharaMotionSet,
                            monster ? kMonsterMotionSet : playerBase ? 0 : fillerMotionSet(base), ""));
    }
    // Every base on the figure's model holds its weapons as the model's nodes: weapon 0 shows the
    // sword, weapon 1 the staff, and a character holding none (-1) shows neither.
    for (int base = 0; base < kCharaBaseTagCount; ++base) {
        if (isThingBase(base) || base == kMonsterBase || base == kFieldEnemyBase)
            continue;
        auto& weapons = tables[charatables::CHARA_WEAPON];
        weapons.row().set("BaseTag", baseTagOf(base)).set("WeaponNo", -1);
        weapons.row().set("BaseTag", baseTagOf(base)).set("WeaponNo", 0).set("Node1", kDemoSwordNode);
        weapons.row().set("BaseTag", baseTagOf(base)).set("WeaponNo", 1).set("Node1", kDemoStaffNode);
    }
    // The skeleton base is the chest bone's height the motions were keyed for: a model whose chest
    // bone stands at another height has the chest's height in every motion scaled to its own.
    // The item box's set is keyed on the chest's own skeleton, whose bone 1 is the lid's hinge.
    for (int motionSet = 0; motionSet < kMotionSets; ++motionSet)
        tables.motionSet(numbered("Motion%02d", motionSet), numbered("motion%02d", motionSet),
                         motionSet == kDemoItemBoxMotionSet ? kDemoItemBoxHingeHeight : kDemoFigureChestHeight, 1.0f);
    for (int motion : {1, 2, 3, 101})
        tables[charatables::BASE_MOTION].row().set("motionNo", motion);
    for (int group : {0, 1})
        tables[charatables::EMISSIVE_GROUP].row().set("material_group_id", group);
    return true;
}

void writeCharaTables(DemoDataSet& set) {
    charatables::CharaTableSet tables;
    if (!buildCharaTables(tables)) {
        set.fail("the dressing room's stand has no character or base tag");
        return;
    }
    DemoSetTableSink sink(set);
    if (!tables.writeTo(sink))
        set.fail("the character tables could not all be stored");
    // The player's base model (character 0's) switches its cloth and swing per motion.
    LooseSavesSink loose(set);
    if (!writeDemoDynamicsValidity(loose, baseTagOf(kPlayerBase)))
        set.fail("the dynamics validity file could not be stored");
}

} // namespace demodata
