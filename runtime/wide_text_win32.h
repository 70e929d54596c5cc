#ifndef QUORVANE_RUNTIME_WIDE_TEXT_WIN32_H_
#define QUORVANE_RUNTIME_WIDE_TEXT_WIN32_H_

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

/// `text` in UTF-16, as the W functions of Windows take it; nothing when
/// `text` is not valid UTF-8, so a path never silently names another file.
std::optional<std::wstring> WideText(std::string_view text);

/// `text` in UTF-16 for showing it: bytes that are not UTF-8 become U+FFFD
/// rather than losing the line.
std::wstring DisplayText(std::string_view text);

/// `text` in UTF-8. A lone surrogate, which Windows allows in file names,
/// becomes U+FFFD.
std::string Utf8Text(std::wstring_view text);

}  // namespace quorvane

#endif  // QUORVANE_RUNTIME_WIDE_TEXT_WIN32_H_
