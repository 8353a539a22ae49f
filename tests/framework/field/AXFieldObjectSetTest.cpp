// The field's placed-object set: group keys and the groups they name, the name lookups (contains,
// exact ignoring case, equal), named entries and effect placements, and the parallel object step
// through the shared cursor.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ambrix/field/AXFieldObject.h"
#include "ambrix/field/AXFieldObjectSet.h"

namespace {

using namespace ambrix;

// Several job threads may run the step at once, so the counter is atomic. The override replaces
// the object's normal step, which makes the count exactly the number of times the set handed this
// object out.
class SteppedObject : public AXFieldObject {
public:
    void animateIfActive(float) override { steps.fetch_add(1); }
    std::atomic<int> steps{0};
};

TEST(AXFieldObjectSetTest, GroupKeysAndTheGroupsTheyName) {
    struct Case {
        int16_t a;
        int16_t b;
        int32_t key;
    };
    // The key is a * 65536 + b with b keeping its sign, so (1, -2) gives 65534, not a 1 in the
    // upper half with 0xFFFE below it. Both negative first values give -1 whatever b is.
    const Case cases[] = {
        {3, 7, 3 * 65536 + 7},
        {1, -2, 65536 - 2},
        {int16_t(0x8000), 1, -1},
        {int16_t(0xFFFF), 5, -1},
        // (0, -1) folds onto the no-group key: such objects join no group.
        {0, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AXFieldObjectSet::groupKey(c.a, c.b), c.key) << c.a << "," << c.b;

    AXFieldObjectSet set;
    AXFieldObject grouped, other, none, foldsToNone;
    grouped.setIdPair(3, 7);
    other.setIdPair(3, 7);
    none.setIdPair(int16_t(0x8000), 7);
    // The key is 0 * 65536 - 1 = -1, the no-group key, although neither number on its own asks for
    // no group.
    foldsToNone.setIdPair(0, -1);
    set.addObject(&grouped, "a");
    set.addObject(&none, "b");
    set.addObject(&other, "c");
    set.addObject(&foldsToNone, "d");
    const std::vector<AXFieldObject*>* group = set.getObjectsInGroup(3, 7);
    ASSERT_NE(group, nullptr);
    // The comparison covers order too: members stand in the order they were added, and the
    // ungrouped object added between them leaves no gap.
    EXPECT_EQ(*group, (std::vector<AXFieldObject*>{&grouped, &other}));
    EXPECT_EQ(set.getObjectsInGroup(int16_t(0x8000), 7), nullptr);
    EXPECT_EQ(set.getObjectsInGroup(0, -1), nullptr);
    EXPECT_EQ(set.size(), 4u);
    set.clear();
    EXPECT_EQ(set.getObjectsInGroup(3, 7), nullptr);
}

TEST(AXFieldObjectSetTest, NameLookupsContainExactIgnoringCaseAndEqual) {
    AXFieldObjectSet set;
    AXFieldObject lamp, lampPost, rock;
    set.addObject(&lamp, "xCS1_Lamp");
    set.addObject(&lampPost, "xCS1_LampPost");
    set.addObject(&rock, "rock");
    std::vector<AXFieldObject*> found;
    // "Lamp" sits inside both names, so the contains lookup returns both, in the order added.
    set.findObjectsByName("Lamp", found);
    EXPECT_EQ(found, (std::vector<AXFieldObject*>{&lamp, &lampPost}));
    found.clear();
    set.findObjectsByNameExact("xcs1_lamp", found);
    EXPECT_EQ(found, (std::vector<AXFieldObject*>{&lamp})) << "case differs only: found; a longer name: not";
    found.clear();
    set.findObjectsByNameExact("xCS1_La", found);
    EXPECT_TRUE(found.empty()) << "a proper prefix is not the name";
    EXPECT_EQ(set.findObject("ock"), &rock);
    EXPECT_EQ(set.findObject("tree"), nullptr);
    EXPECT_EQ(set.findObject(nullptr), nullptr);

    int door = 0, gate = 0;
    // Entries are untyped pointers, so the addresses of two ints will do: the lookups are compared
    // by address and the ints are not read.
    set.addNamedNode("Door_A", &door);
    set.addNamedNode("gate", &gate);
    std::vector<void*> nodes;
    set.findNamedNodesExact("door_a", nodes);
    EXPECT_EQ(nodes, (std::vector<void*>{&door}));
    nodes.clear();
    set.findNamedNodesEqual("door_a", nodes);
    EXPECT_TRUE(nodes.empty()) << "equal is case-sensitive";
    EXPECT_EQ(set.findNamedNode("at"), &gate);
    EXPECT_EQ(set.findNamedNodeEqual("Door_A"), &door);

    AXFieldEffectObject smoke;
    smoke.name = "smoke_big";
    set.getEffectPlacements().push_back(smoke);
    std::vector<AXFieldEffectObject*> effects;
    // Both lookups write to the same vector with no clear between them: each appends its single
    // match. Equal pointers show that both return the stored placement itself, not a copy.
    set.findEffectPlacements("big", effects);
    set.findEffectPlacementsExact("SMOKE_BIG", effects);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0], effects[1]);
}

TEST(AXFieldObjectSetTest, ParallelStepsTakeEachObjectOnceThroughTheCursor) {
    AXFieldObjectSet set;
    EXPECT_EQ(set.animateObjects(0.1f), 0) << "no objects: nothing to do";
    SteppedObject objects[3];
    for (SteppedObject& object : objects)
        set.addObject(&object, "o");
    for (int frame = 1; frame <= 3; ++frame) {
        // The reset comes before the threads start, because all jobs of a frame draw objects from
        // one shared cursor.
        set.resetJobCursor();
        std::atomic<int> stepped{0};
        std::atomic<int> idle{0};
        std::vector<std::thread> jobs;
        for (int j = 0; j < 7; ++j)
            jobs.emplace_back([&] {
                // A job may step several objects in one call, or none, so the returned counts are
                // summed. At most three of the seven jobs can get an object, which leaves at least
                // 7 - 3 = 4 idle.
                const int n = set.animateObjects(0.1f);
                stepped += n;
                if (n == 0)
                    ++idle;
            });
        for (std::thread& job : jobs)
            job.join();
        EXPECT_EQ(stepped.load(), 3);
        EXPECT_GE(idle.load(), 4) << "seven jobs, three objects";
        // The total of 3 would also hold if one object were stepped twice and another missed. The
        // count for each object rules that out: after frame n each stands at n.
        for (SteppedObject& object : objects)
            EXPECT_EQ(object.steps.load(), frame);
    }
    EXPECT_EQ(set.animateObjects(0.1f), 0) << "without a reset the cursor stays past the end";
}

} // namespace
