// The speaker motion tables and the small events that play them.
#include "core/eventmode/BalloonSpeakerMotion.h"

#include <algorithm>
#include <array>

#include "core/event/Event.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"

namespace {

// The talking motions of each motion set (motion numbers, 0 to 2 per set); every talking variant
// loops with type 1 and every idle variant is empty.
constexpr std::array<std::array<int32_t, 2>, BalloonSpeakerMotion::kMotionSetCount> kTalkingMotions = {{
    {-1, -1},     {3000, 3001}, {3001, -1},   {3002, 0},    {3010, 3011}, {3011, -1},   {3012, 0},
    {3020, 3021}, {3021, -1},   {3022, 0},    {3050, 0},    {3080, 3081}, {3081, -1},   {3082, 0},
    {3090, 3091}, {3091, -1},   {3092, 0},    {3140, 3141}, {3141, -1},   {3142, 0},    {3250, 0},
    {3290, 0},    {3300, 0},    {3310, 0},    {3320, 0},    {3350, 0},    {3360, 3361}, {3361, -1},
    {3362, 0},    {4480, 0},    {4490, 0},    {3070, 3071}, {3071, -1},   {3072, 0},    {3200, 3201},
    {3201, -1},   {3202, 0},    {3210, 3211}, {3211, -1},   {3212, 0},    {3040, 3041}, {3041, -1},
    {3042, 0},    {3030, 3031}, {3031, -1},   {3032, 0},    {3100, 3101}, {3101, -1},   {3102, 0},
    {3110, 3111}, {3111, -1},   {3112, 0},    {3120, 3121}, {3121, -1},   {3122, 0},    {3130, 3131},
    {3131, -1},   {3132, 0},    {3240, -1},   {3060, 0},    {3230, 3231}, {3231, -1},   {3232, 0},
    {3150, 3151}, {3151, -1},   {3152, 0},    {3160, 3161}, {3161, -1},   {3162, 0},    {2010, 2011},
    {2011, -1},   {2012, 2000}, {2020, 2021}, {2021, -1},   {2022, 2000}, {2030, 2031}, {2031, -1},
    {3032, 2000}, {2040, -1},   {2050, -1},   {2060, 2061}, {2061, -1},   {2062, 2000}, {2070, 2071},
    {2071, -1},   {2072, 2000},
}};
constexpr int32_t kTalkingLoopType = 1;
constexpr int32_t kMotionBlendFrames = 30;

// Talking facial values p1, p3, p4 (p2 is -1 and the mouth blend ratio 1.0 in every row; the
// idle variant has p4 = -1).
constexpr std::array<std::array<int32_t, 3>, BalloonSpeakerMotion::kFacialCount> kFacials = {{
    {1, -1, 0},   {2, -1, 0},   {3, -1, 0},   {4, -1, 0},   {5, -1, 0},   {6, -1, 0},   {7, -1, 0},
    {8, -1, 0},   {9, -1, 0},   {10, -1, 0},  {11, -1, 0},  {12, -1, 0},  {13, 1, 0},   {14, -1, 0},
    {1, -1, -1},  {2, -1, -1},  {3, -1, -1},  {5, -1, -1},  {8, -1, -1},  {12, -1, -1}, {0, -1, 0},
    {4, -1, -1},  {6, -1, -1},  {7, -1, -1},  {9, -1, -1},  {10, -1, -1}, {11, -1, -1}, {13, 1, -1},
    {14, -1, -1}, {4, 5, 0},    {2, 2, 0},    {2, 2, 0},
}};
constexpr int32_t kMouthBlendHundredths = 100;
// Only a character the database knows gets motions: its row there names a base, and the base has
// a record. An id in range whose row was never filled names no base.
bool hasCharacterRecord(int32_t id) {
    // The table is made on first use and is absent when its heap has no room.
    const CharaDataTable* table = CharaDataTable::getInstance();
    if (table == nullptr)
        return false;
    const CharaDataRow* row = table->findCharaRow(id);
    return row != nullptr && row->baseId >= 0 && getCharaDataRecord(row->baseId) != nullptr;
}

} // namespace

