// The support equipment screen as its game mode drives it: animate, update and render once per
// frame, and a finished flag the mode polls. The equipment menus derive the real screen from it
// and install a factory; without one the mode runs this empty screen, which never finishes.
#pragma once

class SupportEquipMain {
public:
    using Factory = SupportEquipMain* (*)();
    // Installs the factory the mode builds its screen with (null: the empty screen).
    static void setFactory(Factory factory);
    // A new screen from the installed factory, in the User heap.
    static SupportEquipMain* create();

    SupportEquipMain() = default;
    virtual ~SupportEquipMain() = default;
    SupportEquipMain(const SupportEquipMain&) = delete;
    SupportEquipMain& operator=(const SupportEquipMain&) = delete;

    virtual void animate(float dt) {}
    virtual void update(float dt) {}
    virtual void render() {}
    bool isFinished() const { return m_finished; }

protected:
    void setFinished(bool finished) { m_finished = finished; }

private:
    bool m_finished = false;
};
