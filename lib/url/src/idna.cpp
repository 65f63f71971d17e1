// Domain to ASCII for non-ASCII domains, through ICU's UTS #46 implementation.
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host.hpp"

namespace url::detail {
namespace {

// The checks the URL parser leaves off: hyphen placement (CheckHyphens) and DNS lengths, empty
// labels included (VerifyDnsLength). ICU reports them anyway, so they are masked out. One rule
// stays although ICU reports it as a hyphen error: without CheckHyphens, a label that is Punycode
// must not decode to text that itself begins with "xn--" (see decodes_to_xn_label).
constexpr std::uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Labels longer than this many UTF-16 units are encoded by punycode_encode, not by ICU, whose
// encoder takes time quadratic in a label's length: the cost of a domain stays linear in its
// length whatever its labels. (A label that DNS can carry is at most 63 octets long.)
constexpr std::int32_t icu_label_units = 64;

struct IdnaCloser {
  void operator()(UIDNA* idna) const noexcept { uidna_close(idna); }
};

// One converter for the whole process: ICU's UTS #46 object is immutable and safe to share.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    // Nontransitional processing, CheckBidi and CheckJoiners on; STD3 rules off.
    // (To Unicode too: the long-label and Bidi paths read a domain's Unicode form.)
    UIDNA* opened = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? opened : nullptr);
  }();
  return idna.get();
}

}  // namespace

namespace {

// RFC 3492's parameters, and its arithmetic: it overflows where the RFC's 32-bit arithmetic would
// (as ICU's does).
constexpr std::uint64_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
constexpr std::uint64_t maxint = 0x7FFFFFFF;

std::uint64_t adapt(std::uint64_t delta, std::uint64_t points, bool first) {
  delta = first ? delta / damp : delta / 2;
  delta += delta / points;
  std::uint64_t k = 0;
  while (delta > ((base - tmin) * tmax) / 2) {
    delta /= base - tmin;
    k += base;
  }
  return k + (base - tmin + 1) * delta / (delta + skew);
}

// Appends delta as a generalised variable-length integer (each digit divides by at least 10, so
// below 2^31 it has at most 10 digits).
void put_delta(std::uint64_t delta, std::uint64_t bias, std::string& out) {
  auto digit = [](std::uint64_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
  char digits[16];
  std::size_t count = 0;
  std::uint64_t q = delta;
  for (std::uint64_t k = base;; k += base) {
    const std::uint64_t t = k <= bias ? tmin : k >= bias + tmax ? tmax : k - bias;
    if (q < t) break;
    digits[count++] = digit(t + (q - t) % (base - t));
    q = (q - t) / (base - t);
  }
  digits[count++] = digit(q);
  out.append(digits, count);
}

// The RFC's own loops, one pass over the label per different code point: the quickest for a label
// of DNS length, and no allocation.
bool append_punycode_short(std::u32string_view label, std::string& out) {
  const std::size_t n = label.size();
  std::uint64_t handled = 0;
  for (char32_t c : label) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++handled;
    }
  }
  const std::uint64_t basic = handled;
  if (basic > 0) out.push_back('-');
  std::uint64_t code_point = 0x80, delta = 0, bias = 72;
  while (handled < n) {
    char32_t m = 0x10FFFF + 1;
    for (char32_t c : label) {
      if (c >= code_point && c < m) m = c;
    }
    if ((m - code_point) > (maxint - delta) / (handled + 1)) return false;
    delta += (m - code_point) * (handled + 1);
    code_point = m;
    for (char32_t c : label) {
      if (c < code_point) {
        if (++delta > maxint) return false;
      } else if (c == code_point) {
        put_delta(delta, bias, out);
        bias = adapt(delta, handled + 1, handled == basic);
        delta = 0;
        ++handled;
      }
    }
    if (++delta > maxint) return false;
    ++code_point;
  }
  return true;
}

