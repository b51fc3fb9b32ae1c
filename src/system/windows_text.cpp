// MultiByteToWideChar and WideCharToMultiByte, with no flags, which is all
// that Windows 95 takes.
#include "system/windows_text.h"

#include <windows.h>

std::wstring wide_from_code_page(std::string_view text, unsigned code_page)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (length > 0)
        (void)MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::optional<std::string> code_page_from_wide(std::wstring_view text, unsigned code_page)
{
    if (text.empty())
        return std::string();
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    (void)WideCharToMultiByte(code_page, 0, text.data(), size, narrow.data(), length, nullptr,
                              nullptr);
    // A character with no place in the code page comes back as another
    // (a question mark, or its nearest look-alike), so the way back shows it.
    if (wide_from_code_page(narrow, code_page) != text)
        return std::nullopt;
    return narrow;
}
