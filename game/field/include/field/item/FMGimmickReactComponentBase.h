// One phase of a gimmick's reaction: the player's gesture, the gimmick's own reaction, the
// hand-over of items, a short effect, or what comes after. The reaction stream starts each
// component once, in phase order, and waits until it reports done; the base does nothing and is
// done at once.
#pragma once

class FMStateGimmickReactMainStream;

class FMGimmickReactComponentBase {
public:
    FMGimmickReactComponentBase() = default;
    virtual ~FMGimmickReactComponentBase() = default;
    FMGimmickReactComponentBase(const FMGimmickReactComponentBase&) = delete;
    FMGimmickReactComponentBase& operator=(const FMGimmickReactComponentBase&) = delete;

    virtual void bind(FMStateGimmickReactMainStream* stream) { m_stream = stream; }
    virtual void setup() {}
    virtual void cleanup() {}
    virtual bool draw() { return true; }
    virtual void start() {}
    virtual bool update(float) { return true; }

protected:
    FMStateGimmickReactMainStream* m_stream = nullptr;
};
