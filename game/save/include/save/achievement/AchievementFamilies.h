// The six families of goal conditions: how each forms its current and target values and what an
// event does. Counters count events (target in one parameter); bit fields mark which listed keys
// were seen; exist checks complete on one counted event; flag checks re-read live state on every
// event of their kind; value checks compare one value with a reference; relative counts measure
// growth since a base captured when the goal first came into scope.
#pragma once

#include <cstdint>

#include "save/achievement/AchievementBase.h"

class AchievementNormalCount : public AchievementBase {
public:
    explicit AchievementNormalCount(int8_t targetParam = 0) : m_targetParam(targetParam) {}
    // target = the target parameter; current = w0, lowered to the target.
    void getValues(int32_t& current, int32_t& target) const override;
    bool onEvent(const AchievementEvent& event) override;

private:
    int8_t m_targetParam;
};

class AchievementExistCheck : public AchievementNormalCount {
public:
    // current = w0 against 1: one counted event completes the goal.
    void getValues(int32_t& current, int32_t& target) const override;
};

class AchievementBitFieldCount : public AchievementBase {
public:
    // One target step per parameter that is 0 or more, one current step per such bit set in w0.
    void getValues(int32_t& current, int32_t& target) const override;
    // Sets bit i of w0 for each parameter i equal to key; true when w0 changed.
    virtual bool markKey(int32_t key);
};

class AchievementFlagCheck : public AchievementBase {
public:
    // Recomputes the progress from live state; true when the stored progress changed.
    bool onEvent(const AchievementEvent& event) override;
};

class AchievementValueCheck : public AchievementFlagCheck {
public:
    enum Compare : int32_t { COMPARE_AT_LEAST = 0, COMPARE_EQUAL = 1, COMPARE_LESS = 2 };

    void setCompare(int32_t compare) { m_compare = compare; }
    int32_t getCompare() const { return m_compare; }
    bool compares(int32_t value, int32_t reference) const;

private:
    int32_t m_compare = COMPARE_AT_LEAST;
};

class AchievementRelativeCount : public AchievementBase {
public:
    static constexpr uint32_t kBaseMark = 0x80000000u;

    // Captures the base first when the goal is open, in scope and has none.
    void updateProgress() override;
    // w0 = the current value (the first time also the base, unclamped); true when w0 changed.
    bool onEvent(const AchievementEvent& event) override;
    virtual int32_t getCurrentValue() const = 0;

    void captureBase(int32_t value);
    int32_t getBase() const { return static_cast<int32_t>(static_cast<uint32_t>(getWork(1)) & ~kBaseMark); }
    bool hasBase() const { return (static_cast<uint32_t>(getWork(1)) & kBaseMark) != 0; }
};
