// The resource cache and its loader channels: sharing by base name, load states of present,
// missing and compressed files, queue limits, cancelling, releasing during a load, ids, refused
// paths and queue order.
#include "ResourceTestSupport.h"

#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ResourceLoader.h"
#include "platform/system/Debug.h"
#include "platform/threads/Threads.h"
#include "vxgl/system/Refusal.h"

#include <atomic>
#include <cstring>
#include <mutex>

using namespace ambrix;
using restest::BytesResource;

namespace {

// One log per test, filled on the channel threads and read by the test. The three vectors are
// guarded by the mutex and grow together, so index i describes the same call in each. The gate and
// the waiting count are atomics because both sides poll them without the lock.
struct CreateLog {
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<bool> nullEntries;
    std::vector<uint32_t> lengths;
    std::atomic<bool> gateOpen{true};
    std::atomic<int> waiting{0};
};
// Creation functions are plain function pointers, so they reach the running test's log through
// this global. It has to stay set for as long as a channel may still call one of them.
CreateLog* g_createLog = nullptr;

// Reads the whole stream into a resource; records the entry's name (or that it had none).
vxgl::CResource* createBytes(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length, const void* params) {
    if (g_createLog != nullptr) {
        std::lock_guard<std::mutex> lock(g_createLog->mutex);
        // A null entry is logged as an empty name, so only nullEntries tells "no entry" from an
        // entry without a name.
        g_createLog->names.push_back(entry != nullptr ? entry->getName() : "");
        g_createLog->nullEntries.push_back(entry == nullptr);
        g_createLog->lengths.push_back(length);
    }
    const auto bytes = restest::readAll(stream);
    if (bytes.empty())
        return nullptr;
    // The parameters are raw bytes with a length and need no terminator: "p1" with length 2 gives
    // the tag "p1". With length 0 the pointer is not read, so it may be null.
    std::string tag = length != 0 ? std::string(static_cast<const char*>(params), length) : "";
    return new BytesResource(tag, bytes);
}

// Holds its channel until the gate opens.
vxgl::CResource* createGated(vxgl::IInputStream* stream, AXResourceHandle* entry, uint32_t length, const void* params) {
    // Raised before the gate is looked at, because blockChannel takes a nonzero count as proof
    // that the load has begun. The log is used here without a null check, so this function may run
    // only while a LoaderTest is set up.
    ++g_createLog->waiting;
    while (!g_createLog->gateOpen.load())
        platform::Sleep(1);
    --g_createLog->waiting;
    return createBytes(stream, entry, length, params);
}

// Leaves the kind "other" on what it makes, so a resource of the kind "p1" shows that this
// function did not produce it.
vxgl::CResource* createOther(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*) {
    return new BytesResource("other", {});
}

class LoaderTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        restest::ResourceLoaderTest::SetUp();
        g_createLog = &m_log;
    }
    // The order matters: a load held at a closed gate would never end, so the gate opens before
    // the wait, and the log pointer is cleared last, when no load can still use it. This also
    // cleans up after a test that stopped early at a failed ASSERT.
    void TearDown() override {
        m_log.gateOpen = true;
        waitAllLoadChannels();
        restest::ResourceLoaderTest::TearDown();
        g_createLog = nullptr;
    }
    // Blocks channel on a gated load of "gate.bin"; answers its handle once the load has begun.
    AXResourceHandle* blockChannel(int32_t channel) {
        writeResource("gate.bin", restest::bytesOf("gate"));
        // Closed before the request is made; otherwise the channel could run through the gate
        // before the test had blocked it.
        m_log.gateOpen = false;
        AXResourceHandle* gate = requestResource("gate.bin", channel, createGated, nullptr, 0);
        // Once the count is nonzero the request is loading and no longer queued. The tests'
        // pending counts and cancel results rely on that difference.
        while (m_log.waiting.load() == 0)
            platform::Sleep(1);
        return gate;
    }

    CreateLog m_log;
};

} // namespace

