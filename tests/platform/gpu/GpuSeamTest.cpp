// The GPU seam's contract: map rules, command lists, clears, copies, queries, programs,
// injected failures and the validation list.
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace platform::gpu;

// Each test gets its own device, the device's immediate context and a GpuTest that reads the
// device's records. TearDown compares the count of live resource objects with the one taken before
// the device existed, so a test that forgets one Release fails even when all its own checks pass.
class GpuSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted before the device is made, so resource objects the device itself would leave
        // behind count as leaks too.
        m_baseline = liveResourceObjects();
        ASSERT_EQ(CreateDevice(&m_device), kOk);
        m_device->GetImmediateContext(&m_immediate);
        m_test = std::make_unique<GpuTest>(m_device);
    }
    void TearDown() override {
        // The GpuTest was built from the device, so it goes first, then the context, then the
        // device. The leak check has to come last, as objects may live until these are gone.
        m_test.reset();
        m_immediate->Release();
        m_device->Release();
        EXPECT_EQ(liveResourceObjects(), m_baseline);
    }

    // The caller owns the returned reference and must release it. A failed creation is recorded
    // with EXPECT, since gtest's ASSERT macros need a function returning void; the buffer pointer
    // is handed back either way.
    Buffer* makeBuffer(uint32_t bytes, uint32_t usage, uint32_t bind, uint32_t cpu) {
        BufferDesc desc;
        desc.ByteWidth = bytes;
        desc.Usage = usage;
        desc.BindFlags = bind;
        desc.CPUAccessFlags = cpu;
        Buffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), kOk);
        return buffer;
    }
    // Makes a square texture without initial data and hands its one reference to the caller. Array
    // size and usage keep the description's defaults, so tests needing layers or first bytes fill
    // in a Texture2DDesc themselves.
    Texture2D* makeTexture(uint32_t size, uint32_t format, uint32_t bind, uint32_t mips = 1) {
        Texture2DDesc desc;
        desc.Width = desc.Height = size;
        desc.Format = format;
        desc.BindFlags = bind;
        desc.MipLevels = mips;
        Texture2D* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, nullptr, &texture), kOk);
        return texture;
    }

    // Live resource objects before the device was made; TearDown expects to come back to this
    // number, not to zero.
    int64_t m_baseline = 0;
    Device* m_device = nullptr;
    DeviceContext* m_immediate = nullptr;
    std::unique_ptr<GpuTest> m_test;
};

// Runs one table over both kinds of context: the result of Map follows from the buffer's usage,
// its CPU access, the map type and whether the context is deferred. Each refusal must also leave a
// validation message, and each success must leave none.
TEST_F(GpuSeamTest, MapRulesFollowUsageAccessAndContext) {
    struct Case {
        const char* name;
        uint32_t usage, cpu, type;
        bool deferred;
        Result expected;
    } cases[] = {
        {"dynamic discard", kUsageDynamic, kCpuAccessWrite, kMapWriteDiscard, false, kOk},
        {"dynamic no-overwrite", kUsageDynamic, kCpuAccessWrite, kMapWriteNoOverwrite, false, kOk},
        {"dynamic plain write", kUsageDynamic, kCpuAccessWrite, kMapWrite, false, kErrorInvalidArg},
        {"default discard", kUsageDefault, 0, kMapWriteDiscard, false, kErrorInvalidArg},
        {"staging read", kUsageStaging, kCpuAccessRead, kMapRead, false, kOk},
        {"staging write without access", kUsageStaging, kCpuAccessRead, kMapWrite, false, kErrorInvalidArg},
        {"undefined map type", kUsageDynamic, kCpuAccessWrite, 9, false, kErrorInvalidArg},
        {"deferred discard", kUsageDynamic, kCpuAccessWrite, kMapWriteDiscard, true, kOk},
        {"deferred no-overwrite first", kUsageDynamic, kCpuAccessWrite, kMapWriteNoOverwrite, true,
         kErrorDeferredMapWithoutDiscard},
        {"deferred staging read", kUsageStaging, kCpuAccessRead, kMapRead, true, kErrorInvalidArg},
    };
    // One deferred context serves the whole table, but each case maps a buffer of its own. So in
    // the no-overwrite case no earlier discard on that context applies to the buffer, and the map
    // is refused.
    DeviceContext* deferred = nullptr;
    ASSERT_EQ(m_device->CreateDeferredContext(0, &deferred), kOk);
    for (const Case& c : cases) {
        // The list is emptied for each case, as the check below asks whether this one Map added a
        // message.
        m_test->clearValidationErrors();
        Buffer* buffer = makeBuffer(64, c.usage, c.usage == kUsageStaging ? 0u : uint32_t(kBindVertexBuffer), c.cpu);
        DeviceContext* context = c.deferred ? deferred : m_immediate;
        MappedSubresource mapped;
        EXPECT_EQ(context->Map(buffer, 0, c.type, 0, &mapped), c.expected) << c.name;
        EXPECT_EQ(m_test->validationErrors().empty(), c.expected == kOk) << c.name;
        // Only a map that succeeded is closed again; an Unmap with no map open is itself reported,
        // as the end of this test shows.
        if (c.expected == kOk) {
            EXPECT_NE(mapped.pData, nullptr) << c.name;
            context->Unmap(buffer, 0);
        }
        buffer->Release();
    }
    // Mapping twice and unmapping what is not mapped are reported.
    Buffer* buffer = makeBuffer(64, kUsageDynamic, kBindVertexBuffer, kCpuAccessWrite);
    MappedSubresource mapped;
    m_test->clearValidationErrors();
    ASSERT_EQ(m_immediate->Map(buffer, 0, kMapWriteDiscard, 0, &mapped), kOk);
    // The second Map is refused while the first is open, and the first stays open: the next Unmap
    // closes it without a message, and only the Unmap after that has nothing to close. That makes
    // two messages, one for this Map and one for the last Unmap.
    EXPECT_NE(m_immediate->Map(buffer, 0, kMapWriteDiscard, 0, &mapped), kOk);
    m_immediate->Unmap(buffer, 0);
    m_immediate->Unmap(buffer, 0);
    EXPECT_EQ(m_test->validationErrors().size(), 2u);
    buffer->Release();
    // This context recorded maps of buffers the loop has already released. Whatever it still holds
    // of them must go with it, or the leak check in TearDown fails.
    deferred->Release();
}

TEST_F(GpuSeamTest, TheValidationListKeepsTheFirstMessagesAndCountsTheRest) {
    // A fault repeated every frame must not grow the list without end.
    const float black[4] = {};
    // Each clear of a null view is one fault with one message. Of the 1100, the list keeps the
    // first 1024 and the last 76 are only counted.
    for (int i = 0; i < 1100; ++i)
        m_immediate->ClearRenderTargetView(nullptr, black);
    EXPECT_EQ(m_test->validationErrors().size(), 1024u);
    EXPECT_EQ(m_test->validationErrorCount(), 1100u);
    EXPECT_NE(m_test->validationErrors()[0].find("ClearRenderTargetView"), std::string::npos);
    // Clearing resets the counter as well as the list and makes room again, so the next fault is
    // both stored and counted as number one.
    m_test->clearValidationErrors();
    EXPECT_EQ(m_test->validationErrorCount(), 0u);
    m_immediate->ClearRenderTargetView(nullptr, black);
    EXPECT_EQ(m_test->validationErrors().size(), 1u);
    EXPECT_EQ(m_test->validationErrorCount(), 1u);
}

// A vertex program reading only the vertex id draws with no input layout; the vertex buffer
// left bound is not read then, so a draw past its end is no fault, while the same draw through a
// layout that reads the buffer is one.
TEST_F(GpuSeamTest, ADrawWithoutALayoutReadsNoVertexBuffer) {
    // Its only input is a system value, which comes from the draw itself and not from a buffer;
    // that is why it can run with no input layout.
    const std::vector<uint8_t> idOnly =
        ProgramBuilder(0).systemValueInput("SV_VertexID", kSystemValueVertexId, 0).build();
    const std::vector<uint8_t> position = ProgramBuilder(0).input("POSITION", 0, 0).build();
    Shader* idProgram = nullptr;
    Shader* positionProgram = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(idOnly.data(), idOnly.size(), nullptr, &idProgram), kOk);
    ASSERT_EQ(m_device->CreateVertexShader(position.data(), position.size(), nullptr, &positionProgram), kOk);
    // Four 32-bit floats are 16 bytes, the same as the stride used below, so one element fills a
    // whole vertex.
    const InputElementDesc element{"POSITION", 0, kFormatR32G32B32A32Float, 0, 0, kInputPerVertex, 0};
    InputLayout* layout = nullptr;
    ASSERT_EQ(m_device->CreateInputLayout(&element, 1, position.data(), position.size(), &layout), kOk);
    InputLayout* refused = nullptr;
    // A layout of zero elements is refused even for a program that needs no vertex data. Such a
    // program is drawn with no layout bound instead.
    EXPECT_NE(m_device->CreateInputLayout(&element, 0, idOnly.data(), idOnly.size(), &refused), kOk);
    Texture2D* target = makeTexture(2, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* targetView = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, &targetView), kOk);
    // At a stride of 16 the 64 bytes hold 4 vertices, while both draws ask for 8 and would need
    // 128 bytes.
    Buffer* vertices = makeBuffer(64, kUsageDynamic, kBindVertexBuffer, kCpuAccessWrite);
    const uint32_t stride = 16, offset = 0;
    m_immediate->OMSetRenderTargets(1, &targetView, nullptr);
    m_immediate->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    m_immediate->IASetPrimitiveTopology(kTopologyTriangleStrip);
    m_immediate->VSSetShader(idProgram);
    m_immediate->Draw(8, 0);
    ASSERT_EQ(m_test->draws().size(), 1u);
    // Layout id 0 in the record means none was bound. The copy of slot 0's vertices is empty
    // although a buffer is bound there, because nothing reads it.
    EXPECT_EQ(m_test->draws()[0].inputLayout, 0u);
    EXPECT_TRUE(m_test->draws()[0].slot0Vertices.empty());
    EXPECT_TRUE(m_test->validationErrors().empty());
    // The same draw with the same buffer now goes through a layout that reads slot 0, so the
    // missing 64 bytes become a fault. The layout was made against this program's signature, which
    // leaves the buffer's size as the only thing to report.
    m_immediate->VSSetShader(positionProgram);
    m_immediate->IASetInputLayout(layout);
    m_immediate->Draw(8, 0);
    ASSERT_EQ(m_test->validationErrors().size(), 1u);
    EXPECT_NE(m_test->validationErrors()[0].find("past the end of vertex buffer 0"), std::string::npos);
    // Empties the context's bindings before the test gives up its own references.
    m_immediate->ClearState();
    vertices->Release();
    targetView->Release();
    target->Release();
    layout->Release();
    positionProgram->Release();
    idProgram->Release();
}

