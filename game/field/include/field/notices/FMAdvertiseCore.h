// The on-screen notices of the field map: the map-name banner, two gimmick-information panes, the
// icons floating above characters and gimmicks and the single access icon that tells the player
// the nearby gimmick or person can be used. One per field world; the field element holder makes
// it, loads it when a map's elements are set up and releases it when they are torn down.
//
// Icons are placed from screen pixels converted to the 1920 x 1080 layout. An icon whose
// character or gimmick has gone is sent out and deleted once its out phase ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "field/notices/FMIconEmotion.h"
#include "field/notices/FMIconGimmick.h"
#include "field/notices/FMMarquee.h"
#include "field/hud/FMHudElementBase.h"
#include "field/hud/FMFieldFeeling.h"
#include "field/hud/FMItemImageLog.h"
#include "field/hud/FMMissionNotice.h"
#include "field/hud/FMTweet.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXLayout;
}
class MissionInfoPanel;

// What the notices ask of the field around them.
class FMAdvertiseHost {
public:
    virtual ~FMAdvertiseHost() = default;
    virtual bool isNumberedEventRunning() const = 0;
    // The front field state's id; -1 without a state core.
    virtual int32_t getFrontStateId() const = 0;
    // The area kind of the current field map; -1 without one.
    virtual int32_t getCurrentAreaKind() const = 0;
    virtual bool hasPlayer() const = 0;
    virtual int32_t getPlayerBrainState() const = 0;
    // The area name of a map; null when the map has no area record.
    virtual const char* getAreaNameText(int32_t map) const = 0;
    // Screen pixels (x right, y down) and depth of a character's joint 4 or a gimmick; false when
    // it does not exist.
    virtual bool projectCharacterByKey(int32_t key, Vector3& pixels) const = 0;
    virtual bool projectCharacterByCharaId(int32_t charaId, Vector3& pixels) const = 0;
    virtual bool projectLeadCharacter(Vector3& pixels) const = 0;
    virtual bool projectGimmick(int32_t gimmickId, Vector3& pixels, bool& inView) const = 0;
    virtual float getScreenWidth() const = 0;
    virtual float getScreenHeight() const = 0;
    // The lead character the player moves, which the icons over characters measure their
    // distance from; without one they keep the visibility they have.
    virtual const FMIconTarget* getLeadIconTarget() const { return nullptr; }
};

class FMAdvertiseCore {
public:
    static constexpr int32_t kAccessOwnerForcedTalk = 998;
    static constexpr int32_t kAccessOwnerNearPerson = 999;
    static constexpr int32_t kStateNormal = 0;
    // What the front-state query answers with no state queue or an empty one.
    static constexpr int32_t kNoFrontState = -1;
    static constexpr int32_t kStateBusy = 8;
    // Front states under which the logs do not advance: the encounters.
    static constexpr int32_t kStateEncount = 7;
    static constexpr int32_t kStateForceEncount = 22;
    // The talk state: while it is in front the icons over characters stay out of sight.
    static constexpr int32_t kStateTalk = 43;

    // A gimmick prompt of "05_field_gimmick" (prompt 0 or 1).
    struct GimmickInfo : FMLoopHudElementBase {
        GimmickInfo(ambrix::AXLayout* layout, int32_t index);
        void setText(const std::string& value);
        vxgl::scl::CPaneBase* textPane = nullptr;
        int32_t gimmickId = -1;
        std::string text;
    };
    // The map-name banner of "05_field".
    struct MapName : FMHudElementBase {
        explicit MapName(ambrix::AXLayout* layout);
        void setText(const std::string& value);
        vxgl::scl::CPaneBase* textPane = nullptr;
        std::string text;
    };
    // What a draw call drew.
    struct Drawn {
        bool gimmickLayout = false;
        bool fieldLayout = false;  // banner and marquee
        bool logs = false;         // item images, tweets and mission notices
        bool missionWindow = false;
    };

    // Without a marquee host the notices have no news header. While the core lives, the mission
    // save copies its item image log's waiting entries and goals that advance in an active
    // mission are queued on its mission notices.
    explicit FMAdvertiseCore(FMAdvertiseHost* host, FMMarqueeHost* marqueeHost = nullptr);
    ~FMAdvertiseCore();
    FMAdvertiseCore(const FMAdvertiseCore&) = delete;
    FMAdvertiseCore& operator=(const FMAdvertiseCore&) = delete;

    void load();
    void release();
    bool update(float dt);
    // On the game thread before the frame's jobs: the item column and the comment log take in
    // what the item log's and the comment chooser's jobs handed them during the last frame.
    void beginFrame();
    Drawn draw();
    // The layouts "05_field" and "05_field_gimmick"; null before load and after release.
    ambrix::AXLayout* getFieldLayout() const { return m_fieldLayout; }
    ambrix::AXLayout* getGimmickLayout() const { return m_gimmickLayout; }
    // While suppressed, "05_field" (banner and marquee) and the logs are neither updated nor drawn.
    void setSuppressed(bool suppressed) { m_suppressed = suppressed; }
    // The logs advance unless an encounter state is in front.
    bool isLogUpdateAllowed() const;
    bool isSuppressed() const { return m_suppressed; }

