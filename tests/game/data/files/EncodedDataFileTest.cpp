// readEncodedDataFile and the plain readers over an installed whole-file reader and localiser.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../CodecTestSupport.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/DataFileProblem.h"
#include "data/files/EncodedDataFile.h"

using namespace codectest;

namespace {

// Serves files from a map in place of the disk and can be told to fail, so that each step of a
// read can be tested by itself. The fixture installs one such object together with englishPaths
// before a test and removes both afterwards. An encoded read rewrites the name, asks for the size,
// fetches the bytes and decodes them. The lists asked and read record the names at the size and
// fetch steps, which shows how far a call got.
class FakeFiles final : public IDataFileReader {
public:
    std::map<std::string, Bytes> files;
    // Files that only claim a size: their bytes are never there to read.
    std::map<std::string, uint32_t> claimed;
    std::vector<std::string> asked;
    std::vector<std::string> read;
    bool failReads = false;

    // A claimed size wins over a stored file of the same name. A name found in neither map answers
    // 0, which the readers take as missing.
    uint32_t getFileSize(const char* name) override {
        asked.push_back(name);
        if (auto only = claimed.find(name); only != claimed.end())
            return only->second;
        auto it = files.find(name);
        return it != files.end() ? uint32_t(it->second.size()) : 0;
    }
    // The name is recorded before the checks, so read lists attempts, including failed ones. The
    // size has to match exactly, which also keeps the copy within the destination.
    bool readFile(const char* name, uint8_t* destination, uint32_t size) override {
        read.push_back(name);
        auto it = files.find(name);
        if (failReads || it == files.end() || it->second.size() != size)
            return false;
        std::copy(it->second.begin(), it->second.end(), destination);
        return true;
    }
};

// The language rewrite for English, as the framework's path localiser does it.
const char* englishPaths(const char* path) {
    // The returned pointer refers to this string, so it has to outlive the call. The next call on
    // the same thread overwrites it.
    thread_local std::string result;
    result = path;
    const size_t at = result.find("Saves/");
    // In "ROOT:Saves/a.xml" the match is at 5, and its six characters give way to nine. Just the
    // first match is replaced, which is enough for the names used here.
    if (at != std::string::npos)
        result.replace(at, 6, "Saves_EN/");
    return result.c_str();
}

class EncodedDataFileTest : public testing::Test {
protected:
    void SetUp() override {
        setDataFileReader(&m_files);
        setDataPathLocalizer(englishPaths);
    }
    // The installed reader points into the fixture, so it has to be taken out before the fixture
    // is destroyed.
    void TearDown() override {
        setDataFileReader(nullptr);
        setDataPathLocalizer(nullptr);
    }
    FakeFiles m_files;
};

TEST_F(EncodedDataFileTest, ReadsTheLocalizedEncodedNameForEveryVersion) {
    const Bytes data = xmlLikeText(4000, 21);
    for (int version : {0, 1, 2}) {
        ByteBuffer file;
        DataFileEncodeOptions options;
        options.version = version;
        ASSERT_TRUE(encodeDataFile(data.data(), data.size(), options, file));
        m_files.files["ROOT:Saves_EN/skill/skill_data.xml.e"] = toBytes(file);
        ByteBuffer buffer;
        // The call is not told the version, so the reader has to find it in the file itself.
        ASSERT_TRUE(readEncodedDataFile("ROOT:Saves/skill/skill_data.xml", buffer));
        EXPECT_EQ(toBytes(buffer), data);
    }
    EXPECT_EQ(m_files.asked.back(), "ROOT:Saves_EN/skill/skill_data.xml.e");
}

TEST_F(EncodedDataFileTest, MissingOrUnreadableFilesLeaveTheBufferAlone) {
    ByteBuffer buffer;
    buffer.resize(3, 'k');
    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/absent.xml", buffer));
    EXPECT_EQ(toBytes(buffer), (Bytes{'k', 'k', 'k'}));

    m_files.files["ROOT:Saves_EN/present.xml.e"] = Bytes(64, 1);
    m_files.failReads = true;
    // The size was answered as 64 before the read failed, yet the buffer still has its three
    // bytes. It must therefore not be resized until the encoded bytes have arrived.
    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/present.xml", buffer));
    EXPECT_EQ(toBytes(buffer), (Bytes{'k', 'k', 'k'}));

    // A file that is there but does not decode empties the buffer.
    m_files.failReads = false;
    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/present.xml", buffer));
    EXPECT_EQ(buffer.size(), 0u);

    // Names too long for the readers are refused.
    EXPECT_FALSE(readEncodedDataFile(std::string(300, 'a').c_str(), buffer));
}

TEST_F(EncodedDataFileTest, WithoutAReaderEveryFileIsMissing) {
    // SetUp has already installed the fake, so it is removed here. The empty asked list at the end
    // shows that it was not reached.
    setDataFileReader(nullptr);
    m_files.files["ROOT:Saves_EN/a.xml.e"] = Bytes(64, 1);
    ByteBuffer buffer;
    EXPECT_FALSE(readEncodedDataFile("ROOT:Saves/a.xml", buffer));
    EXPECT_EQ(getDataFileSize("ROOT:Saves/a.xml.e"), 0u);
    EXPECT_TRUE(m_files.asked.empty());
}

TEST_F(EncodedDataFileTest, PlainReaders) {
    m_files.files["ROOT:Saves_EN/Bonus.xml"] = {'<', 'a', '/', '>'};
    EXPECT_EQ(getDataFileSize("ROOT:Saves/Bonus.xml"), 4u);
    // readDataFile reads the name as given (callers pass already rewritten names).
    ByteBuffer buffer;
    EXPECT_TRUE(readDataFile("ROOT:Saves_EN/Bonus.xml", buffer));
    EXPECT_EQ(toBytes(buffer), (Bytes{'<', 'a', '/', '>'}));
    // A missing file empties the buffer here, whereas readEncodedDataFile leaves it as it was.
    EXPECT_FALSE(readDataFile("ROOT:Saves_EN/none.xml", buffer));
    EXPECT_EQ(buffer.size(), 0u);
    m_files.failReads = true;
    EXPECT_FALSE(readDataFile("ROOT:Saves_EN/Bonus.xml", buffer));
    // The buffer is sized and zeroed before the read, so after a failure its size says nothing
    // about success; callers have to check the result.
    EXPECT_EQ(toBytes(buffer), Bytes(4, 0)); // the file's size, zero-filled
}

TEST_F(EncodedDataFileTest, TablesOverTheTextLimitAreRefusedByNameBeforeTheyAreRead) {
    struct Case {
        const char* file;
        bool encoded;
    };
    for (const Case& c : {Case{"ROOT:Saves_EN/huge.xml", false}, Case{"ROOT:Saves_EN/huge.xml.e", true}}) {
        SCOPED_TRACE(c.file);
        // One byte over the limit is claimed, so no such file has to be built. The assignment also
        // drops the claim of the previous round.
        m_files.claimed = {{c.file, kMaxDataTextBytes + 1}};
        m_files.read.clear();
        // Taking the problem clears one left from before, so the text checked below belongs to
        // this round.
        takeDataFileProblem();
        ByteBuffer buffer;
        buffer.resize(3, 'k');
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.encoded ? readEncodedDataFile("ROOT:Saves/huge.xml", buffer)
                               : readDataFile("ROOT:Saves_EN/huge.xml", buffer));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(m_files.read.empty()) << "nothing was read";
        const std::string reason = "it is 16777217 bytes, more than the 16777216 bytes a table may have";
        EXPECT_EQ(said, std::string("nerith: the file ") + c.file + ": " + reason + "; it was not read\n");
        EXPECT_EQ(takeDataFileProblem(), std::string(c.file) + ": " + reason);
        // The encoded reader keeps the three bytes set above, and the plain one leaves none.
        EXPECT_EQ(buffer.size(), c.encoded ? 3u : 0u) << "as a missing file of each reader leaves it";
    }
}

} // namespace
