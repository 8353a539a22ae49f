// The calendar and clock overlay: the hand's target, speed and steps, the date-gap rule, the
// weather image and the spring slide.
#include "ui/overlays/CalendarHud.h"

#include <algorithm>
#include <numbers>

#include "save/sections/UserDataDate.h"
#include "ui/nodes/UIImage.h"
#include "platform/system/Crt.h"
#include "ui/nodes/UINode.h"
#include "vxgl/math/Random.h"

namespace {

// A plain pointer: the HUD is destroyed by its owner while the heaps it was made in still exist,
// never by the program's static destructors.
CalendarHud* g_calendarHud = nullptr;
CalendarHudSources g_calendarSources;

constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;
constexpr int32_t kMinutesPerHour = 60;
constexpr int32_t kHoursPerDay = 24;
constexpr CalendarHud::TimeOfDay kMidnight{0, 0};
constexpr CalendarHud::TimeOfDay kLastMinute{23, 59};
// The slide's sideways jitter: a random integer mod 65, less 32, in hundredths.
constexpr int32_t kJitterSteps = 65;
constexpr int32_t kJitterBias = 32;
constexpr float kJitterScale = 0.01f;
// The slide anchors of the presets.
constexpr float kPresetPositions[CalendarHud::kPresetCount][2] = {{0.0f, 0.0f}, {540.0f, 240.0f}, {1000.0f, 8.0f}};

// The cast relies on the search being restricted to image nodes.
UIImage* findImage(UINode* root, const char* path) {
    return static_cast<UIImage*>(UINode::findNode(root, path, UI_NODE_KIND_IMAGE));
}

} // namespace

CalendarHud* CalendarHud::getInstance() {
    if (g_calendarHud == nullptr)
        g_calendarHud = new CalendarHud();
    return g_calendarHud;
}

// Unlike getInstance(), never creates the HUD: the result is null before the first getInstance()
// and after destroyInstance().
CalendarHud* CalendarHud::findInstance() { return g_calendarHud; }

void CalendarHud::destroyInstance() {
    delete g_calendarHud;
    g_calendarHud = nullptr;
}

// Call this before the first getInstance() if the time-of-day picture matters, since the
// constructor reads that source once. The sky preset source is read on every update.
void CalendarHud::setSources(const CalendarHudSources& sources) { g_calendarSources = sources; }

// From the run's seed; the salt keeps the slide's sequence apart from other generators of the seed.
CalendarHud::CalendarHud() : m_randomState(platform::getSeed() * 2654435761u ^ 0xca1u) {
    m_scene.reset();
    // A data set without the scene gives an empty HUD: nothing to turn or draw, the dates still kept.
    m_scene.load(kScenePath);
    UINode* root = m_scene.getRoot();
    // Any of these lookups may come back null, so each later use tests its pointer.
    m_clockHand = UINode::findNode(root, kHandNode);
    m_timeView = findImage(root, kTimeViewNode);
    m_weather = findImage(root, kWeatherNode);
    m_gear1 = findImage(root, kGear1Node);
    m_gear2 = findImage(root, kGear2Node);
    m_startDate = UserDataDate::getDate();
    m_dialDate = m_startDate;
    m_shownTime = kMidnight;
    // Must precede setHandTime() below, which reads the target date and time set here.
    syncTarget();
    if (root != nullptr)
        m_anchor = root->getPosition();
    if (g_calendarSources.timeOfDayImage != nullptr)
        setTimeZoneImage(g_calendarSources.timeOfDayImage());
    setHandTime(m_targetDate, m_targetTime);
}

// One turn of the hand is a whole day: 18:30 is 18.5 / 24 of a turn, 277.5 degrees, returned in
// radians.
float CalendarHud::angleOf(const TimeOfDay& time) {
    const float hours = float(time.hour) + float(time.minute) / float(kMinutesPerHour);
    return hours / float(kHoursPerDay) * 360.0f * kDegreesToRadians;
}

bool CalendarHud::update(float dt) {
    m_scene.update(dt);
    // syncTarget() makes both conditions false, so the hand is started once per change of the
    // saved day and not on every frame.
    const bool stale = m_targetDate.getDay() != UserDataDate::getDate().getDay() || !(m_targetTime == kMidnight);
    if (m_autoSync && stale) {
        syncTarget();
        if (m_jumpToTarget)
            setHandTime(m_targetDate, m_targetTime);
        else
            startHand(m_targetDate.getDay(), m_targetTime);
        if (m_clampDateGap)
            applyDateGap();
    }
    stepHand(dt);
    refreshWeather();
    if (m_sliding)
        slideStep(dt);
    return true;
}

UINode* CalendarHud::findVisibilityNode() const { return UINode::findNode(m_scene.getRoot(), kVisibilityNode); }

// Sets m_prepared so that the next draw() does not apply the visibility again; draw() clears the
// mark, so it lasts for one draw.
void CalendarHud::applyVisibility() {
    if (UINode* node = findVisibilityNode()) {
        node->setVisible(m_visible);
        m_prepared = true;
    }
}

