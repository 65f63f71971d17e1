#include "page_dialogs.hpp"

#include "shell/window.hpp"
#include "text/display_text.hpp"

namespace shell::detail {

namespace {

std::string printable(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c > ' ' && c < 0x7f) out += c;
  return out;
}

}  // namespace

std::string script_dialog_title(std::string_view frame_origin, std::string_view program_name) {
  const std::string origin = printable(frame_origin.substr(0, 300));
  const auto separator = origin.find("://");
  if (origin.empty() || origin == "null" || separator == std::string::npos || separator == 0 ||
      separator + 3 == origin.size())
    return "Page without an origin";
  const std::string scheme = origin.substr(0, separator);
  const std::string rest = origin.substr(separator + 3);
  if (scheme == kLocalScheme && rest == kLocalHost) return std::string(program_name);
  if (scheme == "https") return rest;
  return origin;
}

std::string script_dialog_text(std::string_view text) {
  std::string shown;
  while (true) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);  // CR LF: one break
    shown += text::isolated(text::one_line(line));
    if (end == std::string_view::npos) break;
    shown += '\n';
    text.remove_prefix(end + 1);
  }
  return shown;
}

std::string download_file_name(std::string_view suggested) {
  constexpr std::size_t kMostBytes = 200;
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::u32string name;
  for (char32_t c : text::code_points(suggested)) {
    if (text::is_invisible(c)) continue;
    if (text::is_white_space(c)) {
      if (!name.empty() && name.back() != U' ') name += U' ';
      continue;
    }
    name += c;
  }
  auto trim = [](std::string& bytes) {
    const auto first = bytes.find_first_not_of(". ");
    if (first == std::string::npos) return bytes.clear();
    bytes = bytes.substr(first, bytes.find_last_not_of(". ") - first + 1);
  };
  std::string bytes = text::utf8(name);
  trim(bytes);
  if (bytes.size() > kMostBytes) {
    std::size_t cut = kMostBytes;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.resize(cut);
    trim(bytes);
  }
  return bytes.empty() ? "download" : bytes;
}

}  // namespace shell::detail
