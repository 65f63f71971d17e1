// url-conformance: checks lib/url against URL conformance data in the web-platform-tests formats.
//
//   url-conformance [--format=auto|urltestdata|toascii] [--exceptions=FILE] DATA.json...
//
// urltestdata cases ({"input", "base", "href"... or "failure"}) are parsed and every part is
// compared; toascii cases ({"input", "output"}) are applied as the host of https://{input}/x. With
// "auto" (the default) each case's keys say which it is. Prints one line per failing case, then
// "N passed, N failed"; exits 1 on any failure.
//
// The exceptions file lists cases whose expected outcome needs newer Unicode and IDNA data than the
// ICU on this machine; see unicode-data-exceptions.txt for its format.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>
#include <url/url.hpp>

namespace {

using nlohmann::json;

// Auto stands only for "decide per case" and never reaches the checks: case_format turns it into
// one of the other two, or into nothing when the keys fit neither.
enum class Format { Auto, UrlTestData, ToAscii };

// exceptions stays empty when the option is absent, and main then skips both the loading of the
// list and the summary line about known differences.
struct Options {
  Format format = Format::Auto;
  std::string exceptions;
  std::vector<std::string> files;
};

struct Exception {
  std::string reason;
  std::string got;  // the outcome expected here, so that a different failure is not hidden
  // Set by main as soon as a case matches the key, whatever its result. Entries still unset at the
  // end are reported as stale.
  bool seen = false;
};

// Key: file name (without folders), input, base ("null" when there is none).
using ExceptionKey = std::tuple<std::string, std::string, std::string>;

// Reduces a path to the form used in exception keys, so "data/toascii.json" and "toascii.json"
// both match entries for "toascii.json". Files of the same name in different folders therefore
// share their entries.
std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Quotes text for the report. JSON escaping keeps tabs, newlines and quotes in an input visible
// and the report on one line. dump() throws a json::exception on invalid UTF-8; inside the check
// functions main catches it and reports a malformed case.
std::string json_text(std::string_view s) { return json(std::string(s)).dump(); }

// Reads the bytes unchanged, hence binary mode. Returns false only when the file cannot be opened,
// leaving out untouched; an empty file gives an empty string, which the JSON reader then rejects.
bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// Reads exactly four hex digits at the given position, or returns -1 when fewer remain or one is
// not a hex digit. "D83D" builds up as 13, 216, 3459, 55357 (0xD83D). The largest result is
// 0xFFFF, so -1 can't be confused with a value.
int hex4(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = s[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The data may hold lone surrogates as \uD800 escapes (inputs that a browser receives as UTF-16).
// A browser turns them into U+FFFD on the way into the parser; so does this, before the JSON reader
// (which rejects them) sees them.
std::string replace_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Escapes have meaning only inside strings, so the scan tracks the quotes. Working on bytes is
  // enough: in UTF-8 no part of a multi-byte character equals a quote or a backslash.
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      out.push_back(c);
      continue;
    }
    if (c == '"') {
      in_string = false;
      out.push_back(c);
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out.push_back(c);
      continue;
    }
    // Copies the escape as a pair so that its second character isn't looked at again. Otherwise \"
    // would end the string early, and an escaped backslash followed by uD800 would be taken for a
    // surrogate escape.
    if (text[i + 1] != 'u') {
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    const int unit = hex4(text, i + 2);
    // A unit that isn't -1 proves that six characters exist from i, so substr(i + 6) can't throw
    // here. The order of the conditions matters for that.
    if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(i + 6, 2) == "\\u") {
      const int low = hex4(text, i + 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // A valid pair is two escapes of six characters each and is kept as it is. Adding 11
        // leaves the twelfth step to the loop's own increment.
        out.append(text.substr(i, 12));
        i += 11;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      out.append("\\uFFFD");
    } else {
      // Ordinary escapes pass through, and so do malformed ones, for which hex4 gave -1; the JSON
      // reader is left to reject those.
      out.append(text.substr(i, 6));
    }
    i += 5;
  }
  return out;
}

// Returns nothing and fills error both when the file can't be read and when it isn't valid JSON.
// The surrogates must be replaced before parsing, since one lone surrogate would make the reader
// reject the whole file.
std::optional<json> read_json(const std::string& path, std::string& error) {
  std::string text;
  if (!read_file(path, text)) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  try {
    return json::parse(replace_lone_surrogates(text));
  } catch (const json::exception& e) {
    error = path + ": " + e.what();
    return std::nullopt;
  }
}

// Exceptions file: one JSON object a line, {"file", "input", "base", "got", "reason"}; blank lines
// and lines starting with '#' are comments.
bool read_exceptions(const std::string& path, std::map<ExceptionKey, Exception>& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    // All five keys must be present and hold strings, except that base may be null. at() and get()
    // throw types derived from json::exception, so a missing key or wrong type is reported with
    // its line number, just like a syntax error.
    try {
      const json entry = json::parse(line);
      const std::string base = entry.at("base").is_null() ? "null" : entry.at("base").get<std::string>();
      // When two lines have the same file, input and base, the later one replaces the earlier.
      out[{entry.at("file").get<std::string>(), entry.at("input").get<std::string>(), base}] =
          Exception{entry.at("reason").get<std::string>(), entry.at("got").get<std::string>(), false};
    } catch (const json::exception& e) {
      error = path + ":" + std::to_string(number) + ": " + e.what();
      return false;
    }
  }
  return true;
}

