#include "download_policy.hpp"

namespace shell::detail {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_attachment(std::string_view content_disposition) {
  std::string_view type = content_disposition.substr(0, content_disposition.find(';'));
  while (!type.empty() && is_space(type.front())) type.remove_prefix(1);
  while (!type.empty() && is_space(type.back())) type.remove_suffix(1);
  constexpr std::string_view kAttachment = "attachment";
  if (type.size() != kAttachment.size()) return false;
  for (std::size_t i = 0; i < type.size(); ++i)
    if (lower(type[i]) != kAttachment[i]) return false;
  return true;
}

ResponseAction response_action(bool main_frame, bool can_show, std::string_view content_disposition) {
  const bool saved = !can_show || is_attachment(content_disposition);
  if (!saved) return ResponseAction::Show;
  return main_frame ? ResponseAction::Save : ResponseAction::Refuse;
}

}  // namespace shell::detail
