#pragma once

// Part of the Windows platform layer: <windows.h> without its min and max
// macros, and the text conversions that Windows code shares (the tests too).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>
#include <string>

namespace windows_api {

std::wstring wide(const std::string& utf8);
std::string narrow(const wchar_t* text, std::size_t size);
// The system's own text for an error code, without its trailing full stop.
std::string error_text(DWORD code);

} // namespace windows_api
