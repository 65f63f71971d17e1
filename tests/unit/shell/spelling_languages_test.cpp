#include "spelling_languages.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::detail::fallback_spelling_languages;
using shell::detail::locale_spelling_languages;
using shell::detail::LocaleVariables;
using shell::detail::one_dictionary_per_language;
using shell::detail::SpellingStart;
using Tags = std::vector<std::string>;

TEST(SpellingLanguages, AreTheLanguagesTheLocaleNames) {
  struct Case {
    LocaleVariables locale;
    Tags tags;
  };
  const Case cases[] = {
      {{"", "", "", "de_DE.UTF-8"}, {"de_DE", "de"}},
      {{"", "", "", "de_AT.UTF-8@euro"}, {"de_AT", "de"}},
      {{"", "", "", "sr_RS@latin"}, {"sr_RS", "sr"}},
      {{"", "", "", "fr"}, {"fr"}},
      {{"", "", "", "es_419.UTF-8"}, {"es_419", "es"}},
      // LC_ALL over LC_MESSAGES over LANG.
      {{"", "pt_BR.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}, {"pt_BR", "pt"}},
      {{"", "", "nl_BE.UTF-8", "en_US.UTF-8"}, {"nl_BE", "nl"}},
      // LANGUAGE's list comes first, then the locale, each tag once.
      {{"fr_CA:de:en_GB", "", "", "de_DE.UTF-8"}, {"fr_CA", "fr", "de", "en_GB", "en", "de_DE"}},
      {{"fr::sv_FI", "", "", "sv_FI.UTF-8"}, {"fr", "sv_FI", "sv"}},
      // Case and separator as some write them.
      {{"", "", "", "EN-gb"}, {"en_GB", "en"}},
      // C and POSIX name no language, and then LANGUAGE is not read either.
      {{"de_DE", "", "", "C.UTF-8"}, {}},
      {{"de_DE", "POSIX", "", "de_DE.UTF-8"}, {}},
      {{"de_DE", "", "", ""}, {}},
      {{"", "", "", ""}, {}},
      // What does not read as a language is left out.
      {{"../../etc:x:english:de_DEU:d3", "", "", "it_IT.UTF-8"}, {"it_IT", "it"}},
      {{"", "", "", "en_US.UTF-8\nfr"}, {"en_US", "en"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(locale_spelling_languages(c.locale), c.tags)
        << c.locale.language << "|" << c.locale.lc_all << "|" << c.locale.lc_messages << "|" << c.locale.lang;
}

TEST(SpellingLanguages, OneDictionaryALanguageAndEnglishWithoutAny) {
  EXPECT_EQ(one_dictionary_per_language({"de_AT", "de", "fr", "de_DE", "fr_CA"}), (Tags{"de_AT", "fr"}));
  EXPECT_EQ(one_dictionary_per_language({}), Tags{});
  EXPECT_EQ(one_dictionary_per_language(fallback_spelling_languages()), Tags{"en_US"});
}

// What happens in a view, in order: 'k' the user presses a key or button with the caret outside
// editable content, 'K' with it inside; 'e' the view reports the caret outside, 'E' inside. The
// checker starts at the event marked '^' beneath, and at no other.
TEST(SpellingStart, StartsOnceTheUserIsAtEditableContent) {
  struct Case {
    const char* events;
    const char* starts;
  };
  const Case cases[] = {
      {"kE", " ^"},        // a click into a field: the caret's report comes after the click
      {"K", "^"},          // a key into a field the caret was already in
      {"ekeKE", "   ^ "},  // a click beside the fields, then a key into one
      {"EeEK", "   ^"},    // the page focuses fields by itself: nothing until the user acts there
      {"EEe", "   "},      // ... nor ever, when the user never does
      {"kkeee", "     "},  // keys and clicks away from any field
      {"kEKEK", " ^   "},  // once only
  };
  for (const auto& c : cases) {
    SpellingStart start;
    std::string got;
    for (const char* e = c.events; *e; ++e) {
      const bool editable = *e == 'K' || *e == 'E';
      const bool now = (*e == 'k' || *e == 'K') ? start.user_input(editable) : start.editing_changed(editable);
      got += now ? '^' : ' ';
    }
    EXPECT_EQ(got, c.starts) << c.events;
  }
}

}  // namespace