// Records on a deferred context, checks that nothing has happened yet, then runs the list on the
// immediate context and checks the draws, the bytes and the texel it left. Both contexts must come
// out with default state.
TEST_F(GpuSeamTest, CommandListsReplayInOrderAndLeaveBothContextsDefault) {
    // A program without inputs draws without an input layout, so the test needs no layout at all.
    const std::vector<uint8_t> vertex = ProgramBuilder(0).build();
    Shader* program = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vertex.data(), vertex.size(), nullptr, &program), kOk);
    Texture2D* target = makeTexture(2, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* targetView = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, &targetView), kOk);
    Buffer* vertices = makeBuffer(64, kUsageDynamic, kBindVertexBuffer, kCpuAccessWrite);
    DeviceContext* deferred = nullptr;
    ASSERT_EQ(m_device->CreateDeferredContext(0, &deferred), kOk);

    // Discard then append in one list: the buffer changes only when the list runs.
    MappedSubresource mapped;
    // A list's first map of a buffer must discard. The no-overwrite map further down is allowed
    // only because this one comes before it in the same list.
    ASSERT_EQ(deferred->Map(vertices, 0, kMapWriteDiscard, 0, &mapped), kOk);
    // With 16-byte vertices, this fills vertices 0 and 1 with 0x11; the append fills vertices 2
    // and 3, bytes 32 to 63, with 0x22.
    std::memset(mapped.pData, 0x11, 32);
    deferred->Unmap(vertices, 0);
    ASSERT_EQ(deferred->Map(vertices, 0, kMapWriteNoOverwrite, 0, &mapped), kOk);
    std::memset(static_cast<uint8_t*>(mapped.pData) + 32, 0x22, 32);
    deferred->Unmap(vertices, 0);
    const uint32_t stride = 16, offset = 0;
    deferred->VSSetShader(program);
    deferred->OMSetRenderTargets(1, &targetView, nullptr);
    deferred->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    deferred->IASetPrimitiveTopology(kTopologyTriangleList);
    deferred->Draw(3, 0);
    // One vertex starting at vertex 3, which is bytes 48 to 63. Its record must therefore hold
    // sixteen bytes of 0x22, proof that the draw saw the appended data and not only the discard.
    deferred->Draw(1, 3);
    const float red[4] = {1, 0, 0, 1};
    deferred->ClearRenderTargetView(targetView, red);
    // The buffer still has its first zero bytes and no draw is recorded, though the deferred
    // context has been given all its work.
    EXPECT_EQ(m_test->subresourceBytes(vertices, 0)[0], 0);
    EXPECT_TRUE(m_test->draws().empty());

    CommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(0, &list), kOk);
    // Finishing with 0 takes the recorded state away with the list, so the deferred context starts
    // its next list with no program bound.
    EXPECT_EQ(deferred->state().shaders[0].get(), nullptr);
    // Bound only to be lost. Executing with 0 does not restore what the immediate context had, nor
    // does it leave the list's own bindings behind, which the null program and null target below
    // show.
    m_immediate->VSSetShader(program);
    m_immediate->ExecuteCommandList(list, 0);
    ASSERT_EQ(m_test->draws().size(), 2u);
    // For a plain draw counts[0] is the number of vertices and counts[2] the first vertex: 3 for
    // the first draw's count, and 3 for where Draw(1, 3) starts.
    EXPECT_EQ(m_test->draws()[0].counts[0], 3u);
    EXPECT_EQ(m_test->draws()[1].counts[2], 3u);
    EXPECT_EQ(m_test->draws()[1].slot0Vertices, std::vector<uint8_t>(16, 0x22));
    EXPECT_EQ(m_test->subresourceBytes(vertices, 0)[0], 0x11);
    // The clear was recorded after the draws and still ran as part of the list.
    EXPECT_EQ(m_test->texel(target, 0, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(m_immediate->state().shaders[0].get(), nullptr);
    EXPECT_EQ(m_immediate->state().renderTargets[0].get(), nullptr);
    EXPECT_TRUE(m_test->validationErrors().empty());
    list->Release();
    deferred->Release();
    vertices->Release();
    targetView->Release();
    target->Release();
    program->Release();
}

// Draws count under the path of the events open on the context that executes them: nested events
// join with '/', a deferred context's events replay around its own draws when its list runs.
TEST_F(GpuSeamTest, DrawsCountUnderTheEventsOpenWhereTheyExecute) {
    const std::vector<uint8_t> vertex = ProgramBuilder(0).build();
    Shader* program = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vertex.data(), vertex.size(), nullptr, &program), kOk);
    Texture2D* target = makeTexture(2, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* targetView = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(target, nullptr, &targetView), kOk);
    DeviceContext* deferred = nullptr;
    ASSERT_EQ(m_device->CreateDeferredContext(0, &deferred), kOk);
    Annotation* immediateEvents = nullptr;
    Annotation* deferredEvents = nullptr;
    // Each context has its own annotation object and its own stack of open events, so names begun
    // on one don't show in the other until a list runs.
    ASSERT_EQ(m_immediate->QueryAnnotation(&immediateEvents), kOk);
    ASSERT_EQ(deferred->QueryAnnotation(&deferredEvents), kOk);
    // Both contexts need a program, a target and a topology, as a draw lacking one of them adds a
    // message and the test expects none.
    for (DeviceContext* context : {m_immediate, deferred}) {
        context->VSSetShader(program);
        context->OMSetRenderTargets(1, &targetView, nullptr);
        context->IASetPrimitiveTopology(kTopologyTriangleList);
    }

    // No event is open here, so this draw counts under the empty path.
    m_immediate->Draw(3, 0);
    immediateEvents->BeginEvent(u"Frame");
    m_immediate->Draw(3, 0);
    immediateEvents->BeginEvent(u"Shadow");
    m_immediate->Draw(3, 0);
    m_immediate->Draw(3, 0);
    immediateEvents->EndEvent();
    // Recorded while "Frame" is open on the immediate context. The list stores only "Lights"; the
    // outer part of the path is added where the list is executed.
    deferredEvents->BeginEvent(u"Lights");
    deferred->Draw(3, 0);
    deferredEvents->EndEvent();
    // Outside "Lights" in the list, so when the list runs this draw counts under whatever the
    // executing context has open, which is "Frame".
    deferred->Draw(3, 0);
    deferred->VSSetShader(program);
    deferred->OMSetRenderTargets(1, &targetView, nullptr);
    CommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(0, &list), kOk);
    EXPECT_EQ(m_test->drawsByEvent().count(u"Lights"), 0u) << "a list's draws count once it runs";
    // The 1 asks for the immediate context's state to be restored afterwards. Without it the
    // context would be left at its defaults, and the last draw below would have no program or
    // target.
    m_immediate->ExecuteCommandList(list, 1);
    immediateEvents->EndEvent();
    immediateEvents->EndEvent(); // one end too many changes nothing
    m_immediate->Draw(3, 0);

    // "Frame" counts one direct draw and the list's draw outside "Lights"; "Frame/Shadow" counts
    // its two draws; the empty path counts the first draw and the last, made after "Frame" was
    // closed.
    const std::map<std::u16string, uint64_t> expected = {
        {u"", 2}, {u"Frame", 2}, {u"Frame/Shadow", 2}, {u"Frame/Lights", 1}};
    EXPECT_EQ(m_test->drawsByEvent(), expected);
    EXPECT_TRUE(m_test->validationErrors().empty());
    m_immediate->ClearState();
    list->Release();
    deferred->Release();
    targetView->Release();
    target->Release();
    program->Release();
}

// A device made after records were switched off keeps no log of calls, draws or event names (a
// long run would grow them without end) but still validates; devices made after they are
// switched on again keep them.
TEST(GpuDeviceRecords, ADeviceMadeWithoutRecordsKeepsNoneButStillValidates) {
    // The switch is read when a device is made and is shared by the devices made after it, so it
    // goes back on right after this one. Tests that follow in the same process rely on records.
    setDeviceRecords(false);
    Device* device = nullptr;
    ASSERT_EQ(CreateDevice(&device), kOk);
    setDeviceRecords(true);
    DeviceContext* immediate = nullptr;
    device->GetImmediateContext(&immediate);
    GpuTest test(device);
    const std::vector<uint8_t> vertexBytes = ProgramBuilder(0).build();
    Shader* vertex = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), nullptr, &vertex), kOk);
    immediate->VSSetShader(vertex);
    immediate->IASetPrimitiveTopology(kTopologyTriangleList);
    Annotation* annotation = nullptr;
    ASSERT_EQ(immediate->QueryAnnotation(&annotation), kOk);
    ASSERT_NE(annotation, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        // The value returned counts all events begun so far and is not the nesting depth: each
        // event is ended before the next, yet the three calls give 1, 2 and 3.
        EXPECT_EQ(annotation->BeginEvent(u"frame"), frame + 1) << "begun events are still counted";
        // A program and a topology are bound but no target, so each of the three frames adds one
        // validation message and no draw record.
        immediate->Draw(3, 0);
        annotation->EndEvent();
    }
    EXPECT_TRUE(test.calls().empty());
    EXPECT_TRUE(test.draws().empty());
    EXPECT_TRUE(test.eventNames().empty());
    ASSERT_EQ(test.validationErrors().size(), 3u);
    EXPECT_NE(test.validationErrors()[0].find("no render target"), std::string::npos);
    immediate->ClearState();
    vertex->Release();
    immediate->Release();
    device->Release();

    // The first device's missing records must come from the switch and not stick to later devices.
    // This one is made with records on and logs its shader creation.
    Device* recorded = nullptr;
    ASSERT_EQ(CreateDevice(&recorded), kOk);
    Shader* other = nullptr;
    ASSERT_EQ(recorded->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), nullptr, &other), kOk);
    // CreateVertexShader is logged as the general CreateShader call, so that is the name to count.
    EXPECT_EQ(GpuTest(recorded).countCalls(Call::CreateShader), 1);
    other->Release();
    recorded->Release();
}

