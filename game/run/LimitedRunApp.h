// The game's application as the executable runs it: the frame limit, seed and battle start of
// its options, and the records of what the frames showed that the run's summary prints.
#pragma once

#include <cstdint>
#include <array>

#include "PlaythroughRun.h"
#include "FieldRunRecords.h"
#include "RunRecords.h"
#include "battle/flow/setup/BtlReturn.h"
#include "core/app/FramePassTimes.h"
#include "core/app/TernApp.h"
#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/GraphicsContext.h"

namespace ambrix {
class AXResourceHandle;
} // namespace ambrix

// The game's application with the executable's frame limit, seed and battle start on top.
class LimitedRunApp final : public TernApp {
public:
    void setFrameLimit(int32_t frames) { m_frameLimit = frames; }
    void setSeed(long seed) { m_seed = seed; }
    bool isSeeded() const { return m_seed >= 0; }
    void setBattleRow(int32_t row) { m_battleRow = row; }
    int32_t getBattleRow() const { return m_battleRow; }
    bool wasBattleRequested() const { return m_battleRequested; }
    const BattleRecord& getBattleRecord() const { return m_battle; }
    const FieldRecord& getFieldRecord() const { return m_field; }
    const FieldBattleReturn& getFieldBattleReturn() const { return m_fieldBattleReturn; }
    const GimmickRecord& getGimmickRecord() const { return m_gimmicks; }
    const NoticeRecord& getNoticeRecord() const { return m_notices; }
    const CalendarRecord& getCalendarRecord() const { return m_calendar; }
    const ButtonHelpRecord& getButtonHelpRecord() const { return m_buttonHelp; }
    const FieldCameraRecord& getFieldCameraRecord() const { return m_fieldCamera; }
    const FrameSpeedRecord& getFrameSpeedRecord() const { return m_frameSpeed; }
    PlaythroughRun& getPlaythrough() { return m_playthrough; }
    int32_t getAnimatedFrames() const { return m_frames; }
    bool wasInitialized() const { return m_initialized; }
    // The BGM that played at the end of the run (-1: none) and the frame it began playing on.
    int32_t getMusic() const { return m_music; }
    int32_t getMusicSince() const { return m_musicSince; }
    void setGpuInfoLevel(int32_t level) { m_gpuInfoLevel = level; }
    int32_t getGpuInfoLevel() const { return m_gpuInfoLevel; }
    // The overlay's figures of the last frame it printed: CPU and GPU ms, draw calls 2D and 3D.
    struct OverlayFigures {
        bool shown = false;
        float cpuMs = 0.0f;
        float gpuMs = 0.0f;
        uint32_t draws2D = 0;
        uint32_t draws3D = 0;
        bool font = false;
        // The timed passes of the last read-back that had any (the frames drawn in 3D). Kept in
        // place: the summary prints after the heaps a vector would live in are gone.
        std::array<vxgl::CDX11GraphicsContext::S_PASS_TIME, 16> passes{};
        uint32_t passCount = 0;
    };
    const OverlayFigures& getOverlayFigures() const { return m_overlay; }
    // The pass times of each read-back over the run's last frames of one scene (the field with the
    // player free to walk, or a battle whose stage is drawn), while the overlay is asked for.
    enum PassScene : int32_t { kPassSceneField, kPassSceneBattle };
    const FramePassTimes& getFramePassTimes() const { return m_passFrames; }
    const HeapFigures& getHeapsAtFrame() const { return m_heapsAtFrame; }
    const HeapFigures& getHeapsAtEnd() const { return m_heapsAtEnd; }

    // Runs under the render lock: the loading screen's thread cannot be printing meanwhile.
    // What the frames recorded, by the scene that was up: draws (and dispatches) into the display
    // list, display-list bytes and layout packets, summed and at their peak.
    enum FrameScene : int32_t { kSceneField, kSceneBattle, kSceneOther, kSceneCount };
    struct FrameFigures {
        int32_t frames = 0;
        uint64_t draws = 0, bytes = 0, packets = 0;
        uint64_t peakDraws = 0, peakBytes = 0, peakPackets = 0;
    };
    const FrameFigures& getFrameFigures(int32_t scene) const { return m_frameFigures[size_t(scene)]; }
    // Draws and dispatches the device executed, by the path of debug events they ran under (names
    // joined by '/', empty outside any) and the scene that was up. The table is fixed (the run's
    // heaps are gone when the summary prints); paths past its end or its width share the last row,
    // "(other)".
    static constexpr size_t kEventPaths = 160;
    static constexpr size_t kEventPathLength = 120;
    struct EventDraws {
        char path[kEventPathLength] = {};
        uint64_t draws[kSceneCount] = {};
        uint64_t deviceTotal = 0; // the device's count for the path at the last frame
    };
    const EventDraws* getEventDraws() const { return m_eventDraws; }
    // The rows in use; up to the end of the table once "(other)" took a path (the rows between
    // are empty).
    size_t getEventDrawRows() const { return m_eventDraws[kEventPaths - 1].path[0] != '\0' ? kEventPaths : m_eventDrawRows; }

