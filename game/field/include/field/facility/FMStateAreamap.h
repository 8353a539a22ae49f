// The area-map state: stops the player, holds the enemies, silences the voice channel and the
// field's ambient sound and ends on its second update.
#pragma once

#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateAreamap final : public FMIState {
public:
    FMStateAreamap();
    ~FMStateAreamap() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getMode() const { return m_runner->currentMode(); }

private:
    void enterSilence();
    int32_t updateSilence(float dt);
    int32_t updateFinish(float dt);

    std::unique_ptr<UtilMode<FMStateAreamap>> m_runner;
};
