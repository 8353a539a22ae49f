// A small set of layout handles created, updated and drawn together on one draw list, for
// components that own a few layouts and draw them as a block (the button-help bar on list 2, the
// loading indicator on list 4). The manager owns its handles; its destructor leaves them alone, so
// owners call destroyAll first.
#pragma once

#include <cstdint>
#include <vector>

namespace ambrix {

class AXLayout;
class AXLayoutSystem;

class AXLayoutManager {
public:
    virtual ~AXLayoutManager() = default;
    virtual void initialize() = 0;
    virtual void destroyAll() = 0;
    virtual void update(float dt) = 0;
    virtual void draw() = 0;
    // A new handle from the layout system with the named layout loaded (2D), appended; answered
    // also when the load failed (it is then not ready). Null before the layout system is
    // initialised, and nothing is added.
    virtual AXLayout* createLayout(const char* name) = 0;
    // Destroys one of the manager's handles; false (nothing changed) for a handle it does not hold.
    virtual bool destroyLayout(AXLayout* layout) = 0;
    virtual void setDrawList(int32_t list) = 0;

    // A manager bound to the layout system instance, in the User heap; null when that fails.
    static AXLayoutManager* create();
    // Deletes a manager made by create (its handles are not destroyed).
    static void destroy(AXLayoutManager* manager);
};

class AXLayoutManagerImpl final : public AXLayoutManager {
public:
    explicit AXLayoutManagerImpl(AXLayoutSystem* system) : m_system(system) {}
    ~AXLayoutManagerImpl() override = default;
    AXLayoutManagerImpl(const AXLayoutManagerImpl&) = delete;
    AXLayoutManagerImpl& operator=(const AXLayoutManagerImpl&) = delete;

    void initialize() override {}
    void destroyAll() override;
    void update(float dt) override;
    // prepareDraw, then drawAll.
    void draw() override;
    AXLayout* createLayout(const char* name) override;
    bool destroyLayout(AXLayout* layout) override;
    void setDrawList(int32_t list) override { m_drawList = list; }

    // Hands every handle, in creation order, to the manager's draw list (each handle's render
    // skips itself when not ready).
    void drawAll();
    // Marks the set prepared; the handles keep their creation order.
    void prepareDraw();

    int32_t getDrawList() const { return m_drawList; }
    bool isPrepared() const { return m_prepared; }
    const std::vector<AXLayout*>& getLayouts() const { return m_layouts; }

private:
    AXLayoutSystem* m_system;
    std::vector<AXLayout*> m_layouts;
    int32_t m_drawList = 0;
    bool m_prepared = true;
};

} // namespace ambrix