void CalendarHud::draw() {
    UINode* node = findVisibilityNode();
    if (node == nullptr)
        return;
    if (!m_prepared)
        node->setVisible(m_visible);
    m_prepared = false;
    m_scene.render(0, 1);
}

// Changes only the target; the hand moves when setHandTime() or startHand() is called afterwards.
void CalendarHud::syncTarget() {
    m_targetDate = UserDataDate::getDate();
    m_targetTime = kMidnight;
}

// Puts start date, dial and hand at midnight of the saved date at once, without a sweep.
void CalendarHud::syncNow() {
    m_startDate = UserDataDate::getDate();
    m_shownTime = kMidnight;
    setHandTime(m_startDate, m_shownTime);
}

void CalendarHud::setDateTime(const CalendarDate& date, const TimeOfDay& time) {
    m_targetDate = date;
    m_targetTime = time;
    // With syncing left on, the next update() could find this target stale and replace it with the
    // saved date.
    m_autoSync = false;
    setHandTime(date, time);
}

// Places the hand directly and records time and date as shown, even when the scene has no hand
// node.
void CalendarHud::setHandTime(const CalendarDate& date, const TimeOfDay& time) {
    m_targetAngle = angleOf(time);
    if (m_clockHand != nullptr)
        m_clockHand->setRotationZ(m_targetAngle);
    m_shownTime = time;
    m_dialDate = date;
}

// Chooses direction and speed for the sweep that stepHand() carries out; the hand itself does not
// move here.
void CalendarHud::startHand(int32_t targetDay, const TimeOfDay& time) {
    m_targetAngle = angleOf(time);
    m_backwards = false;
    if (!(m_shownTime == time))
        m_backwards = time.isEarlierThan(m_shownTime);
    const int32_t startDay = m_startDate.getDay();
    // Differing days overrule the time comparison: from day 3 at 22:30 to day 4 at 00:00 is
    // forwards although the clock time is earlier.
    if (startDay != targetDay)
        m_backwards = startDay > targetDay;
    // The later value less the earlier one, in the chosen direction.
    const TimeOfDay& later = m_backwards ? m_shownTime : time;
    const TimeOfDay& earlier = m_backwards ? time : m_shownTime;
    int32_t days = m_backwards ? startDay - targetDay : targetDay - startDay;
    int32_t hours = later.hour - earlier.hour;
    int32_t minutes = later.minute - earlier.minute;
    // Borrows as in written subtraction. Day 3 at 22:30 to day 4 at 00:00 starts as 1 day, -22
    // hours, -30 minutes, becomes 1 day, -23 hours, 30 minutes, and ends as 0 days, 1 hour, 30
    // minutes. That is 90 minutes, a speed of 0.75.
    if (minutes < 0) {
        minutes += kMinutesPerHour;
        hours -= 1;
    }
    if (hours < 0) {
        hours += kHoursPerDay;
        days -= 1;
    }
    // Kept when at least one full day lies between the two values.
    float speed = kMaxHandSpeed;
    if (days == 0) {
        // Within a day a move of up to twelve hours takes 30 frames.
        speed = float(hours * kMinutesPerHour + minutes) / 120.0f;
        if (m_backwards)
            speed = -speed;
    }
    if (!(m_shownTime == m_targetTime) && speed == 0.0f)
        return;
    m_handSpeed = std::clamp(speed, -kMaxHandSpeed, kMaxHandSpeed);
}

void CalendarHud::stepHand(float dt) {
    if (dt <= 0.0f || m_handSpeed <= 0.0f || m_clockHand == nullptr)
        return;
    float a = m_clockHand->getRotationZ();
    // The speed is in degrees per call. dt only decides whether to step at all, so frame length
    // does not change the distance turned.
    const float s = m_handSpeed * kDegreesToRadians;
    // Arrival counts only on the target day; on other days the hand passes the target angle and
    // keeps turning.
    const bool onTargetDay = m_dialDate.getDay() == m_targetDate.getDay();
    if (m_backwards) {
        if (a >= m_targetAngle) {
            a -= s;
            if (onTargetDay && a <= m_targetAngle) {
                m_shownTime = m_targetTime;
                m_handSpeed = 0.0f;
                a = m_targetAngle;
            }
        } else {
            // Going backwards past the target angle enters the previous day from its end, just
            // short of a full turn. The day number is held at 0 or above.
            m_shownTime = kLastMinute;
            m_dialDate.set(std::max(m_dialDate.getDay() - 1, 0));
            a = kFullTurn - s;
        }
    } else if (a <= m_targetAngle) {
        a += s;
        if (onTargetDay && a >= m_targetAngle) {
            // Landing exactly on the target removes the overshoot of the last step, and the zero
            // speed makes later calls return early.
            m_shownTime = m_targetTime;
            m_handSpeed = 0.0f;
            a = m_targetAngle;
        }
    } else {
        a += s;
        // A full turn completes a day. With a midnight target one day ahead, the hand sweeps from
        // 0 to here, the dial moves on a day, and the next step snaps to angle 0 and stops.
        if (a >= kFullTurn) {
            m_shownTime = kMidnight;
            m_dialDate.set(m_dialDate.getDay() + 1);
            a = 0.0f;
        }
    }
    m_clockHand->setRotationZ(a);
}

