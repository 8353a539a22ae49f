// The named animations of a UI scene, read from UI animation files (root "root", "anim" elements
// with "curve" children holding "key" elements). A file is read once until the set is cleared;
// the first animation of a name keeps it.
//
// The set keeps what the controllers time themselves by: each animation's duration, the latest
// key time of its curves (keys in frames of 1/30 s or seconds). Evaluating the curves into node
// offsets and colours belongs to the curve evaluator.
#pragma once

#include <map>
#include <string>
#include <vector>

struct UIAnim {
    std::string name = "none";
    float duration = 0.0f;
};

class UIAnimSet {
public:
    static constexpr float kSecondsPerFrame = 1.0f / 30.0f;

    // False when the file cannot be read or its document element is not "root".
    bool load(const char* path);
    const UIAnim* find(const std::string& name) const;
    void clear();
    bool isLoaded(const std::string& path) const;
    size_t size() const { return m_anims.size(); }

private:
    std::map<std::string, UIAnim> m_anims;
    std::vector<std::string> m_loadedPaths;
};
