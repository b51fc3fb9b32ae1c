// A JPEG's ICC profile, from the markers libjpeg kept.
#include "decode/jpeg_profile.h"

void keep_profile_markers(jpeg_decompress_struct &decompress)
{
    constexpr unsigned int longest_marker = 0xffff;
    // APP2 is JPEG_APP0 + 2. A marker's 16-bit length field caps it at 0xffff, so each APP2 marker
    // is kept whole.
    jpeg_save_markers(&decompress, JPEG_APP0 + 2, longest_marker);
}

ProfileChoice jpeg_profile_of(const jpeg_decompress_struct &decompress, bool cmyk)
{
    // The APP2 markers are gathered in file order as views into libjpeg's saved data;
    // jpeg_profile_choice restores the pieces' order from their own numbers.
    std::vector<std::string_view> markers;
    for (jpeg_saved_marker_ptr marker = decompress.marker_list; marker != nullptr;
         marker = marker->next)
        if (marker->marker == JPEG_APP0 + 2)
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): raw bytes.
            markers.emplace_back(reinterpret_cast<const char *>(marker->data), marker->data_length);
    // cmyk takes precedence over a grayscale colour space; every other case counts as RGB.
    ProfileInput input = ProfileInput::rgb;
    if (cmyk)
        input = ProfileInput::cmyk;
    else if (decompress.jpeg_color_space == JCS_GRAYSCALE)
        input = ProfileInput::grey;
    return jpeg_profile_choice(markers, input);
}
