// Text as Windows takes it (UTF-16) and as the kit keeps it (UTF-8), and the system's words for
// an error code.
#pragma once

#include <string>

// Malformed UTF-8 becomes U+FFFD, one for each bad sequence.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
// FormatMessage's one-line text for a GetLastError code, with the code itself.
std::string SystemMessage(unsigned long code);
