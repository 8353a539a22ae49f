// A radar for the field: a UI scene with a terrain picture that scrolls under the player, a frame
// turning with the camera, and a symbol per player, NPC, enemy and door or box gimmick following
// its object; symbols fade out across an 8-unit border at the picture's edge. Nothing in the field
// shows it yet: a screen that wants a minimap owns one, sets its map, builds its symbols and
// updates and draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vxgl/math/Vector.h"

class FMICharacter;
class FMIGimmick;
class FMMiniMap;
class UIDataBase;
class UIImage;
class UINode;

// One symbol: a clone of an icon node of the minimap's scene, following its target.
class FMMapSymbol {
public:
    enum Kind : int32_t { kPlayer = 0, kCharacter = 1, kGimmick = 2 };

    FMMapSymbol(FMMiniMap* owner, UIImage* node, int32_t kind) : m_owner(owner), m_node(node), m_kind(kind) {}
    virtual ~FMMapSymbol() = default;
    FMMapSymbol(const FMMapSymbol&) = delete;
    FMMapSymbol& operator=(const FMMapSymbol&) = delete;

    virtual void update(float dt) {}
    // The character or gimmick followed; null in the base.
    virtual const void* getTarget() const { return nullptr; }
    // Scales the four components of a colour by two thirds, in place.
    virtual Vector4& dimColour(Vector4& colour) const;

    UIImage* getNode() const { return m_node; }
    int32_t getKind() const { return m_kind; }

protected:
    FMMiniMap* m_owner;
    UIImage* m_node;
    int32_t m_kind;
};

class FMMapSymbolCharacter : public FMMapSymbol {
public:
    FMMapSymbolCharacter(FMMiniMap* owner, UIImage* node, const FMICharacter* character, int32_t kind = kCharacter)
        : FMMapSymbol(owner, node, kind), m_character(character) {}
    void update(float dt) override;
    const void* getTarget() const override { return m_character; }

protected:
    const FMICharacter* m_character;
};

class FMMapSymbolPlayer final : public FMMapSymbolCharacter {
public:
    FMMapSymbolPlayer(FMMiniMap* owner, UIImage* node, const FMICharacter* player)
        : FMMapSymbolCharacter(owner, node, player, kPlayer) {}
    void update(float dt) override;
};

class FMMapSymbolGimmick final : public FMMapSymbol {
public:
    FMMapSymbolGimmick(FMMiniMap* owner, UIImage* node, const FMIGimmick* gimmick)
        : FMMapSymbol(owner, node, kGimmick), m_gimmick(gimmick) {}
    void update(float dt) override;
    const void* getTarget() const override { return m_gimmick; }

private:
    const FMIGimmick* m_gimmick;
};

class FMMiniMap {
public:
    static constexpr const char* kScenePath = "Saves/ui/q27_field/uil_q27_fm_minimap.xml";
    static constexpr float kBorder = 8.0f;
    static constexpr float kPointReach = 100.0f;

    FMMiniMap();
    ~FMMiniMap();
    FMMiniMap(const FMMiniMap&) = delete;
    FMMiniMap& operator=(const FMMiniMap&) = delete;

    void bindNodes();
    // Takes the map's terrain picture and its placement on the radar; nothing while the game is
    // quitting or for a number outside 0..367.
    void setMap(int32_t mapNumber);
    void buildSymbols();
    void clearSymbols();
    void removeSymbolOf(const void* target);
    void update(float dt);
    void draw();
    void setVisible(bool visible) { m_visible = visible ? 1 : 0; }
    bool isVisible() const { return m_visible != 0; }
    void setMistVisible(bool visible);
    // Field units; x and z both at least 0 show the point marker.
    void setPointTarget(const Vector3& point) { m_pointTarget = point; }

    // Where a field position (field units) lies on the radar: x by x, y by z.
    Vector3 toMiniMap(const Vector3& fieldPosition) const;
    // The alpha of a symbol at a radar position: 255 inside, fading across the border, 0 outside.
    int32_t alphaAt(float x, float y) const;
    // Where the point marker goes for a point (both radar positions): the point, or the place
    // kPointReach from the player in its direction when it is farther.
    static Vector3 pointWithinReach(const Vector3& player, const Vector3& point);

    UIDataBase* getScene() const { return m_scene.get(); }
    const std::vector<std::unique_ptr<FMMapSymbol>>& getSymbols() const { return m_symbols; }
    int32_t getMapNumber() const { return m_mapNumber; }
    UIImage* getTerrain() const { return m_terrain; }
    UIImage* getPointRock() const { return m_pointRock; }

private:
    void layout(float dt);
    // A clone of the named icon under the named node, its picture centred; null when either is missing.
    UIImage* cloneIcon(const char* icon, const char* parent);

    std::unique_ptr<UIDataBase> m_scene;
    std::vector<std::unique_ptr<FMMapSymbol>> m_symbols;
    UIImage* m_terrain = nullptr;
    UIImage* m_frame = nullptr;
    UIImage* m_pointRockIcon = nullptr;
    UIImage* m_stencil = nullptr;
    UIImage* m_pointRock = nullptr;
    UIImage* m_mist = nullptr;
    Vector3 m_pointTarget{0.0f, 0.0f, 0.0f};
    int32_t m_mapNumber = -1;
    float m_originX = 0.0f, m_originY = 0.0f;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_backgroundWidth = 0.0f, m_backgroundHeight = 0.0f;
    float m_frameHalfWidth = 0.0f;
    float m_left = 0.0f, m_top = 0.0f, m_right = 0.0f, m_bottom = 0.0f;
    float m_innerLeft = 0.0f, m_innerTop = 0.0f, m_innerRight = 0.0f, m_innerBottom = 0.0f;
    uint8_t m_visible = 0;
    uint8_t m_ready = 0;
};
