// The skin-string table: per character base model, the collision shapes placed on the model's
// bones (ellipsoids and planes, grouped by number) and one parameter record per bone chain of
// hair, ribbons and the like. Read from plain XML, one folder per base model under
// "Saves/chara/SkinString/" ("collision.xml" and "param.xml"). The table also keeps the list of
// live skin-string controllers, so that a reload rebuilds their chains, which point into the
// table's shapes.
//
// Nothing in the game's loading reads this table: it is filled by an explicit loadAll, and until
// then every lookup answers null and characters get no chains.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ambrix/core/AXSingleton.h"

class SkinStringController;

namespace vxgl {
class CModelObject;
}

// One collision shape in the frame of a model bone.
struct SkinStringShape {
    static constexpr int32_t kEllipsoid = 0;
    static constexpr int32_t kPlane = 1;

    int32_t group = 0;
    int32_t bone = 0;
    float position[3] = {};
    float radius[3] = {};
    float rotation[3] = {};  // radians
    int32_t kind = kEllipsoid;
};

// One chain: the bones from head to tail and how they swing.
struct SkinStringParam {
    static constexpr int kCollisionGroupCount = 5;

    int32_t headBone = 0;
    int32_t tailBone = 0;
    float resetPower = 0.0f;  // pull back to the rest pose, per second
    float weight = 0.0f;      // gravity factor
    float maxAngle = 0.0f;    // largest bend per joint, degrees
    float limitSpeed = 0.0f;  // largest joint speed
    float speedScale = 0.0f;  // share of a joint's velocity carried into the next step
    float windScale = 0.0f;
    float windNoisy = 0.0f;   // random share of the wind: 0 steady, 1 fully random
    int32_t collisionGroups[kCollisionGroupCount] = {-1, -1, -1, -1, -1};  // -1: none
};

using SkinStringGroups = std::map<int32_t, std::vector<const SkinStringShape*>>;

// The data of one character base model.
class SkinStringCharaData {
public:
    static constexpr const char* kCollisionFile = "collision.xml";
    static constexpr const char* kParamFile = "param.xml";

    // Reads folder + "/collision.xml" and then folder + "/param.xml" (plain XML under "ROOT:").
    // Without a readable collision file nothing changes but the shapes and groups, which are
    // emptied; an unreadable parameter file leaves no parameters.
    void load(const std::string& folder);

    const std::vector<SkinStringParam>& getParams() const { return m_params; }
    const SkinStringGroups& getGroups() const { return m_groups; }
    const std::vector<SkinStringShape>& getShapes() const { return m_shapes; }

private:
    std::vector<SkinStringParam> m_params;
    SkinStringGroups m_groups;
    // Sized once per load before the groups point into it; never grows afterwards.
    std::vector<SkinStringShape> m_shapes;
};

// getInstance (from the singleton base) finds the table and never creates it.
class SkinStringXml : public ambrix::AXSingleton<SkinStringXml> {
public:
    static constexpr const char* kFolder = "Saves/chara/SkinString";

    // The table, created empty when it does not exist yet; null only when no memory is left.
    static SkinStringXml* createInstance();
    static void releaseInstance();

    SkinStringXml() = default;
    ~SkinStringXml() override;

    // Reads every character folder, then has every registered controller rebuild its chains.
    // A folder whose name is no CHARA_BASE_ tag is kept under -1, which no character uses; two
    // folders of one tag share one entry, the later read replacing the earlier's contents.
    void loadAll();
    // Deletes every character's data; the controller list stays.
    void clear();

    // The data of a CHARA_BASE_ index; null when the table has none.
    const SkinStringCharaData* findCharaData(int32_t charaBase) const;
    size_t getCharaCount() const { return m_charas.size(); }

    // Resets the skin strings of every registered controller on this model object; nothing
    // without a table or for a null object. The framework calls it before it attaches a swing
    // controller.
    static void resetSkinStrings(vxgl::CModelObject* modelObject);

    // Moves the controller to the end of the list (adding it when absent).
    void addController(SkinStringController* controller);
    // Removes its first occurrence, if any.
    void removeController(SkinStringController* controller);
    const std::vector<SkinStringController*>& getControllers() const { return m_controllers; }

private:
    std::map<int32_t, std::unique_ptr<SkinStringCharaData>> m_charas;
    std::vector<SkinStringController*> m_controllers;
};
