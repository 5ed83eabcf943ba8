#include "renderer/image_file.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/file_bytes.h"

namespace KAVRYN {
namespace {

void AppendLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP header declaring width x height, followed by `pixelBytes` bytes.
std::string BmpHeader(std::uint32_t width, std::uint32_t height, std::size_t pixelBytes) {
    std::string bmp = "BM";
    AppendLe(bmp, static_cast<std::uint32_t>(54 + pixelBytes), 4);
    AppendLe(bmp, 0, 4);
    AppendLe(bmp, 54, 4);
    AppendLe(bmp, 40, 4);
    AppendLe(bmp, width, 4);
    AppendLe(bmp, height, 4);
    AppendLe(bmp, 1, 2);
    AppendLe(bmp, 24, 2);
    for (int i = 0; i < 6; ++i) AppendLe(bmp, 0, 4);
    bmp.append(pixelBytes, '\x7f');
    return bmp;
}

bool Decode(const std::string& bytes, std::vector<unsigned char>& rgba, int& width, int& height) {
    return DecodeImageBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), rgba, width, height);
}

TEST(ImageFile, DecodesAPngFileToRgbaTopRowFirst) {
    const unsigned char rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    const std::string path = ::testing::TempDir() + "image_file_test.png";
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 3, rgb, 6));
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(DecodeImageFile(path, rgba, width, height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    ASSERT_EQ(rgba.size(), 16u);
    EXPECT_EQ(rgba[0], 255);   // top-left red
    EXPECT_EQ(rgba[5], 255);   // top-right green
    EXPECT_EQ(rgba[10], 255);  // bottom-left blue
    EXPECT_EQ(rgba[15], 255);  // opaque
    std::remove(path.c_str());
    EXPECT_FALSE(DecodeImageFile(path, rgba, width, height));
    EXPECT_TRUE(rgba.empty());
}

TEST(ImageFile, RefusesWhatTheDecoderShouldNeverSee) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        // Formats outside PNG, JPEG, GIF and BMP never reach the decoder: a
        // truncated 16-bit PPM crashes it.
        {"16-bit PPM", std::string("P6\n2 2\n65535\n") + std::string(5, '\x01')},
        {"HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n"},
        {"PSD", std::string("8BPS\0\1", 6) + std::string(40, '\0')},
        {"side above the limit", BmpHeader(kMaxImageSide + 1, 1, 16)},
        {"pixels above the limit", BmpHeader(8192, 4096, 16)},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> rgba{1, 2, 3};
        int width = 7, height = 7;
        EXPECT_FALSE(Decode(c.bytes, rgba, width, height)) << c.what;
        EXPECT_TRUE(rgba.empty()) << c.what;
        EXPECT_EQ(width, 0) << c.what;
        EXPECT_EQ(height, 0) << c.what;
    }
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(Decode(BmpHeader(2, 2, 16), rgba, width, height)) << "the same header within the limits decodes";
    EXPECT_EQ(rgba.size(), 16u);
}

TEST(FileBytes, ReadsWholeFilesAndRefusesOversizedOnesBeforeReading) {
    const std::string path = ::testing::TempDir() + "file_bytes_test.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("twelve bytes", file);
    std::fclose(file);
    std::string contents;
    EXPECT_TRUE(ReadFileBytes(path, 12, contents));
    EXPECT_EQ(contents, "twelve bytes");
    EXPECT_FALSE(ReadFileBytes(path, 11, contents));
    EXPECT_TRUE(contents.empty());
    EXPECT_FALSE(ReadFileBytes(::testing::TempDir(), 1 << 20, contents)) << "a folder is not a file";
    std::remove(path.c_str());
    EXPECT_FALSE(ReadFileBytes(path, 12, contents));
}

}  // namespace
}  // namespace KAVRYN
