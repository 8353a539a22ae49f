// The in-mode dialogs: sub-modes (LocalGameMode.h) that a mode running its own screens stacks
// for a message balloon, a balloon selection list, or a yes/no question under a message. A
// balloon dialog ends at the first getNextMode after its balloon has closed; a yes/no dialog one
// frame after the player answers; a selection list only when its owner finishes it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/LocalGameMode.h"
#include "event/Balloon.h"
#include "ui/widgets/SimpleMenuCtrl.h"

class LocalGameModeCommonBalloon : public LocalGameModeBase {
public:
    using LocalGameModeBase::LocalGameModeBase;

    // A new, reset balloon (the previous one is dropped through term).
    void init() override;
    void term() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    LocalGameModeBase* getNextMode() override;

    virtual void setMessages(const std::vector<BalloonMessageRecord>& list);
    virtual void setMessage(const BalloonMessageRecord& record);
    // A new balloon showing system message index; outside the table it stays empty.
    void showSystemMessage(int32_t index);

    Balloon* getBalloon() const { return m_pBalloon.get(); }

protected:
    std::unique_ptr<Balloon> m_pBalloon;
};

class LocalGameModeCommonBalloonSelect : public LocalGameModeBase {
public:
    using LocalGameModeBase::LocalGameModeBase;

    void init() override;
    void term() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    virtual void setItemsByTextId(const int32_t* ids, int32_t titleTextId);
    virtual void setItemsByString(const char* const* texts, const char* title);
    virtual void onCursorMoved(int32_t) {}
    virtual void onDecide(int32_t) {}
    virtual void onCancel() {}

    SimpleMenuCtrl* getMenu() const { return m_pMenu.get(); }

protected:
    std::unique_ptr<SimpleMenuCtrl> m_pMenu;
};

class LocalGameModeCommonYesNoSelectMessage : public LocalGameModeCommonBalloon {
public:
    // The heading over the yes/no rows and the cancel button's caption.
    static constexpr int32_t kTextHeading = 0x40003E;
    static constexpr int32_t kTextCancel = 0x400040;

    using LocalGameModeCommonBalloon::LocalGameModeCommonBalloon;

    void init() override;
    void term() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    virtual void showSystemMessageWithChoice(int32_t index);
    virtual void onDecide(int32_t) {}
    virtual void onCancel() {}
    void selectSecondChoice();

    SimpleMenuCtrl* getMenu() const { return m_pMenu.get(); }

private:
    void createChoiceMenu();

    std::unique_ptr<SimpleMenuCtrl> m_pMenu;
};