// The same result in O(n log d) for a label of n code points of which d are different: the code
// points are sorted by a radix sort (stable, so each one's positions stay in order), and for each
// position, how many code points before it are smaller is counted with a Fenwick tree over the
// code points' ranks. One pass then writes what the RFC's loops would.
bool append_punycode_long(std::u32string_view label, std::string& out) {
  const std::size_t n = label.size();
  std::vector<std::uint32_t> order;  // positions of the code points that are not ASCII
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (label[i] < 0x80) {
      out.push_back(static_cast<char>(label[i]));
    } else {
      order.push_back(static_cast<std::uint32_t>(i));
    }
  }
  const std::uint64_t basic = n - order.size();
  if (basic > 0) out.push_back('-');
  {
    std::vector<std::uint32_t> sorted(order.size());
    for (const unsigned shift : {0u, 11u}) {  // code points have 21 bits
      std::array<std::uint32_t, 2049> start{};
      for (std::uint32_t position : order) ++start[((label[position] >> shift) & 0x7FF) + 1];
      for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
      for (std::uint32_t position : order) sorted[start[(label[position] >> shift) & 0x7FF]++] = position;
      order.swap(sorted);
    }
  }
  // rank[i]: 0 for ASCII, else 1 + how many different code points are below label[i].
  std::vector<std::uint32_t> rank(n, 0);
  std::uint32_t ranks = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || label[order[k]] != label[order[k - 1]]) ++ranks;
    rank[order[k]] = ranks;
  }
  // smaller_before[i]: how many positions before i hold a smaller code point.
  std::vector<std::uint32_t> smaller_before(n, 0);
  std::vector<std::uint32_t> tree(ranks + 2, 0);  // over ranks 0..ranks, at indices 1..ranks+1
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t r = rank[i];
    std::uint32_t count = 0;
    for (std::uint32_t k = r; k > 0; k -= k & (~k + 1)) count += tree[k];  // ranks below r
    smaller_before[i] = count;
    for (std::uint32_t k = r + 1; k < tree.size(); k += k & (~k + 1)) ++tree[k];
  }
  std::uint64_t handled = basic, smaller = basic;  // smaller: code points below the current one
  std::uint64_t code_point = 0x80, delta = 0, bias = 72;
  for (std::size_t g = 0; g < order.size();) {
    const char32_t m = label[order[g]];
    std::size_t end = g;
    while (end < order.size() && label[order[end]] == m) ++end;
    if ((m - code_point) > (maxint - delta) / (handled + 1)) return false;
    delta += (m - code_point) * (handled + 1);
    code_point = m;
    std::uint64_t counted = 0;  // the smaller code points before the previous position of m
    for (std::size_t k = g; k < end; ++k) {
      const std::uint32_t before = smaller_before[order[k]];
      delta += before - counted;
      if (delta > maxint) return false;
      put_delta(delta, bias, out);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
      counted = before;
    }
    delta += smaller - counted + 1;
    if (delta > maxint) return false;
    ++code_point;
    smaller += end - g;
    g = end;
  }
  return true;
}

// Labels up to this many code points take the RFC's loops.
constexpr std::size_t short_label = 64;

bool append_punycode(std::u32string_view label, std::string& out) {
  return label.size() <= short_label ? append_punycode_short(label, out) : append_punycode_long(label, out);
}

}  // namespace

std::optional<std::string> punycode_encode(std::u32string_view label) {
  std::string out;
  if (!append_punycode(label, out)) return std::nullopt;
  return out;
}

namespace {

constexpr std::int32_t stack_units = 256;

// The code points that UTS #46 maps to the label separator '.'.
bool is_label_separator(UChar c) { return c == 0x2E || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// UTF-8 to UTF-16, ill-formed sequences as U+FFFD (the host parser's "UTF-8 decode without BOM"),
// with ICU's macros (no call per domain). A domain never has more UTF-16 units than bytes.
void to_utf16(std::string_view utf8, std::vector<UChar>& heap, UChar* stack, const UChar*& data, std::int32_t& length) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto in_length = static_cast<std::int32_t>(utf8.size());
  UChar* to = stack;
  if (in_length > stack_units) {
    heap.resize(utf8.size());
    to = heap.data();
  }
  std::int32_t written = 0;
  for (std::int32_t i = 0; i < in_length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, i, in_length, c);
    U16_APPEND_UNSAFE(to, written, c);
  }
  data = to;
  length = written;
}

