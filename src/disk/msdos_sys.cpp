// Reading MSDOS.SYS's settings, as Windows reads an .ini file: sections
// and keys in any case, blanks around them ignored.
#include "disk/msdos_sys.h"

namespace
{

// Strips blanks and carriage returns from both ends, so " Logo = 0\r" from a CRLF file gives "Logo
// = 0"; an all-blank line gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Compares ASCII letters without regard to case; strings of different lengths never match.
bool same_words(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> logo_setting(std::string_view text)
{
    // Becomes true only at an [Options] header and false again at any other bracketed line, so
    // Logo= in other sections is ignored.
    bool in_options = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may have no newline; taking it empties the text and ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.front() == '[') {
            in_options = same_words(line, "[Options]");
            continue;
        }
        const std::size_t equals = line.find('=');
        // The first Logo key in [Options] wins, so "logo = 0" gives "0"; lines without '=' are
        // skipped.
        if (in_options && equals != std::string_view::npos &&
            same_words(trimmed(line.substr(0, equals)), "Logo"))
            return std::string(trimmed(line.substr(equals + 1)));
    }
    return std::nullopt;
}