TEST_F(LoaderTest, LoadsAFileAndSharesTheEntryByBaseName) {
    writeResource("a/tex.bin", restest::bytesOf("texture bytes"));
    AXResourceHandle* first = requestResource("a/tex.bin", 0, createBytes, "p1", 2);
    ASSERT_NE(first, nullptr);
    // Differs from the first request in directory, separator, channel, function and parameters.
    // Only the base name "tex.bin" agrees, and that is enough to get the same entry.
    AXResourceHandle* second = requestResource("b\\tex.bin", 2, createOther, nullptr, 0);
    EXPECT_EQ(second, first) << "same base name, same entry";
    EXPECT_EQ(settle(first), AXResourceHandle::kStateDone);
    EXPECT_EQ(first->getName(), "tex.bin");
    EXPECT_EQ(first->getChannel(), 0) << "the second request's channel is ignored";
    EXPECT_EQ(restest::text(first->getResource()), "texture bytes");
    EXPECT_EQ(static_cast<BytesResource*>(first->getResource())->kind, "p1") << "parameters were copied";
    EXPECT_EQ(first->getCreateFunc(), &createBytes);
    EXPECT_EQ(first->getRefCount(), 2) << "two callers; the request's reference is gone";

    EXPECT_EQ(findResource("a/tex.bin"), nullptr) << "find does not strip directories";
    AXResourceHandle* found = findResource("tex.bin");
    EXPECT_EQ(found, first);
    // The find took a reference of its own, making three. Each release answers the count that is
    // left, so the calls give 2, 1 and 0, and the last one frees the resource and removes the
    // entry.
    EXPECT_EQ(found->release(), 2);
    EXPECT_EQ(first->release(), 1);
    EXPECT_EQ(second->release(), 0);
    EXPECT_EQ(BytesResource::live.load(), 0);
    EXPECT_EQ(getResourceEntryCount(), 0u);
}

namespace {
// Written on the channel's thread and read by the test after settle has returned, so it needs no
// lock.
std::string g_loadingThreadName;
vxgl::CResource* createOnThread(vxgl::IInputStream*, AXResourceHandle*, uint32_t, const void*) {
    g_loadingThreadName = platform::GetThreadName(platform::GetCurrentThreadId());
    return nullptr;
}
} // namespace

TEST_F(LoaderTest, ChannelThreadsAreNamedAndRunAtRisingPriorities) {
    const int expected[kLoadChannelCount] = {platform::kThreadPriorityNormal, platform::kThreadPriorityAboveNormal,
                                             platform::kThreadPriorityHighest};
    for (int32_t channel = 0; channel < kLoadChannelCount; ++channel) {
        vxgl::CDX11SimpleThread* thread = getLoadChannelThread(channel);
        ASSERT_NE(thread, nullptr);
        EXPECT_STREQ(thread->getName(), kLoadChannelThreadName);
        EXPECT_EQ(platform::GetThreadPriority(thread->getThreadHandle()), expected[channel]) << channel;
    }
    // The file does not exist, but an uncompressed name still reaches its creation function, which
    // is all this check needs.
    AXResourceHandle* handle = requestResource("any.bin", 2, createOnThread, nullptr, 0);
    settle(handle);
    EXPECT_EQ(g_loadingThreadName, kLoadChannelThreadName) << "creation functions run on the channel's thread";
    handle->release();
}

