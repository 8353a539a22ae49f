// The peripheral tables' writers and their demo content. The demo content is invented for this
// project.
#include "PeripheralTables.h"

#include <cstdio>

#include "DemoTableNames.h"
#include "TableXml.h"
#include "data/tags/TagTables.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Both folder names start with "Saves/", the prefix writeTableFor swaps for a language folder, and
// end in a slash so that a model's folder name can be appended directly.
constexpr const char* kSkinStringFolder = "Saves/chara/SkinString/";
constexpr const char* kSkinClothFolder = "Saves/chara/SkinClothExtension/";

// Enough digits that the reader gets the same float back.
std::string number(float value) {
    // Nine significant digits are enough to tell any two floats apart: 0.1f becomes "0.100000001",
    // while 5.0f stays "5".
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// The format must hold exactly one int conversion. A result of more than 39 characters would be
// cut short and so name the wrong attribute.
std::string indexed(const char* format, int i) {
    char text[40];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

// The demo content also passes -1 through here, for instance for the neighbour missing at either
// end of the day-event chain, so demoTagName has to cope with it.
std::string peripheralTag(TagGroup group, int32_t value) { return demoTagName(group, value); }

} // namespace

bool writeEventShadowParamTable(TableSink& sink, const std::vector<EventShadowParam>& sets) {
    TableXml xml;
    for (const EventShadowParam& set : sets) {
        // The row is opened before any value is looked at, so a set with nothing but unset values
        // still gives an empty element and the sets after it keep their positions.
        xml.row();
        for (int i = 0; i < kEventShadowValueCount; ++i) {
            if (set.values[i] != kXmlFloatUnset)
                xml.set(EventShadowParamTable::kAttributes[i], number(set.values[i]));
        }
    }
    // True asks the sink for the encoded form, which FolderTableSink stores as the name plus ".e".
    // The day-event, effect-pack and friend tables do the same; the system message, bonus, skin
    // and dynamics validity files pass false and stay plain text.
    return sink.addTable(EventShadowParamTable::kFile, xml.text(), true);
}

bool writeDayEventTable(TableSink& sink, const std::vector<DayEventRecord>& records) {
    TableXml xml;
    for (const DayEventRecord& record : records) {
        xml.row()
            .set("event", peripheralTag(TagGroup::Event, record.eventId))
            .set("start", peripheralTag(TagGroup::Event, record.startEventId))
            .set("end", peripheralTag(TagGroup::Event, record.endEventId))
            .set("time", peripheralTag(TagGroup::TimePart, record.timePart))
            .set("point", record.point);
    }
    return sink.addTable(DayEventData::kFile, xml.text(), true);
}

bool writeSystemMessageTable(TableSink& sink, const std::vector<SystemMessageRow>& rows) {
    TableXml xml;
    for (const SystemMessageRow& row : rows) {
        xml.row()
            .set("CharaTag", peripheralTag(TagGroup::Chara, row.character))
            .set("NameTag", peripheralTag(TagGroup::Name, row.speakerName))
            .set("BucTag", peripheralTag(TagGroup::Buc, row.portraitTag))
            .set("BalloonMode", peripheralTag(TagGroup::BalloonMode, row.balloonMode))
            .set("VoiceNo", row.voiceNumber)
            .set("STRING_ID", row.textId);
    }
    return sink.addTable(SystemMessageXml::kFile, xml.text(), false);
}

bool writeBonusTable(TableSink& sink, const std::vector<BonusRecord>& records) {
    TableXml xml;
    for (const BonusRecord& record : records) {
        xml.row();
        for (int n = 0; n < BonusRecord::kEntryCount; ++n) {
            const BonusEntry& entry = record.entries[n];
            // Attribute names count from 1 while the arrays count from 0: entries[0].param[0] is
            // written as Entry1Prm1.
            xml.set(indexed("BonusEntry%d", n + 1), peripheralTag(TagGroup::BonusEntry, entry.kind));
            for (int m = 0; m < BonusEntry::kParamCount; ++m) {
                char name[24];
                std::snprintf(name, sizeof name, "Entry%dPrm%d", n + 1, m + 1);
                // A parameter of -1 becomes an attribute with an empty value, not a missing one; 0
                // is a real value and is written as "0".
                xml.set(name, entry.param[m] == -1 ? std::string() : std::to_string(entry.param[m]));
            }
        }
        xml.set("NameStrID", record.nameStrId);
    }
    return sink.addTable(BonusData::kFile, xml.text(), false);
}

bool writeEffectPackTable(TableSink& sink, const std::vector<EffectPackRow>& rows) {
    TableXml xml;
    for (const EffectPackRow& row : rows) {
        // The row's type picks the group its tag number is looked up in, so tag 0 names a
        // character or an event depending on it. Any type other than kTagTypeEvent is treated as a
        // character.
        const TagGroup group = row.tagType == EffectPackData::kTagTypeEvent ? TagGroup::Event : TagGroup::Chara;
        xml.row().set("pack_no", row.pack).set("tag_type", row.tagType).set("tag", peripheralTag(group, row.tag));
    }
    return sink.addTable(EffectPackData::kFile, xml.text(), true);
}

// Fills all six documents in memory before storing the first. The calls at the end stop at the
// first failure, so files stored before it remain.
bool writeFriendTables(TableSink& sink, const FriendTables& tables) {
    TableXml points, base, specials, returns, levels, messages;
    for (const auto& [friendId, record] : tables.points) {
        points.row()
            .set("friend_tag", peripheralTag(TagGroup::Friend, friendId))
            .set("chara_tag", peripheralTag(TagGroup::Chara, record.charaId))
            .set("default_pts", record.defaultPoints)
            .set("limit_default", record.limitDefault);
        // Event and limit with the same index belong together and share their number:
        // passEvents[0] and limitPoints[0] become pass_ev1 and limit_pts1.
        for (int k = 0; k < kFriendPassEventCount; ++k) {
            points.set(indexed("pass_ev%d", k + 1), peripheralTag(TagGroup::Event, record.passEvents[k]))
                .set(indexed("limit_pts%d", k + 1), record.limitPoints[k]);
        }
    }
    for (const auto& [friendId, record] : tables.presentBase) {
        // The index in points decides the attribute: 0 material, 1 heal, 2 field, 3 accessory. The
        // demo's {1, 2, 3, 5, 0} therefore gives accessory="5".
        base.row()
            .set("friend_tag", peripheralTag(TagGroup::Friend, friendId))
            .set("material", number(record.points[0]))
            .set("heal", number(record.points[1]))
            .set("field", number(record.points[2]))
            .set("accessory", number(record.points[3]));
    }
    for (const FriendTables::SpecialPresent& present : tables.specialPresents) {
        specials.row()
            .set("friend_tag", peripheralTag(TagGroup::Friend, present.friendId))
            .set("item_tag", present.itemTag)
            .set("pts", number(present.points));
    }
    // The nested lists are flattened to one row per entry, with the friend's tag repeated on each.
    // A friend with an empty list gets no row at all.
    for (const auto& [friendId, entries] : tables.returns) {
        for (const ReturnEntry& entry : entries) {
            returns.row()
                .set("friend_tag", peripheralTag(TagGroup::Friend, friendId))
                .set("collect_tag", peripheralTag(TagGroup::CollectGroup, entry.collectGroup))
                .set("friend_pts", entry.friendPoints)
                .set("percent", entry.percent);
        }
    }
    // These rows carry no level number, so only their order tells which reaction a band belongs
    // to; keep it when changing the list.
    for (const FluctuationRow& row : tables.levels)
        levels.row().set("lower_limit", number(row.lowerLimit)).set("upper_limit", number(row.upperLimit));
    // Indexed by reaction level, best first: 0 is mess_mostgood, 10 is mess_mostbad. A larger
    // level count would leave null names at the end of the array, which set() cannot turn into a
    // string, so add names together with the count.
    static constexpr const char* kMessageAttributes[kFriendReactionLevelCount] = {
        "mess_mostgood", "mess_verygood", "mess_good", "mess_sogood", "mess_littlegood", "mess_normal",
        "mess_littlebad", "mess_sobad", "mess_bad", "mess_verybad", "mess_mostbad"};
    for (const FriendMessageRow& row : tables.messages) {
        messages.row();
        for (int level = 0; level < kFriendReactionLevelCount; ++level)
            messages.set(kMessageAttributes[level], peripheralTag(TagGroup::SystemMessage, row.messages[level]));
    }
    return sink.addTable(FriendData::kPointFile, points.text(), true) &&
           sink.addTable(FriendData::kPresentBaseFile, base.text(), true) &&
           sink.addTable(FriendData::kSpecialPresentFile, specials.text(), true) &&
           sink.addTable(FriendData::kReturnFile, returns.text(), true) &&
           sink.addTable(FriendData::kFluctuationFile, levels.text(), true) &&
           sink.addTable(FriendData::kMessageFile, messages.text(), true);
}

bool writeSkinStringFolder(TableSink& sink, const std::string& folder, const std::vector<SkinStringShape>& shapes,
                           const std::vector<SkinStringParam>& params) {
    static constexpr const char* kAxes[3] = {"x", "y", "z"};
    TableXml collision, chains;
    for (const SkinStringShape& shape : shapes) {
        collision.row().set("group_id", shape.group).set("bone_id", shape.bone);
        for (int i = 0; i < 3; ++i) {
            // Only the rotation is converted, from radians to degrees; position and radius are
            // written as given. The demo's back plane thus comes out at about -90 in rotate_x.
            collision.set(std::string("pos_") + kAxes[i], number(shape.position[i]))
                .set(std::string("radius_") + kAxes[i], number(shape.radius[i]))
                .set(std::string("rotate_") + kAxes[i], number(shape.rotation[i] * kRadToDeg));
        }
        // Any kind other than kPlane is written as ELLIPSOID, so a new kind needs its own case
        // here.
        collision.set("type", shape.kind == SkinStringShape::kPlane ? "PLANE" : "ELLIPSOID");
    }
    for (const SkinStringParam& param : params) {
        chains.row()
            .set("head_bone_id", param.headBone)
            .set("tail_bone_id", param.tailBone)
            .set("reset_power", number(param.resetPower))
            .set("weight", number(param.weight))
            .set("max_angle", number(param.maxAngle))
            .set("limit_speed", number(param.limitSpeed))
            .set("speed_scale", number(param.speedScale))
            .set("wind_scale", number(param.windScale))
            .set("wind_noisy", number(param.windNoisy));
        for (int i = 0; i < SkinStringParam::kCollisionGroupCount; ++i) {
            // A negative group marks an unused slot and is skipped, but the slots after it keep
            // their numbers: groups 0, -1, 1 give collision_group_id_00 and collision_group_id_02.
            if (param.collisionGroups[i] >= 0)
                chains.set(indexed("collision_group_id_%02d", i), param.collisionGroups[i]);
        }
    }
    const std::string path = kSkinStringFolder + folder + "/";
    return sink.addTable(path + SkinStringCharaData::kCollisionFile, collision.text(), false) &&
           sink.addTable(path + SkinStringCharaData::kParamFile, chains.text(), false);
}

// Stores the parameter files one by one and the assignment last, so a failure among the parameter
// files leaves no new assign.xml, though the files before it stay stored.
bool writeSkinClothFolder(TableSink& sink, const std::string& folder, const std::vector<SkinClothParamFile>& files,
                          const std::vector<SkinClothAssignRow>& assign) {
    const std::string path = kSkinClothFolder + folder + "/";
    for (const SkinClothParamFile& file : files) {
        TableXml xml;
        for (const SkinClothParamRow& row : file.rows) {
            xml.row().set("cloth_obj_no", row.clothNumber).set("reset_power", number(row.resetPower));
            // Slots are numbered from 00 in list order: {4, 5} becomes cv_00="4" and cv_01="5".
            // The length is not checked here, so the caller keeps to the limit of ten.
            for (size_t i = 0; i < row.cvs.size(); ++i)
                xml.set(indexed("cv_%02d", int(i)), row.cvs[i]);
        }
        if (!sink.addTable(path + file.file, xml.text(), false))
            return false;
    }
    TableXml xml;
    for (const SkinClothAssignRow& row : assign)
        xml.row().set("motion_tag", row.motionTag).set("ref_param_set", row.paramSet);
    return sink.addTable(path + SkinClothCharaData::kAssignFile, xml.text(), false);
}

bool writeDynamicsValidityFile(TableSink& sink, const std::string& baseName,
                               const std::vector<DynamicsValidityRow>& rows) {
    TableXml xml;
    for (const DynamicsValidityRow& row : rows) {
        xml.row().set("motion_tag", row.motionTag);
        // Pairing each name pattern with its list lets one loop apply the same length check and
        // numbering to all four.
        const std::pair<const char*, const std::vector<int32_t>*> lists[] = {
            {"enable_cno_%02d", &row.enableCloth},
            {"disable_cno_%02d", &row.disableCloth},
            {"enable_sno_%02d", &row.enableSwing},
            {"disable_sno_%02d", &row.disableSwing}};
        for (const auto& [format, numbers] : lists) {
            // Returns before addTable is reached, so one list that is too long means no file is
            // stored, not a file with numbers cut off. A list of exactly kDynamicsSlots passes.
            if (numbers->size() > size_t(kDynamicsSlots))
                return false;
            for (size_t i = 0; i < numbers->size(); ++i)
                xml.set(indexed(format, int(i)), (*numbers)[i]);
        }
    }
    return sink.addTable(std::string(DynamicsValidityXml::kFolder) + "/" + baseName + ".xml", xml.text(), false);
}

bool writeDemoDynamicsValidity(TableSink& sink, const std::string& baseName) {
    // The skirt cloth (0) rests while waiting and the hair swing (1) is held still; running frees
    // the hair and stiffens the second skirt piece.
    std::vector<DynamicsValidityRow> rows(2);
    // The lists stand in member order: cloth on, cloth off, swing on, swing off. {0} is a list
    // holding number 0, whereas {} is empty and writes no attribute, so this row has
    // enable_cno_00="0", disable_cno_00="1" and disable_sno_00="1".
    rows[0] = {"WAIT", {0}, {1}, {}, {1}};
    rows[1] = {"B_RUN", {}, {1}, {1, 0}, {}};
    return writeDynamicsValidityFile(sink, baseName, rows);
}

// ---- demo content ----

namespace {

// Shared by the day events and the friends' pass events, which keeps the event indexes of both
// within 0 to 5.
constexpr int32_t kDemoEvents = 6;

bool writeDemoEventShadows(TableSink& sink) {
    EventShadowParam softer;
    EventShadowParam far;
    // Starts both sets fully unset, so each row of the file holds just the two attributes assigned
    // below. The indexes used there are positions in EventShadowParamTable::kAttributes.
    for (int i = 0; i < kEventShadowValueCount; ++i)
        softer.values[i] = far.values[i] = kXmlFloatUnset;
    softer.values[5] = 4.0f;   // ShadowLightSize
    softer.values[7] = 16.0f;  // ShadowSampleNum
    far.values[0] = 2.0f;      // ShadowCascadeStart
    far.values[4] = 9000.0f;   // ShadowEraseFarEnd
    return writeEventShadowParamTable(sink, {softer, far});
}

bool writeDemoDayEvents(TableSink& sink) {
    std::vector<DayEventRecord> records;
    // Links the events into a chain in which -1 marks a missing neighbour: event 0 has -1 and 1,
    // event 3 has 2 and 4, event 5 has 4 and -1. The third value rises from 10 to 60.
    for (int32_t i = 0; i < kDemoEvents; ++i)
        records.push_back({i, i % 6, 10 * (i + 1), i > 0 ? i - 1 : -1, i + 1 < kDemoEvents ? i + 1 : -1});
    return writeDayEventTable(sink, records);
}

// One record per BONUS_ value, so every bonus the game grants has its record.
bool writeDemoBonuses(TableSink& sink) {
    constexpr int32_t kGetMoney = 0;
    constexpr int32_t kGetExp = 6;
    std::vector<BonusRecord> records(static_cast<size_t>(kBonusTagCount));
    for (int32_t i = 0; i < kBonusTagCount; ++i) {
        // Only the first entry is filled; the others keep the defaults of BonusEntry and are still
        // written.
        BonusEntry& first = records[size_t(i)].entries[0];
        // Kinds alternate while the amount grows: record 0 gives 100 of kGetMoney, record 1 gives
        // 125 of kGetExp, record 2 gives 150 of kGetMoney.
        first.kind = i % 2 == 0 ? kGetMoney : kGetExp;
        first.param[0] = 100 + 25 * i;
    }
    return writeBonusTable(sink, records);
}

bool writeDemoEffectPacks(TableSink& sink) {
    return writeEffectPackTable(sink, {{1, EffectPackData::kTagTypeChara, 0},
                                       {2, EffectPackData::kTagTypeChara, 1},
                                       {3, EffectPackData::kTagTypeEvent, 0}});
}

bool writeDemoFriends(TableSink& sink) {
    FriendTables tables;
    for (int32_t f = 0; f < kFriendCount; ++f) {
        FriendPointRecord point;
        point.charaId = f;
        point.defaultPoints = 10 + f;
        point.limitDefault = 100;
        for (int k = 0; k < kFriendPassEventCount; ++k) {
            // The modulo wraps the index back into the demo's events: friend 5 starts at event 5
            // and goes on with event 0.
            point.passEvents[k] = (f + k) % kDemoEvents;
            point.limitPoints[k] = 200 + 100 * k;
        }
        tables.points.emplace_back(f, point);
        tables.presentBase.emplace_back(f, PresentBaseRecord{{1.0f, 2.0f, 3.0f, 5.0f, 0.0f}});
        std::vector<ReturnEntry> gifts;
        // Groups wrap at the number of collect group tags. The points needed start at 0 and rise
        // by 50, and five entries of 20 percent add up to 100.
        for (int n = 0; n < kFriendReturnEntryCount; ++n)
            gifts.push_back({(f + n) % kCollectGroupTagCount, 50 * n, 20});
        tables.returns.emplace_back(f, gifts);
        FriendMessageRow messages;
        for (int level = 0; level < kFriendReactionLevelCount; ++level)
            messages.messages[level] = level;
        // Message rows hold no friend tag, so one is added per friend in the order of f.
        tables.messages.push_back(messages);
    }
    tables.specialPresents.push_back({0, "ITEM_MAT_MAGIC_GRASS", 8.0f});
    // Eleven bands from the best reaction to the worst.
    for (int level = 0; level < kFriendReactionLevelCount; ++level) {
        // Bands are 20 wide and each one's lower limit is the next one's upper limit: level 1
        // spans 60 to 80, level 5 spans -20 to 0. The outer two are stretched to 100000 and
        // -100000, so that far-off values still land in a band.
        const float upper = 100.0f - 20.0f * float(level);
        tables.levels.push_back({level == kFriendReactionLevelCount - 1 ? -100000.0f : upper - 20.0f,
                                 level == 0 ? 100000.0f : upper});
    }
    return writeFriendTables(sink, tables);
}

// Ten narrator messages in the system balloon (the save screens use 5, 7, 8 and 9).
bool writeDemoSystemMessages(TableSink& sink) {
    constexpr int32_t kSystemBalloon = 3;
    constexpr int32_t kFirstText = 0x440011;
    std::vector<SystemMessageRow> rows;
    // Text ids are consecutive, from 0x440011 for message 0 to 0x44001A for message 9. The texts
    // must therefore stay in one unbroken run in this order.
    for (int32_t i = 0; i < 10; ++i)
        rows.push_back({-1, -1, -1, kSystemBalloon, -1, kFirstText + i});
    return writeSystemMessageTable(sink, rows);
}

} // namespace

// Stops at the first table that fails; those already stored stay. The skin folders and the
// dynamics validity file are not part of this and need their own calls.
bool writeDemoPeripheralTables(TableSink& sink) {
    return writeDemoEventShadows(sink) && writeDemoDayEvents(sink) && writeDemoBonuses(sink) &&
           writeDemoEffectPacks(sink) && writeDemoFriends(sink) && writeDemoSystemMessages(sink);
}

bool writeDemoSkinFolders(TableSink& sink) {
    // A ponytail of four bones (10 to 13) hanging behind the head bone 9, with the head as an
    // ellipsoid and the back as a plane.
    const std::string folder = peripheralTag(TagGroup::CharaBase, 2).substr(std::char_traits<char>::length("CHARA_BASE_"));
    SkinStringShape head;
    head.group = 0;
    head.bone = 9;
    head.radius[0] = head.radius[1] = head.radius[2] = 0.12f;
    SkinStringShape back;
    back.group = 1;
    back.bone = 2;
    back.kind = SkinStringShape::kPlane;
    back.rotation[0] = -90.0f * kDegToRad;
    SkinStringParam tail;
    tail.headBone = 10;
    tail.tailBone = 13;
    tail.resetPower = 2.0f;
    tail.weight = 1.0f;
    tail.maxAngle = 30.0f;
    tail.limitSpeed = 5.0f;
    tail.speedScale = 0.9f;
    tail.windScale = 0.5f;
    tail.windNoisy = 0.3f;
    // These numbers refer to head.group and back.group above; renumbering a shape means changing
    // its entry here as well.
    tail.collisionGroups[0] = 0;
    tail.collisionGroups[1] = 1;
    // The cloth files are only attempted once both string files are stored.
    if (!writeSkinStringFolder(sink, folder, {head, back}, {tail}))
        return false;

    // A skirt of two cloth objects, stiffer while running.
    std::vector<SkinClothParamFile> files(2);
    files[0].file = "skirt.xml";
    files[0].rows.push_back({0, 0.5f, {0, 1, 2, 3}});
    files[0].rows.push_back({1, 0.25f, {4, 5}});
    files[1].file = "skirt_run.xml";
    files[1].rows.push_back({0, 0.1f, {0, 1, 2, 3}});
    std::vector<SkinClothAssignRow> assign(2);
    // The set is named without ".xml": "skirt" stands for the file "skirt.xml" above, so rename
    // the two together.
    assign[0] = {"WAIT", "skirt"};
    assign[1] = {"B_RUN", "skirt_run"};
    return writeSkinClothFolder(sink, folder, files, assign);
}

