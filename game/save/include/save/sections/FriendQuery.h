// Questions about friendship over the friend tables and the save: a friend's starting points and
// current point limit, what a present is worth and how the friend reacts, the reaction message,
// and whether and which return gift comes. The object holds nothing; the event code, the field and
// the friend save section share the one instance.
//
// No character maps to a friend and no friend slot is filled: getFriendOfChara and getFriendAt
// answer -1, so the friendship event commands that go through them do nothing.
#pragma once

#include <cstdint>

class FriendQuery {
public:
    static constexpr int32_t kReactionGood = 0;
    static constexpr int32_t kReactionNeutral = 1;
    static constexpr int32_t kReactionBad = 2;
    // An item category whose presents are worth nothing.
    static constexpr int32_t kWorthlessCategory = 4;
    // Days that must pass after a friend's last return gift before the next.
    static constexpr int32_t kReturnGiftPauseDays = 4;
    // The day entry (time category 0 morning .. 3 night) in which no return gift comes.
    static constexpr int32_t kNoReturnGiftDayEntry = 3;

    // Made on first use.
    static FriendQuery& get();

    int32_t getFriendOfChara(int32_t charaId) const;
    int32_t getFriendAt(int32_t slot) const;
    float getDefaultPoints(int32_t friendId) const;
    // The limit of the latest passed pass event (walked from the fifth down), else the default.
    float getPointLimit(int32_t friendId) const;
    // The first rank 0..10 whose range (lower exclusive, upper inclusive) holds the points; 10
    // when none does.
    int32_t getReactionRank(float points) const;
    // The friend's extra points for the item when listed (even 0), else the base value of the
    // item's category (category 4 and unknown items: 0).
    float getPresentPoints(int32_t friendId, int32_t itemId) const;
    // 0 when the present is worth more than 0, 2 when less, 1 when exactly 0.
    int32_t getPresentReaction(int32_t friendId, int32_t itemId) const;
    // The friend's message of the rank; -1 for a rank outside 0..10.
    int32_t getMessage(int32_t friendId, int32_t rank) const;
    bool isFriend(int32_t friendId) const { return friendId != -1; }
    // The friend has reached the first gift's threshold, is marked for gifts, got none today and
    // none within the pause.
    bool canReturnGift(int32_t friendId) const;
    // From the fifth gift down, each whose threshold the points reach is drawn for; a failed draw
    // stops the walk. The last gift drawn successfully, -1 for none.
    int32_t rollReturnGift(int32_t friendId, float points) const;
    // One friend that can give, picked at random, and the gift its points reach (one draw); -1
    // when none. friendId is set only when a friend was picked.
    int32_t pickReturnGift(int32_t& friendId) const;
};