TEST_F(LoaderTest, MissingFilesSettleWithoutAResource) {
    // A missing plain file still counts as done: the creation function gets an empty stream and
    // answers null. The missing .gz below ends in kStateOpenFailed instead, so a caller cannot
    // take the done state as proof of a resource.
    AXResourceHandle* plain = requestResource("missing.bin", 1, createBytes, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(settle(plain), AXResourceHandle::kStateDone);
    EXPECT_EQ(plain->getResource(), nullptr);

    AXResourceHandle* packed = requestResource("dir/missing.gz", 1, createBytes, "tag", 3);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(settle(packed), AXResourceHandle::kStateOpenFailed);
    // The failed path keeps its directory and gains the "RES:" prefix, unlike the entry's name,
    // which is the base name alone.
    EXPECT_STREQ(getLastFailedResourcePath(), "RES:dir/missing.gz");
    EXPECT_EQ(packed->getResource(), nullptr);
    std::lock_guard<std::mutex> lock(m_log.mutex);
    // The second request was made after the first had settled, so index 0 is the plain file and
    // index 1 the packed one.
    ASSERT_EQ(m_log.names.size(), 2u) << "the creation function ran once for each";
    EXPECT_FALSE(m_log.nullEntries[0]);
    EXPECT_EQ(m_log.names[0], "missing.bin");
    EXPECT_TRUE(m_log.nullEntries[1]) << "the failed open passes no entry";
    EXPECT_EQ(m_log.lengths[1], 0u) << "and no parameter length";
    plain->release();
    packed->release();
}

namespace {
// A reader that refuses an empty stream and one starting with 'D', noting why.
vxgl::CResource* createRefusing(vxgl::IInputStream* stream, AXResourceHandle*, uint32_t, const void*) {
    const auto bytes = restest::readAll(stream);
    if (bytes.empty())
        return vxgl::refused("file shorter than its header");
    if (bytes[0] == 'D')
        return vxgl::refused("bad magic");
    return new BytesResource("", bytes);
}
} // namespace

// A file the reader refuses is logged once with its path and the reader's reason; a missing file is
// not (it reaches the reader as an empty stream, which the reader refuses), nor one that loads.
TEST_F(LoaderTest, ARefusedFileIsLoggedOnceWithItsPathAndReason) {
    writeResource("damaged.bin", restest::bytesOf("DAMAGED"));
    writeResource("fine.bin", restest::bytesOf("fine"));
    platform::DebugOutputCapture log;
    for (const char* name : {"damaged.bin", "absent.bin", "fine.bin"}) {
        AXResourceHandle* handle = requestResource(name, 1, createRefusing, nullptr, 0);
        ASSERT_NE(handle, nullptr);
        settle(handle);
        // Both sides are booleans: a resource is expected for "fine.bin" and for neither of the
        // other two names.
        EXPECT_EQ(handle->getResource() != nullptr, std::strcmp(name, "fine.bin") == 0) << name;
        handle->release();
    }
    // Looks for the refusal wording and not for the bare name, so other output that mentions the
    // missing file would not fail the test.
    EXPECT_EQ(log.text().find("absent.bin is refused"), std::string::npos) << log.text();
    const std::string line = "resource: RES:damaged.bin is refused: bad magic\n";
    const size_t at = log.text().find(line);
    EXPECT_NE(at, std::string::npos) << log.text();
    // Starting at + 1 skips the first match. Had there been none, npos + 1 wraps to 0 and the
    // search covers the whole text again, which does no harm.
    EXPECT_EQ(log.text().find(line, at + 1), std::string::npos) << "once";
    EXPECT_EQ(log.text().find("fine.bin"), std::string::npos) << log.text();
}

TEST_F(LoaderTest, CompressedFilesInflateBeforeTheCreationFunctionReads) {
    // Longer than 65,536 bytes, so the inflated size does not fit in 16 bits, while the repeated
    // letter keeps the compressed file small.
    const std::string body(70000, 'z');
    writeResource("big.bin.gz", compressed(restest::bytesOf(body)));
    AXResourceHandle* handle = requestResource("big.bin.gz", 0, createBytes, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->isCompressed());
    EXPECT_EQ(settle(handle), AXResourceHandle::kStateDone);
    EXPECT_EQ(restest::text(handle->getResource()), body);
    handle->release();
}

TEST_F(LoaderTest, AFullQueueRefusesTheRequestAndLeavesNoEntry) {
    AXResourceHandle* gate = blockChannel(1);
    std::vector<AXResourceHandle*> queued;
    // With the gate's request already loading, 62 more make 63 pending, since the loading request
    // is counted too. The next request on this channel is the one refused. None of these files
    // exists, so they later settle as done without a resource.
    for (int i = 0; i < 62; ++i) {
        queued.push_back(requestResource(("q" + std::to_string(i) + ".bin").c_str(), 1, createBytes, nullptr, 0));
        ASSERT_NE(queued.back(), nullptr) << i;
    }
    EXPECT_EQ(getLoadChannelPending(1), 63u);
    const uint32_t entries = getResourceEntryCount();
    EXPECT_EQ(requestResource("one-more.bin", 1, createBytes, nullptr, 0), nullptr);
    // The refused request must not leave a half-made entry behind; the same name is then accepted
    // on channel 0 as a new request.
    EXPECT_EQ(getResourceEntryCount(), entries);
    EXPECT_EQ(findResource("one-more.bin"), nullptr);
    AXResourceHandle* elsewhere = requestResource("one-more.bin", 0, createBytes, nullptr, 0);
    EXPECT_NE(elsewhere, nullptr) << "other channels still take requests";

    // Has to come before the wait, because everything on channel 1 is held up behind the gated
    // load.
    m_log.gateOpen = true;
    waitAllLoadChannels();
    for (AXResourceHandle* handle : queued) {
        EXPECT_EQ(handle->getState(), AXResourceHandle::kStateDone);
        handle->release();
    }
    gate->release();
    elsewhere->release();
}

TEST_F(LoaderTest, SettleOrCancelRemovesQueuedRequestsButNotTheLoadingOne) {
    writeResource("later.bin", restest::bytesOf("later"));
    AXResourceHandle* gate = blockChannel(0);
    AXResourceHandle* queued = requestResource("later.bin", 0, createBytes, nullptr, 0);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->getState(), AXResourceHandle::kStateQueued);
    // The gate is still closed here, so this call has to answer without waiting for the load to
    // end.
    EXPECT_FALSE(gate->settleOrCancel()) << "a loading request cannot be cancelled";
    EXPECT_TRUE(queued->settleOrCancel());
    EXPECT_EQ(queued->getState(), AXResourceHandle::kStateCancelled);
    EXPECT_EQ(queued->getRefCount(), 1) << "the request's reference went with it";
    // The one still pending is the gate's own request; the cancelled one no longer counts.
    EXPECT_EQ(getLoadChannelPending(0), 1u);
    EXPECT_FALSE(queued->cancel()) << "nothing left to cancel";
    m_log.gateOpen = true;
    EXPECT_EQ(settle(gate), AXResourceHandle::kStateDone);
    EXPECT_EQ(queued->release(), 0);
    gate->release();
    // The log is read under its lock because the channel threads write to it.
    std::lock_guard<std::mutex> lock(m_log.mutex);
    EXPECT_EQ(m_log.names, std::vector<std::string>{"gate.bin"}) << "the cancelled file was never loaded";
}