// A subresource's bytes: made filled, copied whole whatever the sizes on either side, moved by
// handing the block over, and empty at size 0.
TEST(GpuDeviceBytes, FillCopyMoveAndEmptyKeepTheirSizesAndContents) {
    // Holds a block to four rules at once: the size, empty() true just at size 0, a null data
    // pointer just at size 0, and the same value in each byte.
    const auto same = [](const DeviceBytes& bytes, size_t size, uint8_t value) {
        if (bytes.size() != size || bytes.empty() != (size == 0) || (size == 0) != (bytes.data() == nullptr))
            return false;
        for (const uint8_t byte : bytes)
            if (byte != value)
                return false;
        return true;
    };
    // Without a fill value the bytes must be zero, which is what a resource made without data is
    // expected to read as.
    DeviceBytes zeros(5000);
    EXPECT_TRUE(same(zeros, 5000, 0));
    DeviceBytes filled(300, 0xAB);
    EXPECT_TRUE(same(filled, 300, 0xAB));
    // The block now holds 0xAB, so filling with 0 at the same size has to overwrite it. Taking
    // zero bytes for granted, as with newly zeroed memory, would leave the old ones.
    filled.assign(300, 0);
    EXPECT_TRUE(same(filled, 300, 0)) << "same size, zero fill";
    filled.assign(40, 7);
    EXPECT_TRUE(same(filled, 40, 7)) << "new size, non-zero fill";
    // Makes the last byte differ from the rest, so a copy that stops short or fills instead of
    // copying shows up at index 39.
    filled[39] = 9;

    DeviceBytes copy(filled);
    EXPECT_EQ(copy.size(), 40u);
    EXPECT_EQ(copy[39], 9);
    // A copy has its own block; shared storage would let a write to one resource change another.
    EXPECT_NE(copy.data(), filled.data());
    zeros = filled; // a larger block takes a smaller one's bytes
    EXPECT_EQ(zeros.size(), 40u);
    EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), filled.begin()));
    // An assignment that freed its own block before copying would read freed bytes here. The last
    // byte must still be 9 afterwards.
    const DeviceBytes& alias = zeros;
    zeros = alias;
    EXPECT_EQ(zeros[39], 9) << "self-assignment keeps the bytes";

    // The address is kept to prove that both moves hand over this very block and copy nothing: it
    // goes from copy to moved and then back.
    const uint8_t* block = copy.data();
    DeviceBytes moved(std::move(copy));
    EXPECT_EQ(moved.data(), block);
    EXPECT_TRUE(same(copy, 0, 0)) << "a moved-from block is empty";
    // Also shows that a moved-from object can be assigned to again.
    copy = std::move(moved);
    EXPECT_EQ(copy.data(), block);
    // At size 0 the fill value has nothing to act on, and the block must be given up, since an
    // empty one has a null data pointer.
    copy.assign(0, 1);
    EXPECT_TRUE(same(copy, 0, 0));
    DeviceBytes none;
    // Copying an empty block over one of 40 bytes must end in the same empty state as a new
    // object.
    zeros = none;
    EXPECT_TRUE(same(zeros, 0, 0));
}

// Checks colour clears texel by texel in each format, then depth and stencil clears that must keep
// the part they don't name.
TEST_F(GpuSeamTest, ClearsPackTheColourIntoTheViewFormat) {
    // The expected bytes run from the lowest address. In 8-bit formats 0.5 * 255 = 127.5 rounds to
    // 128, and the BGRA format stores blue first. In the 10-10-10-2 format red 1023 fills bits 0-9
    // and alpha 3 fills bits 30-31, giving 0xC00003FF, stored as FF 03 00 C0.
    struct Case {
        uint32_t format;
        float color[4];
        std::vector<uint8_t> texel;
    } cases[] = {
        {kFormatR8G8B8A8Unorm, {1, 0.5f, 0, 1}, {255, 128, 0, 255}},
        {kFormatB8G8R8A8Unorm, {1, 0.5f, 0, 1}, {0, 128, 255, 255}},
        {kFormatR16G16B16A16Float, {0.5f, 1, -2, 0}, {0x00, 0x38, 0x00, 0x3C, 0x00, 0xC0, 0x00, 0x00}},
        {kFormatR32Float, {0.25f, 0, 0, 0}, {0x00, 0x00, 0x80, 0x3E}},
        {kFormatR10G10B10A2Unorm, {1, 0, 0, 1}, {0xFF, 0x03, 0x00, 0xC0}},
        {kFormatR16Float, {65504.0f, 0, 0, 0}, {0xFF, 0x7B}},
        // 6-, 6- and 5-bit mantissas: 1.0 = 0x3C0, 0.5 = 0x380 and 2.0 = 0x200 (packed from bit 0);
        // negatives clamp to 0 and values past the largest finite one to it (0x7BF); halfway
        // mantissas round to even (1 + 1/128 to 1.0, 1 + 3/128 to 1 + 2/64).
        // Red 31 in bits 11-15, green 32 in bits 5-10, blue 0.
        {kFormatB5G6R5Unorm, {1, 0.5f, 0, 1}, {0x00, 0xFC}},
        {kFormatR11G11B10Float, {1, 0.5f, 2, 7}, {0xC0, 0x03, 0x1C, 0x80}},
        {kFormatR11G11B10Float, {-1, 1e9f, 0.25f, 0}, {0x00, 0xF8, 0x3D, 0x68}},
        {kFormatR11G11B10Float, {1 + 1.0f / 128, 1 + 3.0f / 128, 0, 0}, {0xC0, 0x13, 0x1E, 0x00}},
    };
    for (const Case& c : cases) {
        // The second mip is there as a witness: the view is made without a description and covers
        // mip 0, so mip 1 must stay zero.
        Texture2D* texture = makeTexture(4, c.format, kBindRenderTarget, 2);
        View* view = nullptr;
        ASSERT_EQ(m_device->CreateRenderTargetView(texture, nullptr, &view), kOk);
        m_immediate->ClearRenderTargetView(view, c.color);
        // All sixteen texels are read, so a fill that misses a row or the last texels of one is
        // caught.
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_EQ(m_test->texel(texture, 0, x, y), c.texel) << c.format << " at " << x << "," << y;
        // Only the view's mip is cleared.
        EXPECT_EQ(m_test->texel(texture, 1, 0, 0), std::vector<uint8_t>(c.texel.size(), 0)) << c.format;
        view->Release();
        texture->Release();
    }
    // After a read the part clears write every texel: 2x2 texels of 4 bytes fill whole 8-byte
    // words, 3x3 leave a last texel beside them.
    for (const uint32_t size : {2u, 3u}) {
        Texture2D* depth = makeTexture(size, kFormatD24UnormS8Uint, kBindDepthStencil);
        View* depthView = nullptr;
        ASSERT_EQ(m_device->CreateDepthStencilView(depth, nullptr, &depthView), kOk);
        const uint32_t last = size - 1;
        // The texel is three bytes of depth, low byte first, then the stencil byte. Depth 1.0 is
        // 0xFFFFFF.
        m_immediate->ClearDepthStencilView(depthView, kClearDepth | kClearStencil, 1.0f, 7);
        // Reading a texel makes the waiting clear be written out. From here on a part clear has to
        // change stored texels and can't fold into a fill, which is the path this loop tests.
        EXPECT_EQ(m_test->texel(depth, 0, 1, 0), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 7})) << size;
        // Only the stencil flag is given, so the depth value 0.0 must be ignored and the three
        // depth bytes stay 0xFF.
        m_immediate->ClearDepthStencilView(depthView, kClearStencil, 0.0f, 9);
        EXPECT_EQ(m_test->texel(depth, 0, 1, 0), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 9})) << size;
        EXPECT_EQ(m_test->texel(depth, 0, last, last), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 9})) << size;
        // 0.5 of 0xFFFFFF is 8388607.5, rounded to 0x800000 and stored as 00 00 80. The stencil
        // argument 3 is ignored without its flag, so 9 stays.
        m_immediate->ClearDepthStencilView(depthView, kClearDepth, 0.5f, 3);
        EXPECT_EQ(m_test->texel(depth, 0, 1, 1), (std::vector<uint8_t>{0x00, 0x00, 0x80, 9}))
            << size << ": depth 0.5, stencil kept";
        EXPECT_EQ(m_test->texel(depth, 0, last, last), (std::vector<uint8_t>{0x00, 0x00, 0x80, 9})) << size;
        depthView->Release();
        depth->Release();
    }
    EXPECT_TRUE(m_test->validationErrors().empty());
}

