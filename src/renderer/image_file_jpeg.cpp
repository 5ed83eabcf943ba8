// JPEG through libjpeg-turbo. The library reports errors by calling back;
// the callback jumps back here, past no C++ frame, so nothing is left half
// made. Photos are turned upright as their EXIF orientation says.
// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "renderer/image_file_internal.h"

namespace KAVRYN {

namespace {

// A progressive file may hold thousands of scans that each cost a pass over
// the picture; real encoders write a dozen.
constexpr int kMaxScans = 256;
// The decoder's own working memory (coefficients of a progressive picture at
// the largest allowed size fit).
constexpr long kMaxDecoderMemory = 512l << 20;

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Warnings about damaged data are not printed: the picture shows what could be read.
void OnMessage(j_common_ptr) {}

void OnProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) OnError(info);
}

int FindOrientation(jpeg_saved_marker_ptr marker) {
    for (; marker != nullptr; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        const int orientation = ExifOrientation(marker->data, marker->data_length);
        if (orientation != 1) return orientation;
    }
    return 1;
}

// Inverted CMYK (as Adobe writes it) or plain CMYK to RGB, in place.
void CmykToRgba(std::vector<unsigned char>& pixels, bool inverted) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        unsigned int c = pixels[i], m = pixels[i + 1], y = pixels[i + 2], k = pixels[i + 3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        pixels[i] = static_cast<unsigned char>((c * k + 127) / 255);
        pixels[i + 1] = static_cast<unsigned char>((m * k + 127) / 255);
        pixels[i + 2] = static_cast<unsigned char>((y * k + 127) / 255);
        pixels[i + 3] = 255;
    }
}

bool Decode(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width, int& height,
            int& orientation) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.output_message = OnMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        rgba.clear();
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (!ImageSizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    orientation = FindOrientation(info.marker_list);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * 4;
    if (info.output_components != 4 || !ImageSizeAllowed(info.output_width, info.output_height)) OnError(
        reinterpret_cast<j_common_ptr>(&info));
    rgba.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgba.data() + info.output_scanline * rowBytes;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) OnError(reinterpret_cast<j_common_ptr>(&info));
    }
    if (cmyk) CmykToRgba(rgba, info.saw_Adobe_marker);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    // The rest of the file (after the last row) is not needed.
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool DecodeJpeg(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width,
                int& height) {
    int orientation = 1;
    if (!Decode(data, size, rgba, width, height, orientation)) {
        width = height = 0;
        return false;
    }
    ApplyOrientation(orientation, rgba, width, height);
    return true;
}

}  // namespace KAVRYN