    int renderFrame(ambrix::AXGraphicsDevice* device) override;
    int finalize() override;
    int initialize() override;
    int animate(float dt) override;

private:
    static uint64_t layoutPackets();

    // Adds what the frame's render recorded (still under the render lock, so nothing the loading
    // screen draws is counted) to the scene that was up.
    // The layout packets, draws and display-list bytes as a frame's render begins.
    struct FrameStart {
        uint64_t packets = 0, draws = 0, bytes = 0;
    };
    void stepFrameFigures(const vxgl::CDX11GraphicsDevice* device, const FrameStart& start);
    void stepEventDraws(const vxgl::CDX11GraphicsDevice& device, int32_t scene);
    EventDraws& eventDrawRow(const std::u16string& path);

    // Installs the console once loading has finished and gives it the font when that has loaded.
    void stepGpuInfo(vxgl::CDX11GraphicsDevice* device);
    // Hands the read-back that arrived to the pass record with what this run knew of its frame,
    // and numbers the frame about to be drawn so that its own read-back can be matched later.
    void stepPassFrames(vxgl::CDX11GraphicsDevice& device);
    // The scene of the frame about to be drawn, as the pass record tells scenes apart.
    FramePassTimes::FrameScene passScene();

    // A seeded run mixes the sound by frames, not by the clock: 1/60 s of passes per animated
    // frame, each pass once the stream players have caught up with the passes before it, so
    // voices and music start, fade and end in the same pass on every run.
    void paceAudio();
    static constexpr uint64_t kAudioPassesPerSecond = 100; // one pass mixes 10 ms

    // Notes which music the stream player plays (its status, not the request) and since when.
    void trackMusic();

    void recordField();
    // The field is back once free movement is in front again with no battle above it.
    void recordFieldBattleReturn();
    void trackWalk();
    void recordGimmicks();
    void recordFieldCamera();
    void recordButtonHelp();
    void recordFrameSpeed(float given);
    void recordCalendar();
    void recordNotices();
    void stepBattleStart();

    int32_t m_frameLimit = 0;
    int32_t m_frames = 0;
    int32_t m_music = -1;
    int32_t m_musicSince = -1;
    bool m_initialized = false;
    long m_seed = -1;
    int32_t m_gpuInfoLevel = -1;
    vxgl::S_DEBUG_CONSOLE m_console;
    ambrix::AXResourceHandle* m_fontHandle = nullptr;
    OverlayFigures m_overlay;
    FramePassTimes m_passFrames;
    // The frames drawn lately by their number (read-backs come a few frames late) and the scene
    // of the last one.
    struct DrawnFrame {
        uint64_t number = 0;
        FramePassTimes::FrameScene scene;
    };
    std::array<DrawnFrame, 16> m_drawnFrames{};
    uint64_t m_drawnFrameNumber = 0;
    uint64_t m_passFrameRead = 0; // the number of the last read-back handed to the record
    uint64_t m_drawsLeftOut = 0;  // the device's draws left out in all as the last frame began
    FramePassTimes::FrameScene m_lastDrawnScene;
    uint32_t m_loadingDraws = 0; // the loading screen's drawing passes as the last frame was drawn
    // The battle whose stage has shown (its first command menu opened), compared only.
    const void* m_stageShownBattle = nullptr;
    static constexpr int32_t kCommandMenuState = 8;
    FrameFigures m_frameFigures[kSceneCount];
    EventDraws m_eventDraws[kEventPaths];
    size_t m_eventDrawRows = 0;
    uint64_t m_deviceEventTotal = 0; // the device's count over every path at the last frame
    bool m_eventMarkersOn = false;
    HeapFigures m_heapsAtFrame;
    HeapFigures m_heapsAtEnd;
    uint64_t m_audioPasses = 0; // mixed so far by a seeded run
    int32_t m_battleRow = -1;
    bool m_battleRequested = false;
    BtlReturn m_return;
    BattleRecord m_battle;
    FieldRecord m_field;
    FieldBattleReturn m_fieldBattleReturn;
    FieldWalkSample m_walkFrom;
    GimmickRecord m_gimmicks;
    NoticeRecord m_notices;
    CalendarRecord m_calendar;
    ButtonHelpRecord m_buttonHelp;
    FieldCameraRecord m_fieldCamera;
    FrameSpeedRecord m_frameSpeed;
    PlaythroughRun m_playthrough;
};
