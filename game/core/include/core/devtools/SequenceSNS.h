// A development sequence: the channel screen's UI scene with one item in its channel menu, run
// until R3 is pressed. No part of the game creates it; a developer pushes it onto the sequence
// manager.
#pragma once

#include "ambrix/task/AXSequenceBase.h"
#include "ui/scene/UIDataBase.h"

namespace ambrix {
class AXSequenceManager;
}

class SequenceSNS final : public ambrix::AXSequenceBase {
public:
    static constexpr const char* kScenePath = "Saves/ui/scl_channel/uil_scl_channel.xml";
    static constexpr const char* kMenuName = "channel_menu";
    static constexpr const char* kItemText = "123456";

    // Sets the clear colour 0 and builds the scene.
    explicit SequenceSNS(ambrix::AXSequenceManager& manager);
    // Sets the clear colour 0 again.
    ~SequenceSNS() override;

    bool update(float dt) override;
    bool animate(float dt) override;
    bool render() override;

    UIDataBase& getScene() { return m_scene; }

private:
    ambrix::AXSequenceManager& m_manager;
    UIDataBase m_scene;
};
