// The help a character's reaction offers, and where it hands the offer: the reactions sit with
// the characters, below the help manager that keeps the offers in its slots.
#pragma once

#include <cstdint>
#include <functional>

class BtlChara;
class BtlSupportChara;

// A support member's help that a reaction offers: who helps whom with which skill.
struct BtlHelpRequest {
    BtlChara* owner = nullptr;
    BtlSupportChara* support = nullptr;
    int32_t selector = -1;
    int32_t actionKind = 0;
    int32_t skillIndex = -1;
    int32_t supportIndex = -1;
    int32_t helpMode = 0;
    int32_t helpedId = -1;
    BtlChara* matched = nullptr;
};

// Takes a reaction's offer (in the battle, the help manager's slot of the support member).
using BtlHelpOffer = std::function<void(const BtlHelpRequest&)>;
