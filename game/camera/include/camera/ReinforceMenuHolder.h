// What the fragment reinforcement menu keeps while it is open: a flag, a list, its UI scene and
// three parts of its own, destroyed parts first (in order), then the scene, then the list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class UIDataBase;

class ReinforceMenuHolder {
public:
    // The parts are the menu's own classes; the holder only destroys them.
    class Part {
    public:
        virtual ~Part() = default;
    };
    static constexpr int32_t kPartCount = 3;

    // The scene is made empty here; null when no memory is left.
    ReinforceMenuHolder();
    ~ReinforceMenuHolder();
    ReinforceMenuHolder(const ReinforceMenuHolder&) = delete;
    ReinforceMenuHolder& operator=(const ReinforceMenuHolder&) = delete;

    bool getFlag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }
    std::vector<int32_t>& getList() { return m_list; }
    UIDataBase* getScene() const { return m_scene.get(); }
    // Takes ownership of part; an index outside 0..2 keeps nothing (the part is destroyed).
    void setPart(int32_t index, std::unique_ptr<Part> part);
    Part* getPart(int32_t index) const;

private:
    bool m_flag = false;
    std::vector<int32_t> m_list;
    std::unique_ptr<UIDataBase> m_scene;
    std::array<std::unique_ptr<Part>, kPartCount> m_parts;
};
