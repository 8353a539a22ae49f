// A ROOT: folder with the data-file access installed (English), and helpers that write plain and
// encoded table files into it, for the tests of the XML tables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackArchiveTestSupport.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"

namespace datatest {

class DataFileTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
    }
    void TearDown() override {
        uninstallDataFileSystemAccess();
        ambrix::setLanguage(ambrix::kLanguageEnglish);
        packtest::FileSystemTest::TearDown();
    }

    static std::vector<uint8_t> encode(const std::string& text) {
        ByteBuffer encoded;
        EXPECT_TRUE(encodeDataFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                   DataFileEncodeOptions{}, encoded));
        return {encoded.data(), encoded.data() + encoded.size()};
    }
    // relative is below the ROOT: folder, such as "Saves_EN/t.xml".
    void writePlain(const std::string& relative, const std::string& text) { writeFile(relative, packtest::bytesOf(text)); }
    void writeEncoded(const std::string& relative, const std::string& text) { writeFile(relative + ".e", encode(text)); }
    // The encoded file and a file of the plain name beside it, which the encoded documents need.
    void writeEncodedBesidePlain(const std::string& relative, const std::string& text) {
        writeEncoded(relative, text);
        writePlain(relative, "");
    }
};

} // namespace datatest
