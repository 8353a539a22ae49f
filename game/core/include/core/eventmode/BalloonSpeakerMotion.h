// The speaker motions of conversations: a message's body motion set (0..85) and facial expression
// (0..31) become short lists of character commands, each run as a small event through the event
// manager, so the character executors play them exactly as if a script had sent them. Talking
// variants play while a line is spoken; the idle variants return the speaker to rest.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class EventManager;

inline constexpr uint32_t ECT_CHARA_MULTI_MOTION_LOOP_ADD = 0x73000051;
inline constexpr uint32_t ECT_CHARA_MULTI_MOTION_LOOP_CLEAR = 0x73000052;
inline constexpr uint32_t ECT_CHARA_FACIAL_MOTION_SET = 0x73000057;
inline constexpr uint32_t ECT_CHARA_FACIAL_MOUTH_MOTION_SET_LOOP = 0x7300005c;
inline constexpr uint32_t ECT_CHARA_MULTI_MOTION_LOOP_CHANGE_TYPE = 0x7300005e;
inline constexpr uint32_t ECT_CHARA_FACIAL_MOTION_SET_EXP = 0x730000a7;
inline constexpr uint32_t ECT_CHARA_FACIAL_MOTION_SET_MOUTH_BLEND_RATIO = 0x730000a8;

class BalloonSpeakerMotion {
public:
    static constexpr int32_t kMotionSetCount = 86;
    static constexpr int32_t kFacialCount = 32;

    explicit BalloonSpeakerMotion(EventManager* eventManager) : m_eventManager(eventManager) {}

    // Sends the motion set and facial parts that are in range and not locked.
    void apply(int32_t character, int32_t motionSet, int32_t facial, bool talking);
    void applyFacial(int32_t character, int32_t facial, bool talking);
    void setMouthLoop(int32_t character, int32_t value);
    void setMotionLock(bool on) { m_motionLock = on; }
    void setFacialLock(bool on) { m_facialLock = on; }
    bool isMotionLocked() const { return m_motionLock; }
    bool isFacialLocked() const { return m_facialLock; }

    // The command words (without the end word) for one character.
    void addMotionSetCommands(std::vector<uint32_t>& words, int32_t character, int32_t set, bool talking);
    static void addFacialCommands(std::vector<uint32_t>& words, int32_t character, int32_t facial, bool talking);
    // The mouth loop the talking variant of a facial expression plays; -1 (closed) for an
    // expression outside 0 .. kFacialCount - 1.
    static int32_t getTalkingMouth(int32_t facial);
    const std::vector<std::pair<int32_t, int32_t>>& getTalkingSets() const { return m_talkingSets; }

    // Runs a word list (ending in ECT_END) as a small event in front of the running one.
    static void runSmallEvent(EventManager* manager, std::vector<uint32_t> words);

private:
    EventManager* m_eventManager;
    std::vector<std::pair<int32_t, int32_t>> m_talkingSets;
    bool m_motionLock = false;
    bool m_facialLock = false;
};
