// One phase of a gimmick's reaction: the player's gesture, the gimmick's own reaction, the
// hand-over of items, a short effect, or what comes after. The reaction stream starts each
// component once, in phase order, and waits until it reports done; the base does nothing and is
// done at once. A component sees the stream that runs it only as the reaction it plays out.
#pragma once

#include <cstdint>

#include "field/item/FMItemList.h"

class FMGimmickBase;
class FMICharacter;

// What a component reads and tells of the reaction it plays a phase of; the reaction stream
// implements it.
class FMGimmickReaction {
public:
    virtual FMICharacter* getPlayer() const = 0;
    virtual FMGimmickBase* getGimmick() const = 0;
    virtual int32_t getCollectKey() const = 0;
    virtual const FMItemList& getItemsToGive() const = 0;
    // The items handed over, and whether any were.
    virtual FMItemList& getObtained() = 0;
    virtual bool& obtainedFlag() = 0;
    virtual bool& secondFlag() = 0;
    // Links a follow-up event to the reaction and queues it in front.
    virtual void requestFollowUpEvent(int32_t eventId) = 0;

protected:
    ~FMGimmickReaction() = default;
};

class FMGimmickReactComponentBase {
public:
    FMGimmickReactComponentBase() = default;
    virtual ~FMGimmickReactComponentBase() = default;
    FMGimmickReactComponentBase(const FMGimmickReactComponentBase&) = delete;
    FMGimmickReactComponentBase& operator=(const FMGimmickReactComponentBase&) = delete;

    virtual void bind(FMGimmickReaction* stream) { m_stream = stream; }
    virtual void setup() {}
    virtual void cleanup() {}
    virtual bool draw() { return true; }
    virtual void start() {}
    virtual bool update(float) { return true; }

protected:
    FMGimmickReaction* m_stream = nullptr;
};
