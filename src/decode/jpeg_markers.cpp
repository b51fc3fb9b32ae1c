// A JPEG's ICC profile and Exif orientation, from the markers libjpeg kept.
#include "decode/jpeg_markers.h"

#include "decode/exif.h"

namespace
{

// APP1 is the marker kind searched for Exif and APP2 the kind searched for ICC profile pieces;
// each saved marker is matched against these by its marker field.
constexpr int exif_marker = JPEG_APP0 + 1;
constexpr int icc_marker = JPEG_APP0 + 2;

// The kept markers of one kind, in the file's order.
std::vector<std::string_view> markers_of(const jpeg_decompress_struct &decompress, int kind)
{
    // The views point into the data libjpeg saved for each marker, so they stay valid only while
    // that saved data does.
    std::vector<std::string_view> markers;
    for (jpeg_saved_marker_ptr marker = decompress.marker_list; marker != nullptr;
         marker = marker->next)
        if (marker->marker == kind)
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): raw bytes.
            markers.emplace_back(reinterpret_cast<const char *>(marker->data), marker->data_length);
    return markers;
}

} // namespace

void keep_markers(jpeg_decompress_struct &decompress)
{
    // A marker's length field is 16 bits, so no marker can exceed this, and libjpeg keeps each
    // APP1 and APP2 marker whole instead of cutting it short.
    constexpr unsigned int longest_marker = 0xffff;
    jpeg_save_markers(&decompress, exif_marker, longest_marker);
    jpeg_save_markers(&decompress, icc_marker, longest_marker);
}

ProfileChoice jpeg_profile_of(const jpeg_decompress_struct &decompress, bool cmyk)
{
    // CMYK samples win over the stored colour space; only when cmyk is false does a grayscale JPEG
    // choose grey, and anything else is read as RGB.
    ProfileInput input = ProfileInput::rgb;
    if (cmyk)
        input = ProfileInput::cmyk;
    else if (decompress.jpeg_color_space == JCS_GRAYSCALE)
        input = ProfileInput::grey;
    return jpeg_profile_choice(markers_of(decompress, icc_marker), input);
}

Orientation jpeg_orientation_of(const jpeg_decompress_struct &decompress)
{
    // APP1 markers that do not begin with exif_header are skipped, so the first one that does
    // begin with it decides, and later ones are ignored.
    for (const std::string_view marker : markers_of(decompress, exif_marker))
        if (marker.substr(0, exif_header.size()) == exif_header)
            return exif_orientation(marker);
    // Reached when no APP1 marker begins with the Exif header, including when no APP1 was kept at
    // all.
    return Orientation::as_stored;
}