// The domain as UTS #46 reads it in Unicode (mapped, normalised, Punycode decoded), with ICU's
// report of what it found; nothing when ICU fails outright.
std::optional<std::vector<UChar>> name_to_unicode(const UIDNA* idna, const UChar* in, std::int32_t in_length,
                                                  UIDNAInfo& info) {
  std::vector<UChar> unicode(static_cast<std::size_t>(in_length) * 3 + 16);
  info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = uidna_nameToUnicode(idna, in, in_length, unicode.data(),
                                            static_cast<std::int32_t>(unicode.size()), &info, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    unicode.resize(static_cast<std::size_t>(length));
    info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    length = uidna_nameToUnicode(idna, in, in_length, unicode.data(), length, &info, &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  unicode.resize(static_cast<std::size_t>(length));
  return unicode;
}

// Whether a label of the domain's Unicode form (Punycode decoded) begins with "xn--". A label
// that begins so after mapping is read as Punycode; its decoded form must not begin so again
// (UTS #46 checks this whether or not hyphens are checked). ICU 72 knows no such rule, but such
// a label always has hyphens in its 3rd and 4th place, which ICU reports.
bool decodes_to_xn_label(const std::vector<UChar>& unicode) {
  const std::size_t n = unicode.size();
  for (std::size_t start = 0; start < n;) {
    std::size_t end = start;
    while (end < n && unicode[end] != 0x2E) ++end;
    if (end - start >= 4 && (unicode[start] | 0x20) == 'x' && (unicode[start + 1] | 0x20) == 'n' &&
        unicode[start + 2] == '-' && unicode[start + 3] == '-')
      return true;
    start = end + 1;
  }
  return false;
}

// Whether any label of the input is longer than ICU's encoder should be given.
bool has_long_label(const UChar* in, std::int32_t in_length) {
  std::int32_t label = 0;
  for (std::int32_t i = 0; i < in_length; ++i) {
    if (is_label_separator(in[i])) {
      label = 0;
    } else if (++label > icu_label_units) {
      return true;
    }
  }
  return false;
}

// A domain with long labels is processed by ICU into its Unicode form only (mapping,
// normalisation, every check), and its labels are encoded here. (ICU would also refuse a label of
// more than 1,000 code points, a limit the URL standard does not have.)
bool convert_long_labels(const UIDNA* idna, const UChar* in, std::int32_t in_length, std::string& out) {
  UIDNAInfo info;
  auto converted = name_to_unicode(idna, in, in_length, info);
  if (!converted || (info.errors & ~ignored_errors) != 0) return false;
  const std::vector<UChar>& unicode = *converted;
  if ((info.errors & UIDNA_ERROR_HYPHEN_3_4) != 0 && decodes_to_xn_label(unicode)) return false;
  const auto length = static_cast<std::int32_t>(unicode.size());
  std::u32string label;
  bool ascii = true;
  for (std::int32_t i = 0; i <= length;) {
    if (i == length || unicode[static_cast<std::size_t>(i)] == 0x2E) {
      if (ascii) {
        for (char32_t c : label) out.push_back(static_cast<char>(c));
      } else {
        out += "xn--";
        if (!append_punycode(label, out)) return false;
      }
      if (i == length) break;
      out.push_back('.');
      label.clear();
      ascii = true;
      ++i;
      continue;
    }
    UChar32 c;
    U16_NEXT(unicode.data(), i, length, c);
    ascii = ascii && c < 0x80;
    label.push_back(static_cast<char32_t>(c));
  }
  return true;
}

// UTS #46's mapping (case folding, compatibility mappings, ignored code points removed, and
// disallowed ones as U+FFFD) with normalisation to NFC: the data ICU's converter maps with.
const UNormalizer2* uts46_mapping() {
  static const UNormalizer2* const mapping = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* instance = unorm2_getInstance(nullptr, "uts46", UNORM2_COMPOSE, &status);
    return U_SUCCESS(status) ? instance : nullptr;
  }();
  return mapping;
}

// What the direct conversion below leaves to ICU's converter.
// A code point that makes a domain a Bidi domain name.
bool is_right_to_left(UChar32 c) {
  const auto direction = u_charDirection(c);
  return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER;
}

bool needs_converter(UChar32 c) {
  if (c == 0xFFFD || c == 0x200C || c == 0x200D || U_IS_SURROGATE(c)) return true;  // disallowed, joiners
  return is_right_to_left(c);
}

bool starts_with_xn(const UChar* label, std::int32_t length) {
  return length >= 4 && label[0] == 'x' && label[1] == 'n' && label[2] == '-' && label[3] == '-';
}

enum class Direct { Converted, LeftToConverter };

// Domain to ASCII without ICU's converter, for the domains nearly every address has: ICU's
// normaliser maps the domain (one call, none when it is mapped already), and each label is then
// checked and encoded here. UTS #46's checks that remain after mapping, with the URL parser's
// options, are: no disallowed code point (U+FFFD after mapping), no combining mark first, the
// joiners' contexts (CheckJoiners), the Bidi rule in a domain with a right-to-left label
// (CheckBidi), and valid Punycode in labels that begin with "xn--". A domain with a joiner, a
// right-to-left or Arabic-number code point, U+FFFD, a combining mark at the start of a label, or
// an "xn--" label is left to the converter whole; the others pass all of those checks by
// construction.
// A domain as UTS #46 maps it: the input itself when it is mapped already, else in a buffer.
class Mapped {
 public:
  Mapped(const UChar* in, std::int32_t in_length) : text_(in), length_(in_length) {
    const UNormalizer2* mapping = uts46_mapping();
    if (mapping == nullptr) {
      ok_ = false;
      return;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (unorm2_spanQuickCheckYes(mapping, in, in_length, &status) == in_length && U_SUCCESS(status)) return;
    status = U_ZERO_ERROR;
    length_ = unorm2_normalize(mapping, in, in_length, stack_, stack_units, &status);
    text_ = stack_;
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      heap_.resize(static_cast<std::size_t>(length_));
      status = U_ZERO_ERROR;
      length_ = unorm2_normalize(mapping, in, in_length, heap_.data(), length_, &status);
      text_ = heap_.data();
    }
    ok_ = U_SUCCESS(status);
  }
  Mapped(const Mapped&) = delete;
  Mapped& operator=(const Mapped&) = delete;

  bool ok() const { return ok_; }
  const UChar* text() const { return text_; }
  std::int32_t length() const { return length_; }

 private:
  const UChar* text_;
  std::int32_t length_;
  bool ok_ = true;
  UChar stack_[stack_units];
  std::vector<UChar> heap_;
};

Direct convert_directly(const UChar* in, std::int32_t in_length, std::string& out) {
  const Mapped mapped(in, in_length);
  if (!mapped.ok()) return Direct::LeftToConverter;
  const UChar* const text = mapped.text();
  const std::int32_t length = mapped.length();
  const std::size_t at = out.size();
  auto leave = [&] {
    out.resize(at);
    return Direct::LeftToConverter;
  };
  std::array<char32_t, short_label> short_code_points;
  std::u32string long_code_points;
  for (std::int32_t start = 0;;) {
    std::int32_t end = start;
    bool ascii = true;
    while (end < length && text[end] != 0x2E) {
      if (text[end] >= 0x80) ascii = false;
      ++end;
    }
    const UChar* label = text + start;
    const std::int32_t label_length = end - start;
    if (starts_with_xn(label, label_length)) return leave();
    if (ascii) {
      for (std::int32_t i = 0; i < label_length; ++i) out.push_back(static_cast<char>(label[i]));
    } else {
      char32_t* code_points = short_code_points.data();
      if (static_cast<std::size_t>(label_length) > short_code_points.size()) {
        long_code_points.resize(static_cast<std::size_t>(label_length));
        code_points = long_code_points.data();
      }
      std::size_t count = 0;
      for (std::int32_t i = 0; i < label_length;) {
        UChar32 c;
        U16_NEXT(label, i, label_length, c);
        if (c >= 0x80 && needs_converter(c)) return leave();
        code_points[count++] = static_cast<char32_t>(c);
      }
      if ((U_GET_GC_MASK(static_cast<UChar32>(code_points[0])) & U_GC_M_MASK) != 0) return leave();
      out.append("xn--");
      if (!append_punycode(std::u32string_view(code_points, count), out)) return leave();
    }
    if (end == length) break;
    out.push_back('.');
    start = end + 1;
  }
  return Direct::Converted;
}

// Converts one run of whole labels with ICU's converter; appends its ASCII form to out.
bool convert_with_icu(const UIDNA* idna, const UChar* in, std::int32_t in_length, std::string& out) {
  if (has_long_label(in, in_length)) return convert_long_labels(idna, in, in_length, out);
  UChar stack_out[stack_units];
  std::vector<UChar> heap_out;
  UChar* result = stack_out;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = uidna_nameToASCII(idna, in, in_length, stack_out, stack_units, &info, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    heap_out.resize(static_cast<std::size_t>(length));
    result = heap_out.data();
    info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    length = uidna_nameToASCII(idna, in, in_length, result, length, &info, &status);
  }
  if (status == U_INPUT_TOO_LONG_ERROR) return convert_long_labels(idna, in, in_length, out);
  if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0) return false;
  if ((info.errors & UIDNA_ERROR_HYPHEN_3_4) != 0) {
    UIDNAInfo unicode_info;
    auto unicode = name_to_unicode(idna, in, in_length, unicode_info);
    if (!unicode || decodes_to_xn_label(*unicode)) return false;
  }
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(length));
  char* to = out.data() + at;
  UChar all = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    all |= result[i];
    to[i] = static_cast<char>(result[i]);
  }
  if (all > 0x7F) {
    out.resize(at);
    return false;
  }
  return true;
}