    // ---- banner ----
    void setMapName(int32_t map);
    void showMapName();
    void hideMapName();
    MapName* getMapName() { return m_mapName.get(); }
    FMMarquee* getMarquee() { return m_marquee.get(); }
    // The party's comments; null before load and after release.
    FMTweetLog* getTweetLog() { return m_tweetLog.get(); }
    // The feeling gauge; null before load and after release.
    FMFieldFeeling* getFeeling() { return m_feeling.get(); }
    // The column of obtained items; the field's item log hands it its items while it is loaded.
    FMItemImageLog* getItemImageLog() { return m_itemImageLog.get(); }
    // The mission cards; the missions and the achievement goals add their requests to it.
    FMMissionNoticeList* getMissionNotices() { return m_missionNotices.get(); }
    // A borrowed mission detail window, updated and drawn while registered; null clears it.
    void setMissionWindow(MissionInfoPanel* window) { m_missionWindow = window; }
    MissionInfoPanel* getMissionWindow() const { return m_missionWindow; }
    // ---- feeling gauge (each does nothing without the gauge) ----
    // The gauge of a character's value slot (the character spoken to).
    void showFeelingOfCharacter(int32_t charaId);
    // The value of event flag 34 to 47; other indexes do nothing.
    void showFeeling(int32_t flagIndex);
    void hideFeeling();
    void addFeeling(int32_t amount);
    // Shown at from, then animated to to.
    void showFeelingChange(int32_t from, int32_t to);
    // False without a gauge.
    bool isFeelingAnimating() const;

    // ---- gimmick information ----
    void showGimmickInfo(int32_t index, int32_t gimmickId, const std::string& text);
    void hideGimmickInfo(int32_t index, int32_t gimmickId);
    void hideAllGimmickInfo();
    GimmickInfo* getGimmickInfo(int32_t index);

    // ---- character icons ----
    FMIconEmotion* setCharaEmotionIcon(int32_t charaId, int32_t kind);
    void hideCharaEmotionIcon(int32_t charaId);
    FMIconEmotion* prepareCharacterIcon(int32_t key, int32_t kind);
    void hideCharacterIcon(int32_t key);
    FMIconEmotion* findCharacterIcon(int32_t key) const;
    FMIconEmotion* findCharaEmotionIcon(int32_t charaId) const;
    // Pass the flags to the key's icon, when it has one.
    void setCharacterIconActive(int32_t key, bool active, bool force);
    void setCharaEmotionIconActive(int32_t charaId, bool active, bool force);
    // The icon of a field character, keyed by its map-symbol value.
    FMIconEmotion* showCharacterIcon(int32_t mapSymbol, int32_t kind, FMIconTarget* target);
    // Closes the icon and lets go of its character, which may be about to go.
    void removeCharacterIcon(int32_t mapSymbol);
    // Closes every icon over the character and lets go of it: the character is going.
    void releaseCharacter(const FMIconTarget* character);

    // ---- access icon ----
    void showAccessIcon(int32_t owner, int32_t kind, int32_t secondKind);
    void hideAccessIcon(bool force);
    void hideNearAccessIcon();
    // Passes the flags to the access icon and takes the owner; nothing without an icon.
    void setAccessIcon(int32_t owner, bool active, bool force);
    FMIconEmotion* getAccessIcon() const { return m_accessIcon.get(); }
    int32_t getAccessOwner() const { return m_accessOwner; }

    // ---- gimmick icons ----
    void setGimmickIcon(int32_t gimmickId, int32_t kind);
    void hideGimmickIcon(int32_t gimmickId);
    void setGimmickIconActive(int32_t gimmickId, bool active, bool force = false);
    // The gimmick's icon pulses over the period, and stops pulsing at full strength (nothing
    // without an icon).
    void startGimmickIconBlink(int32_t gimmickId, float period);
    void stopGimmickIconBlink(int32_t gimmickId);
    bool hasGimmickIcon(int32_t gimmickId) const { return m_gimmickIcons.count(gimmickId) != 0; }
    FMIconGimmick* findGimmickIcon(int32_t gimmickId) const;

    // Screen pixels to the coordinates of the 1920 x 1080 layout.
    static Vector3 toLayoutPosition(const Vector3& pixels, float width, float height);

private:
    using IconMap = std::map<int32_t, std::unique_ptr<FMIconEmotion>>;
    using GimmickIconMap = std::map<int32_t, std::unique_ptr<FMIconGimmick>>;
    void updateCharacterIcons(float dt);
    void updateGimmickIcons(float dt);
    void updateAccessIcon(float dt);
    void setIconsOutOfSight(bool value);
    template <class Icons> static void eraseFinishedIcons(Icons& icons);
    Vector3 layoutOf(const Vector3& pixels) const;

    FMAdvertiseHost* m_host;
    FMMarqueeHost* m_marqueeHost;
    std::unique_ptr<MapName> m_mapName;
    std::unique_ptr<FMMarquee> m_marquee;
    std::unique_ptr<FMTweetLog> m_tweetLog;
    std::unique_ptr<FMFieldFeeling> m_feeling;
    std::unique_ptr<FMItemImageLog> m_itemImageLog;
    std::unique_ptr<FMMissionNoticeList> m_missionNotices;
    std::unique_ptr<GimmickInfo> m_gimmickInfo[2];
    std::unique_ptr<FMIconEmotion> m_accessIcon;
    MissionInfoPanel* m_missionWindow = nullptr;
    int32_t m_accessOwner = -1;
    bool m_suppressed = false;
    IconMap m_characterIcons;
    IconMap m_charaEmotionIcons;
    GimmickIconMap m_gimmickIcons;
    ambrix::AXLayout* m_fieldLayout = nullptr;
    ambrix::AXLayout* m_gimmickLayout = nullptr;
};
