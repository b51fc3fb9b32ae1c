// giflib's sequential reader, drawing each frame over the last.
#include "support/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

// Holds a reference to the caller's bytes, so it must not outlive them; read counts the bytes
// already handed to giflib.
struct Source {
    const std::string &bytes;
    std::size_t read = 0;
};

int take(GifFileType *gif, GifByteType *into, int wanted)
{
    auto *source = static_cast<Source *>(gif->UserData);
    // Hands out at most wanted bytes, fewer near the end and zero once all are read, which giflib
    // sees as a short read.
    const std::size_t count =
        std::min(static_cast<std::size_t>(wanted), source->bytes.size() - source->read);
    std::copy_n(source->bytes.begin() + static_cast<std::ptrdiff_t>(source->read), count, into);
    source->read += count;
    return static_cast<int>(count);
}

// Lets unique_ptr close the GIF on every return from play_gif, with no error code asked back.
struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        DGifCloseFile(gif, nullptr);
    }
};

// The canvas is the screen's size in RGB with each frame drawn over it, and control holds the
// graphics control read for the next frame.
struct Player {
    GifFileType *gif;
    PlayedGif played;
    std::vector<Rgb> canvas;
    // No disposal, no user input, zero delay and no transparent colour until an extension says
    // otherwise.
    GraphicsControlBlock control{0, false, 0, NO_TRANSPARENT_COLOR};

    Rgb &at(int x, int y)
    {
        // Row-major: pixel (x, y) lies at y × width + x.
        return canvas[static_cast<std::size_t>(y) * static_cast<std::size_t>(played.width) +
                      static_cast<std::size_t>(x)];
    }
};

// Reads an extension; notes the delay and transparency of the next frame,
// and whether the GIF loops forever.
bool read_extension(Player &player)
{
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(player.gif, &code, &block) == GIF_ERROR)
        return false;
    // A graphics control extension's block is a length byte then its data, decoded into control
    // for the frame that follows.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
        DGifExtensionToGCB(block[0], block + 1, &player.control) == GIF_ERROR)
        return false;
    // A NETSCAPE2.0 application block carries an 11-byte identifier, checked byte for byte.
    const bool netscape = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
                          std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
    // Every sub-block of the extension is consumed until giflib gives null, including those of
    // extensions not otherwise read.
    while (block != nullptr) {
        if (DGifGetExtensionNext(player.gif, &block) == GIF_ERROR)
            return false;
        // A looping sub-block of length 3 with id 1 holds a 16-bit count, and a count of 0 (both
        // bytes zero) means loop forever.
        if (netscape && block != nullptr && block[0] == 3 && block[1] == 1)
            player.played.loops_forever = block[2] == 0 && block[3] == 0;
    }
    return true;
}

bool read_frame(Player &player, const std::vector<Point> &points)
{
    GifFileType *gif = player.gif;
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return false;
    const GifImageDesc &image = gif->Image;
    // The frame's own colour map is used if present, else the screen's global one.
    const ColorMapObject *colours = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    // A frame outside the screen or one interlaced is refused: the rows are filled top to bottom
    // in order, which interlaced rows do not arrive in.
    if (colours == nullptr || image.Left < 0 || image.Top < 0 ||
        image.Left + image.Width > player.played.width ||
        image.Top + image.Height > player.played.height || image.Interlace)
        return false;
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
    for (int y = image.Top; y < image.Top + image.Height; ++y) {
        if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR)
            return false;
        for (int x = 0; x < image.Width; ++x) {
            const int index = line[static_cast<std::size_t>(x)];
            // A transparent index leaves the canvas pixel from earlier frames in place.
            if (index == player.control.TransparentColor)
                continue;
            // An index past the colour table's end fails the frame.
            if (index >= colours->ColorCount)
                return false;
            const GifColorType &colour = colours->Colors[index];
            player.at(image.Left + x, y) = {colour.Red, colour.Green, colour.Blue};
        }
    }
    // After drawing, the canvas is sampled at each requested point, one Rgb per point in the given
    // order.
    std::vector<Rgb> shown;
    shown.reserve(points.size());
    for (const Point &point : points)
        shown.push_back(player.at(point.x, point.y));
    player.played.shown.push_back(shown);
    player.played.delays.push_back(player.control.DelayTime);
    // Every frame of ours is left in place; other disposals are not played.
    const bool kept = player.control.DisposalMode <= DISPOSE_DO_NOT;
    // Reset so that a graphics control block applies to the one frame after it.
    player.control = {0, false, 0, NO_TRANSPARENT_COLOR};
    return kept;
}

} // namespace