struct Outcome {
  std::vector<std::string> mismatches;  // empty when the case passes
  std::string got;                      // href / host, or "failure"
};

// Adds to the list instead of stopping, so one report line shows every part that differs.
void expect_equal(Outcome& outcome, std::string_view part, const std::string& actual, const std::string& expected) {
  if (actual != expected) {
    outcome.mismatches.push_back(std::string(part) + " " + json_text(actual) + " (expected " + json_text(expected) + ")");
  }
}

std::string failure_text(url::ErrorKind kind) { return "failure (" + std::string(url::message(kind)) + ")"; }

// Parses the input, against its base if there is one, and compares the result with the case. got
// is set on each path before returning, because main compares it with the exceptions list. Missing
// keys or wrong types throw json::exception, which main turns into a failed case.
Outcome check_url_case(const json& test) {
  Outcome outcome;
  const std::string input = test.at("input").get<std::string>();
  const bool expect_failure = test.value("failure", false);
  // A placeholder to give result a value; both branches below overwrite it.
  url::Result<url::Url> result = url::Failure(url::ErrorKind::RelativeUrlWithoutBase);
  if (test.at("base").is_null()) {
    result = url::parse(input);
  } else {
    auto base = url::parse(test.at("base").get<std::string>());
    // A base that doesn't parse is a mismatch even if the case expects failure, since the input
    // itself was never tried. got then starts with "base ", so a list entry for a plain "failure"
    // doesn't cover it.
    if (!base) {
      outcome.got = "base " + failure_text(base.error());
      outcome.mismatches.push_back("the base does not parse: " + std::string(url::message(base.error())));
      return outcome;
    }
    result = url::parse(input, &*base);
  }
  if (!result) {
    outcome.got = "failure";
    if (!expect_failure) outcome.mismatches.push_back(failure_text(result.error()) + ", expected " + json_text(test.value("href", "")));
    return outcome;
  }
  const url::Url& u = *result;
  outcome.got = u.href();
  if (expect_failure) {
    outcome.mismatches.push_back("parsed as " + json_text(u.href()) + ", expected failure");
    return outcome;
  }
  expect_equal(outcome, "href", u.href(), test.at("href").get<std::string>());
  expect_equal(outcome, "protocol", u.protocol(), test.at("protocol").get<std::string>());
  expect_equal(outcome, "username", u.username(), test.at("username").get<std::string>());
  expect_equal(outcome, "password", u.password(), test.at("password").get<std::string>());
  expect_equal(outcome, "host", u.host(), test.at("host").get<std::string>());
  expect_equal(outcome, "hostname", u.hostname(), test.at("hostname").get<std::string>());
  expect_equal(outcome, "port", u.port(), test.at("port").get<std::string>());
  expect_equal(outcome, "pathname", u.pathname(), test.at("pathname").get<std::string>());
  expect_equal(outcome, "search", u.search(), test.at("search").get<std::string>());
  expect_equal(outcome, "hash", u.hash(), test.at("hash").get<std::string>());
  // origin is the one part a successful case may leave out; the keys above are required.
  if (test.contains("origin")) expect_equal(outcome, "origin", u.origin(), test.at("origin").get<std::string>());
  // The href must read back as itself.
  if (auto again = url::parse(u.href()); !again || again->href() != u.href()) {
    outcome.mismatches.push_back("href does not parse back to itself");
  }
  return outcome;
}

Outcome check_toascii_case(const json& test) {
  Outcome outcome;
  const std::string input = test.at("input").get<std::string>();
  auto result = url::parse("https://" + input + "/x");
  if (!result) {
    outcome.got = "failure";
    if (!test.at("output").is_null()) {
      outcome.mismatches.push_back(failure_text(result.error()) + ", expected " + json_text(test.at("output").get<std::string>()));
    }
    return outcome;
  }
  outcome.got = result->hostname();
  if (test.at("output").is_null()) {
    outcome.mismatches.push_back("host " + json_text(result->hostname()) + ", expected failure");
    return outcome;
  }
  const std::string output = test.at("output").get<std::string>();
  expect_equal(outcome, "host", result->host(), output);
  expect_equal(outcome, "hostname", result->hostname(), output);
  expect_equal(outcome, "pathname", result->pathname(), "/x");
  expect_equal(outcome, "href", result->href(), "https://" + output + "/x");
  return outcome;
}

// A forced format is taken without looking at the keys; a case that lacks the keys it needs then
// throws in its check and is reported as malformed. In Auto, "output" is tested first and so wins
// if a case also has "href" or "failure".
std::optional<Format> case_format(const json& test, Format forced) {
  if (forced != Format::Auto) return forced;
  if (test.contains("output")) return Format::ToAscii;
  if (test.contains("failure") || test.contains("href")) return Format::UrlTestData;
  return std::nullopt;
}

