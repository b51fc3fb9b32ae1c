// The converter's rules for its files, which its command line and the web
// page share: the name the startup picture takes unless it is named, and
// the largest file read as a picture.
#ifndef HUESPIN_CONVERT_FILE_RULES_H
#define HUESPIN_CONVERT_FILE_RULES_H

#include <cstddef>
#include <string>
#include <string_view>

// The name Windows 95 looks for, in the folder the program runs in.
constexpr std::string_view default_logo_name = "LOGO.SYS";

// No picture file worth converting comes near this; a larger one is not
// read.
constexpr std::size_t largest_input_file = std::size_t{1} << 30;

// largest_input_file in words: "1 GiB".
inline std::string largest_input_text()
{
    return std::to_string(largest_input_file >> 30) + " GiB";
}

// Why a file, named as shown, larger than largest_input_file is not read.
inline std::string too_large_to_read(const std::string &shown)
{
    return shown + " is larger than " + largest_input_text() + ", more than is read of a picture";
}

#endif
