// The demo set's events: the event process data (in PACK01.PAK under "event/eventprocess/") and,
// per language (in that language's PACK02 under "event/event_XX/"), the script and messages of
// event 1, EVENT_CE01_010, a new game's opener, and the choice texts of each language (in PACK01
// under "event/balloonsel/"). The opener's pre-process list opens the conversation modes; page 0
// changes to field map 0, moves the field colour to a warm tint over a second, turns the key
// light, opens the caption mode and shows name caption 5, binds variable 0 to the
// map player and variable 1 to classmate 21, has the player play motion 1, the classmate change
// expression (by its id: the variables do not reach the facial commands) and look at the player's
// head, and the player switch to the event brain and set off to the world point (150, 0, -20)
// (the character's own queue goes on without waiting for the walk); the player then starts a
// one-second effect (the demo hit effect, effect number 0, at the walk's end point), waits that
// second, fades its colour to half over half a second and walks back
// to the map's entry point (0, 0, 0), where the free movement after the event begins; the event
// waits a second, turns
// the field camera a quarter turn over a second while the camera shakes lightly (pattern 2 for a
// second), opens the message panel, shows a range of three messages in it, closes it, asks choice group 1 with the last message as its
// question, fades the conversation to black, puts the field camera back behind the player at once
// (the player faces +z: a yaw of 180 degrees) and ends; its
// post-process list is empty. The start conditions ("event/eventCheck/") make event 1 a one-time
// event that also starts when the clear data is continued as a new play-through, and event 2, EVENT_CE01_020, its follow-up: it starts when event 1 ends, marks the unlock
// events of support members 0, 9 and 10 and the two story events that hand over the phone as run
// (so the support equipment list has members and R1 takes the phone out on the field) and the
// story event that opens the school map (L1 on a school map), hands out the three fragments that
// name it with pattern 0 (so the fragment screen has some to set), shows the first chapter's start
// card for a second and the morning's time-zone card, waits half a second and ends. Event 3, EVENT_CE01_025, is the ending: it starts once the player walks
// 11 m ahead of map 1's entry point, on the way to the two lanterns a player sees ahead on
// arriving (the school map and its changing room are opened before it), turns the sky to the evening, softens
// the field's shadows with event shadow set 0, lights the player's emissive range, opens the
// balloon and clear-save modes, opens the message panel, shows its one line ("The term is over.")
// in it and waits for the press that closes it, closes the panel, has the clear-save mode ask and save the clear data, waits until
// that is decided, sets the player's emissive range back and then changes layer 0 to the title. Event 4, EVENT_CE01_030, opens the support equipment screen
// (its pre- and post-process lists empty) the first time the player walks 5.5 to 7.5 m to the
// right of map 0's entry point; event 5, EVENT_CE01_040, the music selection screen (through the
// save-point menu mode without a menu) the first time the player walks as far to the left;
// event 6, EVENT_CE01_050, hands over a piece of item 151 in a box to the left and ahead;
// event 8, EVENT_CE01_070, unlocks the ether's support kind and starts the demo boss fight with
// company (encounter 415) in a box beyond the support equipment box; event 9, EVENT_CE01_080,
// brings the player back to map 0 through map 1 when the school gate has moved the day on to the
// night; event 10, EVENT_CE01_090, unlocks the guard and the overdrive, brings the other two
// members into the squad and starts the chained fight (encounter 416) in a box to the left.
// Beside them the caption scene and the item information panel the event modes load.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "DemoArt.h"
#include "DemoTables.h"
#include "EventFileWriter.h"
#include "TextureFileWriter.h"

