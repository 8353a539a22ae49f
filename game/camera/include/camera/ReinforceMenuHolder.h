// What the reinforcement menu keeps while it is open: a flag, a list, its UI scene and three
// parts of its own. The menu allocates the holder in the User heap with the object category and
// frees it there; the holder allocates the scene and frees the scene, the parts and whatever the
// list still holds in the same heap. It destroys the parts first (in order), then the scene, then
// the list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class UIDataBase;

class ReinforceMenuHolder {
public:
    // The parts and the list's entries are the menu's own classes; the holder only destroys them.
    class Part {
    public:
        virtual ~Part() = default;
    };
    static constexpr int32_t kPartCount = 3;

    // The scene is made empty here; null when the User heap does not exist or has no room.
    ReinforceMenuHolder();
    ~ReinforceMenuHolder();
    ReinforceMenuHolder(const ReinforceMenuHolder&) = delete;
    ReinforceMenuHolder& operator=(const ReinforceMenuHolder&) = delete;

    bool getFlag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }
    // Owned entries, made in the User heap; what is left in the list is destroyed with the holder.
    std::vector<Part*>& getList() { return m_list; }
    const std::vector<Part*>& getList() const { return m_list; }
    UIDataBase* getScene() const { return m_scene; }
    // Takes ownership of part (made in the User heap); a part already in the place is destroyed.
    // An index outside 0..2 keeps nothing: the part is destroyed.
    void setPart(int32_t index, Part* part);
    Part* getPart(int32_t index) const;

private:
    bool m_flag = false;
    std::vector<Part*> m_list;
    UIDataBase* m_scene = nullptr;
    std::array<Part*, kPartCount> m_parts{};
};
