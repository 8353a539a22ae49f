// The named animations of a UI scene, read from UI animation files (document element "root",
// "anim" elements with "curve" children holding "key" elements). An animation evaluates its
// curves at a time into a values record (UIAnimValues) that the animation controllers' bindings
// write into their target nodes.
//
// A file is read once until the set is cleared (known by its path); the first animation of a name
// keeps it. Animations do not change once read; bindings keep plain pointers to them, valid until
// the set is cleared.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/nodes/ColorRGBA8.h"
#include "ui/scene/UIAnimCurve.h"
#include "vxgl/math/Vector.h"

// What an animation writes: the fields its attribute mask names are meaningful.
struct UIAnimValues {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 rotation{0.0f, 0.0f, 0.0f}; // radians
    Vector3 scale{1.0f, 1.0f, 1.0f};
    ColorRGBA8 color;
    uint32_t mask = 0;
    int32_t imageNo = 0;
    UIAnimVec4 uvOffset{0.0f, 0.0f, 0.0f, 1.0f};
    float width = 0.0f;
    float height = 0.0f;
    float scaleWidth = 1.0f;
    float scaleHeight = 1.0f;
    float scaleTexWidth = 1.0f;
    float scaleTexHeight = 1.0f;
    float scaleTexWidthRev = 1.0f;
    float scaleTexHeightRev = 1.0f;
};

class UIAnim {
public:
    // The 32-bit float nearest to pi / 180.
    static constexpr float kDegToRad = 0.017453292f;

    // Reads "name" and the "curve" children; the duration is the latest key of the curves.
    void read(const tinyxml2::XMLElement& element);
    // Evaluates every curve at max(time, 0) in file order into out (a later curve of the same
    // attribute overwrites an earlier one).
    void apply(float time, UIAnimValues& out) const;
    // Appends a curve (an animation built in code) and updates the duration and mask.
    void addCurve(const UIAnimCurve& curve);

    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    float getDuration() const { return m_duration; }
    uint32_t getAttributeMask() const { return m_mask; }
    const std::vector<UIAnimCurve>& getCurves() const { return m_curves; }

private:
    std::string m_name = "none";
    std::vector<UIAnimCurve> m_curves;
    float m_duration = 0.0f;
    uint32_t m_mask = 0;
};

class UIAnimSet {
public:
    static constexpr float kSecondsPerFrame = UIAnimCurve::kSecondsPerFrame;

    // False when the file cannot be read or its document element is not "root" (the set is then
    // unchanged and the path not recorded). A path read before answers true without reading.
    bool load(const char* path);
    // The part of load after the file is open: the "anim" children of a document element (its
    // name is not checked here), without recording a path.
    void readElement(const tinyxml2::XMLElement& root);
    const UIAnim* find(const std::string& name) const;
    void clear();
    // Every animation, in name order.
    std::vector<const UIAnim*> listAll() const;
    bool isLoaded(const std::string& path) const;
    size_t size() const;

private:
    // Re-entrant: a thread holding it may look animations up again.
    mutable std::recursive_mutex m_mutex;
    std::map<std::string, std::unique_ptr<UIAnim>> m_anims;
    std::vector<std::string> m_loadedPaths;
};
