// GIF through giflib: the first frame only, as it shows on the logical
// screen. The picture is the screen, grown where the frame reaches past
// it; pixels the frame does not cover, and those of the transparent index
// of its graphics control block, are transparent.
//
// The colours are the frame's own map, or else the global one. Pixels
// outside the frame take the transparent index when there is one, or else
// a transparent entry added after the map's colours; a map of 256 colours
// leaves no room for that, and such a picture comes without indices.
//
// giflib 5.1 or later, for the error arguments of DGifOpen and
// DGifCloseFile.
#include "decode/decoders.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

constexpr std::size_t most_colours = 256;

struct GifInput {
    std::string_view bytes;
    std::size_t read = 0;
};

int take(GifFileType *gif, GifByteType *into, int wanted)
{
    auto *input = static_cast<GifInput *>(gif->UserData);
    const std::size_t count =
        std::min(static_cast<std::size_t>(wanted), input->bytes.size() - input->read);
    std::memcpy(into, input->bytes.data() + input->read, count);
    input->read += count;
    return static_cast<int>(count);
}

struct GifCloser {
    GifFileType *gif;

    GifCloser(const GifCloser &) = delete;
    GifCloser &operator=(const GifCloser &) = delete;
    GifCloser(GifCloser &&) = delete;
    GifCloser &operator=(GifCloser &&) = delete;
    ~GifCloser()
    {
        DGifCloseFile(gif, nullptr);
    }
};

std::string error_text(int code)
{
    const char *text = GifErrorString(code);
    return text != nullptr ? text : "giflib failed";
}

// Reads the records up to the first frame's image descriptor, noting the
// transparent index of a graphics control block on the way.
bool reach_first_frame(GifFileType *gif, int &transparent_index, std::string &detail)
{
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            detail = error_text(gif->Error);
            return false;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                detail = error_text(gif->Error);
                return false;
            }
            return true;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            detail = "no picture in it";
            return false;
        }
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            detail = error_text(gif->Error);
            return false;
        }
        GraphicsControlBlock control{};
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent_index = control.TransparentColor;
        while (block != nullptr)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                detail = error_text(gif->Error);
                return false;
            }
    }
}

// Where the frame lies on the picture, and what the pixels it leaves
// uncovered hold.
struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::size_t map_size = 0;
    // The transparent index, where it lies past the map's colours: its
    // pixels take the transparent entry added after them.
    int transparent_past_map = -1;
    Rgba outside_colour{0, 0, 0, 0};
    std::uint8_t outside_index = 0;
    bool indexed = true;
};

bool covers(const Frame &frame, const PictureInfo &info)
{
    return frame.left == 0 && frame.top == 0 && frame.width == info.width &&
           frame.height == info.height;
}

// The colours of the frame's indices; also the palette handed on, and
// what uncovered pixels hold, once the picture's size is known.
std::vector<Rgba> choose_colours(const ColorMapObject &map, int transparent_index, Frame &frame,
                                 PictureInfo &info)
{
    std::vector<Rgba> colours;
    colours.reserve(static_cast<std::size_t>(map.ColorCount) + 1);
    for (int i = 0; i < map.ColorCount; ++i)
        colours.push_back({map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue, 255});
    frame.map_size = colours.size();
    const bool has_transparent = transparent_index >= 0;
    // A transparent pixel shows no colour, so its index needs none in the
    // map: one past the map's end, say, which some writers use.
    if (has_transparent && static_cast<std::size_t>(transparent_index) >= colours.size()) {
        frame.transparent_past_map = transparent_index;
        transparent_index = static_cast<int>(colours.size());
        colours.push_back({0, 0, 0, 255});
    }
    if (has_transparent)
        colours[static_cast<std::size_t>(transparent_index)].alpha = 0;
    const bool covered = covers(frame, info);
    info.has_alpha = has_transparent || !covered;
    info.palette = colours;
    if (has_transparent) {
        frame.outside_index = static_cast<std::uint8_t>(transparent_index);
        frame.outside_colour = colours[frame.outside_index];
    } else if (!covered && colours.size() < most_colours) {
        frame.outside_index = static_cast<std::uint8_t>(colours.size());
        info.palette.push_back(frame.outside_colour);
    } else if (!covered) {
        frame.indexed = false;
        info.palette.clear();
    }
    return colours;
}

// The frame's lines as they are needed: read as they come or, for an
// interlaced frame, all read into their places before the first is used.
struct FrameLines {
    GifFileType *gif;
    const Frame &frame;
    std::vector<GifPixelType> lines;
    int next = 0;
};