// A clear may wait as a single texel value instead of being written at once. This test goes
// through what must settle it first or take it over: part clears, whole and boxed copies, whole
// updates and reads.
TEST_F(GpuSeamTest, AClearIsWrittenBeforeAnythingReadsOrPartlyWritesItsTarget) {
    // Depth and stencil cleared one after the other with no read between: the part clears fold
    // into the waiting whole clear.
    Texture2D* depth = makeTexture(2, kFormatD24UnormS8Uint, kBindDepthStencil);
    View* depthView = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, nullptr, &depthView), kOk);
    // No read comes between these three clears, so the waiting texel goes from depth 1.0 and
    // stencil 7 to stencil 9 and then to depth 0.5. The first read must see just the end result,
    // 00 00 80 09.
    m_immediate->ClearDepthStencilView(depthView, kClearDepth | kClearStencil, 1.0f, 7);
    m_immediate->ClearDepthStencilView(depthView, kClearStencil, 0.0f, 9);
    m_immediate->ClearDepthStencilView(depthView, kClearDepth, 0.5f, 3);
    EXPECT_EQ(m_test->texel(depth, 0, 1, 1), (std::vector<uint8_t>{0x00, 0x00, 0x80, 9}));
    // A float depth with a stencil byte: whole, part clears folded in, then a part clear written.
    Texture2D* wide = makeTexture(2, 19, kBindDepthStencil);
    View* wideView = nullptr;
    ViewDesc wideDesc;
    // The view names the depth format itself and does not take it from the texture. A texel is
    // then 8 bytes: a 32-bit float depth, the stencil byte and three bytes that stay 0.
    wideDesc.Format = kFormatD32FloatS8X24Uint;
    ASSERT_EQ(m_device->CreateDepthStencilView(wide, &wideDesc, &wideView), kOk);
    m_immediate->ClearDepthStencilView(wideView, kClearDepth | kClearStencil, 1.0f, 7);
    m_immediate->ClearDepthStencilView(wideView, kClearStencil, 0.0f, 9);
    // 1.0f is 0x3F800000, stored low byte first. This read also writes the waiting clear out, so
    // the depth clear that follows must alter stored bytes and leave stencil 9 alone.
    EXPECT_EQ(m_test->texel(wide, 0, 1, 0), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 9, 0, 0, 0}));
    m_immediate->ClearDepthStencilView(wideView, kClearDepth, 0.5f, 3);
    // 0.5f is 0x3F000000, so only the third byte differs from the texel read before.
    EXPECT_EQ(m_test->texel(wide, 0, 0, 1), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x3F, 9, 0, 0, 0}));
    wideView->Release();
    wide->Release();

    Texture2D* source = makeTexture(4, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* whole = makeTexture(4, kFormatR8G8B8A8Unorm, kBindShaderResource);
    Texture2D* copied = makeTexture(4, kFormatR8G8B8A8Unorm, kBindShaderResource);
    Texture2D* patched = makeTexture(4, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* view = nullptr;
    View* patchedView = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(source, nullptr, &view), kOk);
    ASSERT_EQ(m_device->CreateRenderTargetView(patched, nullptr, &patchedView), kOk);
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    m_immediate->ClearRenderTargetView(view, red);
    // Whole copies take the waiting clear; the source's next clear is not theirs.
    m_immediate->CopySubresourceRegion(whole, 0, 0, 0, 0, source, 0, nullptr);
    m_immediate->CopyResource(copied, source);
    // Comes after the copies and before they are read. If a copy only pointed at the source's
    // waiting clear, it would now turn blue.
    m_immediate->ClearRenderTargetView(view, blue);
    EXPECT_EQ(m_test->texel(whole, 0, 3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(m_test->texel(copied, 0, 0, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(m_test->texel(source, 0, 1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    // A box copied into a target waiting for its clear lands on the cleared texels.
    m_immediate->ClearRenderTargetView(patchedView, red);
    // A box is left, top, front, then right, bottom, back, with the last three exclusive: this is
    // the single texel at (1, 1).
    const Box one{1, 1, 0, 2, 2, 1};
    // The target's red clear is still waiting. It has to be written before the blue texel lands at
    // (1, 2), or it would later cover the copy; the neighbour at (2, 2) must be red.
    m_immediate->CopySubresourceRegion(patched, 0, 1, 2, 0, source, 0, &one);
    EXPECT_EQ(m_test->texel(patched, 0, 1, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(m_test->texel(patched, 0, 2, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
    // A whole write replaces a waiting clear.
    m_immediate->ClearRenderTargetView(patchedView, red);
    const std::vector<uint8_t> grey(4 * 4 * 4, 128);
    // The update covers the whole subresource, 4 rows of 16 bytes and 64 in all. The red still
    // waiting must be dropped, not written over the grey later.
    m_immediate->UpdateSubresource(patched, 0, nullptr, grey.data(), 16, 64);
    EXPECT_EQ(m_test->texel(patched, 0, 3, 0), (std::vector<uint8_t>{128, 128, 128, 128}));
    // A part copy out of a waiting clear reads the cleared texels.
    m_immediate->ClearRenderTargetView(view, red);
    const Box corner{0, 0, 0, 2, 2, 1};
    m_immediate->CopySubresourceRegion(whole, 0, 2, 2, 0, source, 0, &corner);
    m_immediate->ClearRenderTargetView(view, blue);
    EXPECT_EQ(m_test->texel(whole, 0, 3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_TRUE(m_test->validationErrors().empty());
    for (View* v : {depthView, view, patchedView})
        v->Release();
    for (Texture2D* t : {depth, source, whole, copied, patched})
        t->Release();
}

// Looks at the waiting state itself through getFill, which returns the size in bytes of the texel
// a subresource waits to be filled with, or 0 when none waits.
TEST_F(GpuSeamTest, ANewDepthTargetWaitsAsZeroTexelsSoItsPartClearsFoldIn) {
    // Room for the texel that getFill hands out; the ones in this test take 4 or 8 bytes.
    uint8_t texel[16];
    // Never cleared whole: a depth-only clear folds into the zero texel, and a whole copy takes it.
    Texture2D* depth = makeTexture(2, kFormatD24UnormS8Uint, kBindDepthStencil | kBindShaderResource);
    Texture2D* copy = makeTexture(2, kFormatD24UnormS8Uint, kBindShaderResource);
    EXPECT_EQ(depth->getFill(0, texel), 4u);
    EXPECT_EQ(copy->getFill(0, texel), 0u) << "only depth-stencil targets start waiting";
    View* view = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilView(depth, nullptr, &view), kOk);
    // The stencil value 5 has no flag and must be ignored. The size of 4 found afterwards shows
    // that the clear was folded into the waiting texel and not written out.
    m_immediate->ClearDepthStencilView(view, kClearDepth, 1.0f, 5);
    EXPECT_EQ(depth->getFill(0, texel), 4u);
    m_immediate->CopyResource(copy, depth);
    // The whole copy passes the waiting texel on, so the destination waits too, although it did
    // not start that way.
    EXPECT_EQ(copy->getFill(0, texel), 4u);
    EXPECT_EQ(m_test->texel(copy, 0, 1, 1), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0})) << "stencil stays 0";
    // The depth cleared before must survive a later stencil clear: FF FF FF from the first clear,
    // 6 from this one.
    m_immediate->ClearDepthStencilView(view, kClearStencil, 0.0f, 6);
    EXPECT_EQ(m_test->texel(depth, 0, 0, 1), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 6}));
    // Mips and array slices of a float depth with stencil each wait on their own.
    Texture2DDesc desc;
    desc.Width = desc.Height = 4;
    desc.Format = 19;
    desc.BindFlags = kBindDepthStencil;
    // Two mips in each of two slices make four subresources. Each must report its own waiting
    // texel of 8 bytes.
    desc.MipLevels = 2;
    desc.ArraySize = 2;
    Texture2D* layered = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &layered), kOk);
    for (uint32_t i = 0; i < layered->subresourceCount(); ++i)
        EXPECT_EQ(layered->getFill(i, texel), 8u) << i;
    // Given bytes are kept, not cleared.
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = kFormatD24UnormS8Uint;
    const std::vector<uint8_t> given(4 * 4 * 4, 0x5A);
    // The rows are tightly packed: 4 texels of 4 bytes are a pitch of 16.
    SubresourceData data;
    data.pSysMem = given.data();
    data.SysMemPitch = 16;
    Texture2D* filled = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &data, &filled), kOk);
    // Nothing may wait here. A waiting zero texel would wipe out the given bytes at the first
    // read.
    EXPECT_EQ(filled->getFill(0, texel), 0u);
    EXPECT_EQ(m_test->texel(filled, 0, 3, 3), (std::vector<uint8_t>{0x5A, 0x5A, 0x5A, 0x5A}));
    EXPECT_TRUE(m_test->validationErrors().empty());
    view->Release();
    for (Texture2D* t : {depth, copy, layered, filled})
        t->Release();
}

TEST_F(GpuSeamTest, CopiesWithBoxesStayInsideBothResources) {
    Texture2D* source = makeTexture(4, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    Texture2D* destination = makeTexture(4, kFormatR8G8B8A8Unorm, kBindShaderResource);
    View* view = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(source, nullptr, &view), kOk);
    const float white[4] = {1, 1, 1, 1};
    // The whole source is white, so a texel copied to a wrong place shows as 255 in a destination
    // that starts at zero.
    m_immediate->ClearRenderTargetView(view, white);
    // Two texels wide and one high, from (1, 1) up to but not including (3, 2). Placed at (2, 3)
    // it fills x 2 and 3, right up to the destination's edge, which is still allowed.
    const Box box{1, 1, 0, 3, 2, 1};
    m_immediate->CopySubresourceRegion(destination, 0, 2, 3, 0, source, 0, &box);
    EXPECT_EQ(m_test->texel(destination, 0, 2, 3)[0], 255);
    EXPECT_EQ(m_test->texel(destination, 0, 3, 3)[0], 255);
    // The texels just left of and just above the copied region must be untouched.
    EXPECT_EQ(m_test->texel(destination, 0, 1, 3)[0], 0);
    EXPECT_EQ(m_test->texel(destination, 0, 2, 2)[0], 0);
    EXPECT_TRUE(m_test->validationErrors().empty());
    // A box past the source, a region past the destination, or different layouts: nothing copied.
    const Box outside{2, 0, 0, 5, 1, 1};
    m_immediate->CopySubresourceRegion(destination, 0, 0, 0, 0, source, 0, &outside);
    // The same box that fitted at x 2 would now end at x 5 in a texture 4 wide. The box before it
    // also reaches 5, on the source side.
    m_immediate->CopySubresourceRegion(destination, 0, 3, 3, 0, source, 0, &box);
    Texture2D* small = makeTexture(2, kFormatR8G8B8A8Unorm, kBindShaderResource);
    m_immediate->CopyResource(small, source);
    // One message for each refused copy. None is cut down to the part that fits, as the zero
    // texels below show.
    EXPECT_EQ(m_test->validationErrors().size(), 3u);
    EXPECT_EQ(m_test->texel(destination, 0, 0, 0)[0], 0);
    EXPECT_EQ(m_test->texel(small, 0, 0, 0)[0], 0);
    small->Release();
    view->Release();
    destination->Release();
    source->Release();
}

// Query results appear only when the test says the GPU has caught up, so no timing is involved.
// The clock, the frequency and the disjoint mark are set first, and completeGpuWork then gives
// them to the queries that have ended.
TEST_F(GpuSeamTest, QueriesCompleteOnTheTestsTimeline) {
    QueryDesc desc;
    desc.Query = kQueryTimestamp;
    Query* stamp = nullptr;
    ASSERT_EQ(m_device->CreateQuery(&desc, &stamp), kOk);
    desc.Query = kQueryTimestampDisjoint;
    Query* disjoint = nullptr;
    ASSERT_EQ(m_device->CreateQuery(&desc, &disjoint), kOk);
    uint64_t ticks = 0;
    EXPECT_EQ(m_immediate->GetData(stamp, &ticks, 8, 0), kFalse) << "never issued";
    // The disjoint query spans a range with Begin and End, while a timestamp has only an End; the
    // stamp is taken inside the range that tells how to read it.
    m_immediate->Begin(disjoint);
    m_immediate->End(stamp);
    m_immediate->End(disjoint);
    // Ended but not completed is the same answer as never issued: kFalse, which is neither success
    // nor an error.
    EXPECT_EQ(m_immediate->GetData(stamp, &ticks, 8, 0), kFalse);
    m_test->setGpuClock(1234);
    m_test->setTimestampFrequency(1000);
    m_test->markNextFrameDisjoint();
    m_test->completeGpuWork();
    ASSERT_EQ(m_immediate->GetData(stamp, &ticks, 8, 0), kOk);
    EXPECT_EQ(ticks, 1234u);
    TimestampDisjointData data{};
    ASSERT_EQ(m_immediate->GetData(disjoint, &data, sizeof data, 0), kOk);
    EXPECT_EQ(data.Frequency, 1000u);
    // The mark was set before the work completed and must arrive with this query's data.
    EXPECT_EQ(data.Disjoint, 1);
    disjoint->Release();
    stamp->Release();
}

// Builds a container, reads it back through reflection and compares the numbers. It also checks
// that lookups of unknown names and indexes give an object whose GetDesc fails.
TEST_F(GpuSeamTest, ProgramContainersRoundTripAndReflect) {
    // The variable starts at byte 16 and takes 32, so it ends exactly at the buffer's 48 bytes,
    // the furthest the reader allows.
    const std::vector<uint8_t> bytes = ProgramBuilder(1)
                                           .controlPoints(3, 4)
                                           .constantBuffer("Params", 48, 5)
                                           .variable("vFactors", 16, 32, 2)
                                           .resource("tex", kInputTexture, 2)
                                           .input("POSITION", 0, 0)
                                           .build();
    ShaderReflection* reflection = nullptr;
    ASSERT_EQ(Reflect(bytes.data(), bytes.size(), &reflection), kOk);
    ShaderDesc desc{};
    ASSERT_EQ(reflection->GetDesc(&desc), kOk);
    EXPECT_EQ(desc.ConstantBuffers, 1u);
    // The constant buffer counts as a bound resource next to the texture, which makes two, and it
    // comes first in the binding list.
    EXPECT_EQ(desc.BoundResources, 2u);
    EXPECT_EQ(desc.InputControlPoints, 3u);
    EXPECT_EQ(desc.cControlPoints, 4u);
    ShaderVariableDesc variable{};
    ShaderTypeDesc type{};
    ShaderVariableReflection* found = reflection->GetConstantBufferByIndex(0)->GetVariableByName("vFactors");
    ASSERT_EQ(found->GetDesc(&variable), kOk);
    ASSERT_EQ(found->GetTypeDesc(&type), kOk);
    EXPECT_EQ(variable.StartOffset, 16u);
    EXPECT_EQ(type.Elements, 2u);
    // The lookup by name is followed straight away by a call on its result. For that to work an
    // unknown name must return an object that reports failure, not null; the same holds for buffer
    // index 3.
    EXPECT_NE(reflection->GetConstantBufferByIndex(0)->GetVariableByName("nope")->GetDesc(&variable), kOk);
    ShaderBufferDesc invalid{};
    EXPECT_NE(reflection->GetConstantBufferByIndex(3)->GetDesc(&invalid), kOk);
    ShaderInputBindDesc bind{};
    ASSERT_EQ(reflection->GetResourceBindingDesc(0, &bind), kOk);
    EXPECT_EQ(bind.Type, uint32_t(kInputCBuffer));
    EXPECT_EQ(bind.BindPoint, 5u);
    reflection->Release();
}

TEST_F(GpuSeamTest, ProgramReaderRefusesEveryTruncationAndBoundViolation) {
    const std::vector<uint8_t> bytes = ProgramBuilder(0)
                                           .constantBuffer("A", 32, 0)
                                           .variable("v", 0, 16)
                                           .input("POSITION", 0, 0)
                                           .build();
    ProgramImage image;
    ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image));
    // Each length short of the full one is tried, from zero up. A length check left out anywhere
    // in the reader would let one of these prefixes through or read past the end.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(readProgram(bytes.data(), length, image)) << length;
    std::vector<uint8_t> trailing = bytes;
    // Bytes after the end are refused as well, so a container's length must match its contents
    // exactly.
    trailing.push_back(0);
    EXPECT_FALSE(readProgram(trailing.data(), trailing.size(), image));

    ProgramImage bad;
    // The writer does not check what it is given, so an invalid image can be turned into bytes and
    // the refusal tested in the reader.
    bad.stage = 6;
    std::vector<uint8_t> written = writeProgram(bad);
    EXPECT_FALSE(readProgram(written.data(), written.size(), image)) << "stage 6";
    bad.stage = 0;
    // The variable runs from byte 8 to byte 24 in a buffer of 16.
    bad.constantBuffers.push_back({"B", kCBufferType, 16, {{"past", 8, 16, 0}}});
    written = writeProgram(bad);
    EXPECT_FALSE(readProgram(written.data(), written.size(), image)) << "variable past its buffer";
    // The earlier fault is removed before the next is added, so each container is refused for one
    // reason only.
    bad.constantBuffers.clear();
    bad.inputs.resize(kProgramMaxInputs + 1);
    written = writeProgram(bad);
    EXPECT_FALSE(readProgram(written.data(), written.size(), image)) << "too many inputs";
    bad.inputs.clear();
    bad.constantBuffers.push_back({"Huge", kCBufferType, kProgramMaxBufferBytes + 16, {}});
    written = writeProgram(bad);
    EXPECT_FALSE(readProgram(written.data(), written.size(), image)) << "buffer too large";
}

namespace {

// A compiled program: reflection, entry point and words (a SPIR-V header and one more word).
ProgramImage compiledProgramImage() {
    // The shared starting point of the compiled-program tests. It must stay readable, as those
    // tests change one thing at a time and expect that change to be the reason for a refusal.
    ProgramImage image;
    image.stage = 4;
    image.constantBuffers.push_back({"Tint", kCBufferType, 16, {{"vTint", 0, 16, 0}}});
    image.resources.push_back({"Tint", kInputCBuffer, 2, 1});
    image.resources.push_back({"tex", kInputTexture, 3, 1});
    image.inputs.push_back({"TEXCOORD", 0, 0, 0, 3, 0x3, 0x3});
    image.entryPoint = "main";
    // The five header words of SPIR-V are the magic number, the version, the generator, the id
    // bound and a reserved zero. One more word follows, six in all.
    image.code = {kSpirvMagic, 0x00010000, 0, 12, 0, 0x00020011};
    return image;
}

} // namespace

// A container with code is written as the newer version and one without as the older. Both must be
// read back with nothing lost and be accepted by the device.
TEST_F(GpuSeamTest, CompiledProgramContainersKeepEntryPointAndCodeAndMakePrograms) {
    const ProgramImage source = compiledProgramImage();
    const std::vector<uint8_t> bytes = writeProgram(source);
    // Guards the read of byte 4, where the version stands after four bytes of magic.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[4], kProgramCodeVersion);
    ProgramImage image;
    ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image));
    EXPECT_EQ(image.entryPoint, "main");
    EXPECT_EQ(image.code, source.code);
    ASSERT_EQ(image.resources.size(), 2u);
    EXPECT_EQ(image.resources[1].bindPoint, 3u);
    EXPECT_EQ(image.inputs.at(0).mask, 0x3);
    // A reflection-only image still writes version 1, byte for byte as before.
    EXPECT_EQ(writeProgram(ProgramBuilder(0).input("POSITION", 0, 0).image())[4], kProgramVersion);

    // The recording device makes programs of both versions and reflects them alike.
    Shader* shader = nullptr;
    // The stage given here must be the one stored in the image; the refusal text for another stage
    // is checked in the next test.
    ASSERT_EQ(m_device->CreateShader(4, bytes.data(), bytes.size(), &shader), kOk);
    shader->Release();
    ShaderReflection* reflection = nullptr;
    ASSERT_EQ(Reflect(bytes.data(), bytes.size(), &reflection), kOk);
    ShaderDesc desc{};
    ASSERT_EQ(reflection->GetDesc(&desc), kOk);
    EXPECT_EQ(desc.BoundResources, 2u);
    reflection->Release();
}

