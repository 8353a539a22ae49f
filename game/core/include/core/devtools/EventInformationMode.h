// A development overlay naming the running event and the condition group it started through.
// Hidden until L1 is pressed; the label follows each newly started numbered event and stays
// after the event ends. The factory builds it from type 37; no game path asks for it.
#pragma once

#include <cstdint>
#include <string>

#include "core/gamemode/GameModeBase.h"
#include "ui/scene/UIDataBase.h"

class UIText;

class EventInformationMode final : public GameModeBase {
public:
    static constexpr int32_t kRenderPriority = 32766;
    static constexpr int kButtonToggle = 4;

    explicit EventInformationMode(GameModeManager* manager);
    ~EventInformationMode() override;

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriority; }

    bool isShown() const { return m_visible; }
    int32_t getShownEvent() const { return m_shownEvent; }
    const std::string& getText() const { return m_text; }
    UIText* getLabel() const { return m_pLabel; }
    UIDataBase& getScene() { return m_scene; }

private:
    void rebuildLabel(int32_t eventIndex, int32_t conditionNo);

    int32_t m_shownEvent = -1;
    UIDataBase m_scene;
    UIText* m_pLabel = nullptr;
    bool m_visible = false;
    std::string m_text;
};
