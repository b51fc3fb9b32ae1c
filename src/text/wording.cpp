// Numbers in words, and names made safe to show.
#include "text/wording.h"

namespace
{

unsigned byte_at(std::string_view text, std::size_t index)
{
    return static_cast<unsigned char>(text[index]);
}

// The length of the UTF-8 character that text starts with, or 0 when it
// starts with no well-formed one (an overlong form, a surrogate, a value
// past U+10FFFF, a sequence cut short).
std::size_t character_length(std::string_view text)
{
    const unsigned lead = byte_at(text, 0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80; // the range of the second byte, which the lead narrows
    unsigned high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : low;
        high = lead == 0xed ? 0x9f : high;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : low;
        high = lead == 0xf4 ? 0x8f : high;
    } else {
        return 0;
    }
    if (text.size() < length || byte_at(text, 1) < low || byte_at(text, 1) > high)
        return 0;
    for (std::size_t index = 2; index < length; ++index)
        if (byte_at(text, index) < 0x80 || byte_at(text, index) > 0xbf)
            return 0;
    return length;
}

// C0 controls, DEL, and the C1 controls U+0080 to U+009F.
bool is_control(std::string_view character)
{
    const unsigned lead = byte_at(character, 0);
    if (character.size() == 1)
        return lead < 0x20 || lead == 0x7f;
    return lead == 0xc2 && byte_at(character, 1) < 0xa0;
}

void append_escaped(std::string &shown, unsigned byte)
{
    constexpr std::string_view digits = "0123456789abcdef";
    switch (byte) {
    case '\t':
        shown += "\\t";
        return;
    case '\n':
        shown += "\\n";
        return;
    case '\r':
        shown += "\\r";
        return;
    default:
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 0xfU];
    }
}

} // namespace

std::string counted(std::uint64_t count, const std::string &thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string dimensions(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string shown_name(std::string_view name)
{
    std::string shown;
    shown.reserve(name.size());
    while (!name.empty()) {
        const std::size_t length = character_length(name);
        const std::string_view character = name.substr(0, length == 0 ? 1 : length);
        if (length == 0 || is_control(character)) {
            for (const char byte : character)
                append_escaped(shown, static_cast<unsigned char>(byte));
        } else {
            shown += character;
        }
        name.remove_prefix(character.size());
    }
    return shown;
}