TEST_F(GpuSeamTest, CompiledProgramReaderRefusesTruncationsAndBadCode) {
    const std::vector<uint8_t> bytes = writeProgram(compiledProgramImage());
    ProgramImage image;
    ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image));
    // The prefixes now also end inside the entry point, the word count and the words, parts that
    // the reflection-only container does not have.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(readProgram(bytes.data(), length, image)) << length;
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0);
    EXPECT_FALSE(readProgram(trailing.data(), trailing.size(), image));
    // Version 3 is higher than the two known ones and must be refused, not read as the newest
    // known layout.
    std::vector<uint8_t> version3 = bytes;
    version3[4] = 3;
    EXPECT_FALSE(readProgram(version3.data(), version3.size(), image));
    // A version-1 container that claims version 2 has no entry point behind its inputs.
    std::vector<uint8_t> claimed = writeProgram(ProgramBuilder(0).input("POSITION", 0, 0).image());
    claimed[4] = uint8_t(kProgramCodeVersion);
    EXPECT_FALSE(readProgram(claimed.data(), claimed.size(), image));

    // Each case names the fault and a piece of the message it should produce, so a container
    // refused by the wrong check does not pass for a success.
    struct BadCode {
        const char* what;
        std::string entryPoint;
        std::vector<uint32_t> code;
        const char* why; // part of the check named for it
    };
    const BadCode cases[] = {
        {"no entry point", "", {kSpirvMagic, 0x00010000, 0, 12, 0}, "entry point"},
        {"shorter than a header", "main", {kSpirvMagic, 0x00010000, 0, 12}, "word count"},
        {"not SPIR-V", "main", {0x12345678, 0x00010000, 0, 12, 0}, "its code is not SPIR-V"},
        {"more words than allowed", "main", std::vector<uint32_t>(kProgramMaxCodeWords + 1, kSpirvMagic), "word count"},
    };
    for (const BadCode& bad : cases) {
        // Starts from the good image again for each case and replaces only the entry point and the
        // code.
        ProgramImage made = compiledProgramImage();
        made.entryPoint = bad.entryPoint;
        made.code = bad.code;
        const std::vector<uint8_t> written = writeProgram(made);
        std::string why;
        EXPECT_FALSE(readProgram(written.data(), written.size(), image, &why)) << bad.what;
        EXPECT_NE(why.find(bad.why), std::string::npos) << bad.what << ": " << why;
        // The separate description must give the same words as the reader. Stage 4 is the image's
        // own stage, so no complaint about the stage can hide the real one.
        EXPECT_EQ(describeProgramRefusal(written.data(), written.size(), 4), why) << bad.what;
    }
    // What is refused says which check failed; a program of the stage asked for is taken.
    EXPECT_EQ(describeProgramRefusal(bytes.data(), bytes.size(), 4), "");
    // The container itself is good here, and only the stage asked for differs.
    EXPECT_EQ(describeProgramRefusal(bytes.data(), bytes.size(), 0), "it is a program of another stage");
    // Three bytes can't even hold the four-byte magic, so the answer is about the magic and not
    // about a truncated program.
    EXPECT_EQ(describeProgramRefusal(bytes.data(), 3, 4), "it is not a program container (no NGPC magic)");
    EXPECT_EQ(describeProgramRefusal(trailing.data(), trailing.size(), 4), "bytes follow its end");
    // A word count beyond the bytes present: the count is the last four bytes before the words.
    std::vector<uint8_t> counted = bytes;
    // Six words are 24 bytes and the count before them takes 4, so the count starts 28 bytes from
    // the end.
    const size_t countAt = bytes.size() - 4 * compiledProgramImage().code.size() - 4;
    // With the low byte first, the count becomes 0x000100FF, or 65791, while only six words
    // follow. The reader must check it against the bytes left before using it.
    counted[countAt] = 0xFF;
    counted[countAt + 1] = 0x00;
    counted[countAt + 2] = 0x01;
    EXPECT_FALSE(readProgram(counted.data(), counted.size(), image)) << "word count past the end";
    // Every read since the first has failed, so the image must still hold what that first read put
    // there.
    EXPECT_EQ(image.code, compiledProgramImage().code) << "a refused container leaves the image untouched";
}

