// Where a picture says what colours it is in: a PNG's iCCP, sRGB, gAMA and
// cHRM chunks, read here from the file's bytes (libpng is told to skip
// them), and a JPEG's ICC profile, split over APP2 markers.
#include "decode/colour_profile.h"

// next_in taken as const.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <utility>

namespace
{

// These eight bytes open every PNG, and the first chunk starts right after them.
constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";

// The views point into the file's own bytes. Data excludes the chunk's length, type and CRC.
struct Chunk {
    std::string_view type;
    std::string_view data;
    bool intact = false; // its CRC matches
};

// The caller must make sure four bytes exist at offset; nothing is checked here.
std::uint32_t big_endian(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The PNG CRC covers the type and the data but not the length, computed here with zlib's crc32
// starting from 0.
bool crc_matches(std::string_view type_and_data, std::uint32_t stored)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): zlib reads raw bytes.
    const auto *bytes = reinterpret_cast<const Bytef *>(type_and_data.data());
    return crc32(0, bytes, static_cast<uInt>(type_and_data.size())) == stored;
}

bool is_colour_chunk(std::string_view type)
{
    return type == "iCCP" || type == "sRGB" || type == "gAMA" || type == "cHRM";
}

// The first chunk of each colour type before the first IDAT, as far as the
// chunks are whole (libpng reports a file cut short in them itself). No
// other is kept, so that a file of many small chunks costs no more than
// its own size.
std::vector<Chunk> chunks_before_pixels(std::string_view png)
{
    // Each chunk is 4 bytes of length, 4 of type, length bytes of data and 4 of CRC, hence the 12
    // in the checks below.
    std::vector<Chunk> chunks;
    std::size_t at = png_signature.size();
    while (png.size() - at >= 12) {
        const std::uint32_t length = big_endian(png, at);
        // Written as a subtraction from the bytes that remain, so that a huge stored length cannot
        // overflow the sum. A chunk that runs past the end stops the scan.
        if (length > png.size() - at - 12)
            break;
        const std::string_view type_and_data = png.substr(at + 4, 4 + std::size_t{length});
        const std::string_view type = type_and_data.substr(0, 4);
        // Colour chunks must come before the pixel data, so the scan ends at the first IDAT, or at
        // IEND in a file without one.
        if (type == "IDAT" || type == "IEND")
            break;
        // Only the first chunk of each type is kept, so there are at most four entries, and the
        // look-up over them stays short.
        const bool seen = std::any_of(chunks.begin(), chunks.end(),
                                      [type](const Chunk &chunk) { return chunk.type == type; });
        if (is_colour_chunk(type) && !seen) {
            // The CRC follows the data at at + 8 + length. A mismatch is recorded rather than
            // skipped, so that a damaged chunk is reported instead of silently passing over to a
            // lower-precedence one.
            const bool intact = crc_matches(type_and_data, big_endian(png, at + 8 + length));
            chunks.push_back({type, type_and_data.substr(4), intact});
        }
        // Computed in size_t so that adding 12 to a 32-bit length cannot wrap there.
        at += 12 + std::size_t{length};
    }
    return chunks;
}

// Returns null when no chunk of that type was kept.
const Chunk *first_of(const std::vector<Chunk> &chunks, std::string_view type)
{
    const auto found = std::find_if(chunks.begin(), chunks.end(),
                                    [type](const Chunk &chunk) { return chunk.type == type; });
    return found == chunks.end() ? nullptr : &*found;
}

enum class Inflated { whole, damaged, too_large };

// zlib data into profile, stopping at largest_profile_bytes.
Inflated inflate_profile(std::string_view compressed, std::string &profile)
{
    // Zeroing the stream leaves zalloc, zfree and opaque null, which tells zlib to use its default
    // allocator.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Inflated::damaged;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): zlib reads raw bytes.
    stream.next_in = reinterpret_cast<const Bytef *>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    // Output comes in 64 KiB pieces, so the profile grows only as far as the data really inflates.
    std::string piece(std::size_t{64} << 10, '\0');
    int status = Z_OK;
    // The size test allows at most one piece past the limit before stopping. Data that is cut
    // short ends the loop with Z_BUF_ERROR once the input is used up, which is then reported as
    // damaged.
    while (status == Z_OK && profile.size() <= largest_profile_bytes) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): as above.
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        profile.append(piece.data(), piece.size() - stream.avail_out);
    }
    (void)inflateEnd(&stream);
    // Size is tested before status, so data that both ends and runs past the limit counts as too
    // large.
    if (profile.size() > largest_profile_bytes)
        return Inflated::too_large;
    return status == Z_STREAM_END ? Inflated::whole : Inflated::damaged;
}

// iCCP: a name of 1 to 79 bytes, a 0, compression method 0, zlib data.
ProfileChoice iccp_choice(const Chunk &chunk, ProfileInput input)
{
    // With no 0 byte, find gives npos, which is greater than 79 and so is refused. A 0 byte at
    // position 0 is an empty name. The method byte must exist and be 0.
    const std::size_t name_end = chunk.data.find('\0');
    if (!chunk.intact || name_end == 0 || name_end > 79 || name_end + 2 > chunk.data.size() ||
        chunk.data[name_end + 1] != '\0')
        return unusable_profile(damaged_profile);
    std::string profile;
    // The zlib data begins after the name's 0 byte and the method byte.
    switch (inflate_profile(chunk.data.substr(name_end + 2), profile)) {
    case Inflated::too_large:
        return unusable_profile(too_large_profile);
    case Inflated::damaged:
        return unusable_profile(damaged_profile);
    case Inflated::whole:
        break;
    }
    return icc_profile_choice(profile, input);
}

