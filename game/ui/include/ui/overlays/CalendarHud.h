// The field's calendar and clock overlay: a UI scene whose clock hand turns to the game's time,
// with a time-of-day image, a weather image and two gears, which slides with a springy motion to
// a new anchor position. It follows the game's calendar by itself (auto-sync): when days pass the
// hand turns forward one revolution per day instead of jumping.
//
// One HUD exists for the program, made on first use and destroyed by the application at
// shut-down. The field world drives it: each frame it sets the visibility (off while a numbered
// event runs or a shop hides it) and updates it, and draws it with the HUD. Event commands switch
// its visibility when it exists.
#pragma once

#include <cstdint>

#include "save/sections/CalendarDate.h"
#include "ui/scene/UIDataBase.h"
#include "vxgl/math/Vector.h"

class UIImage;
class UINode;

// What the HUD reads of the field, installed by the field; a null entry leaves that image alone.
struct CalendarHudSources {
    // The time-of-day image index (0 to 3) for the calendar's part of the day; -1 none.
    int32_t (*timeOfDayImage)() = nullptr;
    // The field world's sky preset id (time zone x 5 + weather); -1 without a field world.
    int32_t (*skyPresetId)() = nullptr;
};

class CalendarHud {
public:
    struct TimeOfDay {
        int32_t hour = 0;
        int32_t minute = 0;
        bool operator==(const TimeOfDay&) const = default;
        bool isEarlierThan(const TimeOfDay& other) const {
            return hour != other.hour ? hour < other.hour : minute < other.minute;
        }
    };

    static constexpr const char* kScenePath = "Saves/ui/q27_calender/uil_q27_calender01.xml";
    static constexpr const char* kVisibilityNode = "calender";
    static constexpr const char* kHandNode = "clock_hand";
    static constexpr const char* kTimeViewNode = "time_view";
    static constexpr const char* kWeatherNode = "weather";
    static constexpr const char* kGear1Node = "gear01/gear";
    static constexpr const char* kGear2Node = "gear02/gear";
    static constexpr float kDegreesToRadians = 0.017453292f;
    // Degrees per frame: moves across days and long moves run at this cap.
    static constexpr float kMaxHandSpeed = 6.0f;
    static constexpr float kInitialHandSpeed = 1.0f;
    static constexpr float kSpringStiffness = 7.0f;
    static constexpr float kSpringDamping = 0.75f;
    // The slide stops once the pull's squared length falls below this.
    static constexpr float kSlideRestAcceleration = 0.1f;
    // startDate is kept within this many days of the target.
    static constexpr int32_t kDateGapDays = 5;
    static constexpr int32_t kTimeOfDayImages = 4;
    static constexpr int32_t kWeatherKinds = 5;
    static constexpr int32_t kPresetCount = 3;

    // The HUD, made on first use.
    static CalendarHud* getInstance();
    // The HUD when it exists, else null (event commands never make one).
    static CalendarHud* findInstance();
    static void destroyInstance();
    static void setSources(const CalendarHudSources& sources);

    // Loads the scene, takes the game date and sets the hand to it at once.
    CalendarHud();
    CalendarHud(const CalendarHud&) = delete;
    CalendarHud& operator=(const CalendarHud&) = delete;

    // One frame: the scene advances, the target follows the game date (auto-sync), the hand
    // steps, the weather image follows the field's sky and the slide steps. Answers true.
    bool update(float dt);
    // Applies the visibility to the scene's "calender" node and marks the scene ready to draw.
    void applyVisibility();
    // Draws the scene (applying the visibility first when that was not done this frame).
    void draw();

    void setVisible(bool on) { m_visible = on; }
    // The name the field and the event commands use for the same switch.
    void setActive(bool on) { setVisible(on); }
    bool isVisible() const { return m_visible; }
    void setAutoSync(bool on) { m_autoSync = on; }
    bool isAutoSync() const { return m_autoSync; }
    void setJumpToTarget(bool on) { m_jumpToTarget = on; }
    void setClampDateGap(bool on) { m_clampDateGap = on; }

