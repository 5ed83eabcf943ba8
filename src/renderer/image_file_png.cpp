// PNG through libpng's simplified interface, which reports every error by
// its return value.
#include <png.h>

#include "renderer/image_file.h"
#include "renderer/image_file_internal.h"

namespace KAVRYN {

// Reads in two steps: the header first, so the size can be checked before the pixel buffer is
// allocated, then the full decode straight into `rgba`.
bool DecodePng(const unsigned char* data, std::size_t size, std::vector<unsigned char>& rgba, int& width,
               int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (!ImageSizeAllowed(image.width, image.height)) {
        // Stopping after the header still needs png_image_free to release the library's state.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // Passing a row stride of 0 below means tightly packed rows of width * 4 bytes, the size
    // PNG_IMAGE_SIZE gives.
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        rgba.clear();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace KAVRYN
