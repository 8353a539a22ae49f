// The number picker's range, stepping and per-frame update.
#include "ambrix/input/AXPadControllerNo.h"

#include <cmath>

namespace ambrix {

// Keeps a number as a whole count of steps between two limit indices and lets pad input walk that
// count. setRange settles the step size first, because toIndex uses it to turn the value and both
// limits into indices. update picks a direction from the held inputs, lets a fresh press or the
// repeat timer decide whether to move, and hands the amount to step. Changes to the index or a
// limit go through refresh, which clamps the index and derives the value from it.
AXPadControllerNo::AXPadControllerNo() { setOption(kOptionWrapVertical, false); }

AXPadControllerNo::AXPadControllerNo(float value, float minimum, float maximum, float step, const char* tag) {
    setOption(kOptionWrapVertical, false);
    setRange(value, minimum, maximum, step, tag);
}

// Truncates toward zero: with a step of 0.5, 1.9 becomes 3 and -1.9 becomes -3. NaN and
// out-of-range results are caught before the cast, which would be undefined for them.
int32_t AXPadControllerNo::toIndex(float value) const {
    const double index = std::trunc(double(value) / double(m_step));
    if (!(index == index))
        return 0;
    if (index >= double(INT32_MAX))
        return INT32_MAX;
    if (index <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(index);
}

void AXPadControllerNo::setRange(float value, float minimum, float maximum, float step, const char* tag) {
    // A step that is not a positive number would divide by zero or flip the range: take 1.
    m_step = step > 0.0f && std::isfinite(step) ? step : 1.0f;
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    m_index = toIndex(value);
    m_minimumIndex = toIndex(minimum);
    m_maximumIndex = toIndex(maximum);
    // The limits snap to the step grid: a minimum of 5 with a step of 2 gives index 2 and a
    // minimum value of 4.
    m_minimumValue = float(m_minimumIndex) * m_step;
    m_maximumValue = float(m_maximumIndex) * m_step;
    refresh();
    setOption(kOptionHorizontal, true, tag);
    setOption(kOptionVertical, false);
}

void AXPadControllerNo::setMinimum(float minimum) {
    m_minimumIndex = toIndex(minimum);
    m_minimumValue = float(m_minimumIndex) * m_step;
    refresh();
}

void AXPadControllerNo::setMaximum(float maximum) {
    m_maximumIndex = toIndex(maximum);
    m_maximumValue = float(m_maximumIndex) * m_step;
    refresh();
}

void AXPadControllerNo::setValue(float value) {
    m_index = toIndex(value);
    refresh();
}

// The lower limit is applied last, so it wins if setMinimum or setMaximum has crossed the two.
void AXPadControllerNo::refresh() {
    if (m_index > m_maximumIndex)
        m_index = m_maximumIndex;
    if (m_index < m_minimumIndex)
        m_index = m_minimumIndex;
    m_value = float(m_index) * m_step;
}

bool AXPadControllerNo::step(int32_t amount, bool wrap) {
    if (m_minimumIndex == m_maximumIndex || amount == 0)
        return false;
    // Once a hold has repeated often enough, each further step is multiplied.
    if (m_acceleration != 0 && m_repeatCount >= m_accelerationThreshold)
        amount *= m_accelerationThreshold;
    const int64_t before = m_index;
    const int64_t a = amount;
    // Page-sized amounts land on multiples of the amount. If 10 counts as a page, +10 takes 13 to
    // 20 and -13 to -10, while -10 takes 13 to 10 and -13 to -20.
    int64_t base = before;
    if (a >= kPageStep)
        base = before >= 0 ? (before / a) * a : ((before - a + 1) / a) * a;
    else if (a <= -kPageStep)
        base = before >= 0 ? ((before - a - 1) / a) * a : (before / a) * a;
    int64_t index = base + a;
    const int64_t low = m_minimumIndex;
    const int64_t high = m_maximumIndex;
    // Both ends count, so 1 to 5 spans 5: index 6 wraps to 1 and index 0 to 5. Crossed limits give
    // a span of zero or less and are clamped instead, which also keeps the modulo from dividing by
    // zero.
    const int64_t span = high - low + 1;
    if (wrap && span > 0) {
        // Equivalent to repeated subtraction or addition of the span, without looping.
        if (index > high || index < low)
            index = low + ((index - low) % span + span) % span;
    } else {
        if (index > high)
            index = high;
        if (index < low)
            index = low;
    }
    m_index = int32_t(index);
    refresh();
    // False when the index is already at a limit and cannot wrap, so update plays no move sound
    // there.
    return int64_t(m_index) != before;
}

int32_t AXPadControllerNo::update(float dt) {
    if (!hasOption(kOptionActive))
        return kResultNone;
    if (hasOption(kOptionDecide) && isInputPressed(kInputDecide)) {
        playSound(kSoundDecide);
        return kResultDecide;
    }
    if (hasOption(kOptionCancel) && isInputPressed(kInputCancel)) {
        playSound(kSoundCancel);
        return kResultCancel;
    }

    // A fresh press restarts the repeat; otherwise the timer decides, counting repeat steps.
    auto decide = [this, dt](bool fresh, int wrapOption, bool* wrap) {
        // With kOptionWrapOnPressOnly set, only a fresh press may wrap; a held direction stops at
        // the limit.
        if (fresh) {
            *wrap = hasOption(wrapOption);
            startRepeat();
            m_repeatCount = 0;
            return true;
        }
        *wrap = hasOption(wrapOption) && !hasOption(kOptionWrapOnPressOnly);
        if (!repeatStepDue(dt))
            return false;
        ++m_repeatCount;
        return true;
    };

    if (hasOption(kOptionVertical)) {
        // Down raises the number unless inverted, and wins when both directions are held.
        const int32_t dir = isInputHeld(kInputDown) ? 1 : isInputHeld(kInputUp) ? -1 : 0;
        bool wrap = false;
        if (dir != 0 &&
            decide(isInputPressed(kInputUp) || isInputPressed(kInputDown), kOptionWrapVertical, &wrap)) {
            int32_t amount = dir * (hasOption(kOptionPageVertical) && isInputHeld(kInputPage) ? kPageStep : 1);
            if (hasOption(kOptionInvertVertical))
                amount = -amount;
            if (step(amount, wrap)) {
                playSound(kSoundMove);
                return kResultMoved;
            }
        }
    }
    if (!hasOption(kOptionHorizontal))
        return kResultNone;

    int first = -1, second = -1;
    int32_t dir = 0;
    if (hasOption(kOptionShouldersOnly) || hasOption(kOptionShouldersToo)) {
        dir = isInputHeld(kInputR1) ? 1 : isInputHeld(kInputL1) ? -1 : 0;
        first = kInputL1;
        second = kInputR1;
    }
    if (!hasOption(kOptionShouldersOnly)) {
        if (!hasOption(kOptionLeftRightVertical) && !hasOption(kOptionRightLeftVertical) &&
            !hasOption(kOptionLeftRightPages)) {
            first = kInputLeft;
            second = kInputRight;
        } else if (hasOption(kOptionNoUpDown)) {
            first = kInputUp;
            second = kInputDown;
        }
        if (second >= 0 && isInputHeld(second))
            dir = 1;
        else if (first >= 0 && isInputHeld(first))
            dir = -1;
    }
    if (dir == 0)
        return kResultNone;
    bool wrap = false;
    // first and second are set as a pair, so testing one for -1 covers both.
    const bool fresh = first >= 0 && (isInputPressed(first) || isInputPressed(second));
    if (!decide(fresh, kOptionWrapHorizontal, &wrap))
        return kResultNone;
    const int32_t amount = dir * (hasOption(kOptionPageHorizontal) && isInputHeld(kInputPage) ? kPageStep : 1);
    if (step(amount, wrap)) {
        playSound(kSoundMove);
        return kResultMoved;
    }
    return kResultNone;
}

} // namespace ambrix