ProfileChoice chunks_choice(const Chunk *gamma, const Chunk *chromaticities, ProfileInput input)
{
    // gAMA must hold exactly one 4-byte value and cHRM exactly eight, which is 32 bytes.
    if ((gamma != nullptr && (!gamma->intact || gamma->data.size() != 4)) ||
        (chromaticities != nullptr &&
         (!chromaticities->intact || chromaticities->data.size() != 32)))
        return unusable_profile(damaged_profile);
    PngColourChunks chunks;
    if (gamma != nullptr)
        chunks.gamma = big_endian(gamma->data, 0);
    if (chromaticities != nullptr) {
        std::array<std::uint32_t, 8> values{};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = big_endian(chromaticities->data, 4 * i);
        chunks.chromaticities = values;
    }
    return png_chunks_choice(chunks, input);
}

// The length is given explicitly because building a view from the literal alone would stop at the
// first 0 byte; the 0 after the name is part of what is matched.
constexpr std::string_view icc_marker_name{"ICC_PROFILE\0", 12};

} // namespace

ProfileChoice png_profile_choice(std::string_view png, ProfileInput input)
{
    // Bytes that are not a PNG give the default choice, just as a PNG with no colour chunks does.
    if (png.substr(0, png_signature.size()) != png_signature)
        return {};
    const std::vector<Chunk> chunks = chunks_before_pixels(png);
    // Precedence is iCCP, then sRGB, then gAMA and cHRM, whatever their order in the file.
    if (const Chunk *icc = first_of(chunks, "iCCP"))
        return iccp_choice(*icc, input);
    if (const Chunk *srgb = first_of(chunks, "sRGB")) {
        // An sRGB chunk holds exactly one byte, its rendering intent. Only its size and CRC are
        // checked.
        if (!srgb->intact || srgb->data.size() != 1)
            return unusable_profile(damaged_profile);
        ProfileChoice choice;
        choice.note = {ProfileOutcome::already_srgb, "PNG sRGB chunk", ""};
        return choice;
    }
    const Chunk *gamma = first_of(chunks, "gAMA");
    const Chunk *chromaticities = first_of(chunks, "cHRM");
    // A PNG with none of the colour chunks gives the default choice.
    if (gamma == nullptr && chromaticities == nullptr)
        return {};
    return chunks_choice(gamma, chromaticities, input);
}

ProfileChoice jpeg_profile_choice(const std::vector<std::string_view> &markers, ProfileInput input)
{
    // After the name, each piece's number, from 1, and how many there are.
    constexpr std::size_t number_at = icc_marker_name.size();
    constexpr std::size_t count_at = number_at + 1;
    std::vector<std::string_view> pieces;
    std::size_t count = 0;
    std::size_t total = 0;
    for (const std::string_view marker : markers) {
        if (marker.substr(0, icc_marker_name.size()) != icc_marker_name)
            continue;
        // Needs at least the number and count bytes. A marker holding nothing after them yields an
        // empty piece, which is later refused as missing.
        if (marker.size() <= count_at)
            return unusable_profile(damaged_profile);
        const auto number = static_cast<unsigned char>(marker[number_at]);
        const auto of = static_cast<unsigned char>(marker[count_at]);
        // The first ICC marker fixes the count. A count of 0 sizes pieces to nothing, so the
        // number check below refuses it, because every number is either 0 or greater than 0.
        if (pieces.empty()) {
            count = of;
            pieces.resize(count);
        }
        // Refuses a count that differs from the first marker's, a number of 0 or above the count,
        // and a second piece with the same number.
        if (of != count || number == 0 || number > count || !pieces[number - 1U].empty())
            return unusable_profile(damaged_profile);
        pieces[number - 1U] = marker.substr(count_at + 1);
        total += pieces[number - 1U].size();
    }
    // Reached with both zero only when no marker carried the ICC name, since any marker that did
    // either filled pieces or returned earlier.
    if (count == 0 && pieces.empty())
        return {};
    // Any number never seen leaves its slot empty. With a count of 3 and pieces 1 and 3 present,
    // slot 2 is empty and the profile is refused.
    if (std::any_of(pieces.begin(), pieces.end(),
                    [](std::string_view piece) { return piece.empty(); }))
        return unusable_profile(damaged_profile);
    // The total is checked before anything is joined, so an oversized profile is never allocated.
    if (total > largest_profile_bytes)
        return unusable_profile(too_large_profile);
    std::string profile;
    profile.reserve(total);
    // Pieces are joined in the order of their numbers, not the order of the markers in the file.
    for (const std::string_view piece : pieces)
        profile += piece;
    return icc_profile_choice(profile, input);
}

// The outcome is recorded in info whether or not a conversion results. A palette is converted
// here, once, in place; the PNG decoder applies the returned conversion only to RGBA rows, never
// to indices.
std::shared_ptr<ColourConversion> png_colours(std::string_view png, bool grey, PictureInfo &info)
{
    // Grey input is chosen for PNG colour types without the colour bit.
    ProfileChoice choice = png_profile_choice(png, grey ? ProfileInput::grey : ProfileInput::rgb);
    info.colour_profile = choice.note;
    if (choice.conversion && !info.palette.empty())
        convert_palette(*choice.conversion, info.palette);
    return choice.conversion;
}
