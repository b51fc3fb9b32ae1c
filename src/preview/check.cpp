// The check of a startup picture and its GIF, one call each, for every
// program and the page.
#include "preview/check.h"

#include "preview/animation.h"
#include "preview/report.h"

namespace
{

// Adds the lines of more after those already in lines and keeps their order, so start lines follow
// the picture lines in head.
void append(ReportLines &lines, const ReportLines &more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

} // namespace

// A picture is shown exactly when reading it found no problem. Head always begins with the picture
// lines. The tail holds warnings for a shown picture and problems for one that is not, so a report
// never carries both.
StartupCheck check_startup_picture(std::string_view name, std::string_view bytes,
                                   std::optional<std::uint8_t> colour)
{
    StartupCheck check;
    check.bitmap = read_startup_bitmap(bytes);
    check.shown = check.bitmap.problems.empty();
    check.head = picture_lines(std::string(name), check.bitmap);
    // The given colour wins; otherwise byte 50 is used when the information header was read, and
    // no start is set when it was not.
    check.start = start_colour(colour, check.bitmap);
    // Without a start colour there is nothing to say about cycling, so head stays the picture
    // lines alone.
    if (check.start)
        append(check.head, start_lines(check.bitmap, *check.start, colour.has_value()));
    if (check.shown)
        check.tail = warning_lines(check.bitmap, *check.start);
    else
        check.tail = problem_lines(check.bitmap);
    return check;
}

// The name alone decides the screen. Any name that is not a still screen goes through
// check_startup_picture unchanged, so colour matters only there.
StartupCheck check_picture(std::string_view name, std::string_view bytes,
                           std::optional<std::uint8_t> colour)
{
    const PictureScreen screen = picture_screen(name);
    if (!is_still_screen(screen))
        return check_startup_picture(name, bytes, colour);
    StartupCheck check;
    check.screen = screen;
    check.bitmap = read_startup_bitmap(bytes);
    check.shown = check.bitmap.problems.empty();
    check.head = picture_lines(std::string(name), check.bitmap);
    check.head.push_back(still_screen_line(screen));
    // A start of 0 is the value that stands still, and it lets write_startup_gif accept the
    // picture. It is set only when the header was read, matching when a startup picture gets a
    // start.
    if (has_info_header(check.bitmap))
        check.start = 0;
    // A still picture gets no warning lines, only its problems when it is not shown.
    if (!check.shown)
        check.tail = problem_lines(check.bitmap);
    return check;
}

GifWritten write_startup_gif(const StartupCheck &check, unsigned delay, const ByteSink &sink)
{
    // Both refusals return before anything reaches sink, with a size of 0.
    if (!check.shown || !check.start)
        return {0, "Windows 95 does not show the picture"};
    if (delay > largest_gif_delay)
        return {0, "the delay is over " + std::to_string(largest_gif_delay)};
    // The animation is built once from the palette, pixels and start. write_gif then makes each
    // frame from it as it goes.
    return write_gif(prepare_animation(check.bitmap.palette, check.bitmap.pixels, *check.start),
                     delay, sink);
}

StartupGif startup_gif(const StartupCheck &check, unsigned delay)
{
    StartupGif gif;
    const GifWritten written = write_startup_gif(check, delay, [&gif](std::string_view bytes) {
        gif.bytes.append(bytes);
        return true;
    });
    gif.error = written.error;
    // A failure partway can leave some bytes already appended. Clearing them means bytes are
    // non-empty only when error is empty.
    if (!gif.error.empty())
        gif.bytes.clear();
    return gif;
}
