// The action line of the battle HUD (part 9): one text with the name of the skill, command, item
// or field action being used, shown for 2 seconds, then played out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/presentation/hud/BtlHud.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class BtlHudMessage final : public BtlHud {
public:
    static constexpr float kShowSeconds = 2.0f;
    static constexpr size_t kTextBufferSize = 256;
    // The item message: a text with one string placeholder for the item's name.
    static constexpr int32_t kItemMessageText = 4718603;

    explicit BtlHudMessage(ambrix::AXLayout* layout);

    bool update(float dt) override;

    void showText(const char* text);
    void hideText();
    void showItemMessage(int32_t item);
    void showItemName(int32_t item);
    void showSkillName(int32_t skill);
    void showCommandName(int32_t skill);
    void showFieldActionName(int32_t n);

    float getTimeLeft() const { return m_timeLeft; }
    // Fills the first "%s" of a game text with an argument ("%%" gives one "%", any other "%"
    // stays as it is), cut to the buffer; game texts never act as a format of their own.
    static void fillTextPlaceholder(const char* format, const char* argument, char* out, size_t size);

private:
    // A text by id, or nothing for an id without text.
    void showTextId(int32_t textId);

    float m_timeLeft = 0.0f;
    vxgl::scl::CPaneBase* m_rootPane = nullptr;
    vxgl::scl::CPaneBase* m_textPane = nullptr;
    vxgl::scl::CAnimatorBase* m_dispIn = nullptr;
    vxgl::scl::CAnimatorBase* m_dispOut = nullptr;
};
