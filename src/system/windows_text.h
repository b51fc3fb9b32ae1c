// Text in the code pages of Windows, for Windows 95, 98 and ME, which
// pass arguments and take file names in the ANSI code page and show
// console text in the console's.
#ifndef HUESPIN_SYSTEM_WINDOWS_TEXT_H
#define HUESPIN_SYSTEM_WINDOWS_TEXT_H

#include <optional>
#include <string>
#include <string_view>

std::wstring wide_from_code_page(std::string_view text, unsigned code_page);

// text in code_page; nothing when some character of it has no place there,
// so that a name is never turned into another name by a look-alike.
std::optional<std::string> code_page_from_wide(std::wstring_view text, unsigned code_page);

#endif
