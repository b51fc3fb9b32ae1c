// libpng's reading from memory, its limits, and its calls that can fail.
#include "decode/png_steps.h"

#include "decode/decode.h"
#include "decode/exif.h"

#include <algorithm>
#include <cstring>

namespace
{

// Only the chunks that make the picture are read; libpng skips the rest
// (text, colour profiles and the like) unread, so none of them can cost
// memory or time. These bound what little is left.
constexpr png_alloc_size_t largest_chunk = png_alloc_size_t{1} << 20;
constexpr png_uint_32 most_chunks_kept = 64;

void read_bytes(png_structp png, png_bytep into, std::size_t wanted)
{
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    if (wanted > source->size - source->read)
        png_error(png, "the file ends early");
    std::memcpy(into, source->bytes + source->read, wanted);
    source->read += wanted;
}

[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    auto *source = static_cast<PngSource *>(png_get_error_ptr(png));
    const std::size_t length = std::min(std::strlen(message), source->message.size() - 1);
    std::memcpy(source->message.data(), message, length);
    source->message[length] = '\0';
    png_longjmp(png, 1);
}

// A warning leaves the picture readable; nothing is printed.
void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void limit(png_structp png)
{
    constexpr auto largest_side = static_cast<png_uint_32>(largest_picture_side);
    png_set_user_limits(png, largest_side, largest_side);
    png_set_chunk_malloc_max(png, largest_chunk);
    png_set_chunk_cache_max(png, most_chunks_kept);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    keep_exif_chunk(png);
}

} // namespace

PngReader::~PngReader()
{
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
}

bool open_png(PngReader &state, PngSource &source)
{
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
    if (state.png != nullptr)
        state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
        return false;
    png_set_read_fn(state.png, &source, read_bytes);
    limit(state.png);
    return true;
}

// NOLINTBEGIN(cert-err52-cpp): libpng reports errors only by longjmp.
bool read_png_header(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_info(png, info);
    return true;
}

bool prepare_png_rows(png_structp png, png_infop info, bool indexed, bool interlaced)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    if (indexed) {
        png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    if (interlaced)
        (void)png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool read_png_row(png_structp png, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool read_png_image(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_image(png, rows);
    return true;
}

bool read_png_end(png_structp png)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_end(png, nullptr);
    return true;
}
// NOLINTEND(cert-err52-cpp)