// The same, directly where it can be.
bool convert(const UIDNA* idna, const UChar* in, std::int32_t in_length, std::string& out) {
  return convert_directly(in, in_length, out) == Direct::Converted || convert_with_icu(idna, in, in_length, out);
}

bool has_right_to_left(const UChar* text, std::int32_t length) {
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(text, i, length, c);
    if (c >= 0x80 && is_right_to_left(c)) return true;
  }
  return false;
}

// Whether a run of labels, as UTS #46 reads it (mapped, Punycode decoded), holds a right-to-left
// character or an Arabic digit: then the whole domain is a Bidi domain name. Only a label that
// begins with "xn--" reads differently decoded, so the others are read as mapped.
bool has_bidi_character(const UIDNA* idna, const UChar* in, std::int32_t in_length) {
  const Mapped mapped(in, in_length);
  if (mapped.ok()) {
    bool punycode = false;
    for (std::int32_t start = 0; start <= mapped.length() && !punycode;) {
      std::int32_t end = start;
      while (end < mapped.length() && mapped.text()[end] != 0x2E) ++end;
      punycode = starts_with_xn(mapped.text() + start, end - start);
      start = end + 1;
    }
    if (!punycode) return has_right_to_left(mapped.text(), mapped.length());
  }
  UIDNAInfo info;
  auto converted = name_to_unicode(idna, in, in_length, info);
  if (!converted) return false;
  return has_right_to_left(converted->data(), static_cast<std::int32_t>(converted->size()));
}

