// Domain to ASCII for non-ASCII domains, through ICU's UTS #46 implementation.
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "host.hpp"

namespace url::detail {
namespace {

// The checks the URL parser leaves off: hyphen placement (CheckHyphens) and DNS lengths, empty
// labels included (VerifyDnsLength). ICU reports them anyway, so they are masked out.
constexpr std::uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct IdnaCloser {
  void operator()(UIDNA* idna) const noexcept { uidna_close(idna); }
};

// One converter for the whole process: ICU's UTS #46 object is immutable and safe to share.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    // Nontransitional processing, CheckBidi and CheckJoiners on; STD3 rules off.
    UIDNA* opened = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? opened : nullptr);
  }();
  return idna.get();
}

constexpr std::int32_t stack_units = 256;

// UTF-8 to UTF-16, ill-formed sequences as U+FFFD (the host parser's "UTF-8 decode without BOM").
bool to_utf16(std::string_view utf8, std::vector<UChar>& heap, UChar* stack, const UChar*& data, std::int32_t& length) {
  UErrorCode status = U_ZERO_ERROR;
  const auto in_length = static_cast<std::int32_t>(utf8.size());
  u_strFromUTF8WithSub(stack, stack_units, &length, utf8.data(), in_length, 0xFFFD, nullptr, &status);
  data = stack;
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    heap.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(heap.data(), length, &length, utf8.data(), in_length, 0xFFFD, nullptr, &status);
    data = heap.data();
  }
  return U_SUCCESS(status);
}

// Converts one run of whole labels; appends its ASCII form to out.
bool convert(const UIDNA* idna, const UChar* in, std::int32_t in_length, std::string& out) {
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
  if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0) return false;
  out.reserve(out.size() + static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < length; ++i) {
    if (result[i] > 0x7F) return false;
    out.push_back(static_cast<char>(result[i]));
  }
  return true;
}

// The code points that UTS #46 maps to the label separator '.'.
bool is_label_separator(UChar c) { return c == 0x2E || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// Whether a run of labels, as UTS #46 reads it (mapped, Punycode decoded), holds a right-to-left
// character or an Arabic digit: then the whole domain is a Bidi domain name.
bool has_bidi_character(const UIDNA* idna, const UChar* in, std::int32_t in_length) {
  std::vector<UChar> unicode(static_cast<std::size_t>(in_length) * 3 + 16);
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = uidna_nameToUnicode(idna, in, in_length, unicode.data(),
                                            static_cast<std::int32_t>(unicode.size()), &info, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    unicode.resize(static_cast<std::size_t>(length));
    info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    length = uidna_nameToUnicode(idna, in, in_length, unicode.data(), length, &info, &status);
  }
  if (U_FAILURE(status)) return false;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(unicode.data(), i, length, c);
    const auto direction = u_charDirection(c);
    if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER)
      return true;
  }
  return false;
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
    return convert(idna, bidi_label, 2, ascii) ? ascii : std::string();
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
    if (!convert(idna, buffer.data(), static_cast<std::int32_t>(buffer.size()), out)) return false;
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
  if (!to_utf16(utf8_domain, heap_in, stack_in, in, in_length)) return ErrorKind::InvalidInternationalDomainName;
  const bool converted =
      in_length <= 2 * run_units ? convert(idna, in, in_length, out) : convert_in_runs(idna, in, in_length, out);
  if (!converted) return ErrorKind::InvalidInternationalDomainName;
  return std::nullopt;
}

}  // namespace url::detail