// The separator is written once out holds something, which relies on the items being non-empty, as
// both callers' are.
std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out.append(separator);
    out.append(item);
  }
  return out;
}

// Returns 2, which main passes on as the exit status, keeping a wrong command line apart from
// failed cases, which give 1.
int usage() {
  std::cerr << "usage: url-conformance [--format=auto|urltestdata|toascii] [--exceptions=FILE] DATA.json...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--format=")) {
      const std::string_view value = arg.substr(9);
      if (value == "auto") {
        options.format = Format::Auto;
      } else if (value == "urltestdata") {
        options.format = Format::UrlTestData;
      } else if (value == "toascii") {
        options.format = Format::ToAscii;
      } else {
        return usage();
      }
    } else if (arg.starts_with("--exceptions=")) {
      options.exceptions = std::string(arg.substr(13));
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      options.files.emplace_back(arg);
    }
  }
  if (options.files.empty()) return usage();

  std::map<ExceptionKey, Exception> exceptions;
  std::string error;
  if (!options.exceptions.empty() && !read_exceptions(options.exceptions, exceptions, error)) {
    std::cerr << error << '\n';
    return 2;
  }

  std::size_t passed = 0;
  std::size_t failed = 0;
  std::vector<std::string> known;
  for (const std::string& path : options.files) {
    // An unreadable file or one without a top-level array counts as a single failure, and the run
    // goes on with the next file.
    const auto data = read_json(path, error);
    if (!data || !data->is_array()) {
      std::cerr << (data ? path + ": not a JSON array" : error) << '\n';
      ++failed;
      continue;
    }
    const std::string file = base_name(path);
    for (const json& test : *data) {
      if (test.is_string()) continue;  // comments
      // contains() must come before test["input"], because reading a missing key of a const json
      // object is undefined. An input that isn't a string becomes empty here, and the check
      // function then throws for it.
      const std::string input = test.is_object() && test.contains("input") && test["input"].is_string()
                                    ? test["input"].get<std::string>()
                                    : std::string();
      const auto format = test.is_object() ? case_format(test, options.format) : std::nullopt;
      if (!format || !test.contains("input")) {
        std::cout << "FAIL " << file << ": a case of no known format: " << test.dump() << '\n';
        ++failed;
        continue;
      }
      // A missing base, a null one and the text "null" all give the same key, matching what
      // read_exceptions stores for null.
      const std::string base =
          test.contains("base") && test["base"].is_string() ? test["base"].get<std::string>() : "null";
      Outcome outcome;
      try {
        outcome = *format == Format::ToAscii ? check_toascii_case(test) : check_url_case(test);
      } catch (const json::exception& e) {
        // The assignment to outcome didn't happen if the check threw, so got is still empty and
        // this message is the only mismatch.
        outcome.mismatches.push_back(std::string("malformed case: ") + e.what());
      }
      const std::string where = file + ": " + json_text(input) + (base == "null" ? "" : " against " + json_text(base));
      const auto listed = exceptions.find({file, input, base});
      if (listed != exceptions.end()) {
        // Marked before the result is judged, so that a listed case which fails here isn't
        // reported a second time by the loop over unseen entries.
        listed->second.seen = true;
        if (outcome.mismatches.empty()) {
          std::cout << "FAIL " << where << ": listed as a Unicode-data difference but passes; remove it from the list\n";
          ++failed;
        } else if (outcome.got != listed->second.got) {
          std::cout << "FAIL " << where << ": " << join(outcome.mismatches, "; ") << " (listed as a Unicode-data difference giving "
                    << json_text(listed->second.got) << ")\n";
          ++failed;
        } else {
          // A listed case that fails exactly as recorded counts as neither passed nor failed, so
          // it doesn't affect the exit status.
          known.push_back(json_text(input) + " (" + file + ")");
        }
        continue;
      }
      if (outcome.mismatches.empty()) {
        ++passed;
      } else {
        std::cout << "FAIL " << where << ": " << join(outcome.mismatches, "; ") << '\n';
        ++failed;
      }
    }
  }
  for (const auto& entry : exceptions) {
    const ExceptionKey& key = entry.first;
    const Exception& exception = entry.second;
    // Entries for files not named on this command line are skipped, so one exceptions file can
    // serve runs over only some of the data.
    const bool file_checked = std::any_of(options.files.begin(), options.files.end(),
                                          [&](const std::string& path) { return base_name(path) == std::get<0>(key); });
    if (file_checked && !exception.seen) {
      std::cout << "FAIL " << std::get<0>(key) << ": " << json_text(std::get<1>(key))
                << ": listed as a Unicode-data difference but no such case is in the data\n";
      ++failed;
    }
  }
  if (!options.exceptions.empty()) {
    std::cout << known.size() << " known Unicode-data differences: " << (known.empty() ? "none" : join(known, ", "))
              << '\n';
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}