// ICU reworks the rest of the domain for every label it converts, which makes a domain of many
// labels quadratic. A long domain is therefore converted a run of whole labels at a time (runs of
// about this many code units), each run as a domain of its own, which UTS #46 allows: mapping,
// normalisation and the checks are per label, and a separator maps to '.' wherever it stands.
// The one rule that spans labels is CheckBidi: in a Bidi domain name every label must pass the
// Bidi rule. When any run holds a right-to-left label, each run is converted behind a Hebrew
// label of ours, which makes it a Bidi domain name too; that label's output is dropped again.
constexpr std::int32_t run_units = 512;

bool convert_in_runs(const UIDNA* idna, const UChar* in, std::int32_t in_length, std::string& out) {
  std::vector<std::pair<std::int32_t, std::int32_t>> runs;  // start, length
  std::int32_t start = 0;
  for (std::int32_t i = 0; i <= in_length; ++i) {
    if (i < in_length && !(is_label_separator(in[i]) && i - start >= run_units)) continue;
    runs.emplace_back(start, i - start);
    start = i + 1;
  }
  bool bidi = false;
  for (const auto& [run_start, length] : runs) {
    if (has_bidi_character(idna, in + run_start, length)) {
      bidi = true;
      break;
    }
  }
  static constexpr UChar bidi_label[] = {0x05D0, 0x2E};  // "א."
  static const std::string bidi_label_ascii = [&] {
    std::string ascii;
    return convert_with_icu(idna, bidi_label, 2, ascii) ? ascii : std::string();
  }();
  if (bidi && bidi_label_ascii.empty()) return false;
  std::vector<UChar> buffer;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const auto [run_start, length] = runs[r];
    if (r > 0) out.push_back('.');
    if (!bidi) {
      if (!convert(idna, in + run_start, length, out)) return false;
      continue;
    }
    buffer.assign(bidi_label, bidi_label + 2);
    buffer.insert(buffer.end(), in + run_start, in + run_start + length);
    const std::size_t at = out.size();
    if (!convert_with_icu(idna, buffer.data(), static_cast<std::int32_t>(buffer.size()), out)) return false;
    if (out.compare(at, bidi_label_ascii.size(), bidi_label_ascii) != 0) return false;
    out.erase(at, bidi_label_ascii.size());
  }
  return true;
}

}  // namespace

std::optional<ErrorKind> idna_to_ascii(std::string_view utf8_domain, std::string& out) {
  const UIDNA* idna = uts46();
  // ICU counts in int32_t; a domain this long is no domain anyone can resolve.
  if (idna == nullptr || utf8_domain.size() > std::numeric_limits<std::int32_t>::max() / 4) {
    return ErrorKind::InvalidInternationalDomainName;
  }
  UChar stack_in[stack_units];
  std::vector<UChar> heap_in;
  const UChar* in = nullptr;
  std::int32_t in_length = 0;
  to_utf16(utf8_domain, heap_in, stack_in, in, in_length);
  // The direct conversion takes time linear in the domain's length, however long; ICU's converter
  // takes what is left, a run at a time when the domain is long.
  const bool converted = convert_directly(in, in_length, out) == Direct::Converted ||
                         (in_length <= 2 * run_units ? convert_with_icu(idna, in, in_length, out)
                                                     : convert_in_runs(idna, in, in_length, out));
  if (!converted) return ErrorKind::InvalidInternationalDomainName;
  return std::nullopt;
}

}  // namespace url::detail
