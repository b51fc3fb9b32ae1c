// giflib's sequential writer: screen, loop, then per frame a graphics
// control block and an image, the bytes going out as they are made.
//
// giflib 5.1 or later: the error arguments of EGifOpen and EGifCloseFile
// are 5.1's, and a frame's code size is taken from the global colour map
// as the image starts (EGifSetupCompress), as it has been since 5.0.
#include "preview/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace
{

struct MapDeleter {
    void operator()(ColorMapObject *map) const
    {
        GifFreeMapObject(map);
    }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

std::string error_text(int code)
{
    const char *text = GifErrorString(code);
    return text != nullptr ? text : "giflib failed";
}

struct Output {
    const ByteSink &sink;
    std::uint64_t size = 0;
    bool failed = false;
};

// giflib's output callback; a short count makes giflib fail the call.
int hand_over(GifFileType *gif, const GifByteType *bytes, int size)
{
    auto *output = static_cast<Output *>(gif->UserData);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): giflib hands over raw bytes.
    const std::string_view view(reinterpret_cast<const char *>(bytes),
                                static_cast<std::size_t>(size));
    if (output->failed || !output->sink(view)) {
        output->failed = true;
        return 0;
    }
    output->size += view.size();
    return size;
}

ColourMap colour_map(const std::vector<Rgb> &colours)
{
    std::vector<GifColorType> table(colour_table_size(colours.size()), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        table[i] = {colours[i].red, colours[i].green, colours[i].blue};
    return ColourMap(GifMakeMapObject(static_cast<int>(table.size()), table.data()));
}

// The application extension that makes viewers play the GIF again and
// again: a loop count of 0.
int put_endless_loop(GifFileType *gif)
{
    static constexpr std::array<GifByteType, 11> netscape{'N', 'E', 'T', 'S', 'C', 'A',
                                                          'P', 'E', '2', '.', '0'};
    static constexpr std::array<GifByteType, 3> loop_forever{1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, netscape.size(), netscape.data()) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, loop_forever.size(), loop_forever.data()) == GIF_ERROR)
        return GIF_ERROR;
    return EGifPutExtensionTrailer(gif);
}

// The bits per pixel a frame needs: enough for its highest index, and at
// least 2, the least the format has.
int bits_for(const Frame &frame)
{
    int highest = std::max(frame.transparent_index, 1);
    for (const std::uint8_t index : frame.indices)
        highest = std::max<int>(highest, index);
    int bits = 2;
    while ((1 << bits) <= highest)
        ++bits;
    return bits;
}

// Each frame is left in place for the next to draw over.
int put_frame(GifFileType *gif, const Frame &frame, unsigned delay)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = static_cast<int>(delay);
    control.TransparentColor = frame.transparent_index;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()) ==
        GIF_ERROR)
        return GIF_ERROR;
    // A frame that uses only the first colours of the global table may be
    // coded with fewer bits per pixel than the table has, which makes it
    // smaller. giflib takes the bits from the table as the image starts, so
    // the table is shown that shallow for the moment.
    const int table_bits = gif->SColorMap->BitsPerPixel;
    gif->SColorMap->BitsPerPixel = std::min(bits_for(frame), table_bits);
    const int described = EGifPutImageDesc(gif, frame.area.left, frame.area.top, frame.area.width,
                                           frame.area.height, false, nullptr);
    gif->SColorMap->BitsPerPixel = table_bits;
    if (described == GIF_ERROR)
        return GIF_ERROR;
    std::vector<GifPixelType> row(static_cast<std::size_t>(frame.area.width));
    for (int y = 0; y < frame.area.height; ++y) {
        const auto first =
            frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.area.width;
        std::copy(first, first + frame.area.width, row.begin());
        if (EGifPutLine(gif, row.data(), frame.area.width) == GIF_ERROR)
            return GIF_ERROR;
    }
    return GIF_OK;
}

int put_animation(GifFileType *gif, const Animation &animation, unsigned delay)
{
    const ColourMap colours = colour_map(animation.colours);
    if (!colours)
        return GIF_ERROR;
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, screen_width, screen_height, colours->BitsPerPixel, 0,
                          colours.get()) == GIF_ERROR ||
        put_endless_loop(gif) == GIF_ERROR)
        return GIF_ERROR;
    for (unsigned frame = 0; frame < cycle_frames(animation.start); ++frame)
        if (put_frame(gif, animation_frame(animation, frame), delay) == GIF_ERROR)
            return GIF_ERROR;
    return GIF_OK;
}

} // namespace

GifWritten write_gif(const Animation &animation, unsigned delay, const ByteSink &sink)
{
    GifWritten result;
    Output output{sink};
    int error = 0;
    GifFileType *gif = EGifOpen(&output, hand_over, &error);
    if (gif == nullptr) {
        result.error = error_text(error);
        return result;
    }
    const bool put = put_animation(gif, animation, delay) == GIF_OK;
    const int put_error = gif->Error;
    // Closing writes the trailer, and frees gif whatever happens.
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    result.size = output.size;
    if (output.failed)
        result.error = "the output failed";
    else if (!put || !closed)
        result.error = error_text(put ? error : put_error);
    return result;
}