// Makes chosen calls fail and checks that a failed creation returns no object, leaves none alive
// and still shows in the call log.
TEST_F(GpuSeamTest, InjectedFailuresLeaveNothingAlive) {
    const int64_t buffers = liveObjects(Kind::Buffer);
    // The next two calls fail and the third works again by itself, with nothing to reset.
    m_test->failNext(Call::CreateBuffer, 2);
    BufferDesc desc;
    desc.ByteWidth = 16;
    desc.BindFlags = kBindVertexBuffer;
    Buffer* buffer = nullptr;
    EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), kErrorOutOfMemory);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), kErrorOutOfMemory);
    EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), kOk);
    // Three calls but only one more live buffer: the two failed ones left nothing half made.
    EXPECT_EQ(liveObjects(Kind::Buffer), buffers + 1);
    buffer->Release();
    // Lets one call through and fails the one after it, the way to reach an error path in the
    // middle of a sequence.
    m_test->failAfter(Call::CreateQuery, 1);
    QueryDesc query;
    Query* first = nullptr;
    Query* second = nullptr;
    EXPECT_EQ(m_device->CreateQuery(&query, &first), kOk);
    EXPECT_EQ(m_device->CreateQuery(&query, &second), kErrorOutOfMemory);
    first->Release();
    // Calls made to fail are logged too, so this counts attempts and not buffers made.
    EXPECT_EQ(m_test->countCalls(Call::CreateBuffer), 3);
}

// Runs a series of wrong calls on one context and then looks for a message about each. State
// builds up from step to step, so their order matters.
TEST_F(GpuSeamTest, ValidationReportsDrawHazardsAndUndefinedValues) {
    const std::vector<uint8_t> vertexBytes = ProgramBuilder(0).input("POSITION", 0, 0).build();
    const std::vector<uint8_t> otherBytes = ProgramBuilder(0).input("NORMAL", 0, 0).build();
    Shader* vertex = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), nullptr, &vertex), kOk);
    InputElementDesc element;
    element.SemanticName = "NORMAL";
    element.Format = kFormatR32G32B32Float;
    InputLayout* otherLayout = nullptr;
    // The layout is valid in itself because it is made against the program that reads NORMAL. It
    // becomes wrong only when bound together with the program that reads POSITION.
    ASSERT_EQ(m_device->CreateInputLayout(&element, 1, otherBytes.data(), otherBytes.size(), &otherLayout), kOk);
    InputLayout* refused = nullptr;
    EXPECT_EQ(m_device->CreateInputLayout(&element, 1, vertexBytes.data(), vertexBytes.size(), &refused),
              kErrorInvalidArg)
        << "POSITION is not fed";
    // One texture that can be both target and shader resource, so both views below share its only
    // subresource.
    Texture2D* texture = makeTexture(2, kFormatR8G8B8A8Unorm, kBindRenderTarget | kBindShaderResource);
    View* target = nullptr;
    View* shaderView = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, nullptr, &target), kOk);
    ASSERT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &shaderView), kOk);

    // Each step pairs an action with a piece of the message expected somewhere in the list. A step
    // with an empty action looks for a second message from the step before it.
    struct Step {
        const char* expect;
        std::function<void()> action;
    } steps[] = {
        {"no vertex program", [&] { m_immediate->Draw(3, 0); }},
        {"no render target", [&] {
             m_immediate->VSSetShader(vertex);
             m_immediate->IASetPrimitiveTopology(kTopologyTriangleList);
             m_immediate->IASetInputLayout(otherLayout);
             // This one draw has two faults, no target and a layout made for another signature,
             // and both must be reported. Stopping at the first would fail the empty step that
             // follows.
             m_immediate->Draw(3, 0);
         }},
        {"another input signature", [&] {}},
        {"bound as a render target", [&] {
             // The target is bound first and the shader view second, so the clash is found when
             // the view is bound.
             m_immediate->OMSetRenderTargets(1, &target, nullptr);
             m_immediate->PSSetShaderResources(0, 1, &shaderView);
         }},
        {"undefined topology", [&] { m_immediate->IASetPrimitiveTopology(7); }},
        {"undefined fill or cull", [&] {
             RasterizerDesc raster;
             raster.CullMode = 0;
             RasterizerState* state = nullptr;
             m_immediate->device()->CreateRasterizerState(&raster, &state);
         }},
        {"no compute program", [&] { m_immediate->Dispatch(1, 1, 1); }},
    };
    // All actions run before any message is looked up, so the search does not depend on which call
    // reported what.
    for (const Step& step : steps)
        step.action();
    const std::vector<std::string>& messages = m_test->validationErrors();
    for (const Step& step : steps) {
        bool found = false;
        for (const std::string& message : messages)
            found = found || message.find(step.expect) != std::string::npos;
        EXPECT_TRUE(found) << step.expect;
    }
    m_immediate->ClearState();
    shaderView->Release();
    target->Release();
    texture->Release();
    otherLayout->Release();
    vertex->Release();
}