TEST_F(LoaderTest, ReleasingWhileQueuedUnloadsWhenTheLoadEnds) {
    writeResource("early.bin", restest::bytesOf("early"));
    AXResourceHandle* gate = blockChannel(2);
    AXResourceHandle* queued = requestResource("early.bin", 2, createBytes, nullptr, 0);
    // The caller's and the request's references make two, so one is left. From here on the pointer
    // must not be used, as the entry goes away when the request drops the last reference.
    EXPECT_EQ(queued->release(), 1) << "the request keeps the entry alive";
    EXPECT_EQ(getResourceEntryCount(), 2u);
    m_log.gateOpen = true;
    waitLoadChannel(2);
    EXPECT_EQ(getResourceEntryCount(), 1u) << "unloaded after its load";
    EXPECT_EQ(BytesResource::live.load(), 1) << "only the gate's resource is left";
    gate->release();
}

// Channel 1 has a single thread, so the order of names in the log is the order in which its loads
// ran.
TEST_F(LoaderTest, RequestsOnOneChannelCompleteInQueueOrder) {
    std::vector<AXResourceHandle*> handles;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "order" + std::to_string(i) + ".bin";
        writeResource(name, restest::bytesOf(name));
        handles.push_back(requestResource(name.c_str(), 1, createBytes, nullptr, 0));
    }
    waitAllLoadChannels();
    std::lock_guard<std::mutex> lock(m_log.mutex);
    ASSERT_EQ(m_log.names.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_log.names[i], "order" + std::to_string(i) + ".bin");
    for (AXResourceHandle* handle : handles)
        handle->release();
}

