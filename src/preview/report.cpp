// The report's lines, worded as huespin-preview has always worded them.
#include "preview/report.h"

#include "picture/palette_cycle.h"
#include "picture/startup_screen.h"
#include "text/wording.h"

#include <algorithm>

namespace
{

// Names the bitmap header's compression codes 0 to 5; any other value is shown as its number, so 7
// gives "type 7".
std::string compression_name(std::uint32_t compression)
{
    switch (compression) {
    case 0:
        return "none";
    case 1:
        return "RLE8";
    case 2:
        return "RLE4";
    case 3:
        return "bit fields";
    case 4:
        return "JPEG";
    case 5:
        return "PNG";
    default:
        return "type " + std::to_string(compression);
    }
}

std::string size_text(const BitmapHeader &header)
{
    const std::string text = dimensions(header.width, header.height) + " pixels";
    // A negative height marks rows stored top first, and the note is added only then.
    return header.height < 0 ? text + ", rows stored top first" : text;
}

// There are three cases in order: nothing cycles, a single entry cycles, or a range up to 255
// cycles. For example, start 200 with more than one animated entry gives "colours 200 to 255
// cycle".
std::string what_cycles(std::uint8_t start)
{
    if (!palette_cycles(start))
        return "no colour cycles, and Windows 95 shows the picture still";
    if (animated_entry_count(start) == 1)
        return "colour " + std::to_string(start) + " alone cycles";
    return "colours " + std::to_string(start) + " to 255 cycle";
}

std::string problem_text(BitmapProblem problem, const StartupBitmap &bitmap)
{
    // With no header read, a default header stands in, so every case can be worded without
    // touching an empty optional.
    const BitmapHeader header = bitmap.header.value_or(BitmapHeader{});
    switch (problem) {
    case BitmapProblem::too_large:
        // Shifting right by 20 gives the limit in whole MiB, rounded down.
        return "the file is larger than " + std::to_string(largest_picture_file >> 20) +
               " MiB, far larger than a startup picture, so Windows 95 will not load it";
    case BitmapProblem::not_a_bitmap:
        return "not a bitmap: the file does not begin with BM, so Windows 95 will not show it";
    case BitmapProblem::truncated_headers:
        return "the file ends within the bitmap's headers, at byte " +
               std::to_string(bitmap.file_size) + " of " + std::to_string(headers_size) +
               ", so Windows 95 will not show it";
    case BitmapProblem::unknown_header:
        return "the information header is " + std::to_string(header.header_size) +
               " bytes, not the " + std::to_string(info_header_size) +
               "-byte BITMAPINFOHEADER, so Windows 95 will not read it";
    case BitmapProblem::wrong_size:
        return "the picture is " + size_text(header) + ", not " +
               dimensions(startup_width, startup_height) +
               " stored bottom row first, so Windows 95 will not show it";
    case BitmapProblem::wrong_depth:
        return "the picture has " + std::to_string(header.bits_per_pixel) +
               " bits per pixel, not 8, so Windows 95 will not show it";
    case BitmapProblem::compressed:
        return "the picture is compressed (" + compression_name(header.compression) +
               "), and Windows 95 shows only uncompressed startup pictures";
    case BitmapProblem::short_palette:
        return "the palette has " + counted(declared_colours(header), "colour") + ", not " +
               std::to_string(palette_entries) +
               ", so Windows 95 will not show the picture as drawn";
    case BitmapProblem::oversized_palette:
        return "the header claims " + std::to_string(header.colours_used) +
               " palette colours, more than the " + std::to_string(palette_entries) +
               " an 8-bit picture can have, so Windows 95 will not read it";
    case BitmapProblem::truncated_palette:
        return "the file ends within the palette: it is truncated, and Windows 95 will not show "
               "it";
    case BitmapProblem::misplaced_pixels:
        return "the pixels are said to start at byte " + std::to_string(header.pixel_offset) +
               ", within the headers and palette, so Windows 95 will not show the picture as "
               "drawn";
    case BitmapProblem::truncated_pixels:
        return "the pixel data ends before the picture does (it is said to start at byte " +
               std::to_string(header.pixel_offset) + " of " + std::to_string(bitmap.file_size) +
               "): the file is truncated, and Windows 95 will not show it";
    }
    // Every case above returns, so this is reached only for a value outside the listed problems.
    return "unknown problem";
}

// Why nothing will move on the startup screen, if nothing will.
std::optional<std::string> why_nothing_moves(const StartupBitmap &bitmap, std::uint8_t start)
{
    // The reasons are tried in order and the first that holds is returned, so at most one warning
    // comes from here.
    const std::string range = std::to_string(start) + " to 255";
    if (!palette_cycles(start))
        return "start colour 0: Windows 95 shows the picture still; " +
               std::string(still_picture_advice);
    if (animated_entry_count(start) == 1)
        return std::string(only_last_entry_cycles);
    if (animated_pixel_count(bitmap.pixels, start) == 0)
        return "no pixel uses colours " + range + ", so nothing will move";
    // The single-entry case has already returned, so this compares at least two entries, from
    // start through the palette's end, against the one at start.
    const auto *const first = bitmap.palette.begin() + start;
    if (std::all_of(first, bitmap.palette.end(), [first](const Rgb &c) { return c == *first; }))
        return "colours " + range + " are all one colour, so nothing will move";
    return std::nullopt;
}

} // namespace

