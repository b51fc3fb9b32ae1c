// JPEG through libjpeg-turbo: baseline and progressive, greyscale, colour
// and CMYK, all coming out as 8-bit RGBA, shrunk inside the DCT when the
// caller asks for a reduction. Only integer methods are used (the slow
// integer DCT and the library's integer colour conversion), so the same
// bytes give the same rows on every system. Colours come out in sRGB.
//
// libjpeg reports an error by calling error_exit, which must not return:
// here it makes a longjmp back to the small function that made the call.
// Those functions hold no object with a destructor, and the caller's
// functions run only between them.
#include "decode/decoders.h"
#include "decode/jpeg_markers.h"

#include <array>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first.

#include <jpeglib.h>
// After jpeglib.h, whose configuration decides which messages it lists.
#include <jerror.h>

namespace
{

// A progressive JPEG keeps the coefficients of the whole picture while its
// scans come in, 2 bytes a pixel for each full-resolution component, which
// a small file can claim. This bounds them: a picture needing more (three
// full-resolution components over about 85 megapixels, say) is refused as
// too large before libjpeg allocates it.
constexpr long most_memory = 512L << 20;

// A progressive picture is read once over for each scan; a valid one has a
// few dozen, while a file of thousands of tiny scans would take minutes.
constexpr int most_scans = 500;

// The decompressor and all that its error handling needs, plain data
// throughout, as libjpeg's longjmp passes over the calls that use it.
struct JpegSession {
    jpeg_decompress_struct decompress{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    std::array<char, JMSG_LENGTH_MAX> message{};
    int message_code = 0;
    bool created = false;
};

JpegSession &session_of(j_common_ptr common)
{
    return *static_cast<JpegSession *>(common->client_data);
}

[[noreturn]] void stop(j_common_ptr common)
{
    JpegSession &session = session_of(common);
    (*common->err->format_message)(common, session.message.data());
    session.message_code = common->err->msg_code;
    // libjpeg's errors must not return.
    // NOLINTNEXTLINE(cert-err52-cpp,cppcoreguidelines-pro-bounds-array-to-pointer-decay)
    std::longjmp(session.jump, 1);
}

// Warnings about the entropy-coded data mean pixels were lost or made up
// (libjpeg goes on, filling in grey): the file is damaged or cut short.
// The others (extra bytes between markers, an unknown JFIF version) leave
// the picture whole.
bool pixels_lost(int code)
{
    switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

void on_message(j_common_ptr common, int level)
{
    constexpr int warning = -1;
    if (level == warning && pixels_lost(common->err->msg_code))
        stop(common);
}

// Nothing is printed.
void on_output(j_common_ptr /*common*/) {}

void count_scans(j_common_ptr common)
{
    JpegSession &session = session_of(common);
    if (session.decompress.input_scan_number > most_scans) {
        (void)std::snprintf(session.message.data(), session.message.size(), "more than %d scans",
                            most_scans);
        session.message_code = JMSG_NOMESSAGE;
        // NOLINTNEXTLINE(cert-err52-cpp,cppcoreguidelines-pro-bounds-array-to-pointer-decay)
        std::longjmp(session.jump, 1); // as stop does
    }
}

// The steps that can fail, each returning false when libjpeg stopped.
// NOLINTBEGIN(cert-err52-cpp,cppcoreguidelines-pro-bounds-array-to-pointer-decay): the
// jump buffer is an array, and libjpeg's errors must not return.
bool create(JpegSession &session)
{
    session.decompress.err = jpeg_std_error(&session.errors);
    session.errors.error_exit = stop;
    session.errors.emit_message = on_message;
    session.errors.output_message = on_output;
    session.decompress.client_data = &session;
    if (setjmp(session.jump) != 0)
        return false;
    jpeg_create_decompress(&session.decompress);
    session.created = true;
    // Set after creating, which takes a limit from the environment.
    session.decompress.mem->max_memory_to_use = most_memory;
    session.progress.progress_monitor = count_scans;
    session.decompress.progress = &session.progress;
    return true;
}

bool read_header(JpegSession &session, const unsigned char *bytes, unsigned long size)
{
    if (setjmp(session.jump) != 0)
        return false;
    jpeg_mem_src(&session.decompress, bytes, size);
    keep_markers(session.decompress);
    (void)jpeg_read_header(&session.decompress, TRUE);
    return true;
}

bool start(JpegSession &session)
{
    if (setjmp(session.jump) != 0)
        return false;
    return jpeg_start_decompress(&session.decompress) == TRUE;
}

bool read_row(JpegSession &session, JSAMPROW row)
{
    if (setjmp(session.jump) != 0)
        return false;
    return jpeg_read_scanlines(&session.decompress, &row, 1) == 1;
}

// Reads on to the end, so that a file cut after its last row is found out.
bool finish(JpegSession &session)
{
    if (setjmp(session.jump) != 0)
        return false;
    return jpeg_finish_decompress(&session.decompress) == TRUE;
}
// NOLINTEND(cert-err52-cpp,cppcoreguidelines-pro-bounds-array-to-pointer-decay)

struct SessionCloser {
    JpegSession &session;

    SessionCloser(const SessionCloser &) = delete;
    SessionCloser &operator=(const SessionCloser &) = delete;
    SessionCloser(SessionCloser &&) = delete;
    SessionCloser &operator=(SessionCloser &&) = delete;
    ~SessionCloser()
    {
        if (session.created)
            jpeg_destroy_decompress(&session.decompress);
    }
};

bool is_cmyk(const jpeg_decompress_struct &decompress)
{
    return decompress.jpeg_color_space == JCS_CMYK || decompress.jpeg_color_space == JCS_YCCK;
}

// Asks for the reduction and the colours to come out as; libjpeg converts
// all but CMYK to RGBA itself.
void choose_output(jpeg_decompress_struct &decompress, int reduction)
{
    decompress.scale_num = 1;
    decompress.scale_denom = static_cast<unsigned>(reduction);
    decompress.dct_method = JDCT_ISLOW;
    decompress.out_color_space = is_cmyk(decompress) ? JCS_CMYK : JCS_EXT_RGBA;
}

std::uint8_t product(unsigned a, unsigned b)
{
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// CMYK as Adobe's programs store it, which nearly every CMYK JPEG is, the
// inks inverted: a channel holds the light let through, so each colour is
// the light its ink and the black let through together. No colour
// profile is applied.
void cmyk_to_rgba(const JSAMPLE *stored, std::size_t width, Rgba *pixels)
{
    for (std::size_t x = 0; x < width; ++x) {
        const JSAMPLE *cmyk = stored + 4 * x;
        pixels[x] = {product(cmyk[0], cmyk[3]), product(cmyk[1], cmyk[3]),
                     product(cmyk[2], cmyk[3]), 255};
    }
}

void copy_rgba(const JSAMPLE *stored, std::size_t width, Rgba *pixels)
{
    for (std::size_t x = 0; x < width; ++x)
        pixels[x] = {stored[4 * x], stored[4 * x + 1], stored[4 * x + 2], stored[4 * x + 3]};
}

bool read_rows(JpegSession &session, const RowReader &reader, ColourConversion *colours)
{
    const jpeg_decompress_struct &decompress = session.decompress;
    const std::size_t width = decompress.output_width;
    std::vector<JSAMPLE> stored(width * 4);
    std::vector<Rgba> pixels(width);
    const bool cmyk = decompress.out_color_space == JCS_CMYK;
    while (decompress.output_scanline < decompress.output_height) {
        const auto y = static_cast<int>(decompress.output_scanline);
        if (!read_row(session, stored.data()))
            return false;
        if (cmyk && colours != nullptr)
            convert_cmyk(*colours, stored.data(), width, pixels.data());
        else if (cmyk)
            cmyk_to_rgba(stored.data(), width, pixels.data());
        else
            copy_rgba(stored.data(), width, pixels.data());
        if (!cmyk && colours != nullptr)
            convert_pixels(*colours, pixels.data(), width);
        hand_row(reader, y, pixels.data(), nullptr);
    }
    return true;
}

DecodeResult failure(const JpegSession &session, const PictureInfo &info)
{
    // libjpeg refuses a side over 65500 pixels itself; memory beyond
    // most_memory is refused as it is asked for.
    PictureInfo known = info;
    known.width = static_cast<int>(session.decompress.image_width);
    known.height = static_cast<int>(session.decompress.image_height);
    const int code = session.message_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
        return decode_result(DecodeStatus::too_large, known, "needs more memory than is allowed");
    const auto status =
        code == JERR_IMAGE_TOO_BIG ? DecodeStatus::too_large : DecodeStatus::damaged;
    return decode_result(status, known, session.message.data());
}

} // namespace

DecodeResult decode_jpeg(std::string_view bytes, const RowReader &reader)
{
    PictureInfo info;
    info.format = PictureFormat::jpeg;
    if (bytes.size() != static_cast<unsigned long>(bytes.size()))
        return decode_result(DecodeStatus::too_large, info, "a file too large to read");
    JpegSession session;
    const SessionCloser closer{session};
    if (!create(session))
        return failure(session, info);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libjpeg reads raw bytes.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    if (!read_header(session, data, static_cast<unsigned long>(bytes.size())))
        return failure(session, info);
    info.width = static_cast<int>(session.decompress.image_width);
    info.height = static_cast<int>(session.decompress.image_height);
    info.orientation = jpeg_orientation_of(session.decompress);
    if (over_limits(info))
        return too_large_result(info);

    const ProfileChoice colours = jpeg_profile_of(session.decompress, is_cmyk(session.decompress));
    info.colour_profile = colours.note;
    choose_output(session.decompress, ask_reduction(reader, info));
    if (!start(session))
        return failure(session, info);
    begin_rows(reader, static_cast<int>(session.decompress.output_width),
               static_cast<int>(session.decompress.output_height));
    if (!read_rows(session, reader, colours.conversion.get()) || !finish(session))
        return failure(session, info);
    return decode_result(DecodeStatus::decoded, info, "");
}
