// Domain to ASCII for non-ASCII domains, through ICU's UTS #46 implementation.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <unicode/uidna.h>
#include <unicode/ustring.h>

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
    UIDNA* opened = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII,
                                    &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? opened : nullptr);
  }();
  return idna.get();
}

constexpr std::int32_t stack_units = 256;

// UTF-8 to UTF-16, ill-formed sequences as U+FFFD (the host parser's "UTF-8 decode without BOM").
bool to_utf16(std::string_view utf8, std::vector<UChar>& heap, UChar* stack, const UChar*& data,
              std::int32_t& length) {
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
  if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0) return ErrorKind::InvalidInternationalDomainName;

  out.reserve(out.size() + static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < length; ++i) {
    if (result[i] > 0x7F) return ErrorKind::InvalidInternationalDomainName;
    out.push_back(static_cast<char>(result[i]));
  }
  return std::nullopt;
}

}  // namespace url::detail