    // The target becomes midnight of the game date.
    void syncTarget();
    // The hand shows midnight of the game date at once, counted from there.
    void syncNow();
    // Goes to date and time at once and stops following the game date.
    void setDateTime(const CalendarDate& date, const TimeOfDay& time);
    // Sets the hand at once to time, counting revolutions from date.
    void setHandTime(const CalendarDate& date, const TimeOfDay& time);
    // Starts the hand towards time on targetDay.
    void startHand(int32_t targetDay, const TimeOfDay& time);
    // Image indices 0 to 3 and weather kinds 0 to 4; other values change nothing.
    void setTimeZoneImage(int32_t index);
    void setWeatherImage(int32_t kind);
    void refreshWeather();

    // Moves the scene and its anchor at once, or slides to a new anchor (only when it differs).
    void setAnchor(float x, float y);
    void setAnchorPreset(int32_t preset);
    void slideTo(float x, float y);
    void slideToPreset(int32_t preset);
    void setPosition(const Vector3& position);

    // For owners that keep a pointer to the HUD: each does nothing for null.
    static void draw(CalendarHud* hud) {
        if (hud != nullptr)
            hud->draw();
    }
    static void setVisible(CalendarHud* hud, bool on) {
        if (hud != nullptr)
            hud->setVisible(on);
    }
    static void setAnchorPreset(CalendarHud* hud, int32_t preset) {
        if (hud != nullptr)
            hud->setAnchorPreset(preset);
    }
    static void slideToPreset(CalendarHud* hud, int32_t preset) {
        if (hud != nullptr)
            hud->slideToPreset(preset);
    }

    // ---- state, for the field's tests and the run ----
    UIDataBase& getScene() { return m_scene; }
    float getHandSpeed() const { return m_handSpeed; }
    float getTargetAngle() const { return m_targetAngle; }
    bool isBackwards() const { return m_backwards; }
    bool isSliding() const { return m_sliding; }
    const TimeOfDay& getShownTime() const { return m_shownTime; }
    const CalendarDate& getStartDate() const { return m_startDate; }
    const CalendarDate& getDialDate() const { return m_dialDate; }
    const CalendarDate& getTargetDate() const { return m_targetDate; }
    int32_t getTimeZoneShown() const { return m_timeZoneShown; }
    int32_t getWeatherShown() const { return m_weatherShown; }
    const Vector3& getAnchor() const { return m_anchor; }

    static float angleOf(const TimeOfDay& time);

private:
    void stepHand(float dt);
    void applyDateGap();
    void slideStep(float dt);
    UINode* findVisibilityNode() const;

    bool m_visible = true;
    UIDataBase m_scene;
    UINode* m_clockHand = nullptr;
    UIImage* m_timeView = nullptr;
    UIImage* m_weather = nullptr;
    UIImage* m_gear1 = nullptr;
    UIImage* m_gear2 = nullptr;
    float m_targetAngle = 0.0f;
    float m_handSpeed = kInitialHandSpeed;
    bool m_backwards = false;
    CalendarDate m_startDate;
    TimeOfDay m_shownTime;
    int32_t m_timeZoneShown = -1;
    CalendarDate m_dialDate;
    int32_t m_weatherShown = -1;
    bool m_autoSync = true;
    CalendarDate m_targetDate;
    TimeOfDay m_targetTime;
    float m_springStiffness = kSpringStiffness;
    float m_springDamping = kSpringDamping;
    Vector3 m_velocity{0.0f};
    Vector3 m_anchor{0.0f};
    bool m_sliding = false;
    // The slide's own generator: the field steps the HUD in a frame job beside other jobs that
    // draw, so its jitter comes from a sequence of its own, the same on every run with the same seed.
    uint32_t m_randomState = 0;
    bool m_jumpToTarget = false;
    bool m_clampDateGap = true;
    bool m_prepared = false;
};