// A draw into volumes draws into as many slices as every target covers: the record names the
// targets' resources and the slices, and targets covering different slice counts are refused
// (the draw goes nowhere). A compute dispatch records the resources its shader views read.
TEST_F(GpuSeamTest, VolumeTargetsCoverTheirSlicesAndTheRecordsNameTheResourcesDrawnAndRead) {
    const std::vector<uint8_t> vertexBytes = ProgramBuilder(0).build();
    const std::vector<uint8_t> computeBytes = ProgramBuilder(5).build();
    Shader* vertex = nullptr;
    Shader* compute = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), nullptr, &vertex), kOk);
    ASSERT_EQ(m_device->CreateComputeShader(computeBytes.data(), computeBytes.size(), nullptr, &compute), kOk);
    Texture3DDesc desc;
    desc.Width = desc.Height = 4;
    desc.Depth = 8;
    desc.Format = kFormatR16G16B16A16Float;
    desc.BindFlags = kBindRenderTarget | kBindShaderResource;
    std::array<Texture3D*, 3> volumes{};
    std::array<View*, 3> targets{};
    std::array<View*, 3> sources{};
    // For a volume view the array fields name depth slices: this one covers all 8, starting at the
    // default first slice.
    ViewDesc whole;
    whole.Dimension = kViewTexture3D;
    whole.ArraySize = 8;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(m_device->CreateTexture3D(&desc, nullptr, &volumes[i]), kOk);
        ASSERT_EQ(m_device->CreateRenderTargetView(volumes[i], &whole, &targets[i]), kOk);
        ASSERT_EQ(m_device->CreateShaderResourceView(volumes[i], nullptr, &sources[i]), kOk);
    }
    // Slices 2 to 4 of the third volume, three in number, to be mixed with a view of eight.
    ViewDesc part = whole;
    part.FirstArraySlice = 2;
    part.ArraySize = 3;
    View* fewer = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(volumes[2], &part, &fewer), kOk);

    m_immediate->VSSetShader(vertex);
    m_immediate->IASetPrimitiveTopology(kTopologyPointList);
    m_immediate->OMSetRenderTargets(3, targets.data(), nullptr);
    m_immediate->Draw(16, 0);
    ASSERT_EQ(m_test->draws().size(), 1u);
    EXPECT_TRUE(m_test->validationErrors().empty());
    // A reference into the device's list of records, used only until the next draw is made; later
    // checks ask for the list again.
    const DrawRecord& draw = m_test->draws()[0];
    EXPECT_EQ(draw.targetSlices, 8u);
    for (int i = 0; i < 3; ++i) {
        // The record holds both ids, as a view and the volume behind it are different objects and
        // a pass is recognised by the resource it writes.
        EXPECT_EQ(draw.renderTargets[i], targets[i]->id()) << i;
        EXPECT_EQ(draw.targetResources[i], volumes[i]->id()) << i;
    }

    // Eight slices beside three. No count suits both, so the draw is reported and leaves no
    // record, which keeps the list at one.
    View* mixed[2] = {targets[0], fewer};
    m_immediate->OMSetRenderTargets(2, mixed, nullptr);
    m_immediate->Draw(16, 0);
    EXPECT_EQ(m_test->draws().size(), 1u) << "the mixed targets' draw is dropped";
    ASSERT_EQ(m_test->validationErrors().size(), 1u);
    EXPECT_NE(m_test->validationErrors()[0].find("different slice counts"), std::string::npos);

    // The volumes were targets until now and are about to be read, so they are unbound first and
    // no volume is written and read at once.
    m_immediate->OMSetRenderTargets(0, nullptr, nullptr);
    m_immediate->CSSetShader(compute);
    m_immediate->CSSetShaderResources(0, 3, sources.data());
    m_immediate->Dispatch(1, 1, 1);
    // A dispatch goes into the same list as the draws, so it is the second record here.
    ASSERT_EQ(m_test->draws().size(), 2u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_test->draws()[1].computeSourceResources[i], volumes[i]->id()) << i;
    // Three sources were bound; a slot without one reads as id 0.
    EXPECT_EQ(m_test->draws()[1].computeSourceResources[3], 0u);

    m_immediate->ClearState();
    fewer->Release();
    for (int i = 0; i < 3; ++i) {
        sources[i]->Release();
        targets[i]->Release();
        volumes[i]->Release();
    }
    compute->Release();
    vertex->Release();
}

// A stream-output declaration the device cannot take is refused with a message and makes nothing;
// a buffer bound for stream output or drawn by DrawAuto must have been made for it.
TEST_F(GpuSeamTest, StreamOutputRefusesMalformedDeclarationsAndBuffersNotMadeForIt) {
    const std::vector<uint8_t> geometryBytes = ProgramBuilder(3).build();
    const std::vector<uint8_t> vertexBytes = ProgramBuilder(0).build();
    // One malformed declaration and the piece of the message it should give. The entries are
    // stream, semantic, semantic index, first component, component count and output slot.
    struct Case {
        const char* expect;
        std::vector<SODeclarationEntry> entries;
        std::vector<uint32_t> strides;
        uint32_t rasterized;
        const std::vector<uint8_t>* program;
    };
    // A correct entry of four components, 16 bytes. Several cases start with it, so that what is
    // added beside it is the fault.
    const SODeclarationEntry position{0, "SV_Position", 0, 0, 4, 0};
    // The numbers sit just past each limit. Components 2 plus 3 make 5 of 4, slot 1 has no stride
    // when only one is given, and two entries of 16 bytes exceed a stride of 16. The two-stream
    // case has a stride of 32, so its size is no fault, and 18 is no multiple of 4.
    const Case cases[] = {
        {"no declaration entries", {}, {16}, kNoRasterizedStream, &geometryBytes},
        {"stream or output slot past 3", {{4, "TEXCOORD", 0, 0, 4, 0}}, {16}, 0, &geometryBytes},
        {"components out of range", {{0, "TEXCOORD", 0, 2, 3, 0}}, {16}, 0, &geometryBytes},
        {"has no stride", {{0, "TEXCOORD", 0, 0, 4, 1}}, {16}, 0, &geometryBytes},
        {"more bytes than the stride", {position, {0, "COLOR", 0, 0, 4, 0}}, {16}, 0, &geometryBytes},
        {"takes two streams", {position, {1, "COLOR", 0, 0, 4, 0}}, {32}, 0, &geometryBytes},
        {"stride 18", {position}, {18}, 0, &geometryBytes},
        {"rasterized stream past 3", {position}, {16}, 4, &geometryBytes},
    };
    for (const Case& c : cases) {
        m_test->clearValidationErrors();
        Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateGeometryShaderWithStreamOutput(
                      c.program->data(), c.program->size(), c.entries.data(), uint32_t(c.entries.size()),
                      c.strides.data(), uint32_t(c.strides.size()), c.rasterized, nullptr, &shader),
                  kErrorInvalidArg)
            << c.expect;
        EXPECT_EQ(shader, nullptr);
        // Exactly one message: a declaration is refused at its first fault and not reported twice.
        ASSERT_EQ(m_test->validationErrors().size(), 1u) << c.expect;
        EXPECT_NE(m_test->validationErrors()[0].find(c.expect), std::string::npos) << m_test->validationErrors()[0];
    }
    // A vertex program's container is no geometry program; a gap (no semantic) is an entry.
    Shader* shader = nullptr;
    const uint32_t stride = 32;
    // The gap takes 16 bytes although it names nothing, so the two entries together fill the
    // stride of 32.
    const SODeclarationEntry gapped[] = {position, {0, nullptr, 0, 0, 4, 0}};
    EXPECT_EQ(m_device->CreateGeometryShaderWithStreamOutput(vertexBytes.data(), vertexBytes.size(), gapped, 2,
                                                             &stride, 1, 0, nullptr, &shader),
              kErrorInvalidArg);
    ASSERT_EQ(m_device->CreateGeometryShaderWithStreamOutput(geometryBytes.data(), geometryBytes.size(), gapped, 2,
                                                             &stride, 1, 0, nullptr, &shader),
              kOk);
    ASSERT_NE(shader->streamOutput(), nullptr);
    // The null name of a gap is kept as an empty string, so later code can compare names without
    // testing for null.
    EXPECT_EQ(shader->streamOutput()->entries[1].semanticName, "");
    EXPECT_EQ(shader->streamOutput()->rasterizedStream, 0u);
    shader->Release();
    // The declaration is now known to be good, so the failure that follows can only be the
    // injected one, with its own result code.
    m_test->failNext(Call::CreateGeometryShaderWithStreamOutput);
    EXPECT_EQ(m_device->CreateGeometryShaderWithStreamOutput(geometryBytes.data(), geometryBytes.size(), gapped, 2,
                                                             &stride, 1, 0, nullptr, &shader),
              kErrorOutOfMemory);

    m_test->clearValidationErrors();
    // Made as a vertex buffer only, which is what both later calls must object to.
    Buffer* plain = makeBuffer(64, kUsageDefault, kBindVertexBuffer, 0);
    const uint32_t offset = 0;
    m_immediate->SOSetTargets(1, &plain, &offset);
    // The refused buffer must not be bound; the slot stays empty.
    EXPECT_FALSE(m_immediate->state().streamOut[0]);
    Shader* vertex = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), nullptr, &vertex), kOk);
    Texture2D* texture = makeTexture(2, kFormatR8G8B8A8Unorm, kBindRenderTarget);
    View* target = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, nullptr, &target), kOk);
    m_immediate->VSSetShader(vertex);
    m_immediate->IASetPrimitiveTopology(kTopologyTriangleList);
    // Program, topology, target and vertex buffer are all in place, so DrawAuto has nothing to
    // object to but how the buffer was made.
    m_immediate->OMSetRenderTargets(1, &target, nullptr);
    m_immediate->IASetVertexBuffers(0, 1, &plain, &stride, &offset);
    m_test->clearDraws();
    m_immediate->DrawAuto();
    EXPECT_TRUE(m_test->draws().empty());
    const std::vector<std::string>& messages = m_test->validationErrors();
    // The two messages come in the order of the calls, and the exact count shows that the refused
    // draw raised no others.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("SOSetTargets: buffer 0 was not made for stream output"), std::string::npos);
    EXPECT_NE(messages[1].find("DrawAuto: vertex buffer 0 is no stream-output buffer"), std::string::npos);
    m_immediate->ClearState();
    target->Release();
    texture->Release();
    vertex->Release();
    plain->Release();
}

// A target and a shader view of one texture clash only where they share a subresource: writing
// one mip while reading another (a mip chain filled pass by pass) is not a hazard.
TEST_F(GpuSeamTest, ATargetClashesWithAShaderViewOnlyOverASharedMip) {
    Texture2D* texture = makeTexture(8, kFormatR8G8B8A8Unorm, kBindRenderTarget | kBindShaderResource, 3);
    ViewDesc mip1;
    mip1.MostDetailedMip = 1;
    View* target = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, &mip1, &target), kOk);
    struct Case {
        const char* name;
        // The first mip and the number of mips the shader view covers, compared with the target,
        // which is fixed on mip 1. A range of 0 and 2 covers mips 0 and 1 and so clashes.
        uint32_t firstMip, mips; // 0 mips: the whole texture (no description)
        bool hazard;
    };
    const Case cases[] = {
        {"the mip below", 0, 1, false},
        {"the mip above", 2, 1, false},
        {"the target's own mip", 1, 1, true},
        {"mips 0 and 1", 0, 2, true},
        {"the whole texture", 0, 0, true},
    };
    for (const Case& c : cases) {
        ViewDesc range;
        range.MostDetailedMip = c.firstMip;
        range.MipLevels = c.mips;
        View* source = nullptr;
        ASSERT_EQ(m_device->CreateShaderResourceView(texture, c.mips == 0 ? nullptr : &range, &source), kOk) << c.name;
        // Emptied after the view is made and before anything is bound, so only the binding is
        // judged.
        m_test->clearValidationErrors();
        m_immediate->OMSetRenderTargets(1, &target, nullptr);
        // The hazard is reported when the view is bound, with no draw needed.
        m_immediate->PSSetShaderResources(0, 1, &source);
        EXPECT_EQ(m_test->validationErrors().size(), c.hazard ? 1u : 0u) << c.name;
        // Unbinds both views, so the next case does not bind its target while the old source is
        // still in place.
        m_immediate->ClearState();
        source->Release();
    }
    target->Release();
    texture->Release();
}

