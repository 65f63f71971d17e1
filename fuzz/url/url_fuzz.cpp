// Fuzz target for lib/url: no crash, and parsing is idempotent. A parsed URL's href parses again
// to the same href, with no base and against fixed bases of the kinds the program resolves links
// against (its web pages, a file page, its own voomi: links, an opaque mailto: address).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <url/url.hpp>

namespace {

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view href) {
  std::fprintf(stderr, "%s\n  input: %.*s\n  href:  %.*s\n", what, static_cast<int>(input.size()), input.data(),
               static_cast<int>(href.size()), href.data());
  std::abort();
}

void check_round_trip(std::string_view input, const url::Result<url::Url>& result) {
  if (!result) return;
  const std::string& href = result->href();
  for (char c : href) {
    // Everything outside printable ASCII is percent-encoded (an opaque path may keep spaces).
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) fail("href is not printable ASCII", input, href);
  }
  auto again = url::parse(href);
  if (!again) fail("href does not parse", input, href);
  if (again->href() != href) fail("href changes when parsed again", input, again->href());
  if (again->pathname() != result->pathname() || again->hostname() != result->hostname() ||
      again->port() != result->port() || again->search() != result->search() || again->hash() != result->hash()) {
    fail("parts change when parsed again", input, href);
  }
  (void)result->origin();
}

const url::Url& base(std::string_view text) {
  // The bases are parsed once; they are fixed inputs, so they always parse.
  static const url::Url web = *url::parse("https://user:pw@voomi.app:8443/app/week/day?view=list#top");
  static const url::Url file = *url::parse("file:///C:/Users/me/notes.txt");
  static const url::Url link = *url::parse("voomi://task/42?from=mail");
  static const url::Url mail = *url::parse("mailto:someone@example.com");
  if (text == "file") return file;
  if (text == "link") return link;
  if (text == "mail") return mail;
  return web;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_round_trip(input, url::parse(input));
  for (std::string_view which : {"web", "file", "link", "mail"}) check_round_trip(input, url::parse(input, &base(which)));

  // The host parser is idempotent too: its output is its own serialisation.
  if (size < 512) {
    if (auto host = url::domain_to_ascii(input)) {
      auto again = url::domain_to_ascii(*host);
      if (!again || *again != *host) fail("host changes when parsed again", input, *host);
    }
  }
  return 0;
}
