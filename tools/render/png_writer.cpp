#include "png_writer.h"

#include <csetjmp>
#include <png.h>

namespace
{

// libpng reports errors through this callback and then long-jumps out of the write.
void OnPngError(png_structp png, png_const_charp message)
{
    auto *error = static_cast<std::string *>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Runs the write itself; kept apart so that no C++ object lives across the setjmp.
bool WriteRows(png_structp png, png_infop info, FILE *file, const uint8_t *pixels, int width,
               int height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, pixels + size_t(y) * size_t(width) * 4);
    png_write_end(png, info);
    return true;
}

} // namespace

bool WritePng(FILE *file, const uint8_t *pixels, int width, int height, std::string *error)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning);
    if (!png) {
        *error = "cannot start the PNG writer";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = "cannot start the PNG writer";
        return false;
    }
    bool ok = WriteRows(png, info, file, pixels, width, height);
    png_destroy_write_struct(&png, &info);
    if (ok && (std::fflush(file) != 0 || std::ferror(file))) {
        *error = "the file could not be written in full";
        ok = false;
    }
    return ok;
}
