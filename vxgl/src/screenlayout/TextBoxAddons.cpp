// Text box add-ons: the marquee, the scroll extent record and the overflow policy.
#include <new>

#include "screenlayout/Layout.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/TextBoxPane.h"

namespace vxgl::scl {

namespace {

// Builds an add-on record in the layout's object memory and stores in it the owner needed to give
// the memory back. T must have the fields owner and ownerCounted; the latter is 1 when the owner
// has a shared part.
template <class T>
T* createAddonRecord(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory) {
    if (objectMemory == nullptr)
        return nullptr;
    prvt::S_OBJECT_MEMORY_OWNER owner;
    // Aligned for the record's own fields: the arena's bump pointer may stand anywhere.
    void* memory = objectMemory->allocateAligned(sizeof(T), alignof(T), &owner);
    if (memory == nullptr)
        return nullptr;
    T* record = new (memory) T();
    record->owner = owner;
    record->ownerCounted = owner.shared != nullptr ? 1 : 0;
    return record;
}

template <class T>
void destroyAddonRecord(T* record) {
    if (record == nullptr)
        return;
    // The owner is copied out first, since resetting the record to its defaults wipes the field
    // that giveBack() is called on.
    prvt::S_OBJECT_MEMORY_OWNER owner = record->owner;
    *record = T{};
    record->~T();
    owner.giveBack(record);
}

} // namespace

// ---- marquee ----

void S_TEXT_MARQUEE::recompute() {
    // Length is measured along the axis of travel, so one set of formulas serves all directions.
    // Position starts at the box length, the same value placeAtPhase(1) uses for text standing at
    // its aligned place.
    const uint32_t text = horizontal() ? textWidth : textHeight;
    const uint32_t box = horizontal() ? boxWidth : boxHeight;
    alignOffset = 0.0f;
    if (text > box && attributes != nullptr) {
        const uint32_t alignment = attributes->alignment;
        // The high four bits of the alignment apply to the horizontal axis and the low four to the
        // vertical one: 0x12 gives 1 across and 2 down.
        const uint32_t nibble = horizontal() ? alignment >> 4 : alignment & 0x0Fu;
        // With a text of 300 and a box of 100 the excess is 200. Going forward, alignments 0, 1
        // and 2 give offsets of 0, 100 and 200; going backward they give -200, -100 and 0. Text
        // that fits keeps an offset of 0.
        const float excess = float(text - box);
        if (forward())
            alignOffset = nibble == 1 ? excess * 0.5f : (nibble == 2 ? excess : 0.0f);
        else
            alignOffset = nibble == 0 ? -excess : (nibble == 1 ? excess * -0.5f : 0.0f);
    }
    textLength = float(text);
    boxLength = float(box);
    totalTravel = textLength + boxLength;
    position = boxLength;
}

// Like the other setters, this refuses while the marquee is running, because recompute() resets
// the position and the text would jump. Callers have to look at the result or stop the marquee
// first.
bool S_TEXT_MARQUEE::setDirection(int32_t value) {
    if (running != 0)
        return false;
    direction = value;
    recompute();
    return true;
}

bool S_TEXT_MARQUEE::setLoopMode(int32_t value) {
    if (running != 0)
        return false;
    loopMode = value;
    recompute();
    return true;
}

bool S_TEXT_MARQUEE::setBoxSize(uint32_t width, uint32_t height) {
    if (running != 0)
        return false;
    boxWidth = width;
    boxHeight = height;
    recompute();
    return true;
}

bool S_TEXT_MARQUEE::setTextSize(uint32_t width, uint32_t height) {
    if (running != 0)
        return false;
    textWidth = width;
    textHeight = height;
    recompute();
    return true;
}

// Sets offset and position together for the start of a phase, because step() advances both in
// parallel and does not derive one from the other. Without attributes, or with k outside 0 to 3,
// nothing changes.
void S_TEXT_MARQUEE::placeAtPhase(int32_t k) {
    if (attributes == nullptr || k < 0 || k > 3)
        return;
    const float sign = forward() ? 1.0f : -1.0f;
    switch (k) {
    case 0:
        // The text stands one box length before its aligned place: with a box of 100 and no
        // alignment offset, that is 100 when going forward and -100 when going backward.
        offset() = alignOffset + sign * boxLength;
        position = 0.0f;
        phase = 0;
        break;
    case 1:
        offset() = alignOffset;
        position = boxLength;
        phase = 1;
        break;
    case 2:
        offset() = alignOffset - sign * textLength;
        position = textLength;
        phase = 2;
        break;
    default:
        offset() = alignOffset - sign * (textLength + boxLength);
        position = textLength + boxLength;
        // The position already equals the whole travel, so the next advancePhase() moves on to
        // phase 3 by itself and there decides between ending and looping.
        phase = 2;
        break;
    }
    wrapCount = 0;
}

// A zero in any dimension refuses the start, which also covers a marquee whose sizes have not been
// set yet. With onlyWhenOverflowing set, a text exactly as long as its box counts as fitting.
bool S_TEXT_MARQUEE::canStart() const {
    if (boxWidth == 0 || boxHeight == 0 || textWidth == 0 || textHeight == 0)
        return false;
    if (onlyWhenOverflowing != 0) {
        const uint32_t text = horizontal() ? textWidth : textHeight;
        const uint32_t box = horizontal() ? boxWidth : boxHeight;
        if (box >= text)
            return false;
    }
    return true;
}

// The first call, or a forced one, rearms the delay and begins at the aligned place. Later
// unforced calls carry on from the current offset and position. On a marquee already running,
// force resets the delay and phase but does not move the text.
bool S_TEXT_MARQUEE::start(bool force) {
    if (startedOnce == 0 || force) {
        delayLeft = startDelay;
        phase = 1;
        // Set before canStart() is asked, so a refused first call also counts: the next unforced
        // call takes the second path.
        startedOnce = 1;
        if (running != 0)
            return true;
        if (!canStart())
            return false;
        placeAtPhase(1);
        running = active = 1;
        return true;
    }
    if (running != 0)
        return true;
    if (!canStart())
        return false;
    running = active = 1;
    return true;
}

bool S_TEXT_MARQUEE::restartAt(int32_t k) {
    // The phase is stored even when the start is refused below, so a later resume(true) begins
    // there.
    phase = k;
    if (running != 0)
        return true;
    if (!canStart())
        return false;
    placeAtPhase(k);
    running = active = 1;
    return true;
}

bool S_TEXT_MARQUEE::resume(bool reposition) {
    if (running != 0)
        return true;
    if (!canStart())
        return false;
    // Without reposition the text continues from where it was halted; with it, the text goes back
    // to the beginning of the current phase.
    if (reposition)
        placeAtPhase(phase);
    running = active = 1;
    return true;
}

// Tells whether the second copy, following the text at a distance of gap, has reached the box. It
// applies to loop mode 1 with a gap other than 0, and not to a box longer than text and gap
// together.
bool S_TEXT_MARQUEE::isWrapCopyVisible() const {
    if (loopMode != 1 || gap == 0)
        return false;
    if (boxLength > float(gap) + textLength)
        return false;
    // With a text of 300, a gap of 50 and no alignment offset, the copy shows from position 350
    // on.
    return (float(gap) + textLength) - (alignOffset + position) <= 0.0f;
}

void S_TEXT_MARQUEE::getWrapCopyOffset(float* x, float* y) const {
    // The distance of the copy from its aligned place. For text 300, box 100 and gap 50 it is 100
    // at position 350, right at the box edge, and 50 at position 400.
    const float a = textLength - position + boxLength + float(gap);
    float ox = 0.0f, oy = 0.0f;
    switch (direction) {
    case 0:
        ox = a + alignOffset;
        break;
    case 1:
        ox = alignOffset - a;
        break;
    case 2:
        oy = a + alignOffset;
        break;
    case 3:
        oy = alignOffset - a;
        break;
    // An unknown direction yields 0 for both axes. The axis the text does not travel along is 0 as
    // well, and either output pointer may be null.
    default:
        break;
    }
    if (x != nullptr)
        *x = ox;
    if (y != nullptr)
        *y = oy;
}

// Loops because one position can pass several limits at once: with a box of 100 and a text of 50,
// position 100 leads from phase 0 straight to phase 2. False means that a marquee with loop mode 0
// has finished its travel.
bool S_TEXT_MARQUEE::advancePhase() {
    for (;;) {
        switch (phase) {
        case 0:
            if (position < boxLength)
                return true;
            phase = 1;
            continue;
        case 1:
            if (position < textLength)
                return true;
            phase = 2;
            continue;
        case 2:
            if (position < totalTravel)
                return true;
            phase = 3;
            continue;
        case 3:
            if (loopMode == 0)
                return false;
            phase = 0;
            return true;
        default:
            return true;
        }
    }
}

// Advances the marquee by one tick. The result is 1 after a move and also when there is nothing to
// run; it is 0 while the delay lasts and on the tick that finds the travel finished.
int32_t S_TEXT_MARQUEE::step() {
    if (running == 0 || active == 0 || attributes == nullptr)
        return 1;
    // The delay is counted in calls: a value of 30 holds the text still for 30 steps.
    if (delayLeft > 0) {
        --delayLeft;
        return 0;
    }
    // Finishing clears active but leaves running set, so the setters keep refusing and later steps
    // return at the first check.
    active = advancePhase() ? 1 : 0;
    if (active == 0)
        return 0;
    const bool fwd = forward();
    if (loopMode == 1 && position >= totalTravel) {
        if (isWrapCopyVisible()) {
            float wx = 0.0f, wy = 0.0f;
            getWrapCopyOffset(&wx, &wy);
            // The visible copy takes over as the main text at the very place it occupies, so the
            // loop shows no jump. Going forward with text 300, box 100, gap 50 and no alignment
            // offset, position 400 gives offset 50 and position 50.
            const float wrap = horizontal() ? wx : wy;
            offset() = wrap;
            position = fwd ? boxLength - wrap + alignOffset : wrap + boxLength + alignOffset;
        } else {
            // No copy is in view, so the text enters again from outside the box, as in phase 0.
            // The wrap count is kept, which is why placeAtPhase(0) would not do here: it sets the
            // count to 0.
            position = 0.0f;
            offset() = fwd ? alignOffset + boxLength : alignOffset - boxLength;
        }
        ++wrapCount;
    }
    // Forward travel lowers the offset and backward travel raises it, while position grows either
    // way. That lets advancePhase() use the same limits for both.
    offset() += fwd ? -speed : speed;
    position += speed;
    return 1;
}

S_TEXT_MARQUEE* createMarquee(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory) {
    return createAddonRecord<S_TEXT_MARQUEE>(objectMemory);
}

void destroyMarquee(S_TEXT_MARQUEE* marquee) { destroyAddonRecord(marquee); }

S_TEXT_SCROLL_EXTENT* createScrollExtent(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory) {
    return createAddonRecord<S_TEXT_SCROLL_EXTENT>(objectMemory);
}

void destroyScrollExtent(S_TEXT_SCROLL_EXTENT* extent) { destroyAddonRecord(extent); }

S_TEXT_OVERFLOW_POLICY* createOverflowPolicy(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory, CTextBoxPane* pane) {
    S_TEXT_OVERFLOW_POLICY* policy = createAddonRecord<S_TEXT_OVERFLOW_POLICY>(objectMemory);
    if (policy != nullptr)
        policy->pane = pane;
    return policy;
}

void destroyOverflowPolicy(S_TEXT_OVERFLOW_POLICY* policy) { destroyAddonRecord(policy); }

// ---- the text box's add-on operations ----

void* CTextBoxPane::getTextAddon(int32_t kind) const {
    // A plain lookup that creates nothing. The result is untyped, so the caller must cast it to
    // the record type belonging to the kind it asked for.
    if (m_addons == nullptr)
        return nullptr;
    switch (kind) {
    case kAddonMarquee:
        return m_addons->marquee;
    case kAddonScrollExtent:
        return m_addons->scrollExtent;
    case kAddonOverflowPolicy:
        return m_addons->overflowPolicy;
    default:
        return nullptr;
    }
}

S_TEXT_MARQUEE* CTextBoxPane::ensureMarquee(prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory) {
    // The add-on table must exist already; ensureTextAddon() creates it before calling here.
    if (m_addons == nullptr)
        return nullptr;
    if (m_addons->marquee != nullptr)
        return m_addons->marquee;
    S_TEXT_MARQUEE* marquee = createMarquee(objectMemory);
    if (marquee == nullptr)
        return nullptr;
    // Must come before the sizes are set: recompute() reads the alignment through this pointer and
    // would leave the alignment offset at 0 without it.
    marquee->attributes = &m_attributes;
    m_addons->marquee = marquee;
    // Measuring fills m_extent, which the next line reads.
    measureText(getTextConverter());
    marquee->setTextSize(uint32_t(m_extent.width), uint32_t(m_extent.height));
    marquee->setBoxSize(uint32_t(getSize()[0]), uint32_t(getSize()[1]));
    return marquee;
}

void* CTextBoxPane::ensureTextAddon(int32_t kind, prvt::S_SHARED_MEMORY_ALLOCATOR* objectMemory) {
    // The kinds must stay contiguous, with the marquee lowest and the overflow policy highest,
    // because the default case below treats whatever passes this check as the overflow policy.
    if (kind < kAddonMarquee || kind > kAddonOverflowPolicy)
        return nullptr;
    if (m_addons == nullptr) {
        // The table comes from the pane's own allocator, whereas the records it points to come
        // from objectMemory.
        prvt::CMemoryAllocatorRes* resource = paneAllocatorRes();
        void* memory = resource != nullptr && resource->getAllocator() != nullptr
                           ? resource->getAllocator()->allocateAlignedZero(
                                 sizeof(S_TEXT_BOX_ADDONS), alignof(S_TEXT_BOX_ADDONS), prvt::layoutAllocTag())
                           : nullptr;
        if (memory == nullptr)
            return nullptr;
        m_addons = new (memory) S_TEXT_BOX_ADDONS();
        // Records whether the table came from the global allocator resource or from another one.
        setFlag(kFlagAddonsGlobal, resource == prvt::sclGetGlobalAllocatorRes());
    }
    switch (kind) {
    case kAddonMarquee:
        return ensureMarquee(objectMemory);
    case kAddonScrollExtent:
        if (m_addons->scrollExtent == nullptr) {
            m_addons->scrollExtent = createScrollExtent(objectMemory);
            // A new record is filled at once with both view and content; an existing one is
            // returned as it stands.
            if (m_addons->scrollExtent != nullptr)
                updateScrollExtent(m_addons->scrollExtent, true, true);
        }
        return m_addons->scrollExtent;
    default:
        if (m_addons->overflowPolicy == nullptr) {
            // The policy works through a marquee, and applyOverflowPolicy() does nothing without
            // one, so the marquee is created first. It stays in the table even if creating the
            // policy then fails.
            if (m_addons->marquee == nullptr && ensureMarquee(objectMemory) == nullptr)
                return nullptr;
            m_addons->overflowPolicy = createOverflowPolicy(objectMemory, this);
            if (m_addons->overflowPolicy != nullptr)
                setFlag(kFlagOverflowPending, true);
        }
        return m_addons->overflowPolicy;
    }
}

void* CTextBoxPane::ensureTextAddonOfLayout(int32_t kind) {
    return getLayout() != nullptr ? ensureTextAddon(kind, &getLayout()->getObjectMemory()) : nullptr;
}

void CTextBoxPane::updateScrollExtent(S_TEXT_SCROLL_EXTENT* record, bool setView, bool setContent) {
    if (record == nullptr)
        return;
    if (setView) {
        record->viewWidth = getSize()[0];
        record->viewHeight = getSize()[1];
    }
    if (setContent) {
        measureText(getTextConverter());
        const int32_t boxW = getSize()[0];
        const int32_t boxH = getSize()[1];
        // The content is at least as large as the box: a text 60 wide in a box of 100 is recorded
        // as 100.
        record->contentWidth = m_extent.width > boxW ? m_extent.width : boxW;
        record->contentHeight = m_extent.height > boxH ? m_extent.height : boxH;
        // A line count of 0 is treated as 1, which avoids a division by zero. The step is rounded
        // down: a height of 95 over 4 lines gives 23.
        const int32_t lines = m_extent.lineCount > 1 ? m_extent.lineCount : 1;
        record->lineStep = uint32_t(record->contentHeight / lines);
        record->contentWidthCopy = record->contentWidth;
    }
}

// The setters' results are not passed on, so a marquee that is running keeps its old sizes and the
// caller is not told.
void CTextBoxPane::refreshMarqueeSizes(CTextBoxPane* pane, S_TEXT_MARQUEE* marquee, bool setText, bool setBox) {
    if (pane == nullptr || marquee == nullptr)
        return;
    if (setText) {
        pane->measureText(pane->getTextConverter());
        marquee->setTextSize(uint32_t(pane->m_extent.width), uint32_t(pane->m_extent.height));
    }
    if (setBox)
        marquee->setBoxSize(uint32_t(pane->getSize()[0]), uint32_t(pane->getSize()[1]));
}

void CTextBoxPane::applyOverflowPolicy() {
    S_TEXT_OVERFLOW_POLICY* policy = m_addons != nullptr ? m_addons->overflowPolicy : nullptr;
    S_TEXT_MARQUEE* marquee = getMarquee();
    // Cleared before the checks, so a pane without a policy or marquee does not stay marked as
    // pending.
    setFlag(kFlagOverflowPending, false);
    if (policy == nullptr || marquee == nullptr)
        return;
    measureText(getTextConverter());
    // Signed, so a text narrower than the box gives a negative excess. With a tolerance of 15,
    // text 110 in a box of 100 still fits, while an excess of exactly 15 scrolls. The height plays
    // no part.
    const int32_t excess = m_extent.width - int32_t(getSize()[0]);
    if (excess < int32_t(policy->tolerance)) {
        m_attributes.fitMode = policy->fitModeWhenFitting;
        marquee->stop();
        // The marquee may have shifted the text, so both offsets are cleared to bring it back to
        // its place.
        m_attributes.offsetX = 0.0f;
        m_attributes.offsetY = 0.0f;
    } else {
        m_attributes.fitMode = 0;
        marquee->setDirection(0);
        marquee->setLoopMode(1);
        marquee->stop();
        // Phase 1 begins with the text at its aligned place, so its first part can be read before
        // it moves out, rather than entering from outside the box.
        marquee->restartAt(1);
    }
}

} // namespace vxgl::scl
