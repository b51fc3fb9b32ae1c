// Windows hands the programs their arguments in UTF-16 and takes file
// names in UTF-16; the programs themselves work in UTF-8. These convert
// between the two.
#ifndef HUESPIN_SYSTEM_WIDE_TEXT_H
#define HUESPIN_SYSTEM_WIDE_TEXT_H

#include <string>
#include <string_view>
#include <vector>

// Windows allows unpaired surrogates in names. Each is carried through as
// the three bytes UTF-8 would give its code point (the form called WTF-8),
// so that every argument survives the round trip and a path converted both
// ways still names the same file.
std::string utf8_from_wide(std::wstring_view wide);
std::wstring wide_from_utf8(std::string_view utf8);

// The arguments of a Windows command line, split as Microsoft documents
// for its C runtime: the program's name first, taken up to the first
// blank or, when it begins with a double quote, up to the next one; then
// arguments separated by blanks and tabs, in which double quotes group
// blanks, 2n backslashes before a double quote give n backslashes and the
// quote groups, 2n + 1 give n and a literal quote, two double quotes
// within a group give one literal quote, and any other backslash is
// itself.
std::vector<std::wstring> split_command_line(std::wstring_view line);

// Arguments in UTF-16 as arguments in UTF-8, with an argv of pointers
// into them, ended by a null pointer as a C argv is, for the programs' own
// entry routines.
struct Utf8CommandLine {
    std::vector<std::string> arguments;
    std::vector<char *> argv;
};
Utf8CommandLine utf8_command_line(const std::vector<std::wstring> &arguments);

#endif
