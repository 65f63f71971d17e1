#pragma once
// Which dictionaries spell checking uses: the languages the user's locale names, English when none
// of them has one; and when they are loaded. Platform-free, so that the rules are one for every
// platform layer that picks its checker's languages and loads its dictionaries itself.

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

// When a view's spell checking starts. Its dictionaries cost memory (some 7 MiB for English) that a
// user who never types should not pay, so it starts once the user is at editable content: a key or
// mouse button pressed while the caret is in it, or the caret coming into it after the user's first
// key or button (a click into a field, Tab, a key the page answers by focusing one). A field the page
// focuses by itself starts nothing until the user acts. Each call says whether to start now; once.
class SpellingStart {
 public:
  // The user pressed a key or a mouse button in the view (or touched it); `editable`: the caret is
  // in editable content, as the view last reported.
  bool user_input(bool editable);
  // The view reported its editing state anew.
  bool editing_changed(bool editable);

 private:
  bool start_if(bool now);
  bool acted_ = false;
  bool started_ = false;
};

}  // namespace shell::detail
