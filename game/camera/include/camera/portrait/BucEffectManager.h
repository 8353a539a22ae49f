// The screen effects over the bust-up portraits: two effect layers that event commands start
// effects in and stop them from, by key. Every portrait manager holds one; the manager updates it
// each frame, and an owner that wants the effects on screen draws its layers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camera/portrait/BucEffectLayer.h"
#include "event/EventExec.h"

namespace vxgl {
class CDX11SynergisticGraphicsContext;
}

class BucEffectManager : public EventExec {
public:
    static constexpr int32_t kLayerCount = 2;

    BucEffectManager();
    ~BucEffectManager() override;

    bool update(float dt);
    // Layer 0 or 1; null otherwise.
    BucEffectLayer* getLayer(int32_t index);
    // Draws a layer's effects with its camera; nothing for another index.
    void drawLayer(int32_t index, vxgl::CDX11SynergisticGraphicsContext& context);
    void killAll();
    // Forgets the keys; the effects play on.
    void clearKeys();

    // ---- executor ----
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList&) override { return false; }
    bool isMyQueryCommand(const EventCmdArgList&) override { return false; }
    bool execImmediate(const EventCmdArgList&) override { return false; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float, const EventCmdArgList&) override { return true; }
    bool execQuery(const EventCmdArgList&, EventQueryResult&) override { return false; }

private:
    std::array<std::unique_ptr<BucEffectLayer>, kLayerCount> m_layers;
};
