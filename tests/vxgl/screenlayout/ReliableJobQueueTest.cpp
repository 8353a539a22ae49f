// The reliable job queue: take-in up to the work queue's room, discarding by kind, the priority
// sort, and the three jobs performed against a renderer.
#include "TestTextures.h"
#include <gtest/gtest.h>

#include <vector>

#include "LayoutTestSupport.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/ReliableJobQueue.h"
#include "vxgl/dx11/Texture.h"

using vxgl::scl::prvt::CPerformReliablyJobQueueManager;
using vxgl::scl::prvt::IPerformReliablyJob;
using vxgl::scl::prvt::JobQueue;

namespace {

// A job that records its destruction.
class TaggedJob final : public IPerformReliablyJob {
public:
    TaggedJob(int32_t kind, int32_t priority, int32_t tag, std::vector<int32_t>* destroyed)
        : m_kind(kind), m_priority(priority), m_tag(tag), m_destroyed(destroyed) {}
    int32_t getJobKind() const override { return m_kind; }
    int32_t getRendererIndex() const override { return -1; }
    int32_t getPriority() const override { return m_priority; }
    void destroy() override {
        if (m_destroyed != nullptr)
            m_destroyed->push_back(m_tag);
        delete this;
    }
    int32_t tag() const { return m_tag; }

private:
    int32_t m_kind;
    int32_t m_priority;
    int32_t m_tag;
    std::vector<int32_t>* m_destroyed;
};

int32_t tagAt(JobQueue* queue, uint32_t i) { return static_cast<TaggedJob*>(*queue->at(i))->tag(); }

struct JobQueueFixture : ::testing::Test {
    void SetUp() override {
        manager = CPerformReliablyJobQueueManager::create(&heap, &heap);
        ASSERT_NE(manager, nullptr);
        manager->addRef();
    }
    void TearDown() override {
        manager->release();
        EXPECT_EQ(heap.usedBlocks(), 0);
    }
    void post(int32_t kind, int32_t priority, int32_t tag) {
        JobQueue* pending = manager->lockPendingJobs();
        pending->enqueue(new TaggedJob(kind, priority, tag, &destroyed));
        manager->unlockPendingJobs();
    }
    scltest::SystemTestAllocator heap;
    CPerformReliablyJobQueueManager* manager = nullptr;
    std::vector<int32_t> destroyed;
};

TEST_F(JobQueueFixture, TakeInStopsAtTheWorkQueuesRoomAndKeepsTheRestInOrder) {
    for (int32_t i = 0; i < 600; ++i)
        post(3, 0, i);
    manager->takeInPendingJobs();
    EXPECT_EQ(manager->getPendingCount(), 88u);
    JobQueue* work = manager->tryTakeWorkJobs();
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(work->getCount(), 512u);
    EXPECT_EQ(tagAt(work, 0), 0);
    EXPECT_EQ(tagAt(work, 511), 511);
    // A held work queue leaves the pending jobs where they are.
    manager->takeInPendingJobs();
    EXPECT_EQ(manager->getPendingCount(), 88u);
    manager->giveBackWorkJobs();
    JobQueue* pending = manager->lockPendingJobs();
    EXPECT_EQ(tagAt(pending, 0), 512);
    EXPECT_EQ(tagAt(pending, 87), 599);
    manager->unlockPendingJobs();
    // Teardown destroys every job still queued.
    manager->teardown();
    EXPECT_EQ(destroyed.size(), 600u);
}

TEST_F(JobQueueFixture, DiscardingAKindKeepsTheOthersInOrder) {
    post(0, 2, 1);
    post(3, 0, 2);
    post(0, 2, 3);
    post(1, 2, 4);
    manager->discardPendingJobsOfKind(0);
    EXPECT_EQ(destroyed, (std::vector<int32_t>{1, 3}));
    manager->takeInPendingJobs();
    manager->discardWorkJobsOfKind(1);
    JobQueue* work = manager->tryTakeWorkJobs();
    ASSERT_EQ(work->getCount(), 1u);
    EXPECT_EQ(tagAt(work, 0), 2);
    manager->giveBackWorkJobs();
    manager->discardAllWorkJobs();
    EXPECT_EQ(destroyed.size(), 4u);
}

TEST(JobPrioritySortTest, HigherPrioritiesComeFirstAndEqualRangesStayUntouched) {
    struct Case {
        std::vector<int32_t> priorities;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {{0, 2, 2}, {2, 2, 0}},
        {{1, 1, 1}, {1, 1, 1}},
        {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}},
        {{2, 0}, {2, 0}},
        {{0, 0, 0, 5}, {5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<TaggedJob> jobs;
        jobs.reserve(c.priorities.size());
        for (size_t i = 0; i < c.priorities.size(); ++i)
            jobs.emplace_back(0, c.priorities[i], int32_t(i), nullptr);
        std::vector<IPerformReliablyJob*> order;
        for (TaggedJob& job : jobs)
            order.push_back(&job);
        CPerformReliablyJobQueueManager::sortByPriority(order.data(), 0, int64_t(order.size()) - 1);
        std::vector<int32_t> sorted;
        for (IPerformReliablyJob* job : order)
            sorted.push_back(job->getPriority());
        EXPECT_EQ(sorted, c.expected);
    }
    // All equal: nothing moves.
    std::vector<TaggedJob> same;
    same.reserve(3);
    for (int32_t i = 0; i < 3; ++i)
        same.emplace_back(0, 1, i, nullptr);
    std::vector<IPerformReliablyJob*> order = {&same[0], &same[1], &same[2]};
    CPerformReliablyJobQueueManager::sortByPriority(order.data(), 0, 2);
    EXPECT_EQ(static_cast<TaggedJob*>(order[1])->tag(), 1);
}

TEST(JobPrioritySortTest, JobsOfEqualPriorityKeepTheOrderTheyWerePostedIn) {
    // Priorities in posting order; the answer lists the posting places after the sort.
    struct Case {
        std::vector<int32_t> priorities;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {{0, 2, 2}, {1, 2, 0}},
        {{2, 2, 0}, {0, 1, 2}},
        {{2, 0, 2, 0, 2}, {0, 2, 4, 1, 3}},
        {{1, 3, 1, 3, 0, 3}, {1, 3, 5, 0, 2, 4}},
    };
    for (const Case& c : cases) {
        std::vector<TaggedJob> jobs;
        jobs.reserve(c.priorities.size());
        for (size_t i = 0; i < c.priorities.size(); ++i)
            jobs.emplace_back(0, c.priorities[i], int32_t(i), nullptr);
        std::vector<IPerformReliablyJob*> order;
        for (TaggedJob& job : jobs)
            order.push_back(&job);
        CPerformReliablyJobQueueManager::sortByPriority(order.data(), 0, int64_t(order.size()) - 1);
        std::vector<int32_t> tags;
        for (IPerformReliablyJob* job : order)
            tags.push_back(static_cast<TaggedJob*>(job)->tag());
        EXPECT_EQ(tags, c.expected);
    }
}

// A resource that counts its destruction.
class CountedResource final : public vxgl::CResource {
public:
    explicit CountedResource(int* destroyed) : m_destroyed(destroyed) {}
    void destroySelf() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(DeleteGraphicsResourceJobTest, WaitsThreePassesThenForTheLastHolder) {
    scltest::SystemTestAllocator heap;
    int destroyed = 0;
    CountedResource resource(&destroyed);
    resource.addRef();
    resource.addRef();  // a second holder
    vxgl::scl::prvt::S_DELETE_GRAPHICS_RESOURCE_JOB_CREATE_CTX context;
    context.resource = &resource;
    IPerformReliablyJob* job = vxgl::scl::prvt::getJobCreator(vxgl::scl::prvt::kJobDeleteGraphicsResource)(&heap, context);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->getRendererIndex(), -1);
    EXPECT_EQ(job->getPriority(), 0);
    EXPECT_EQ(job->perform(nullptr), 2);
    EXPECT_EQ(job->perform(nullptr), 2);
    EXPECT_EQ(job->perform(nullptr), 2);  // the other holder is still there
    EXPECT_EQ(job->perform(nullptr), 2);
    resource.release();
    EXPECT_EQ(job->perform(nullptr), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(job->perform(nullptr), 1);  // nothing left to destroy
    job->destroy();
    EXPECT_EQ(heap.usedBlocks(), 0);

    // Alone from the start: destroyed on the third perform.
    int alone = 0;
    CountedResource only(&alone);
    only.addRef();
    context.resource = &only;
    job = vxgl::scl::prvt::createDeleteGrpResJob(&heap, context);
    EXPECT_EQ(job->perform(nullptr), 2);
    EXPECT_EQ(job->perform(nullptr), 2);
    EXPECT_EQ(alone, 0);
    EXPECT_EQ(job->perform(nullptr), 0);
    EXPECT_EQ(alone, 1);
    job->destroy();

    // A job torn down before it ran lets its reference go.
    int dropped = 0;
    CountedResource pending(&dropped);
    pending.addRef();
    context.resource = &pending;
    job = vxgl::scl::prvt::createDeleteGrpResJob(&heap, context);
    job->destroy();
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(vxgl::scl::prvt::getJobCreator(2), nullptr);
}

// A converter that places one glyph per text unit and fits by halving the scale.
class GlyphPerUnitConverter final : public vxgl::scl::CTextConverter {
public:
    bool convertText(const vxgl::scl::S_RENDER_CMD_OUTPUT& output, const char16_t* text,
                     const vxgl::scl::S_TEXT_FORMAT&, int32_t boxWidth, int32_t) override {
        lastBoxWidth = boxWidth;
        if (refuse)
            return false;
        for (const char16_t* unit = text; *unit != 0; ++unit) {
            output.commands->add(vxgl::S_SCL_FONT_RENDER_CMD{{vxgl::kFontCmdGlyph, uint32_t(*unit), 0, 0, 0}});
            output.bytes->add(char(*unit));
        }
        return true;
    }
    bool convertTextToFit(const vxgl::scl::S_RENDER_CMD_OUTPUT& output, vxgl::scl::S_TEXT_FORMAT* working,
                          const char16_t* text, const vxgl::scl::S_TEXT_FORMAT& format, int32_t boxWidth,
                          int32_t boxHeight, bool) override {
        *working = format;
        working->scaleX = 0.5f;
        return convertText(output, text, format, boxWidth, boxHeight);
    }
    int32_t lastBoxWidth = 0;
    bool refuse = false;
};

TEST(DrawTextJobTest, JobLaysTheTextOutForItsTargetAndKeepsItsOwnCopy) {
    scltest::SystemTestAllocator heap;
    GlyphPerUnitConverter converter;
    vxgl::CDX11Texture* target = testsupport::makeTestTexture(128, 32);
    char16_t words[] = u"Go^a1~";
    vxgl::scl::S_TEXT_STYLE format;
    format.text = words;
    format.fitMode = 1; // the fitted form hands its reduced scale back
    vxgl::scl::prvt::S_DRAW_TEXT_JOB_CREATE_CTX context;
    context.rendererIndex = 1;
    context.primary = 0;
    context.textConverter = &converter;
    context.textTexture = target;
    context.style = &format;
    auto* job = static_cast<vxgl::scl::prvt::CPerformReliablyDrawTextJob*>(
        vxgl::scl::prvt::createDrawTextJob(&heap, context));
    ASSERT_NE(job, nullptr);
    words[0] = u'X';
    EXPECT_EQ(converter.lastBoxWidth, 128);
    EXPECT_EQ(job->getCommandCount(), 6u);
    EXPECT_EQ(std::u16string(job->getParameters()->text), u"Go^a1~");
    EXPECT_EQ(job->getParameters()->scaleX, 0.5f);
    EXPECT_EQ(job->getRendererIndex(), 1);
    EXPECT_EQ(job->getPrimary(), 0);
    EXPECT_EQ(job->getPriority(), 2);
    EXPECT_EQ(job->perform(nullptr), 2);
    job->destroy();

    converter.refuse = true;
    EXPECT_EQ(vxgl::scl::prvt::createDrawTextJob(&heap, context), nullptr);
    target->release();
    EXPECT_EQ(heap.usedBlocks(), 0);
}

} // namespace

// The type names the job creators' contexts answer are the names the creator table is keyed by.
TEST(JobCreateContextTest, EachContextAnswersItsTypeName) {
    using namespace vxgl::scl::prvt;
    const S_CREATE_CONTEXT_BASE base;
    const S_DRAW_TEXT_JOB_CREATE_CTX drawText;
    const S_RESET_FONTSYSTEM_JOB_CREATE_CTX resetFontSystem;
    const S_DELETE_GRAPHICS_RESOURCE_JOB_CREATE_CTX deleteResource;
    const struct {
        const S_CREATE_CONTEXT_BASE* context;
        const char* name;
    } cases[] = {
        {&base, "unknown"},
        {&drawText, "S_DRAW_TEXT_JOB_CREATE_CTX"},
        {&resetFontSystem, "S_RESET_FONTSYSTEM_JOB_CREATE_CTX"},
        {&deleteResource, "S_DELETE_GRAPHICS_RESOURCE_JOB_CREATE_CTX"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.context->getTypeName(), c.name);
}
