// What the field's notices see of the running field: the event manager, the front field state, the
// current map's area record and texts, the player and the field camera's projection of
// characters and gimmicks onto the screen of the graphics settings; for the news header, the
// free-time apps' unlocks and news, new missions and the sound effects.
#pragma once

#include "field/notices/FMAdvertiseCore.h"
#include "field/notices/FMMarquee.h"
#include "vxgl/math/Matrix4.h"

namespace ambrix {
struct OrientedBox;
}

class FMAdvertiseBridge final : public FMAdvertiseHost, public FMMarqueeHost {
public:
    bool isNumberedEventRunning() const override;
    int32_t getFrontStateId() const override;
    int32_t getCurrentAreaKind() const override;
    bool hasPlayer() const override;
    int32_t getPlayerBrainState() const override;
    // The text of the area record's name text id; null without an area record or a text id.
    const char* getAreaNameText(int32_t map) const override;
    // Characters are projected at their head point; gimmicks at their position.
    bool projectCharacterByKey(int32_t key, Vector3& pixels) const override;
    bool projectCharacterByCharaId(int32_t charaId, Vector3& pixels) const override;
    bool projectLeadCharacter(Vector3& pixels) const override;
    // In view only while the field camera has a controller and the gimmick meets its view volume.
    bool projectGimmick(int32_t gimmickId, Vector3& pixels, bool& inView) const override;
    // Whether a bounding box (or, without one, the point) meets the view volume of a
    // view-projection whose clip depth runs from 0 to w.
    static bool isInView(const Matrix4& viewProjection, const ambrix::OrientedBox* bounds, const Vector3& position);
    float getScreenWidth() const override;
    float getScreenHeight() const override;
    // The character of the lead character id among the field's characters.
    const FMIconTarget* getLeadIconTarget() const override;

    // ---- the news header ----
    bool isNormalFieldState() const override;
    // Open once the start event of the app's channel record has run (or from the start); no app
    // without the free-space tables.
    bool isAppUnlocked(int32_t app) const override;
    // The table chat: news in any table chat; the jukebox: a track marked new; the journal and the
    // hide-and-seek list: one of their first entries marked new; the train game: its next question
    // ready. Any other app has no news.
    bool appHasNews(int32_t app) const override;
    bool hasNewMission() const override;
    void playSe(int32_t id) override;
};