// startDate only decides the direction and the speed: it is kept within five days of the target,
// keeping its day modulo five.
void CalendarHud::applyDateGap() {
    const int32_t targetDay = m_targetDate.getDay();
    const int32_t startDay = m_startDate.getDay();
    const int32_t ahead = targetDay - startDay;
    // With a gap of five, target day 20 and start day 7 are 13 apart; 13 % 5 = 3 moves the start
    // to day 17. A distance of exactly 10 leaves remainder 0 and puts the start on the target day.
    if (ahead > kDateGapDays)
        m_startDate.set(targetDay - ahead % kDateGapDays);
    else if (startDay - targetDay > kDateGapDays)
        m_startDate.set(targetDay + (startDay - targetDay) % kDateGapDays);
}

void CalendarHud::setTimeZoneImage(int32_t index) {
    if (index < 0 || index >= kTimeOfDayImages)
        return;
    if (m_timeView != nullptr)
        m_timeView->setImageIndex(index, false);
    m_timeZoneShown = index;
}

// Each weather kind shows the picture of its own index on the weather node's sheet.
void CalendarHud::setWeatherImage(int32_t kind) {
    if (kind < 0 || kind >= kWeatherKinds)
        return;
    if (m_weather != nullptr)
        m_weather->setImageIndex(kind, false);
    // Recorded even without a weather node, so refreshWeather() does not try the same kind again
    // on each frame.
    m_weatherShown = kind;
}

void CalendarHud::refreshWeather() {
    if (g_calendarSources.skyPresetId == nullptr)
        return;
    const int32_t preset = g_calendarSources.skyPresetId();
    // A negative id means no change here; its remainder below would not be a valid picture index.
    if (preset < 0)
        return;
    // Preset ids wrap around the weather kinds, so ids that differ by kWeatherKinds show the same
    // picture.
    const int32_t kind = preset % kWeatherKinds;
    if (kind != m_weatherShown)
        setWeatherImage(kind);
}

// Moves the scene root but not m_anchor, so a slide in progress still pulls towards the old
// anchor.
void CalendarHud::setPosition(const Vector3& position) {
    if (UINode* root = m_scene.getRoot())
        root->setPosition(position);
}

// Moves anchor and scene together, without the spring motion of slideTo().
void CalendarHud::setAnchor(float x, float y) {
    m_anchor = Vector3(x, y, 0.0f);
    setPosition(m_anchor);
}

void CalendarHud::setAnchorPreset(int32_t preset) {
    if (preset >= 0 && preset < kPresetCount)
        setAnchor(kPresetPositions[preset][0], kPresetPositions[preset][1]);
}

void CalendarHud::slideTo(float x, float y) {
    // Compares with the anchor, not the current position, so repeating the same destination during
    // a slide changes nothing. A new destination keeps the present velocity.
    if (m_anchor.getX() == x && m_anchor.getY() == y)
        return;
    m_anchor = Vector3(x, y, 0.0f);
    m_sliding = true;
}

void CalendarHud::slideToPreset(int32_t preset) {
    if (preset >= 0 && preset < kPresetCount)
        slideTo(kPresetPositions[preset][0], kPresetPositions[preset][1]);
}

// One spring step towards the anchor, with a little random sideways pull so the motion wobbles.
void CalendarHud::slideStep(float dt) {
    UINode* root = m_scene.getRoot();
    // Without a root the position equals the anchor, which makes the acceleration zero and lets
    // the slide end in this step.
    Vector3 position = root != nullptr ? root->getPosition() : m_anchor;
    const Vector3 delta = m_anchor - position;
    // Gives a vector of the same length at a right angle to the path in the plane: (100, 0)
    // becomes (0, -100). The sideways pull therefore shrinks as the anchor gets nearer.
    const Vector3 side = Vector3::cross(delta, Vector3(0.0f, 0.0f, 1.0f));
    int32_t roll = 0;
    {
        // Draws from the HUD's own random state, and the block ends that scope right after the
        // single draw.
        const platform::ThreadRandScope draws(m_randomState);
        roll = randRaw();
    }
    // A roll of 64 gives 0.32 and a roll of 65 wraps round to -0.32.
    const float jitter = float(roll % kJitterSteps - kJitterBias) * kJitterScale;
    Vector3 accel = delta;
    accel += side * jitter;
    accel *= m_springStiffness;
    // dt scales only the gain in velocity. Damping and the move below apply once per call, so the
    // velocity is a distance per step.
    m_velocity += accel * dt;
    m_velocity *= m_springDamping;
    position += m_velocity;
    if (root != nullptr)
        root->setPosition(position);
    // Compares a squared length. The acceleration grows with the distance to the anchor, so a
    // small one means the scene is close; the position is not snapped to the anchor.
    if (Vector3::dot(accel, accel) < kSlideRestAcceleration)
        m_sliding = false;
}