// Whether each index names a colour of the map or is the transparent one,
// which, past the map, becomes the entry added for it.
bool within_map(GifPixelType *line, const Frame &frame)
{
    for (int x = 0; x < frame.width; ++x) {
        if (frame.transparent_past_map >= 0 && line[x] == frame.transparent_past_map)
            line[x] = static_cast<GifPixelType>(frame.map_size);
        else if (line[x] >= frame.map_size)
            return false;
    }
    return true;
}

bool read_line(const FrameLines &lines, GifPixelType *line, std::string &detail)
{
    if (DGifGetLine(lines.gif, line, lines.frame.width) == GIF_ERROR) {
        detail = error_text(lines.gif->Error);
        return false;
    }
    if (!within_map(line, lines.frame)) {
        detail = index_past_palette;
        return false;
    }
    return true;
}

bool read_interlaced(FrameLines &lines, std::string &detail)
{
    constexpr std::array<int, 4> first_rows{0, 4, 2, 1};
    constexpr std::array<int, 4> steps{8, 8, 4, 2};
    const auto width = static_cast<std::size_t>(lines.frame.width);
    lines.lines.resize(width * static_cast<std::size_t>(lines.frame.height));
    for (std::size_t pass = 0; pass < first_rows.size(); ++pass)
        for (int y = first_rows[pass]; y < lines.frame.height; y += steps[pass])
            if (!read_line(lines, &lines.lines[static_cast<std::size_t>(y) * width], detail))
                return false;
    return true;
}

const GifPixelType *next_line(FrameLines &lines, std::string &detail)
{
    const auto y = static_cast<std::size_t>(lines.next++);
    if (lines.frame.interlaced)
        return &lines.lines[y * static_cast<std::size_t>(lines.frame.width)];
    if (!read_line(lines, lines.lines.data(), detail))
        return nullptr;
    return lines.lines.data();
}

bool hand_rows(GifFileType *gif, const Frame &frame, const std::vector<Rgba> &colours,
               const PictureInfo &info, const RowReader &reader, std::string &detail)
{
    // A frame of no pixels has no lines to read.
    const bool has_lines = frame.width > 0 && frame.height > 0;
    FrameLines lines{gif, frame, {}, 0};
    if (has_lines && frame.interlaced && !read_interlaced(lines, detail))
        return false;
    if (!frame.interlaced)
        lines.lines.resize(static_cast<std::size_t>(frame.width));
    const auto width = static_cast<std::size_t>(info.width);
    std::vector<std::uint8_t> indices(width);
    std::vector<Rgba> pixels(width);
    for (int y = 0; y < info.height; ++y) {
        std::fill(indices.begin(), indices.end(), frame.outside_index);
        std::fill(pixels.begin(), pixels.end(), frame.outside_colour);
        if (has_lines && y >= frame.top && y < frame.top + frame.height) {
            const GifPixelType *line = next_line(lines, detail);
            if (line == nullptr)
                return false;
            const auto left = static_cast<std::size_t>(frame.left);
            const auto frame_width = static_cast<std::size_t>(frame.width);
            std::copy(line, line + frame_width, indices.begin() + frame.left);
            colour_indices(line, frame_width, colours, &pixels[left]);
        }
        hand_row(reader, y, pixels.data(), frame.indexed ? indices.data() : nullptr);
    }
    return true;
}

} // namespace

DecodeResult decode_gif(std::string_view bytes, const RowReader &reader)
{
    PictureInfo info;
    info.format = PictureFormat::gif;
    GifInput input{bytes};
    int error = 0;
    GifFileType *gif = DGifOpen(&input, take, &error);
    if (gif == nullptr)
        return decode_result(DecodeStatus::damaged, info, error_text(error));
    const GifCloser closer{gif};
    info.width = gif->SWidth;
    info.height = gif->SHeight;
    if (over_limits(info))
        return too_large_result(info);

    int transparent_index = NO_TRANSPARENT_COLOR;
    std::string detail;
    if (!reach_first_frame(gif, transparent_index, detail))
        return decode_result(DecodeStatus::damaged, info, detail);
    const GifImageDesc &image = gif->Image;
    Frame frame{image.Left, image.Top, image.Width, image.Height, image.Interlace};
    info.width = std::max(info.width, frame.left + frame.width);
    info.height = std::max(info.height, frame.top + frame.height);
    if (over_limits(info))
        return too_large_result(info);
    const ColorMapObject *map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    if (map == nullptr)
        return decode_result(DecodeStatus::damaged, info, "no colour map");
    if (info.width == 0 || info.height == 0)
        return decode_result(DecodeStatus::damaged, info, "no pixels");

    const std::vector<Rgba> colours = choose_colours(*map, transparent_index, frame, info);
    (void)ask_reduction(reader, info);
    begin_rows(reader, info.width, info.height);
    if (!hand_rows(gif, frame, colours, info, reader, detail))
        return decode_result(DecodeStatus::damaged, info, detail);
    return decode_result(DecodeStatus::decoded, info, "");
}
