// What the costume mode owns for its whole life: when the mode starts it clears the field of its
// characters (saving where the player stood) and opens the costume menu; it forwards the mode's
// frame calls to the menu; once the menu is finished it rebuilds the field characters whose
// costume changed, puts the player back and reports that it is done, on that very frame.
//
// The menu, the costume slots, the field's characters and the loading indicator belong to the
// equipment menus, the field and the application; they reach the controller through
// CostumeChangeServices, which they install.
#pragma once

#include <cstdint>
#include <vector>

struct CostumeChangeEntry {
    int32_t chara = -1;
    bool changed = false;
    // Set by the rebuild once it has dealt with the character.
    bool handled = false;
};

// The costume control menu as the controller drives it.
class CostumeCtrlMenu {
public:
    virtual ~CostumeCtrlMenu() = default;
    virtual void start() {}
    virtual void update(float dt) {}
    virtual void animate(float dt) {}
    virtual void drawBefore() {}
    virtual void drawAfter() {}
    virtual bool isFinished() const { return true; }
};

class CostumeChangeServices {
public:
    static constexpr int32_t kSlotCount = 15;

    virtual ~CostumeChangeServices() = default;
    // A new menu for the mode (owned by the caller); null: no menu.
    virtual CostumeCtrlMenu* createMenu(void* costumeMode) { return nullptr; }
    virtual void destroyMenu(CostumeCtrlMenu* menu) {}
    // Copies the field player's state into the costume globals (-1 values without a player).
    virtual void saveCostumePlayerState() {}
    // With a field character core: the player's model releases its loaded parts, the player is
    // destroyed, then every other field character and their balloons.
    virtual void clearFieldCharas() {}
    virtual void showLoading() {}
    virtual int32_t getSlotChara(int32_t slot) { return -1; }
    virtual bool isCostumeChanged(int32_t slot) { return false; }
    virtual bool existsChara(int32_t chara) { return false; }
    virtual void rebuildFieldCharas(const std::vector<CostumeChangeEntry>& entries) {}
    // With a field player: back to the saved position and rotation, parts released, motion
    // (0, -1, 0, true, true). False without a player.
    virtual bool restorePlayer() { return false; }
    // The field world's update, when a field world exists.
    virtual void updateFieldWorld(float dt) {}
};

// Installs the services (not owned); null puts back the empty ones. Never null when read.
void setCostumeChangeServices(CostumeChangeServices* services);
CostumeChangeServices& getCostumeChangeServices();

// The mode's holder of the costume menu.
class CostumeMenuHolder {
public:
    explicit CostumeMenuHolder(void* costumeMode) : m_mode(costumeMode) {}
    ~CostumeMenuHolder();
    CostumeMenuHolder(const CostumeMenuHolder&) = delete;
    CostumeMenuHolder& operator=(const CostumeMenuHolder&) = delete;

    void open();
    CostumeCtrlMenu* getMenu() const { return m_menu; }
    // A holder without a menu counts as finished.
    bool isMenuFinished() const { return m_menu == nullptr || m_menu->isFinished(); }

private:
    void* m_mode;
    CostumeCtrlMenu* m_menu = nullptr;
};

class CostumeChangeController {
public:
    explicit CostumeChangeController(void* costumeMode);
    ~CostumeChangeController();
    CostumeChangeController(const CostumeChangeController&) = delete;
    CostumeChangeController& operator=(const CostumeChangeController&) = delete;

    void start();
    void animate(float dt);
    // True on the frame it applied the costumes.
    bool update(float dt);
    void drawBefore();
    void drawAfter();
    bool isFinished() const { return m_finished; }
    void end() {}
    // The menu while it runs; null before start and after the costumes were applied.
    CostumeCtrlMenu* getMenu() const { return m_holder != nullptr ? m_holder->getMenu() : nullptr; }

    // The list handed to the rebuild on the frame the costumes were applied.
    const std::vector<CostumeChangeEntry>& getAppliedEntries() const { return m_applied; }

private:
    void applyCostumes();

    CostumeMenuHolder* m_holder;
    bool m_finished = false;
    std::vector<CostumeChangeEntry> m_applied;
};