TEST_F(LoaderTest, PathsThatDoNotFitTheRequestAreRefusedNotCut) {
    // The longest path that fits: the capacity less one character for the terminator and less the
    // prefix put in front. One more letter leaves no room for the terminator.
    const std::string fits(kRequestPathCapacity - 1 - std::strlen(kRequestPrefix), 'f');
    const std::string tooLong = fits + "g";
    AXResourceHandle* ok = requestResource(fits.c_str(), 0, createBytes, nullptr, 0);
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(requestResource(tooLong.c_str(), 0, createBytes, nullptr, 0), nullptr);
    EXPECT_EQ(findResource(tooLong.c_str()), nullptr);
    EXPECT_EQ(requestResource("x.bin", 3, createBytes, nullptr, 0), nullptr) << "no fourth channel";
    EXPECT_EQ(requestResource("x.bin", -1, createBytes, nullptr, 0), nullptr);
    // The accepted request is settled before its reference is dropped. It names no existing file,
    // so there is no resource to check.
    ok->waitUntilSettled();
    ok->release();
}

TEST_F(LoaderTest, RegisteredNamesKeepFortyEightCharactersAndIdsWrapTo10001) {
    // The counter is one below the largest 32-bit value, yet the next id handed out is 10001, so
    // neither 0xFFFFFFFE nor 0xFFFFFFFF is used and the ids never restart at 0.
    setResourceIdCounter(0xFFFFFFFEu);
    const std::string longName = std::string(48, 'n') + "-tail";
    // The entry takes over the new resource's reference: the test never releases it, and the live
    // count still returns to 0 with the entry's last release.
    AXResourceHandle* entry = registerResource(longName.c_str(), new BytesResource("r", {}), 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getId(), 10001u);
    EXPECT_EQ(entry->getName(), std::string(48, 'n'));
    EXPECT_EQ(entry->getState(), AXResourceHandle::kStateDone);
    EXPECT_EQ(entry->getRefCount(), 1);

    // The two long names differ only after their 48th character, so both are cut to the same key.
    // The count rises to 2 and the caller owes a release for this answer as well.
    AXResourceHandle* again = registerResource((std::string(48, 'n') + "other").c_str(), new BytesResource("r2", {}), 0);
    EXPECT_EQ(again, entry) << "the existing entry is answered";
    EXPECT_EQ(BytesResource::live.load(), 1) << "the new resource was released";
    EXPECT_EQ(entry->getRefCount(), 2);
    again->release();
    entry->release();
    EXPECT_EQ(BytesResource::live.load(), 0);
}

TEST_F(LoaderTest, TerminateReleasesEveryResourceWhateverItsCount) {
    AXResourceHandle* held = registerResource("held", new BytesResource("h", {}), 0);
    // Raises the count to 2, so an ordinary release would not free the resource. After
    // terminating, held is not touched again.
    held->addRef();
    terminateResourceLoader();
    EXPECT_EQ(BytesResource::live.load(), 0);
    EXPECT_FALSE(isResourceLoaderRunning());
    EXPECT_EQ(requestResource("after.bin", 0, createBytes, nullptr, 0), nullptr);
    EXPECT_EQ(registerResource("after", nullptr, 0), nullptr);
    // TearDown waits on the channels and runs the base teardown, so the loader is started again
    // before the test ends.
    ASSERT_TRUE(initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64)) << "the loader can start again";
}
