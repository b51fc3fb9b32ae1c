// Pictures decoded from the bytes of a PNG, JPEG, GIF or BMP file, row by
// row, top row first, so that the caller can scale each row as it comes and
// never hold the whole picture. Every decoder takes its size from the
// header and refuses a picture over largest_picture_pixels, or wider or
// taller than largest_picture_side, before it allocates anything for it; damaged and truncated
// files end in a status, never a crash.
#ifndef HUESPIN_DECODE_DECODE_H
#define HUESPIN_DECODE_DECODE_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// 8 bits a channel, sRGB (converted from the picture's own colour profile,
// where it has one); alpha 255 is opaque.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    friend bool operator==(const Rgba &a, const Rgba &b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
    }
};

enum class PictureFormat { png, jpeg, gif, bmp };

// "PNG", "JPEG", "GIF" or "BMP".
std::string format_name(PictureFormat format);

// How the stored rows are turned to show the picture upright, in Exif's
// numbering, 1 to 8: 1 as stored, 2 mirrored left to right, 3
// turned 180 degrees, 4 flipped top to bottom, 5 to 8 with rows and
// columns exchanged.
enum class Orientation {
    as_stored = 1,
    mirrored,
    turned_180,
    flipped,
    transposed,
    turned_right,
    transversed,
    turned_left,
};

constexpr std::uint64_t largest_picture_pixels = 100'000'000;
// As JPEG and GIF store a side, so that no row costs more than a few
// hundred kilobytes, whatever the format.
constexpr std::uint64_t largest_picture_side = 65'535;

// Whether a picture of this size is over either limit; the sizes are
// 64-bit, so that their product cannot overflow.
bool too_large_to_decode(std::uint64_t width, std::uint64_t height);

// Whether the first bytes of a file, however few, may yet begin one of the
// four signatures; false once they cannot.
bool may_be_picture(std::string_view first_bytes);

// What became of the colour space a picture says it is in: an embedded ICC
// profile, or PNG's sRGB, gAMA and cHRM chunks.
enum class ProfileOutcome {
    none,         // it says nothing: taken as sRGB
    already_srgb, // it says sRGB, or the same within a level: taken as it is
    converted,    // its colours were converted to sRGB
    unusable,     // damaged or of no use: taken as sRGB
};

struct ProfileNote {
    ProfileOutcome outcome = ProfileOutcome::none;
    // The profile's own description (printable, of bounded length), or the
    // chunks that gave the colours; may be empty when unusable.
    std::string name;
    // When unusable, why, in a few words ("is damaged").
    std::string problem;
    // What the picture's black became when converted: its darkest colour
    // with no other colour in it (for CMYK, the black ink alone at full),
    // which a profile may show lighter than sRGB's black.
    Rgba black{0, 0, 0, 255};
};

struct PictureInfo {
    PictureFormat format = PictureFormat::png;
    int width = 0; // as stored
    int height = 0;
    // Whether the picture can hold pixels less than opaque (an alpha
    // channel, or a transparent colour or palette entry).
    bool has_alpha = false;
    // A BMP whose alpha mask gives every pixel an alpha of 0: taken, as
    // viewers take it, as a picture with no alpha, opaque.
    bool alpha_all_zero = false;
    // An indexed picture's colours (PNG with a palette, GIF, BMP of 1 to 8
    // bits), each with its alpha; empty for any other. A GIF whose frame
    // leaves pixels of the screen uncovered, with no transparent index to
    // give them, has one more entry, transparent, for them; where its map
    // already holds 256 colours, it comes as not indexed.
    std::vector<Rgba> palette;
    // From the picture's Exif data (JPEG and PNG); as_stored for any other.
    Orientation orientation = Orientation::as_stored;
    // The rows and the palette are handed over already in sRGB.
    ProfileNote colour_profile;
};

// What the decoder hands its caller.
struct RowReader {
    // Called once, when the stored size is known and checked: returns how
    // many times smaller (1, 2, 4 or 8) the picture may be delivered in
    // each direction. Only a JPEG is ever delivered smaller, its decoder
    // shrinking it at far less cost than decoding it whole.
    std::function<int(const PictureInfo &info)> reduction;
    // Called once, before the first row, with the size as delivered.
    std::function<void(int width, int height)> begin;
    // Called for each row, y from 0 (the top) to height - 1, with width
    // pixels, and for an indexed picture the same row as palette indices
    // (null for any other).
    std::function<void(int y, const Rgba *pixels, const std::uint8_t *indices)> row;
};

enum class DecodeStatus {
    decoded,
    unknown_format, // none of the four signatures
    damaged,        // the file is damaged, truncated, or of a kind not read (RLE, say)
    too_large,      // over largest_picture_pixels or largest_picture_side, by its
                    // header (or, for a JPEG, needing more memory to decode than
                    // is allowed)
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::decoded;
    PictureInfo info;   // format and stored size, as far as they were read
    std::string detail; // for damaged: what was wrong, in a few words
};

// Decodes bytes, a whole file, telling the format by its signature.
DecodeResult decode_picture(std::string_view bytes, const RowReader &reader);

#endif
