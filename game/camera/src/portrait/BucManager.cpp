// The bust-up portrait manager.
#include "camera/portrait/BucManager.h"

#include <new>
#include <vector>

#include "camera/portrait/BucCommands.h"

// Holds the portraits and their effect layers and carries out the commands that concern them.
// Codes for all portraits are forwarded to each one, while pair codes act on the portrait named in
// word 1. setPortrait builds a change of picture from the same pair commands, with waits between
// the fades. update runs the effects first and then the portraits.
BucManager::BucManager() {
    for (int32_t i = 0; i < kPortraitCount; ++i)
        m_portraits[size_t(i)].reset(new (std::nothrow) Buc(i));
    // With nothrow a failed allocation leaves a null pointer, as for the portraits above, which is
    // why later code tests both before use.
    m_effects.reset(new (std::nothrow) BucEffectManager());
}

BucManager::~BucManager() = default;

Buc* BucManager::getPortrait(int32_t index) const {
    return index >= 0 && index < kPortraitCount ? m_portraits[size_t(index)].get() : nullptr;
}

bool BucManager::update(float dt) {
    if (m_effects != nullptr)
        m_effects->update(dt);
    for (auto& portrait : m_portraits)
        if (portrait != nullptr)
            portrait->update(dt);
    return true;
}

void BucManager::setOffset(const Vector3& offset) {
    for (auto& portrait : m_portraits)
        if (portrait != nullptr)
            portrait->setOffset(offset);
}

void BucManager::queue(std::initializer_list<uint32_t> words) {
    acceptCommand(EventCmdArgList(std::vector<uint32_t>(words)));
}

// Decides from the portrait's present state which commands a change needs. An empty slot fades in.
// A change of group fades a shown portrait out first, then fades the new one in. Within a group
// the picture is swapped in place: setting id 0 on a shown portrait 0 compares group -1 with -1
// and sends just the set command.
void BucManager::setPortrait(int32_t index, int32_t id) {
    const Buc* portrait = getPortrait(index);
    if (portrait == nullptr)
        return;
    const uint32_t slot = uint32_t(index);
    bool fadeIn = false;
    if (portrait->getPortraitId() == -1) {
        fadeIn = true;
    } else if (Buc::getPortraitGroup(portrait->getPortraitId()) != Buc::getPortraitGroup(id)) {
        if (portrait->getShowState() == Buc::kShown) {
            queue({kBucPairHide, slot, uint32_t(kPortraitFadeHundredths)});
            // The wait keeps the old picture in place until its fade-out is over; the set command
            // below would otherwise replace it in mid-fade.
            queue({kBucPairWaitMove, slot});
        }
        fadeIn = true;
    } else {
        fadeIn = portrait->getShowState() == Buc::kStateNone;
    }
    queue({kBucPairSetChara, slot, uint32_t(id)});
    if (fadeIn) {
        queue({kBucPairShow, slot, uint32_t(kPortraitFadeHundredths)});
        queue({kBucPairWaitMove, slot});
    }
}

bool BucManager::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    // Both tests rely on the codes of each family being consecutive.
    return (code >= kBucAllShowOrHide && code <= kBucAllLast) || (code >= kBucPairShowOrHide && code <= kBucPairWaitMove);
}

// True means that the code is a wait for all portraits and that each of them is done. False covers
// other codes as well as a portrait that is absent or still busy.
bool BucManager::isMyWaitCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code != kBucWaitAll && code != kBucWaitAllToo && code != kBucWaitManager)
        return false;
    for (int32_t i = 0; i < kPortraitCount; ++i) {
        Buc* portrait = getPortrait(i);
        if (portrait == nullptr)
            return false;
        bool done = false;
        // Each portrait answers only to its own index, so the wait is rebuilt for each one.
        const EventCmdArgList wait(std::vector<uint32_t>{kBucWaitQueue, uint32_t(i)});
        if (!portrait->checkWait(wait, done) || !done)
            return false;
    }
    return true;
}

// A command without word 1 or with an index out of range gives null, and the callers then treat it
// as done.
Buc* BucManager::addressed(const EventCmdArgList& cmd) const {
    return cmd.hasArgument(1) ? getPortrait(cmd.getInt(1)) : nullptr;
}

// Gives the focus to both portraits of a pair when one is about to appear. Unless m_single is set,
// the partner must be visible.
void BucManager::applyPairRule(int32_t index) {
    Buc* portrait = getPortrait(index);
    if (portrait == nullptr)
        return;
    Buc* partner = getPortrait(getPartner(index));
    if (!m_single && (partner == nullptr || !partner->isVisible()))
        return;
    // The rule applies just to a portrait that is empty or hidden, so execCommand calls it before
    // show.
    if (portrait->getShowState() != Buc::kStateNone && portrait->getShowState() != Buc::kHidden)
        return;
    // Both portraits of the pair turn to the one that speaks.
    if (partner != nullptr)
        partner->focus(kPairFocusSeconds);
    portrait->focus(kPairFocusSeconds);
}

void BucManager::forwardToPortraits(uint32_t portraitCode, const EventCmdArgList& cmd) {
    for (int32_t i = 0; i < kPortraitCount; ++i) {
        Buc* portrait = getPortrait(i);
        if (portrait == nullptr)
            continue;
        std::vector<uint32_t> words{portraitCode, uint32_t(i)};
        // Copying starts at word 1 because the index is inserted ahead of it: {code, a, b} becomes
        // {portraitCode, i, a, b}.
        for (size_t w = 1; cmd.hasArgument(w); ++w)
            words.push_back(cmd.getWord(w));
        portrait->acceptCommand(EventCmdArgList(std::move(words)));
    }
}

bool BucManager::execCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code >= kBucAllShowOrHide && code <= kBucAllLast) {
        // The offset within the range is carried over, so the code two after kBucAllShowOrHide
        // becomes the one two after kBucCmdShowOrHide. Both lists must therefore keep the same
        // order.
        forwardToPortraits(kBucCmdShowOrHide + (code - kBucAllShowOrHide), cmd);
        return true;
    }
    Buc* portrait = addressed(cmd);
    if (portrait == nullptr)
        return true;
    // Word 2 is a time for the show and hide codes; for the set command the same word is the
    // portrait id, and this value goes unused.
    const float seconds = float(cmd.getIntOr(2, 0)) / kEventCmdFixedScale;
    switch (code) {
    case kBucPairShowOrHide: {
        applyPairRule(portrait->getIndex());
        if (portrait->getShowState() == Buc::kStateNone || portrait->getShowState() == Buc::kHidden)
            portrait->show(seconds);
        else if (portrait->getShowState() == Buc::kShown)
            portrait->hide(seconds);
        break;
    }
    case kBucPairShow:
        applyPairRule(portrait->getIndex());
        portrait->show(seconds);
        break;
    case kBucPairHide:
        applyPairRule(portrait->getIndex());
        portrait->hide(seconds);
        break;
    case kBucPairSetChara:
        portrait->setChara(cmd.getIntOr(2, 0));
        break;
    // The pair wait arrives here too; it starts nothing and is settled in updateCommand.
    default:
        break;
    }
    return true;
}

bool BucManager::updateCommand(float, const EventCmdArgList& cmd) {
    if (cmd.getCode() != kBucPairWaitMove)
        return true;
    const Buc* portrait = addressed(cmd);
    // An absent portrait must not hold up the commands behind it, so it counts as finished, as
    // does a hidden one through isMoving.
    return portrait == nullptr || !portrait->isMoving();
}