namespace demodata {

namespace {

constexpr uint32_t kEnd = 0x7F000000u;
constexpr uint32_t kOpenEventModes = 0x75000002u;
constexpr uint32_t kFieldMapChange = 0x71000002u;
constexpr uint32_t kTimeWait = 0x70000001u;
constexpr uint32_t kMessageRangeWait = 0x75000012u;
constexpr uint32_t kChoice = 0x7500001au;
constexpr uint32_t kEventContrastSetMix = 0x75000016u;
constexpr uint32_t kContrastUnset = 0x75200002u;
// The conversation's message panel (the portrait balloon's base): opened with its base shown and
// closed, each over a fifth of a second, around the lines it carries.
constexpr uint32_t kMessagePanelOpen = 0x74200011u;
constexpr uint32_t kMessagePanelClose = 0x74200012u;
constexpr uint32_t kMessagePanelSeconds = 20;
constexpr uint32_t kFieldCameraYawSet = 0x74100003u;
constexpr uint32_t kCameraQuakeSet = 0x7400000Eu;
constexpr uint32_t kQuarterTurnHundredths = 9000;
constexpr uint32_t kBehindThePlayerHundredths = 18000;
constexpr uint32_t kOpenerQuakePattern = 2;
// The conversation's own overlay (the balloon mode's), fading to black.
constexpr uint32_t kContrastOwnerBalloon = 1;
constexpr uint32_t kContrastBlackOut = 2;
constexpr uint32_t kHalfSecond = 50;
// The event variable that receives the choice.
constexpr uint32_t kChoiceVariable = 0;
constexpr uint32_t kOpenerChoiceGroup = 1;
// The event mode list of the balloon mode and the choice mode.
constexpr uint32_t kConversationModes = 2;
// The event mode list that adds the caption mode, and the name caption the opener shows.
constexpr uint32_t kCaptionModes = 4;
constexpr uint32_t kCaptionShow = 0x75000037u;
constexpr uint32_t kOpenerCaption = 5;
constexpr uint32_t kOneSecond = 100;
// A tenth of a second: the chapter card's mode has come in over the field by then.
constexpr uint32_t kCardCoversTheField = 10;
// The trigger condition "the event named by the operand has ended".
constexpr int32_t kTriggerEventEnd = 0x700000a7;
constexpr int32_t kOpenerEvent = 1;
// A save loaded with event flag 1 at 1 is the clear data turned into a new play-through, which
// begins with the opener as a new game does.
constexpr int32_t kTriggerSaveDataLoad = 0x700000c5;
constexpr int32_t kConditionEventFlagEquals = 0x7000002a;
constexpr int32_t kClearDataFlag = 1;
constexpr int32_t kNewPlayThrough = 1;
constexpr int32_t kFollowUpEvent = 2;
constexpr int32_t kEndingEvent = 3;
// EVENT_CE01_030 opens the support equipment screen once the player walks into a box 5.5 to 7.5 m
// to the right of map 0's entry point (beside no other leg of the playthrough).
constexpr int32_t kSupportEquipEvent = 4;
constexpr uint32_t kOpenSupportEquip = 0x7500005bu;
// The event then waits until the screen has closed (the wait for a mode of a type on any layer,
// after a tenth of a second, once the push has been taken): an event that ended while the screen
// stood in front of the field would leave the field's event state behind it, and free movement
// would not come back.
constexpr uint32_t kWaitModeClosed = 0x7500005au;
constexpr uint32_t kSupportEquipModeType = 36;
constexpr uint32_t kModePushTaken = 10;
constexpr int32_t kSupportEquipMap = 0;
constexpr int32_t kSupportEquipNear = 550, kSupportEquipFar = 750, kSupportEquipSide = 100, kSupportEquipHeight = 1000;
// EVENT_CE01_040 asks for the save-point menu mode with mode value 2 and no opener, which builds no
// menu and takes its third action at once: without the clear data that is the music selection
// screen. It starts the first time the player walks into the box 5.5 to 7.5 m to the left of map
// 0's entry point (the support equipment box mirrored, beside no other leg of the playthrough).
// Like the support equipment's event it then waits, first until the save-point menu mode has gone
// (it changes itself into the music selection), then until the music selection has closed: ended
// at once, it would leave the field's event state behind the screen and free movement would not
// come back after it.
constexpr int32_t kMusicSelectionEvent = 5;
constexpr uint32_t kSaveLoadMode = 20;
constexpr uint32_t kSaveLoadThirdRow = 2;
constexpr uint32_t kMusicSelectionModeType = 24;
// EVENT_CE01_050 hands over one piece of item 151, whose effect raises a figure for good (useful
// on a member with full HP and MP), the first time the player walks into the box 5.5 to 7.5 m to
// the left of and 3 to 5 m ahead of map 0's entry point (beside no other leg of the playthrough).
constexpr int32_t kItemGiftEvent = 6;
constexpr uint32_t kItemAdd = 0x77100005u;
constexpr uint32_t kGiftItem = 151;
constexpr uint32_t kGiftCount = 1;
constexpr int32_t kItemGiftNear = 300, kItemGiftFar = 500;
// EVENT_CE01_070 (event 7 is the unlock of support member 2, which stays locked) marks event
// 1122, the unlock of the first level of the ether's support kind, as run (support members act
// only while that kind is unlocked, and only in boss battles) and asks for
// the demo boss fight with company, encounter 415 (the boss and two monsters), the first time the
// player walks into the box 9.5 to 11.5 m to the right of map 0's entry point, 2 m beyond the
// support equipment box (beside no other leg of the playthrough).
constexpr int32_t kSupportBattleEvent = 8;
// EVENT_CE01_080, the night: it starts when a time-part move (the school gate of map 0) reaches
// the time part "night at home" and brings the player through map 1 back to map 0's entry point (a
// change to the map the player stands on keeps its scene), so map 0 is set up anew at night with
// the night's point lights, the lanterns' among them.
constexpr int32_t kNightEvent = 9;
constexpr int32_t kTriggerTimePartCurrent = 0x700000cb;
constexpr int32_t kNightTimePart = 5;
constexpr uint32_t kEncounterStart = 0x77160002u;
constexpr uint32_t kSupportKindUnlockEvent = 1122;
constexpr uint32_t kSupportBattleEncounter = 415;
constexpr int32_t kSupportBattleNear = 950, kSupportBattleFar = 1150;
// EVENT_CE01_090 marks the story events that unlock the guard command and the overdrive's three
// levels as run (events 17, 34, 70 and 104), brings party members 1 and 2 into the squad and asks for the chained fight, encounter 416 (three monsters, whose defeat brings in
// the wave of encounter 417), the first time the player walks into the box 9.5 to 11.5 m to the
// left of and 1 to 3 m ahead of map 0's entry point (between the music selection's box and the
// item gift's on the way there, beside no other leg of the playthrough).
constexpr int32_t kOverdriveBattleEvent = 10;
constexpr uint32_t kOverdriveUnlockEvents[] = {17, 34, 70, 104};
// Party members 1 and 2 join the squad behind the leader (the link attack needs all three).
constexpr uint32_t kSquadJoin = 0x75000041u;
constexpr uint32_t kJoiningMembers[] = {1, 2};
constexpr uint32_t kOverdriveBattleEncounter = 416;
constexpr int32_t kOverdriveBattleNear = 100, kOverdriveBattleFar = 300;
// The ending: the trigger "the player entered a box of a map" (box corners in hundredths of a
// metre), the box the demo tables give, and 10 m high: its near edge far enough from the entry
// point and the map's save point that a player arriving through the door is not ended at once.
// (The seeded playthrough's walk there keeps its run under the frame of the run's early heap
// figures, whose bytes in use would then be taken while the clear save's new play-through is
// loading.)
constexpr int32_t kTriggerMapBox = 0x7000009d;
constexpr int32_t kEndingMap = 1;
constexpr int32_t kEndingNear = kDemoEndingNear, kEndingFar = kDemoEndingFar, kEndingSide = kDemoEndingSide,
                  kEndingHeight = 1000;
// The event mode list of the balloon mode and the clear-save mode, the clear-save commands (start
// with the clear flag set, wait for the save, the event's wait on the mode) and the change of
// layer 0 to the title.
constexpr uint32_t kClearSaveModes = 7;
constexpr uint32_t kClearSaveStart = 0x75000033u;
constexpr uint32_t kClearSaveWaitSaved = 0x75000034u;
constexpr uint32_t kClearSaveWait = 0x75000035u;
constexpr uint32_t kModeChange = 0x7500001du;
constexpr uint32_t kTitleMode = 3;
// The ending turns the sky to the evening of the weather it has at once (the environment's evening
// preset: a low orange key light and the sky's glow near the horizon), so map 1 is seen at dusk
// behind the clear-save question.
constexpr uint32_t kSkyTimeSet = 0x7500009au;
constexpr uint32_t kEvening = 2;
// It then softens the field's shadows: event shadow set 0 (a larger light, more samples)
// laid over the map's own.
constexpr uint32_t kEventShadowSet = 0x71000017u;
constexpr uint32_t kSofterShadows = 0;
// Marks the event named by the operand as run (the second operand 1) or not run.
constexpr uint32_t kEventExecutedSet = 0x77120001u;
// The unlock events of support members 0, 9 and 10. None of them is an event at which a story
// chapter begins or ends: a save names its chapter by those events, and members 2 and 7 (events
// 7 and 21) would put a save made on the first day into the third chapter.
constexpr uint32_t kSupportUnlockEvents[] = {32, 72, 172};
// EVENT_CE03_120 and EVENT_XF03_050: after both the phone's free time is open on the field.
constexpr uint32_t kPhoneEvents[] = {36, 1098};
// EVENT_XF02_010: after it the school map opens from a school map of the field.
constexpr uint32_t kSchoolMapOpenEvent = 1074;
// Opens the game mode of the type the operand names, with up to four more operands as its
// parameters: the chapter card (chapter, end flag) and the time-zone card (time zone).
constexpr uint32_t kOpenModeByType = 0x7500001bu;
constexpr uint32_t kChapterTitleMode = 34;
constexpr uint32_t kTimeZoneTitleMode = 35;
constexpr uint32_t kFirstChapter = 1;
constexpr uint32_t kChapterStarts = 0;
constexpr uint32_t kMorning = 2;
// Grants the fragments whose records name the running event with the operand's pattern.
constexpr uint32_t kGrowthGrant = 0x77160018u;
constexpr uint32_t kOpenerFragmentPattern = 0;
// The character commands: variables 10027 (slot 0) and 10028 (slot 1).
constexpr uint32_t kVariIndexStart = 0x74300001u;
constexpr uint32_t kVariIndexSetting = 0x74300002u;
constexpr uint32_t kMapPlayer = 413;
constexpr uint32_t kOpenerClassmate = 21;
constexpr uint32_t kPlayerVariable = 10027;
constexpr uint32_t kClassmateVariable = 10028;
constexpr uint32_t kCharaMotionSet = 0x73000005u;
constexpr uint32_t kCharaFacialMotionSet = 0x73000057u;
constexpr uint32_t kCharaLookSetTarget = 0x73000033u;
constexpr uint32_t kCharaMoveSet = 0x73000012u;
constexpr uint32_t kTargetChara = 1;     // OBJ_TYPE_CHARA
constexpr uint32_t kTargetWorld = 0;     // OBJ_TYPE_WORLD
constexpr uint32_t kPointHead = 4;       // MODEL_OFFSET_HEAD
constexpr uint32_t kFaceThePath = 1;     // the walker turns to its path
constexpr uint32_t kStraightMove = 0;    // MOVE_NORMAL
constexpr uint32_t kWalkSpeed = 150;     // units a second
constexpr uint32_t kWalkX = 150;
constexpr uint32_t kWalkZ = uint32_t(-20);
constexpr uint32_t kCharaEffAdd = 0x73000026u;
constexpr uint32_t kCharaColorMoveSet = 0x73000010u;
// A field character walks an event's moves only with the event brain: the player is put in event
// mode before its walk (the event's end gives it back its own brain).
constexpr uint32_t kFieldCharaSetEventMode = 0x71000007u;
// The player's own queue waits the effect's second: the demo hit effect's particles outlive its
// emission for good, so a wait on the effect's end would hold the player's later commands until
// the event is over.
constexpr uint32_t kCharaTimeWait = 0x73000003u;
// The ending lights the map player's emissive range of material group index 0 (group 0, the
// figure's one material) at 1.5 while it asks to save, and sets it back to the model's own before
// it leaves for the title.
constexpr uint32_t kCharaEmissiveSetParam = 0x730000a2u;
constexpr uint32_t kCharaEmissiveResetParam = 0x730000a3u;
constexpr uint32_t kEmissiveGroupIndex = 0;
constexpr uint32_t kEmissiveLit = 150;
constexpr uint32_t kOpenerEffectNumber = 0;
constexpr uint32_t kOpenerEffectId = 1; // the resident demo hit effect
constexpr uint32_t kDepthTested = 1;
constexpr uint32_t kColourFull = 128;
constexpr uint32_t kColourHalf = 64;
// The field world's commands: the field colour moves to a warm tint over a second on curve 0, and
// the key light turns to 30 degrees across and 45 up (words in hundredths).
constexpr uint32_t kFieldColorMove = 0x71000023u;
constexpr uint32_t kWarmRed = 128, kWarmGreen = 120, kWarmBlue = 112;
constexpr uint32_t kLinearCurve = 0;
constexpr uint32_t kKeyLightAngleSet = 0x7100001fu;
// The player's shadow stays switched on for the model slot in use (character 0, shown).
constexpr uint32_t kFieldShadowSet = 0x71000019u;
constexpr uint32_t kFieldPlayer = 0;
constexpr uint32_t kShadowShown = 1;
// The map's NPCs and enemies are placed again once the opener has arrived (the enemies hold
// still while the event runs).
constexpr uint32_t kFieldNpcEnemyReset = 0x7100000bu;
// The opener shows an item's picture in the event item window: the event mode list of the balloon
// mode and the item window mode (opened before any line is shown), window 0 filled with item 5 of
// category 0, shown for the one-second wait after the walk and hidden again. The window stands
// where its scene places it: the field's background pictures take the position command's word
// (0x75400001) as well, and would show a picture of their own.
constexpr uint32_t kItemWindowModes = 6;
constexpr uint32_t kItemWindowItem = 0x75400002u;
constexpr uint32_t kItemWindowVisible = 0x75400003u;
constexpr uint32_t kOpenerItem = 5;
// Beside it the pocket money window: the event mode list of the balloon mode and the money window
// mode, shown for the same wait.
constexpr uint32_t kMoneyWindowModes = 3;
constexpr uint32_t kMoneyWindowVisible = 0x75000028u;
constexpr uint32_t kKeyLightAcross = 3000;
constexpr uint32_t kKeyLightUp = 4500;

const char* const kLanguageFolders[kLanguageCount] = {"event_en", "event_ch", "event_jp"};

// The event item and money windows' pictures on one sheet: the item icons in a 4 x 4 grid of
// kEventWindowIcon texels (by picture number, as the item window's image list takes them), and the
// money window's coin to their right.
constexpr const char* kEventWindowArchive = "PACK00_01.PAK";
constexpr const char* kEventWindowSheet = "ui/q26_event_window.g1t";
constexpr uint32_t kEventWindowIcon = 96;
constexpr uint32_t kEventWindowColumns = 4;
constexpr uint32_t kEventWindowCoinX = kEventWindowColumns * kEventWindowIcon;
constexpr uint32_t kEventWindowCoin = 64;

std::vector<uint8_t> eventWindowSheet() {
    art::Canvas sheet(512, 512);
    for (uint32_t i = 0; i < art::kDemoIconCount; ++i)
        sheet.draw(art::itemIcon(i, kEventWindowIcon), int32_t(i % kEventWindowColumns * kEventWindowIcon),
                   int32_t(i / kEventWindowColumns * kEventWindowIcon));
    // The coin: a gold disc with its rim and a raised mark.
    const float c = float(kEventWindowCoinX) + float(kEventWindowCoin) / 2.0f, r = float(kEventWindowCoin) / 2.0f;
    sheet.fillDisc(c, r, r - 1.0f, art::rgb(0xB88A20));
    sheet.fillDisc(c, r, r - 6.0f, art::rgb(0xF8D048));
    sheet.fillRoundedRect(c - 5.0f, r - 16.0f, c + 5.0f, r + 16.0f, 4.0f, art::rgb(0xB88A20));
    texfile::File file;
    file.textures.push_back(texfile::makeRgbaTexture(sheet.rgba(), sheet.width(), sheet.height(), false));
    return texfile::writeTextureFile(file);
}

std::vector<eventfiles::EventMessage> openerMessages(int32_t language) {
    static const char* const kLines[kLanguageCount][3] = {
        {"A new term begins.", "The gate stands open.", "Go on in."},
        {"新学期开始了。", "校门开着。", "进去吧。"},
        {"新しい学期が始まる。", "校門は開いている。", "中へ進もう。"},
    };
    std::vector<eventfiles::EventMessage> messages;
    for (int32_t i = 0; i < 3; ++i) {
        eventfiles::EventMessage message;
        message.kind = 3; // a system line: no speaker's balloon and no name
        message.speakerId = -1;
        message.nameEntry = -1;
        message.voiceIndex = -1;
        message.text = kLines[language][i];
        messages.push_back(message);
    }
    return messages;
}

// The ending's balloon mode loads the event's messages: one system line, which the ending shows
// before the clear-save question (its message command names the range 0 to 0).
std::vector<eventfiles::EventMessage> endingMessages(int32_t language) {
    static const char* const kLines[kLanguageCount] = {"The term is over.", "学期结束了。", "学期が終わった。"};
    eventfiles::EventMessage message;
    message.kind = 3;
    message.speakerId = -1;
    message.nameEntry = -1;
    message.voiceIndex = -1;
    message.text = kLines[language];
    return {message};
}

// Group 0 holds the answers of the yes/no questions (the file screens' confirmations read it),
// group 1 the opener's choice.
std::vector<std::vector<std::string>> choiceGroups(int32_t language) {
    static const char* const kYesNo[kLanguageCount][2] = {{"Yes", "No"}, {"是", "否"}, {"はい", "いいえ"}};
    static const char* const kChoices[kLanguageCount][2] = {
        {"Head to class.", "Look around first."},
        {"去教室。", "先四处看看。"},
        {"教室へ向かう。", "まず見て回る。"},
    };
    return {{kYesNo[language][0], kYesNo[language][1]}, {kChoices[language][0], kChoices[language][1]}};
}

// The caption scene: every name and general caption node, each with one line that carries the
// line fades and the instant alpha controllers (bound to the common fade animation, which rises
// to full alpha: the fades to zero play it backwards).
std::string captionScene() {
    std::string xml = "<root>\n";
    auto caption = [&xml](const std::string& name) {
        xml += "  <node name='" + name + "' visible='false'><node name='line0'>";
        for (const char* ctrl : {"fadeIn", "fadeOut", "a255", "a0"}) {
            const bool down = ctrl[1] == '0' || std::string(ctrl) == "fadeOut";
            xml += std::string("<anim_ctrl name='") + ctrl + "'><bind_node node='line0' anim='fade'" +
                   (down ? " reverse='true'" : "") + "/></anim_ctrl>";
        }
        xml += "</node></node>\n";
    };
    char name[16];
    for (int32_t n = 0; n < 36; ++n) {
        std::snprintf(name, sizeof name, "name%02d", n);
        caption(name);
    }
    for (int32_t n = 0; n < 74; ++n) {
        std::snprintf(name, sizeof name, "telop%02d", n);
        caption(name);
    }
    return xml + "</root>\n";
}

} // namespace

std::vector<uint32_t> demoFollowUpMarkedEvents() {
    std::vector<uint32_t> events(std::begin(kSupportUnlockEvents), std::end(kSupportUnlockEvents));
    events.insert(events.end(), std::begin(kPhoneEvents), std::end(kPhoneEvents));
    events.push_back(kSchoolMapOpenEvent);
    return events;
}

void writeEventTables(DemoDataSet& set) {
    set.addTable("ui/q26_telop/uil_q26_telop01.xml", TableForm::Plain, captionScene());
    // The event item and money windows: a plate with the item's picture (the item icons, one per
    // picture number, from a sheet of their own), and a plate with a coin, "Money" and the pocket
    // money.
    set.addFile(kEventWindowArchive, std::string("Data/x64/") + kEventWindowSheet, eventWindowSheet());
    std::string windowStyles = "<root><image_list name='q26_item_window_image'>";
    for (uint32_t i = 0; i < art::kDemoIconCount; ++i)
        windowStyles += "<image texture='" + std::string(kEventWindowSheet) + "' uvwh='" +
                        std::to_string(i % kEventWindowColumns * kEventWindowIcon) + "," +
                        std::to_string(i / kEventWindowColumns * kEventWindowIcon) + "," +
                        std::to_string(kEventWindowIcon) + "," + std::to_string(kEventWindowIcon) + "'/>";
    windowStyles += "</image_list><image name='q26_event_plate' texture='ui/sys_white.g1t' uvwh='0,0,4,4'"
                    " color='24,32,56,220'/><image name='q26_event_coin' texture='" +
                    std::string(kEventWindowSheet) + "' uvwh='" + std::to_string(kEventWindowCoinX) + ",0," +
                    std::to_string(kEventWindowCoin) + "," + std::to_string(kEventWindowCoin) + "'/></root>\n";
    set.addTable("ui/q26_event/uis_q26_event_item_window.xml", TableForm::Plain, windowStyles);
    set.addTable("ui/q26_event/uil_q26_event_item_window.xml", TableForm::Plain,
                 "<root>\n  <command load_style='Saves/ui/q26_event/uis_q26_event_item_window.xml'/>\n"
                 "  <node name='item_window' pos='968,128,0'>"
                 "<image name='plate' style='q26_event_plate' size_w='120' size_h='120'/>"
                 "<image name='item_image' style='q26_item_window_image' pos='12,12,0' size_w='96' size_h='96'/>"
                 "</node>\n</root>\n");
    set.addTable("ui/q26_event/uil_q26_event_money_window.xml", TableForm::Plain,
                 "<root>\n  <command load_style='Saves/ui/q26_event/uis_q26_event_item_window.xml'/>\n"
                 "  <node name='money_window' pos='968,264,0'>"
                 "<image name='plate' style='q26_event_plate' size_w='220' size_h='40'/>"
                 "<image name='coin' style='q26_event_coin' pos='8,6,0' size_w='28' size_h='28'/>"
                 "<text name='MoneyLabel' pos='44,8,0' text='Money'/>"
                 "<text name='PocketMoneyValueText' pos='208,8,0' align='right'/></node>\n</root>\n");
    set.addTable("ui/q27_item_info/uil_q27_item_info.xml", TableForm::Plain,
                 "<root>\n  <node name='item_info'><text name='item_name'/><text name='item_text'/></node>\n</root>\n");

    // Entry 0 (the blank event) has no lists; entry 1 has its pre- and post-process lists.
    const std::vector<std::vector<std::vector<uint32_t>>> process = {
        {},
        {{kOpenEventModes, kConversationModes, kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
        {{kEnd}, {kEnd}},
    };
    set.addFile("PACK01.PAK", "event/eventprocess/EventProcessDataAll.epd",
                eventfiles::writeEventProcessData(process));

    // Entry 7 stays without a trigger: event 7 is support member 2's unlock.
    std::vector<eventfiles::EventCheckEntry> checks(11);
    for (int32_t i = 0; i < 11; ++i)
        checks[size_t(i)].id = i;
    checks[kOpenerEvent].repeatable = 0;
    checks[kOpenerEvent].groups = {{}, {kTriggerSaveDataLoad, kConditionEventFlagEquals, kClearDataFlag, kNewPlayThrough}};
    checks[kFollowUpEvent].repeatable = 0;
    checks[kFollowUpEvent].groups = {{}, {kTriggerEventEnd, kOpenerEvent}};
    checks[kEndingEvent].repeatable = 0;
    checks[kEndingEvent].groups = {
        {},
        {kTriggerMapBox, kEndingMap, -kEndingSide, -kEndingHeight, kEndingNear, kEndingSide, kEndingHeight, kEndingFar}};
    checks[kSupportEquipEvent].repeatable = 0;
    checks[kSupportEquipEvent].groups = {
        {},
        {kTriggerMapBox, kSupportEquipMap, kSupportEquipNear, -kSupportEquipHeight, -kSupportEquipSide, kSupportEquipFar,
         kSupportEquipHeight, kSupportEquipSide}};
    checks[kMusicSelectionEvent].repeatable = 0;
    checks[kMusicSelectionEvent].groups = {
        {},
        {kTriggerMapBox, kSupportEquipMap, -kSupportEquipFar, -kSupportEquipHeight, -kSupportEquipSide,
         -kSupportEquipNear, kSupportEquipHeight, kSupportEquipSide}};
    checks[kItemGiftEvent].repeatable = 0;
    checks[kItemGiftEvent].groups = {
        {},
        {kTriggerMapBox, kSupportEquipMap, -kSupportEquipFar, -kSupportEquipHeight, kItemGiftNear,
         -kSupportEquipNear, kSupportEquipHeight, kItemGiftFar}};
    checks[kSupportBattleEvent].repeatable = 0;
    checks[kSupportBattleEvent].groups = {
        {},
        {kTriggerMapBox, kSupportEquipMap, kSupportBattleNear, -kSupportEquipHeight, -kSupportEquipSide,
         kSupportBattleFar, kSupportEquipHeight, kSupportEquipSide}};
    checks[kNightEvent].groups = {{}, {kTriggerTimePartCurrent, kNightTimePart}};
    checks[kOverdriveBattleEvent].repeatable = 0;
    checks[kOverdriveBattleEvent].groups = {
        {},
        {kTriggerMapBox, kSupportEquipMap, -kSupportBattleFar, -kSupportEquipHeight, kOverdriveBattleNear,
         -kSupportBattleNear, kSupportEquipHeight, kOverdriveBattleFar}};
    set.addFile("PACK01.PAK", "event/eventCheck/EventCheckDataAll.ecd", eventfiles::writeEventCheckData(checks));

    eventfiles::EventScript followUp;
    eventfiles::ScriptPage wait;
    wait.name = "main";
    for (uint32_t marked : demoFollowUpMarkedEvents())
        wait.words.insert(wait.words.end(), {kEventExecutedSet, marked, 1});
    wait.words.insert(wait.words.end(), {kGrowthGrant, kOpenerFragmentPattern});
    // The first chapter's start card over the field, then, once it has gone, the card of the part
    // of the day that begins (the last one still plays as free movement comes back).
    wait.words.insert(wait.words.end(), {kOpenModeByType, kChapterTitleMode, kFirstChapter, kChapterStarts});
    // The opener ended on the conversation overlay's black-out, which is drawn over the cards (they
    // stand on lower layers): once the chapter card covers the field, the overlay is taken away.
    // The card's second is the same in all.
    wait.words.insert(wait.words.end(), {kTimeWait, kCardCoversTheField, kContrastUnset, kContrastOwnerBalloon});
    wait.words.insert(wait.words.end(), {kTimeWait, kOneSecond - kCardCoversTheField});
    wait.words.insert(wait.words.end(), {kOpenModeByType, kTimeZoneTitleMode, kMorning});
    wait.words.insert(wait.words.end(), {kTimeWait, kOneSecond / 2, kEnd});
    followUp.pages.push_back(wait);
    const std::vector<uint8_t> followUpScript = eventfiles::writeEventScript(followUp);

    eventfiles::EventScript ending;
    eventfiles::ScriptPage endingMain;
    endingMain.name = "main";
    endingMain.words = {kSkyTimeSet, kEvening, kEventShadowSet, kSofterShadows,
                        kCharaEmissiveSetParam, kMapPlayer, kEmissiveGroupIndex, kEmissiveLit, kEmissiveLit,
                        kOpenEventModes, kClearSaveModes, kMessagePanelOpen, kMessagePanelSeconds,
                        kMessageRangeWait, 0, 0, kMessagePanelClose, kMessagePanelSeconds,
                        kClearSaveStart, 0, kClearSaveWaitSaved, kClearSaveWait,
                        kCharaEmissiveResetParam, kMapPlayer, kEmissiveGroupIndex, kModeChange, kTitleMode, kEnd};
    ending.pages.push_back(endingMain);
    const std::vector<uint8_t> endingScript = eventfiles::writeEventScript(ending);

    eventfiles::EventScript supportEquip;
    eventfiles::ScriptPage supportEquipMain;
    supportEquipMain.name = "main";
    supportEquipMain.words = {kOpenSupportEquip, kTimeWait, kModePushTaken, kWaitModeClosed,
                              kSupportEquipModeType, kEnd};
    supportEquip.pages.push_back(supportEquipMain);
    const std::vector<uint8_t> supportEquipScript = eventfiles::writeEventScript(supportEquip);

    eventfiles::EventScript musicSelection;
    eventfiles::ScriptPage musicSelectionMain;
    musicSelectionMain.name = "main";
    musicSelectionMain.words = {kOpenModeByType, kSaveLoadMode, kSaveLoadThirdRow, kTimeWait, kModePushTaken,
                                kWaitModeClosed, kSaveLoadMode, kWaitModeClosed, kMusicSelectionModeType, kEnd};
    musicSelection.pages.push_back(musicSelectionMain);
    const std::vector<uint8_t> musicSelectionScript = eventfiles::writeEventScript(musicSelection);

    eventfiles::EventScript itemGift;
    eventfiles::ScriptPage itemGiftMain;
    itemGiftMain.name = "main";
    itemGiftMain.words = {kItemAdd, kGiftItem, kGiftCount, kEnd};
    itemGift.pages.push_back(itemGiftMain);
    const std::vector<uint8_t> itemGiftScript = eventfiles::writeEventScript(itemGift);

    eventfiles::EventScript supportBattle;
    eventfiles::ScriptPage supportBattleMain;
    supportBattleMain.name = "main";
    supportBattleMain.words = {kEventExecutedSet, kSupportKindUnlockEvent, 1, kEncounterStart, kSupportBattleEncounter,
                               kEnd};
    supportBattle.pages.push_back(supportBattleMain);
    const std::vector<uint8_t> supportBattleScript = eventfiles::writeEventScript(supportBattle);

    eventfiles::EventScript overdriveBattle;
    eventfiles::ScriptPage overdriveBattleMain;
    overdriveBattleMain.name = "main";
    for (uint32_t unlock : kOverdriveUnlockEvents)
        overdriveBattleMain.words.insert(overdriveBattleMain.words.end(), {kEventExecutedSet, unlock, 1});
    for (uint32_t member : kJoiningMembers)
        overdriveBattleMain.words.insert(overdriveBattleMain.words.end(), {kSquadJoin, member});
    overdriveBattleMain.words.insert(overdriveBattleMain.words.end(), {kEncounterStart, kOverdriveBattleEncounter, kEnd});
    overdriveBattle.pages.push_back(overdriveBattleMain);
    const std::vector<uint8_t> overdriveBattleScript = eventfiles::writeEventScript(overdriveBattle);

    eventfiles::EventScript night;
    eventfiles::ScriptPage nightMain;
    nightMain.name = "main";
    nightMain.words = {kFieldMapChange, 1, kFieldMapChange, 0, kEnd};
    night.pages.push_back(nightMain);
    const std::vector<uint8_t> nightScript = eventfiles::writeEventScript(night);

    eventfiles::EventScript opener;
    eventfiles::ScriptPage main;
    main.name = "main";
    main.words = {kFieldMapChange, 0, kFieldNpcEnemyReset, kFieldColorMove, kWarmRed, kWarmGreen, kWarmBlue, kColourFull, kOneSecond,
                  kLinearCurve, kKeyLightAngleSet, kKeyLightAcross, kKeyLightUp, kFieldShadowSet, kFieldPlayer, kShadowShown,
                  kOpenEventModes, kCaptionModes, kCaptionShow, kOpenerCaption,
                  kOpenEventModes, kItemWindowModes, kItemWindowItem, 0, kOpenerItem, 0, kOpenEventModes, kMoneyWindowModes,
                  kVariIndexStart, kVariIndexSetting, 0, kMapPlayer, kVariIndexSetting, 1, kOpenerClassmate,
                  kCharaMotionSet, kPlayerVariable, 1, 0, 0, kCharaFacialMotionSet, kOpenerClassmate, 1,
                  kCharaLookSetTarget, kClassmateVariable, kTargetChara, kPlayerVariable, kPointHead, 0, 0, 0,
                  kFieldCharaSetEventMode, kPlayerVariable,
                  kCharaMoveSet, kPlayerVariable, kTargetWorld, 0, 0, kWalkX, 0, kWalkZ, kFaceThePath,
                  kStraightMove, kWalkSpeed, 0, 0, 0,
                  kCharaEffAdd, kPlayerVariable, kOpenerEffectNumber, 0, kOpenerEffectId, kTargetWorld, 0, 0,
                  kWalkX, 0, kWalkZ, kOneSecond, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kDepthTested, 0,
                  kCharaTimeWait, kPlayerVariable, kOneSecond,
                  kCharaColorMoveSet, kPlayerVariable, kColourFull, kColourFull, kColourFull, kColourHalf,
                  kHalfSecond, 0,
                  kCharaMoveSet, kPlayerVariable, kTargetWorld, 0, 0, 0, 0, 0, kFaceThePath,
                  kStraightMove, kWalkSpeed, 0, 0, 0,
                  kItemWindowVisible, 0, 1, kMoneyWindowVisible, 1, kTimeWait, kOneSecond,
                  // The player's half fade above shows for that second, then the player comes back whole.
                  kCharaColorMoveSet, kPlayerVariable, kColourFull, kColourFull, kColourFull, kColourFull, kHalfSecond, 0,
                  kItemWindowVisible, 0, 0,
                  kMoneyWindowVisible, 0,
                  kFieldCameraYawSet, kQuarterTurnHundredths, kOneSecond, 0,
                  kCameraQuakeSet, kOpenerQuakePattern, kOneSecond, kMessagePanelOpen, kMessagePanelSeconds,
                  kMessageRangeWait, 0, 2, kMessagePanelClose, kMessagePanelSeconds, kChoice, kChoiceVariable, kOpenerChoiceGroup, 0, 2, kEventContrastSetMix, kContrastOwnerBalloon,
                  kContrastBlackOut, kHalfSecond, kFieldCameraYawSet, kBehindThePlayerHundredths, 0, 0, kEnd};
    opener.pages.push_back(main);
    const std::vector<uint8_t> script = eventfiles::writeEventScript(opener);
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        const std::string archive = "PACK02_" + std::to_string(language + 1) + ".PAK";
        const std::string folder = std::string("event/") + kLanguageFolders[language] + "/CE01/";
        set.addFile(archive, folder + "EVENT_CE01_010.ebd", script);
        set.addFile(archive, folder + "EVENT_MESSAGE_CE01_010.ebm",
                    eventfiles::writeEventMessages(openerMessages(language)));
        set.addFile(archive, folder + "EVENT_CE01_020.ebd", followUpScript);
        set.addFile(archive, folder + "EVENT_CE01_025.ebd", endingScript);
        set.addFile(archive, folder + "EVENT_CE01_030.ebd", supportEquipScript);
        set.addFile(archive, folder + "EVENT_CE01_040.ebd", musicSelectionScript);
        set.addFile(archive, folder + "EVENT_CE01_050.ebd", itemGiftScript);
        set.addFile(archive, folder + "EVENT_CE01_070.ebd", supportBattleScript);
        set.addFile(archive, folder + "EVENT_CE01_080.ebd", nightScript);
        set.addFile(archive, folder + "EVENT_CE01_090.ebd", overdriveBattleScript);
        set.addFile(archive, folder + "EVENT_MESSAGE_CE01_025.ebm",
                    eventfiles::writeEventMessages(endingMessages(language)));
        static const char* const kSuffixes[kLanguageCount] = {"_EN", "_CH", "_JP"};
        set.addFile("PACK01.PAK", std::string("event/balloonsel/balloonseldata") + kSuffixes[language] + ".bsb",
                    eventfiles::writeBalloonSelectData(choiceGroups(language)));
    }
}

} // namespace demodata
