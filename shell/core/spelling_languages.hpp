#pragma once
// Which dictionaries spell checking uses: the languages the user's locale names, English when none
// of them has one. Platform-free, so that the rule is one for every platform layer that picks its
// checker's languages itself.

#include <string>
#include <vector>

namespace shell::detail {

// The locale's variables as the process has them ("" when unset).
struct LocaleVariables {
  std::string language;     // LANGUAGE, a ':'-separated list of preferred languages
  std::string lc_all;       // LC_ALL
  std::string lc_messages;  // LC_MESSAGES
  std::string lang;         // LANG
};

// The dictionaries to ask for, best first, as "ll" or "ll_CC" (ISO 639 language, ISO 3166
// territory). The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set; unless it is C or
// POSIX (which name no language, and in which LANGUAGE is not read either, as in gettext), the
// languages are LANGUAGE's list, then the locale itself. Each drops its codeset and modifier
// ("de_AT.UTF-8@euro" is "de_AT") and is followed by its language alone ("de"), a dictionary
// without a territory; what does not read as a language is left out, and each tag comes once.
std::vector<std::string> locale_spelling_languages(const LocaleVariables& locale);

// What is asked for when no language of the locale has a dictionary: English, best first.
std::vector<std::string> fallback_spelling_languages();

// Of the languages the checker took (in the order asked), the first of each language: a second
// dictionary of one language ("de" after "de_AT") would only repeat the first one's suggestions.
std::vector<std::string> one_dictionary_per_language(const std::vector<std::string>& taken);

}  // namespace shell::detail