ReportLines picture_lines(const std::string &name, const StartupBitmap &bitmap)
{
    // A file larger than the limit is reported against the limit rather than with its exact size.
    const std::string size = bitmap.file_size > largest_picture_file
                                 ? "more than " + std::to_string(largest_picture_file)
                                 : std::to_string(bitmap.file_size);
    ReportLines lines{"picture: " + shown_name(name) + " (" + size + " bytes)"};
    // Without a readable information header, only the file line is given.
    if (!has_info_header(bitmap))
        return lines;
    const BitmapHeader &header = *bitmap.header;
    lines.push_back("size: " + size_text(header));
    lines.push_back("depth: " + std::to_string(header.bits_per_pixel) + " bits per pixel");
    lines.push_back("compression: " + compression_name(header.compression));
    lines.push_back("palette: " + counted(declared_colours(header), "colour"));
    return lines;
}

std::optional<std::uint8_t> start_colour(std::optional<std::uint8_t> given,
                                         const StartupBitmap &bitmap)
{
    if (given)
        return given;
    // Only the lowest byte of biClrImportant is the start. For example, 0x1234 gives 0x34, which
    // is 52.
    if (has_info_header(bitmap))
        return static_cast<std::uint8_t>(bitmap.header->colours_important & 0xffU);
    return std::nullopt;
}

ReportLines start_lines(const StartupBitmap &bitmap, std::uint8_t start, bool given)
{
    const std::string from =
        given ? std::string(given_start_source) : std::string("from the picture's byte 50");
    ReportLines lines{"start colour: " + std::to_string(start) + ", " + from + ": " +
                      what_cycles(start)};
    // The count of animated pixels appears only when pixels were read. It is given out of the
    // whole startup picture's pixel count.
    if (!bitmap.pixels.empty())
        lines.push_back(
            "animated pixels: " + std::to_string(animated_pixel_count(bitmap.pixels, start)) +
            " of " + std::to_string(startup_pixel_count));
    return lines;
}

ReportLines problem_lines(const StartupBitmap &bitmap)
{
    ReportLines lines;
    // There is one line per problem, in the order the reader recorded them.
    for (const BitmapProblem problem : bitmap.problems)
        lines.push_back("problem: " + problem_text(problem, bitmap));
    return lines;
}

// This dereferences the header, so it needs a picture that was read far enough to have one, as a
// shown picture is.
ReportLines warning_lines(const StartupBitmap &bitmap, std::uint8_t start)
{
    ReportLines lines;
    if (const auto why = why_nothing_moves(bitmap, start))
        lines.push_back("warning: " + *why);
    const std::uint32_t important = bitmap.header->colours_important;
    // Any bit above the lowest byte triggers the warning. For example, 256 warns, while its start
    // is its low byte, 0.
    if ((important >> 8) != 0)
        lines.push_back("warning: biClrImportant is " + std::to_string(important) +
                        ": its upper three bytes are not zero; huespin leaves them as they are "
                        "and writes the lowest, byte 50, alone");
    return lines;
}

std::string gif_line(const std::string &name, std::uint8_t start, std::uint64_t size)
{
    // The frame count comes from cycle_frames(start), the same count write_gif puts, and size is
    // the byte count the output received.
    return "gif: " + shown_name(name) + ", " + counted(cycle_frames(start), "frame") + " of " +
           dimensions(screen_width, screen_height) + ", " + std::to_string(size) + " bytes";
}
