#include "spelling_languages.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

namespace shell::detail {

namespace {

bool all_of(std::string_view text, bool (*test)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), test);
}
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct Tag {
  std::string language;   // "de"
  std::string territory;  // "AT", or ""
};

// A locale name, language[_territory][.codeset][@modifier] (a '-' taken for the '_'), as a tag;
// nothing for C, POSIX or anything else that names no language.
std::optional<Tag> tag_of(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  const auto split = name.find_first_of("_-");
  const std::string_view language = name.substr(0, split);
  const std::string_view territory = split == std::string_view::npos ? std::string_view() : name.substr(split + 1);
  if (language.size() < 2 || language.size() > 3 || !all_of(language, is_letter)) return std::nullopt;
  if (split != std::string_view::npos && !((territory.size() == 2 && all_of(territory, is_letter)) ||
                                           (territory.size() == 3 && all_of(territory, is_digit))))
    return std::nullopt;
  Tag tag;
  std::transform(language.begin(), language.end(), std::back_inserter(tag.language), lower);
  std::transform(territory.begin(), territory.end(), std::back_inserter(tag.territory), upper);
  return tag;
}

bool names_no_language(std::string_view locale) {
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  return base.empty() || base == "C" || base == "POSIX";
}

std::string_view language_of(std::string_view tag) { return tag.substr(0, tag.find('_')); }

}  // namespace

std::vector<std::string> locale_spelling_languages(const LocaleVariables& locale) {
  std::string_view current;
  for (const std::string* variable : {&locale.lc_all, &locale.lc_messages, &locale.lang}) {
    if (!variable->empty()) {
      current = *variable;
      break;
    }
  }
  if (names_no_language(current)) return {};

  std::vector<std::string_view> names;
  std::string_view list = locale.language;
  while (!list.empty()) {
    const auto colon = list.find(':');
    names.push_back(list.substr(0, colon));
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  names.push_back(current);

  std::vector<std::string> tags;
  auto add = [&](std::string tag) {
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
  };
  for (std::string_view name : names) {
    const auto tag = tag_of(name);
    if (!tag) continue;
    if (!tag->territory.empty()) add(tag->language + "_" + tag->territory);
    add(tag->language);
  }
  return tags;
}

std::vector<std::string> fallback_spelling_languages() { return {"en_US", "en_GB", "en"}; }

std::vector<std::string> one_dictionary_per_language(const std::vector<std::string>& taken) {
  std::vector<std::string> kept;
  for (const auto& tag : taken) {
    const bool known =
        std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return language_of(k) == language_of(tag); });
    if (!known) kept.push_back(tag);
  }
  return kept;
}

bool SpellingStart::user_input(bool editable) {
  acted_ = true;
  return start_if(editable);
}

bool SpellingStart::editing_changed(bool editable) { return start_if(acted_ && editable); }

bool SpellingStart::start_if(bool now) {
  if (started_ || !now) return false;
  started_ = true;
  return true;
}

}  // namespace shell::detail
