// 8.3 names and DOS paths.
#include "disk/fat_names.h"
#include "text/wording.h"

#include <algorithm>
#include <array>

namespace
{

constexpr std::size_t base_length = 8;
constexpr std::size_t extension_length = 3;

bool allowed_in_short_name(char c)
{
    // Letters are tested after upper-casing, so lower case is accepted; a space, a dot and any
    // byte not listed are refused.
    constexpr std::string_view punctuation = "!#$%&'()-@^_`{}~";
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           punctuation.find(c) != std::string_view::npos;
}

char upper(char c)
{
    // Only ASCII a to z change; other bytes pass as they are.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Appends part, upper-cased and padded with spaces to length, as an entry holds it: "logo" becomes
// LOGO and four spaces. It may stop with name half written, and short_name then discards name.
bool put_part(std::string_view part, std::size_t length, std::string &name)
{
    if (part.size() > length)
        return false;
    for (const char c : part) {
        if (!allowed_in_short_name(upper(c)))
            return false;
        name += upper(c);
    }
    name.append(length - part.size(), ' ');
    return true;
}

std::vector<std::string_view> split(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Both separators split, and empty parts are kept. "\WINDOWS\LOGOW.SYS" gives an empty part,
    // then WINDOWS and LOGOW.SYS, and a trailing separator gives an empty last part.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// DOS opens these names as devices, whatever their extension.
bool is_device_name(std::string_view entry_name)
{
    constexpr std::array<std::string_view, 12> devices{
        "CON     ", "AUX     ", "NUL     ", "PRN     ", "COM1    ", "COM2    ",
        "COM3    ", "COM4    ", "LPT1    ", "LPT2    ", "LPT3    ", "CLOCK$  "};
    // Only the eight base bytes are compared, so NUL.TXT matches "NUL     ".
    return std::find(devices.begin(), devices.end(), entry_name.substr(0, base_length)) !=
           devices.end();
}

} // namespace

std::string short_name(std::string_view name)
{
    // Only the first dot splits, so "A.B.C" leaves "B.C" as the extension, whose dot put_part
    // refuses. A name with no dot gets three spaces for its extension.
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    std::string entry;
    if (base.empty() || !put_part(base, base_length, entry) ||
        !put_part(extension, extension_length, entry))
        return "";
    return entry;
}

bool same_short_name(std::string_view entry_name, std::string_view name)
{
    return entry_name.size() == name.size() &&
           std::equal(entry_name.begin(), entry_name.end(), name.begin(),
                      [](char a, char b) { return upper(a) == b; });
}

std::string shown_short_name(std::string_view entry_name)
{
    std::string shown(entry_name.substr(0, base_length));
    // When the base is all spaces, find_last_not_of gives npos and npos + 1 is 0, so everything is
    // erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    std::string extension(entry_name.substr(base_length, extension_length));
    extension.erase(extension.find_last_not_of(' ') + 1);
    if (!extension.empty())
        shown += "." + extension;
    return shown;
}

DosPath parse_dos_path(std::string_view path)
{
    DosPath parsed;
    const std::string given(path);
    const bool has_drive =
        path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (has_drive) {
        parsed.drive = upper(path[0]);
        path.remove_prefix(2);
    }
    std::vector<std::string_view> parts = split(path);
    // bare is taken before the leading empty part is dropped. "\LOGOW.SYS" splits into two parts
    // and so stays in the root, as does "C:LOGOW.SYS", which has a drive.
    const bool bare = !has_drive && parts.size() == 1;
    // A leading separator only says the path starts at the root; empty parts elsewhere reach
    // short_name and are refused.
    if (!parts.empty() && parts.front().empty())
        parts.erase(parts.begin());
    for (const std::string_view part : parts) {
        const std::string name = short_name(part);
        if (name.empty()) {
            parsed.problem = "not a DOS path of 8.3 names: " + given;
            return parsed;
        }
        if (is_device_name(name)) {
            parsed.problem =
                shown_short_name(name) + " names a DOS device, not a file: " + shown_name(given);
            return parsed;
        }
        parsed.names.push_back(name);
    }
    if (parsed.names.empty())
        parsed.problem = "no file named";
    else if (bare && (parsed.names[0] == "LOGOW   SYS" || parsed.names[0] == "LOGOS   SYS"))
        parsed.names.insert(parsed.names.begin(), "WINDOWS    ");
    return parsed;
}

std::string shown_path(std::string_view drive, const std::vector<std::string> &names)
{
    std::string shown(drive);
    for (const std::string &name : names)
        shown += "\\" + shown_short_name(name);
    // Names read from the image reach the terminal: none may speak to it.
    return shown_name(shown);
}
