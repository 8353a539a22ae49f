// A talk topic to find (type 31): a hidden spot that, once found, moves its topic on and goes.
// The topics themselves belong to the free-time activities, which offer what the gimmick asks of
// them; without them no topic exists and the spot is never there.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

// What the gimmick asks of the talk topics.
struct FMTalkTopicServices {
    // The topic exists, is of the hidden kind, is not found yet and its event window is open.
    bool (*isFindable)(int32_t topic) = nullptr;
    // The topic was found: its progress moves on.
    void (*onFound)(int32_t topic) = nullptr;
};

class FMGimmickTalkMatter final : public FMGimmickBase {
public:
    static constexpr int32_t kKind = 24;
    static constexpr int32_t kActionText = 0x400033;

    FMGimmickTalkMatter(int32_t index, int32_t state, FMGimmickProperty* record) : FMGimmickBase(index, state, record) {}

    static void setTopicServices(const FMTalkTopicServices& services);
    static const FMTalkTopicServices& topicServices();

    void execute() override;
    bool isAvailable() const override;
    int32_t getActionTextId(int32_t) const override { return kActionText; }
};