void BalloonSpeakerMotion::runSmallEvent(EventManager* manager, std::vector<uint32_t> words) {
    if (manager == nullptr)
        return;
    Event* event = createGameObject<Event>(manager);
    if (event == nullptr)
        return;
    event->onCreated();
    event->setPageSequence(0, words);
    event->selectPage(0);
    manager->startLoadedEvent(event, EVENT_QUEUE_FRONT);
}

void BalloonSpeakerMotion::addMotionSetCommands(std::vector<uint32_t>& words, int32_t character, int32_t set,
                                                bool talking) {
    if (set < 0 || set >= kMotionSetCount || !hasCharacterRecord(character))
        return;
    if (talking) {
        std::erase_if(m_talkingSets, [character](const auto& entry) { return entry.first == character; });
        m_talkingSets.emplace_back(character, set);
    }
    // The idle variants are empty: they send nothing.
    if (!talking)
        return;
    words.insert(words.end(), {ECT_CHARA_MULTI_MOTION_LOOP_CLEAR, uint32_t(character)});
    words.insert(words.end(), {ECT_CHARA_MULTI_MOTION_LOOP_CHANGE_TYPE, uint32_t(character), uint32_t(kTalkingLoopType)});
    for (int32_t motion : kTalkingMotions[size_t(set)])
        if (motion >= 0)
            words.insert(words.end(), {ECT_CHARA_MULTI_MOTION_LOOP_ADD, uint32_t(character), uint32_t(motion), 0u,
                                       uint32_t(kMotionBlendFrames)});
}

void BalloonSpeakerMotion::addFacialCommands(std::vector<uint32_t>& words, int32_t character, int32_t facial,
                                             bool talking) {
    const auto& row = kFacials[size_t(facial)];
    const int32_t p4 = talking ? row[2] : -1;
    words.insert(words.end(), {ECT_CHARA_FACIAL_MOTION_SET_EXP, uint32_t(character), uint32_t(row[0]), uint32_t(-1),
                               uint32_t(row[1]), uint32_t(p4), 1u});
    words.insert(words.end(), {ECT_CHARA_FACIAL_MOTION_SET_MOUTH_BLEND_RATIO, uint32_t(character),
                               uint32_t(kMouthBlendHundredths)});
}

int32_t BalloonSpeakerMotion::getTalkingMouth(int32_t facial) {
    return facial >= 0 && facial < kFacialCount ? kFacials[size_t(facial)][2] : -1;
}

void BalloonSpeakerMotion::apply(int32_t character, int32_t motionSet, int32_t facial, bool talking) {
    if (m_eventManager == nullptr || (m_motionLock && m_facialLock))
        return;
    std::vector<uint32_t> words;
    if (motionSet >= 0 && motionSet < kMotionSetCount && !m_motionLock)
        addMotionSetCommands(words, character, motionSet, talking);
    if (facial >= 0 && facial < kFacialCount && !m_facialLock)
        addFacialCommands(words, character, facial, talking);
    // With nothing in range the event holds only its end; only both locks send none.
    words.push_back(ECT_END);
    runSmallEvent(m_eventManager, std::move(words));
}

void BalloonSpeakerMotion::applyFacial(int32_t character, int32_t facial, bool talking) {
    if (m_eventManager == nullptr || m_facialLock)
        return;
    std::vector<uint32_t> words;
    if (facial < 0 || facial >= kFacialCount)
        return;
    addFacialCommands(words, character, facial, talking);
    words.push_back(ECT_END);
    runSmallEvent(m_eventManager, std::move(words));
}

void BalloonSpeakerMotion::setMouthLoop(int32_t character, int32_t value) {
    if (m_eventManager == nullptr)
        return;
    runSmallEvent(m_eventManager, {ECT_CHARA_FACIAL_MOUTH_MOTION_SET_LOOP, uint32_t(character), uint32_t(value), 1u,
                                   ECT_END});
}
