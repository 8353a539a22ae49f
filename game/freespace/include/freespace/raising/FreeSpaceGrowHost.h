// What the monster-raising window asks of the app it runs in: the raising state it makes at its
// start (handed over to be kept), what the state answers (questions, messages, the ending, the
// monster, the parameters, whether the raising is complete), the reset request, and the phone's
// camera and effect manager. The raising app implements it and hands itself to its window, so
// the window knows no app.
#pragma once

#include <cstdint>
#include <vector>

#include "freespace/raising/FreeSpaceGrowData.h"

class Camera;
class EffectManager;

namespace freespace {

class FreeSpaceGrowState;

class FreeSpaceGrowHost {
public:
    // The window's start hands over the state it made (owned from then on).
    virtual void setState(FreeSpaceGrowState* state) = 0;
    // Null or neutral answers without a state.
    virtual const GrowQuestionData* pickQuestion() const = 0;
    virtual const GrowMessageData* pickNormalMessage() const = 0;
    virtual const GrowMessageData* getEvolutionMessage() const = 0;
    virtual const GrowEndingData* getEnding() const = 0;
    virtual int32_t getMonsterTag() const = 0;
    virtual void getParams(std::vector<int32_t>& out) const = 0;
    virtual void addParams(const std::vector<int32_t>& changes) = 0;
    virtual void setGameState(int32_t state) = 0;
    virtual bool isComplete() const = 0;
    virtual void setResetRequest(bool request) = 0;
    // Where the state keeps the reset request it reads.
    virtual bool* resetRequestFlag() = 0;
    // The phone's camera and effect manager (made on first call); null outside the phone.
    virtual Camera* getOwnerCamera() = 0;
    virtual EffectManager* getOwnerEffectManager() = 0;

protected:
    ~FreeSpaceGrowHost() = default;
};

} // namespace freespace
