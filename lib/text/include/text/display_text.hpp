#pragma once
// Text from elsewhere (a page) as the desktop's own surfaces show it: menu labels, titles,
// notification and dialog texts, file names. Characters are judged by their Unicode properties,
// through ICU.

#include <string>
#include <string_view>

namespace text {

// The code points of UTF-8 text; a sequence that is not UTF-8 stands for U+FFFD. And back.
std::u32string code_points(std::string_view utf8);
std::string utf8(std::u32string_view code_points);

// `text` as one line: line and paragraph breaks (LF, VT, FF, CR, CR LF, NEL, U+2028, U+2029) and
// tabs become a space; other control characters (C0, DEL, C1) go, but a NUL, which shows as
// U+FFFD (where text travels as C strings it would end the text there). The rest stays.
std::string one_line(std::string_view text);

// `text` set apart from whatever the desktop puts beside it in the same line, so that neither
// reorders the other (Unicode's bidirectional algorithm): text that holds anything that takes part
// in reordering (right-to-left letters, Arabic digits, direction controls) comes between U+2068
// FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, with its own isolates balanced (a PDI
// that closes nothing of its own goes, one left open is closed) so that none ends the isolation
// early or holds it open; its direction controls then reach no further than its end. Other text
// is left as it is: left-to-right letters, European digits and neutrals move nothing around them.
// Real right-to-left text is kept as it is, inside the isolation.
std::string isolated(std::string_view text);

// Characters a name must not hold because they cannot be seen or change how the rest is shown:
// control characters (C0, DEL, C1), format characters (direction controls U+202A-202E and
// U+2066-2069, the marks U+200E, U+200F and U+061C, zero-width characters U+200B-200D, U+2060,
// U+FEFF) and the other default-ignorable code points (which show as nothing).
bool is_invisible(char32_t c);

// Unicode White_Space.
bool is_white_space(char32_t c);

}  // namespace text
