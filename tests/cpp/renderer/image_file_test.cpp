/*
 * Tests DecodeImageFile and DecodeImageBytes, which turn image bytes into RGBA with the top row
 * first, plus the width and height; ReadFileBytes is tested too. Inputs are made on the spot: a
 * PNG written with stb_image_write, hand-built BMP headers that declare sizes around
 * kMaxImageSide, and libjpeg-compressed JPEGs with a hand-built Exif orientation segment. Every
 * refused decode is expected to leave rgba empty and both sizes at zero. Every success is expected
 * to give width * height * 4 bytes. A last decode test walks the fuzz corpus found relative to
 * this source file.
 */
#include "renderer/image_file.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "resources/file_bytes.h"

namespace KAVRYN {
namespace {

// Writes the low `bytes` bytes of value, least significant first, the order BMP headers use; for
// example, 54 in 4 bytes gives 36 00 00 00.
void AppendLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP header declaring width x height, followed by `pixelBytes` bytes.
std::string BmpHeader(std::uint32_t width, std::uint32_t height, std::size_t pixelBytes) {
    // A 14-byte file header, then a 40-byte info header, so the pixel data starts at offset 54.
    std::string bmp = "BM";
    // The file size field: the 54 header bytes plus the pixel bytes.
    AppendLe(bmp, static_cast<std::uint32_t>(54 + pixelBytes), 4);
    AppendLe(bmp, 0, 4);
    // The offset of the pixel data, which comes right after both headers.
    AppendLe(bmp, 54, 4);
    // The size of the info header that follows.
    AppendLe(bmp, 40, 4);
    AppendLe(bmp, width, 4);
    AppendLe(bmp, height, 4);
    // One plane, 24 bits per pixel.
    AppendLe(bmp, 1, 2);
    AppendLe(bmp, 24, 2);
    // Compression, image size, both resolutions and both palette counts, all zero.
    for (int i = 0; i < 6; ++i) AppendLe(bmp, 0, 4);
    // The pixel bytes need not match width x height, so a header can declare far more pixels than
    // the file holds.
    bmp.append(pixelBytes, '\x7f');
    return bmp;
}

// Passes a string's bytes in the pointer-and-size form that DecodeImageBytes takes.
bool Decode(const std::string& bytes, std::vector<unsigned char>& rgba, int& width, int& height) {
    return DecodeImageBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), rgba, width, height);
}

TEST(ImageFile, DecodesAPngFileToRgbaTopRowFirst) {
    // The row stride is 6 (2 pixels * 3 channels): red and green on the top row, blue and grey 9
    // below.
    const unsigned char rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    const std::string path = ::testing::TempDir() + "image_file_test.png";
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 3, rgb, 6));
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(DecodeImageFile(path, rgba, width, height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // 2 x 2 pixels * 4 channels is 16 bytes. Index 5 is pixel 1's green, index 10 is pixel 2's
    // blue, and index 15 is pixel 3's alpha, filled in because the PNG has no alpha.
    ASSERT_EQ(rgba.size(), 16u);
    EXPECT_EQ(rgba[0], 255);   // top-left red
    EXPECT_EQ(rgba[5], 255);   // top-right green
    EXPECT_EQ(rgba[10], 255);  // bottom-left blue
    EXPECT_EQ(rgba[15], 255);  // opaque
    std::remove(path.c_str());
    // With the file removed the decode fails, and rgba is expected to be cleared rather than keep
    // the previous picture.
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
        // The outputs start non-empty and non-zero, so the checks below show that a refusal resets
        // them.
        std::vector<unsigned char> rgba{1, 2, 3};
        int width = 7, height = 7;
        EXPECT_FALSE(Decode(c.bytes, rgba, width, height)) << c.what;
        EXPECT_TRUE(rgba.empty()) << c.what;
        EXPECT_EQ(width, 0) << c.what;
        EXPECT_EQ(height, 0) << c.what;
    }
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    // At 24 bits, a 2 x 2 picture has rows padded to 8 bytes, so 16 pixel bytes exactly fill it;
    // the result is 2 * 2 * 4 = 16 RGBA bytes.
    EXPECT_TRUE(Decode(BmpHeader(2, 2, 16), rgba, width, height)) << "the same header within the limits decodes";
    EXPECT_EQ(rgba.size(), 16u);
}

// ---- JPEG ----

struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// A 32 x 16 photo: red, green on top, blue, white below; with an APP1
// segment holding `exif` when it is not empty.
std::string QuadrantJpeg(const std::string& exif) {
    constexpr int kWidth = 32, kHeight = 16;
    std::vector<unsigned char> rgb(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Left half of the top rows red, right half green; bottom rows blue on the left, white
            // on the right.
            const Rgb c = y < kHeight / 2 ? (x < kWidth / 2 ? kRed : kGreen) : (x < kWidth / 2 ? kBlue : kWhite);
            unsigned char* p = &rgb[(y * kWidth + x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // Errors go to libjpeg's standard handler, whose error exit ends the process rather than
    // returning.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer; out and size are filled in by jpeg_finish_compress, and
    // out is released with free below.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the fields above must be set before it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Markers go after jpeg_start_compress and before the first scanline; JPEG_APP0 + 1 is the
    // APP1 marker Exif lives in.
    if (!exif.empty()) {
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const unsigned char*>(exif.data()),
                          static_cast<unsigned int>(exif.size()));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[info.next_scanline * kWidth * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before libjpeg's buffer is freed.
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

// The body of an APP1 segment: "Exif", a TIFF header in either byte order
// and a first directory with one orientation entry.
std::string ExifWithOrientation(int orientation, bool bigEndian) {
    // The TIFF header: a byte-order mark, the magic 42, and offset 8 for the first directory,
    // which starts right after these 8 bytes.
    std::string tiff = bigEndian ? std::string("MM\0*\0\0\0\x08", 8) : std::string("II*\0\x08\0\0\0", 8);
    auto put16 = [&](int v) {
        const char hi = static_cast<char>((v >> 8) & 0xFF), lo = static_cast<char>(v & 0xFF);
        tiff += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    // A 32-bit value written as two 16-bit halves, high half first in big endian.
    auto put32 = [&](int v) { bigEndian ? (put16(v >> 16), put16(v & 0xFFFF)) : (put16(v & 0xFFFF), put16(v >> 16)); };
    // One directory entry of 12 bytes: tag, type, count and a 4-byte value field. The
    // next-directory offset follows, for 32 bytes with the Exif prefix.
    put16(1);       // entries
    put16(0x0112);  // orientation
    put16(3);       // SHORT
    put32(1);       // one value
    // A SHORT value fills the first two bytes of the 4-byte value field; the zero pads the rest.
    put16(orientation);
    put16(0);
    put32(0);  // no next directory
    // The Exif identifier and two zero bytes come before the TIFF header, so TIFF offsets count
    // from byte 6 of the segment.
    return std::string("Exif\0\0", 6) + tiff;
}

// Each channel within 23 levels to allow for JPEG loss, and fully opaque.
bool Near(const unsigned char* pixel, const Rgb& c) {
    auto close = [](int a, int b) { return a - b < 24 && b - a < 24; };
    return close(pixel[0], c.r) && close(pixel[1], c.g) && close(pixel[2], c.b) && pixel[3] == 255;
}

// Orientations 5 to 8 swap the axes, so the 32 x 16 photo decodes as 16 x 32.
TEST(ImageFile, PhotosAreTurnedUprightAsTheirExifOrientationSays) {
    struct Case {
        int orientation;
        int width, height;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {1, 32, 16, kRed, kGreen, kBlue, kWhite},   // as stored
        {2, 32, 16, kGreen, kRed, kWhite, kBlue},   // mirrored
        {3, 32, 16, kWhite, kBlue, kGreen, kRed},   // upside down
        {4, 32, 16, kBlue, kWhite, kRed, kGreen},   // mirrored upside down
        {5, 16, 32, kRed, kBlue, kGreen, kWhite},   // mirrored on the main diagonal
        {6, 16, 32, kBlue, kRed, kWhite, kGreen},   // taken with the phone turned right
        {7, 16, 32, kWhite, kGreen, kBlue, kRed},   // mirrored on the other diagonal
        {8, 16, 32, kGreen, kWhite, kRed, kBlue},   // taken with the phone turned left
    };
    // Both byte orders must give the same result for each orientation.
    for (const bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (bigEndian ? " MM" : " II"));
            std::vector<unsigned char> rgba;
            int width = 0, height = 0;
            ASSERT_TRUE(Decode(QuadrantJpeg(ExifWithOrientation(c.orientation, bigEndian)), rgba, width, height));
            ASSERT_EQ(width, c.width);
            ASSERT_EQ(height, c.height);
            // Four bytes per pixel; the samples sit 2 pixels in from each corner, well inside
            // their quadrant.
            auto at = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; };
            EXPECT_TRUE(Near(at(2, 2), c.topLeft));
            EXPECT_TRUE(Near(at(width - 3, 2), c.topRight));
            EXPECT_TRUE(Near(at(2, height - 3), c.bottomLeft));
            EXPECT_TRUE(Near(at(width - 3, height - 3), c.bottomRight));
        }
    }
}

TEST(ImageFile, AnExifSegmentThatCannotBeReadLeavesThePhotoAsStored) {
    // Cutting 10 of the 32 bytes leaves only 6 of the entry's 12 bytes.
    std::string cut = ExifWithOrientation(6, false);
    cut.resize(cut.size() - 10);
    std::string farDirectory = ExifWithOrientation(6, false);
    // Byte 10 is the low byte of the little-endian first-directory offset (6 Exif bytes + 4 into
    // the TIFF header), so the offset becomes 255, far past the 32-byte segment.
    farDirectory[10] = '\xff';  // first directory far past the end
    std::string wrongType = ExifWithOrientation(6, true);
    // 6 + 8 + 2 reaches the entry, +2 skips the tag to the type, and +1 is the type's low byte in
    // big endian, so the type reads 4.
    wrongType[6 + 8 + 2 + 3] = 4;  // LONG instead of SHORT
    // Orientations 9 and 0 lie outside 1 to 8, 'XX' is not a byte-order mark, and 'Exif' alone has
    // no TIFF header.
    const std::string cases[] = {cut, farDirectory, wrongType, ExifWithOrientation(9, false),
                                 ExifWithOrientation(0, true), "Exif\0\0XX*\0\x08\0\0\0", "Exif"};
    for (const std::string& exif : cases) {
        std::vector<unsigned char> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(Decode(QuadrantJpeg(exif), rgba, width, height));
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 16);
        // Red at (2, 2) in a 32-wide picture shows the photo was kept as stored.
        EXPECT_TRUE(Near(&rgba[(2 * 32 + 2) * 4], kRed));
    }
}

// JPEGs crafted against another decoder's Huffman tables (the fuzz seed
// corpus holds them and other pictures): each is refused or gives a whole
// picture within the limits, under the sanitizers too.
TEST(ImageFile, CraftedFilesDecodeSafely) {
    namespace fs = std::filesystem;
    const fs::path corpus = fs::path(__FILE__).parent_path() / "../../../fuzz/corpus/image";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::string bytes;
        // A file over kMaxImageFileBytes fails this read, so every corpus file must be within that
        // size.
        ASSERT_TRUE(ReadFileBytes(entry.path().string(), kMaxImageFileBytes, bytes)) << entry.path();
        std::vector<unsigned char> rgba;
        // Starting at -1 means a refusal must set both sizes to 0 for the check below to pass.
        int width = -1, height = -1;
        if (Decode(bytes, rgba, width, height)) {
            EXPECT_TRUE(width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide);
            EXPECT_EQ(rgba.size(), static_cast<std::size_t>(width) * height * 4) << entry.path();
        } else {
            EXPECT_TRUE(rgba.empty() && width == 0 && height == 0) << entry.path();
        }
        ++files;
    }
    // A floor on the count, so an empty or moved corpus folder fails instead of passing with
    // nothing checked.
    EXPECT_GE(files, 12);
}

TEST(FileBytes, ReadsWholeFilesAndRefusesOversizedOnesBeforeReading) {
    const std::string path = ::testing::TempDir() + "file_bytes_test.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Exactly 12 bytes are written, so a limit of 12 is met and a limit of 11 is exceeded.
    std::fputs("twelve bytes", file);
    std::fclose(file);
    std::string contents;
    EXPECT_TRUE(ReadFileBytes(path, 12, contents));
    EXPECT_EQ(contents, "twelve bytes");
    EXPECT_FALSE(ReadFileBytes(path, 11, contents));
    // A refused read leaves the output empty, not partly filled.
    EXPECT_TRUE(contents.empty());
    EXPECT_FALSE(ReadFileBytes(::testing::TempDir(), 1 << 20, contents)) << "a folder is not a file";
    std::remove(path.c_str());
    // A missing file is refused like an oversized one.
    EXPECT_FALSE(ReadFileBytes(path, 12, contents));
}

}  // namespace
}  // namespace KAVRYN