TEST_F(GpuSeamTest, TwoThreadsInOneContextAreReported) {
    // The same thread nesting its calls is no error.
    m_test->enterContext(m_immediate);
    m_immediate->IASetPrimitiveTopology(kTopologyPointList);
    EXPECT_TRUE(m_test->validationErrors().empty());
    // Another thread calling meanwhile is.
    std::thread other([this] { m_immediate->IASetPrimitiveTopology(kTopologyLineList); });
    // Joined before this thread leaves the context, so the other call surely happened during the
    // overlap. It is reported and still returns, as no protection makes it wait.
    other.join();
    m_test->leaveContext(m_immediate);
    ASSERT_EQ(m_test->validationErrors().size(), 1u);
    EXPECT_NE(m_test->validationErrors()[0].find("two threads"), std::string::npos);
    // One after the other is fine.
    std::thread later([this] { m_immediate->IASetPrimitiveTopology(kTopologyLineStrip); });
    later.join();
    // Still the one message from before: the rule is about calls at the same time, not about which
    // thread uses the context.
    EXPECT_EQ(m_test->validationErrors().size(), 1u);
}

TEST_F(GpuSeamTest, MultithreadProtectionMakesImmediateCallsTakeTurns) {
    Multithread* multithread = nullptr;
    ASSERT_EQ(m_immediate->QueryMultithread(&multithread), kOk);
    EXPECT_EQ(multithread->GetMultithreadProtected(), 0);
    // Returns the setting it replaces, so 0 here and 1 when it is switched off again further down.
    EXPECT_EQ(multithread->SetMultithreadProtected(1), 0);
    EXPECT_EQ(multithread->GetMultithreadProtected(), 1);

    m_test->enterContext(m_immediate);
    std::atomic<bool> called{false};
    // This thread must leave the context before it joins the other. The protected call waits for
    // that, and joining first would block both for good.
    std::thread other([&] {
        m_immediate->IASetPrimitiveTopology(kTopologyLineList);
        called = true;
    });
    // The other thread's call waits while this one is inside the context.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(called.load());
    m_test->leaveContext(m_immediate);
    other.join();
    EXPECT_TRUE(called.load());
    // The call that waited was delayed, not dropped: its topology is now set, and no message was
    // added.
    EXPECT_EQ(m_immediate->state().topology, kTopologyLineList);
    EXPECT_TRUE(m_test->validationErrors().empty());

    // Switched off again, overlapping calls are reported as before.
    EXPECT_EQ(multithread->SetMultithreadProtected(0), 1);
    m_test->enterContext(m_immediate);
    std::thread unprotected([this] { m_immediate->IASetPrimitiveTopology(kTopologyPointList); });
    // Here the join may come before leaving, because without protection the call does not wait.
    unprotected.join();
    m_test->leaveContext(m_immediate);
    EXPECT_EQ(m_test->validationErrors().size(), 1u);
}

TEST_F(GpuSeamTest, OnlyTheImmediateContextOffersMultithreadProtection) {
    DeviceContext* deferred = nullptr;
    ASSERT_EQ(m_device->CreateDeferredContext(0, &deferred), kOk);
    Multithread* multithread = nullptr;
    // Refused with an error and a null pointer, so the caller can tell it has no protection to
    // use.
    EXPECT_EQ(deferred->QueryMultithread(&multithread), kErrorFail);
    EXPECT_EQ(multithread, nullptr);
    deferred->Release();
    // The injected failure gives kErrorFail here, unlike the creation calls, which give
    // kErrorOutOfMemory. A caller so sees the same result as on a deferred context.
    m_test->failNext(Call::QueryMultithread);
    EXPECT_EQ(m_immediate->QueryMultithread(&multithread), kErrorFail);
    EXPECT_EQ(multithread, nullptr);
}

TEST_F(GpuSeamTest, VolumesMapCopyAndViewByDepthSlice) {
    // 4 x 2 x 4 RGBA texels, two mips; slice z of mip 0 filled with z + 1.
    std::vector<uint8_t> texels(4 * 2 * 4 * 4);
    // A slice is 4 * 2 texels of 4 bytes, 32 bytes, so i / 32 is the slice number and slices 0 to
    // 3 hold the values 1 to 4.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i / 32 + 1);
    // The second mip has no bytes given, so its pointer is null; the volume is made all the same.
    SubresourceData initial[2] = {{texels.data(), 16, 32}, {nullptr, 0, 0}};
    Texture3DDesc desc{4, 2, 4, 2, kFormatR8G8B8A8Unorm, kUsageDefault, kBindShaderResource | kBindUnorderedAccess};
    Texture3D* volume = nullptr;
    ASSERT_EQ(m_device->CreateTexture3D(&desc, initial, &volume), kOk);
    EXPECT_EQ(volume->subresourceCount(), 2u);
    // All three sizes are halved for mip 1: 2 by 1 by 2 texels of 4 bytes, 16 bytes.
    EXPECT_EQ(volume->bytes(1).size(), 2u * 1 * 2 * 4);

    Texture3DDesc stagingDesc{4, 2, 4, 1, kFormatR8G8B8A8Unorm, kUsageStaging, 0, kCpuAccessRead | kCpuAccessWrite};
    Texture3D* staging = nullptr;
    ASSERT_EQ(m_device->CreateTexture3D(&stagingDesc, nullptr, &staging), kOk);
    // Slices 1-2 of the box land at depth 0 of the staging copy.
    const Box box{0, 0, 1, 4, 2, 3};
    m_immediate->CopySubresourceRegion(staging, 0, 0, 0, 0, volume, 0, &box);
    MappedSubresource mapped;
    ASSERT_EQ(m_immediate->Map(staging, 0, kMapReadWrite, 0, &mapped), kOk);
    // A row is 4 texels of 4 bytes, and a slice is 2 such rows. Code that walks a mapped volume
    // steps by these two pitches.
    EXPECT_EQ(mapped.RowPitch, 16u);
    EXPECT_EQ(mapped.DepthPitch, 32u);
    const auto* bytes = static_cast<uint8_t*>(mapped.pData);
    // Slice 1 held the value 2 and slice 2 the value 3, now at depth 0 and 1. Depth 2 lies beyond
    // the box and is still zero.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[32], 3);
    EXPECT_EQ(bytes[64], 0);
    // Written through the mapping into the third slice, to show that the bytes reach the resource
    // when it is unmapped.
    static_cast<uint8_t*>(mapped.pData)[64] = 9;
    m_immediate->Unmap(staging, 0);
    // Back into the last slice of the volume, at z = 3.
    const Box slice{0, 0, 2, 4, 2, 3};
    m_immediate->CopySubresourceRegion(volume, 0, 0, 0, 3, staging, 0, &slice);
    // Byte 96 is the start of slice 3 and has the new value. Byte 64, the slice before it, must
    // keep its 3, so the copy touched only the depth it was given.
    EXPECT_EQ(m_test->subresourceBytes(volume, 0)[3 * 32], 9);
    EXPECT_EQ(m_test->subresourceBytes(volume, 0)[2 * 32], 3);
    EXPECT_TRUE(m_test->validationErrors().empty());

    // Views: the whole volume by default; an unordered-access view names depth slices of one mip.
    View* view = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(volume, nullptr, &view), kOk);
    // Made without a description, the view takes its dimension from the resource and covers both
    // mips.
    EXPECT_EQ(view->desc().Dimension, uint32_t(kViewTexture3D));
    EXPECT_EQ(view->desc().MipLevels, 2u);
    view->Release();
    ViewDesc slices;
    slices.Dimension = kViewTexture3D;
    slices.MostDetailedMip = 1;
    // Mip 1 has a depth of 4 / 2 = 2, so two slices are the most a view of it can name.
    slices.ArraySize = 2;
    ASSERT_EQ(m_device->CreateUnorderedAccessView(volume, &slices, &view), kOk);
    view->Release();
    slices.ArraySize = 3; // mip 1 has two slices
    EXPECT_EQ(m_device->CreateUnorderedAccessView(volume, &slices, &view), kErrorInvalidArg);
    EXPECT_EQ(m_test->validationErrors().size(), 1u);
    m_test->clearValidationErrors();

    // Copies that leave the volume, and descriptions a device refuses.
    const Box outside{0, 0, 3, 4, 2, 5};
    m_immediate->CopySubresourceRegion(staging, 0, 0, 0, 0, volume, 0, &outside);
    EXPECT_EQ(m_test->validationErrors().size(), 1u);
    Texture3D* refused = nullptr;
    // Each description has one fault: a depth of 0, four mips where a side of 4 allows three (4,
    // 2, 1), a volume as a depth-stencil target, and an immutable volume without the bytes it
    // could never be given later.
    for (Texture3DDesc bad : {Texture3DDesc{4, 4, 0, 1, kFormatR8G8B8A8Unorm},
                              Texture3DDesc{4, 4, 4, 4, kFormatR8G8B8A8Unorm},
                              Texture3DDesc{4, 4, 4, 1, kFormatR8G8B8A8Unorm, kUsageDefault, kBindDepthStencil},
                              Texture3DDesc{4, 4, 4, 1, kFormatR8G8B8A8Unorm, kUsageImmutable, kBindShaderResource}}) {
        EXPECT_EQ(m_device->CreateTexture3D(&bad, nullptr, &refused), kErrorInvalidArg);
        EXPECT_EQ(refused, nullptr);
    }
    staging->Release();
    volume->Release();
}

} // namespace

