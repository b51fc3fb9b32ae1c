// UTF-16 to UTF-8 and back, exact for every sequence of UTF-16 code units.
#include "system/wide_text.h"

#include <array>

namespace
{

constexpr char32_t replacement_character = 0xfffd;

bool is_high_surrogate(char32_t unit)
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool is_low_surrogate(char32_t unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

void append_utf8(std::string &out, char32_t code_point)
{
    const auto byte = [&out](char32_t value) { out += static_cast<char>(value); };
    if (code_point < 0x80) {
        byte(code_point);
    } else if (code_point < 0x800) {
        byte(0xc0 | (code_point >> 6));
        byte(0x80 | (code_point & 0x3f));
    } else if (code_point < 0x10000) {
        byte(0xe0 | (code_point >> 12));
        byte(0x80 | ((code_point >> 6) & 0x3f));
        byte(0x80 | (code_point & 0x3f));
    } else {
        byte(0xf0 | (code_point >> 18));
        byte(0x80 | ((code_point >> 12) & 0x3f));
        byte(0x80 | ((code_point >> 6) & 0x3f));
        byte(0x80 | (code_point & 0x3f));
    }
}

void append_utf16(std::wstring &out, char32_t code_point)
{
    if (code_point < 0x10000) {
        out += static_cast<wchar_t>(code_point);
        return;
    }
    code_point -= 0x10000;
    out += static_cast<wchar_t>(0xd800 | (code_point >> 10));
    out += static_cast<wchar_t>(0xdc00 | (code_point & 0x3ff));
}

// Decodes one code point from the front of utf8 and removes its bytes.
// Bytes that do not form one (the programs make none, but the rule is
// total) give U+FFFD and are skipped one at a time, so different such
// bytes can give the same UTF-16.
char32_t take_code_point(std::string_view &utf8)
{
    const auto reject = [&utf8] {
        utf8.remove_prefix(1);
        return replacement_character;
    };
    const auto lead = static_cast<unsigned char>(utf8[0]);
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead < 0x80) {
        length = 1;
        code_point = lead;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code_point = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code_point = lead & 0x0fU;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code_point = lead & 0x07U;
    }
    if (length == 0 || length > utf8.size())
        return reject();
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xc0U) != 0x80)
            return reject();
        code_point = (code_point << 6) | (next & 0x3fU);
    }
    // The shortest form only, as UTF-8 has it: an overlong encoding is
    // not UTF-8, and goes the way of any other bytes that are not.
    static constexpr std::array<char32_t, 5> shortest{0, 0, 0x80, 0x800, 0x10000};
    if (code_point < shortest.at(length) || code_point > 0x10ffff)
        return reject();
    utf8.remove_prefix(length);
    return code_point;
}

} // namespace

std::string utf8_from_wide(std::wstring_view wide)
{
    std::string utf8;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto unit = static_cast<char32_t>(wide[i]);
        if (is_high_surrogate(unit) && i + 1 < wide.size() &&
            is_low_surrogate(static_cast<char32_t>(wide[i + 1]))) {
            const auto low = static_cast<char32_t>(wide[++i]);
            append_utf8(utf8, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
        } else {
            append_utf8(utf8, unit);
        }
    }
    return utf8;
}

std::wstring wide_from_utf8(std::string_view utf8)
{
    std::wstring wide;
    while (!utf8.empty())
        append_utf16(wide, take_code_point(utf8));
    return wide;
}

namespace
{

bool is_blank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// The program's name: no backslash is special in it, and a double quote
// only begins or ends a quoted part.
std::wstring take_program_name(std::wstring_view &line)
{
    std::wstring name;
    bool quoted = false;
    std::size_t i = 0;
    for (; i < line.size() && (quoted || !is_blank(line[i])); ++i) {
        if (line[i] == L'"')
            quoted = !quoted;
        else
            name += line[i];
    }
    line.remove_prefix(i);
    return name;
}

// One argument after the name, its backslashes and quotes as documented.
std::wstring take_argument(std::wstring_view &line)
{
    std::wstring argument;
    bool quoted = false;
    std::size_t i = 0;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
        std::size_t backslashes = 0;
        while (i < line.size() && line[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == line.size() || line[i] != L'"') {
            argument.append(backslashes, L'\\');
            if (backslashes == 0)
                argument += line[i++];
            continue;
        }
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
            argument += L'"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
            argument += L'"';
            ++i;
        } else {
            quoted = !quoted;
        }
        ++i;
    }
    line.remove_prefix(i);
    return argument;
}

void skip_blanks(std::wstring_view &line)
{
    while (!line.empty() && is_blank(line.front()))
        line.remove_prefix(1);
}

} // namespace

std::vector<std::wstring> split_command_line(std::wstring_view line)
{
    std::vector<std::wstring> arguments{take_program_name(line)};
    for (skip_blanks(line); !line.empty(); skip_blanks(line))
        arguments.push_back(take_argument(line));
    return arguments;
}

Utf8CommandLine utf8_command_line(const std::vector<std::wstring> &arguments)
{
    Utf8CommandLine command_line;
    for (const auto &argument : arguments)
        command_line.arguments.push_back(utf8_from_wide(argument));
    // Pointers are taken once every argument is in place, as the vector
    // may move its strings while it grows.
    for (auto &argument : command_line.arguments)
        command_line.argv.push_back(argument.data());
    command_line.argv.push_back(nullptr);
    return command_line;
}