PlayedGif play_gif(const std::string &bytes, const std::vector<Point> &points)
{
    Source source{bytes};
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, take, &error));
    // The player is built before the null check so that the error can be returned in its played.
    Player player{gif.get(), {}, {}, {}};
    if (!gif) {
        player.played.error = "not a GIF";
        return player.played;
    }
    player.played.width = gif->SWidth;
    player.played.height = gif->SHeight;
    player.canvas.resize(static_cast<std::size_t>(gif->SWidth) *
                         static_cast<std::size_t>(gif->SHeight));
    // Reads record by record until the trailer; an extension or a frame that fails stops the loop.
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != TERMINATE_RECORD_TYPE;) {
        bool read = DGifGetRecordType(gif.get(), &record) != GIF_ERROR;
        if (read && record == EXTENSION_RECORD_TYPE)
            read = read_extension(player);
        else if (read && record == IMAGE_DESC_RECORD_TYPE)
            read = read_frame(player, points);
        if (!read) {
            // The number is how many frames have been recorded so far.
            player.played.error = "cannot play frame " + std::to_string(player.played.shown.size());
            break;
        }
    }
    return player.played;
}

namespace
{

// Skips a run of data sub-blocks, each a length byte and that many bytes,
// ended by a length of 0; false if the bytes end first.
bool skip_sub_blocks(const std::string &bytes, std::size_t &at)
{
    // A length may carry at past the end, in which case the loop ends and false is returned.
    while (at < bytes.size()) {
        const auto length = static_cast<unsigned char>(bytes[at++]);
        if (length == 0)
            return true;
        at += length;
    }
    return false;
}

// The size in bytes of a colour table that flags, a packed field, says follows.
std::size_t colour_table_bytes(unsigned char flags)
{
    // The low three bits n give 2^(n+1) entries of 3 bytes: n = 7 is 256 entries, 768 bytes; with
    // the high bit clear there is no table.
    return (flags & 0x80U) != 0 ? 3 * (std::size_t{2} << (flags & 0x07U)) : 0;
}

} // namespace

std::vector<int> image_code_sizes(const std::string &bytes)
{
    // The 6-byte header and the 7-byte logical screen descriptor end at 13, and byte 10 is the
    // descriptor's packed field.
    constexpr std::size_t screen_descriptor_end = 13;
    constexpr std::size_t image_descriptor_size = 10;
    if (bytes.size() < screen_descriptor_end)
        return {};
    std::size_t at =
        screen_descriptor_end + colour_table_bytes(static_cast<unsigned char>(bytes[10]));
    std::vector<int> sizes;
    while (at < bytes.size()) {
        const char introducer = bytes[at];
        // The trailer returns the code sizes collected, one per image in order.
        if (introducer == ';')
            return sizes;
        if (introducer == '!') {
            // An extension skips its '!' and label byte, then its sub-blocks below.
            at += 2;
        } else if (introducer == ',' && at + image_descriptor_size < bytes.size()) {
            // The 10-byte image descriptor has its packed field at byte 9; after it and any local
            // colour table comes the LZW minimum code size byte, recorded before the image data's
            // sub-blocks are skipped.
            at += image_descriptor_size +
                  colour_table_bytes(static_cast<unsigned char>(bytes[at + 9]));
            if (at >= bytes.size())
                return {};
            sizes.push_back(static_cast<unsigned char>(bytes[at++]));
        } else {
            // Any other byte, or a descriptor cut short, yields an empty list, as does running out
            // of bytes before the trailer.
            return {};
        }
        if (!skip_sub_blocks(bytes, at))
            return {};
    }
    return {};
}
