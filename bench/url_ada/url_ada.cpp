// A Node.js addon that times lib/url against ada, the URL parser inside Node.js, in one process.
//
// Node exports ada's C functions from its own executable; this addon declares the few it calls
// and the dynamic loader binds them to node's copies when node loads the addon, so both parsers
// run in the same process on the same bytes. compare.js drives it.
//
//   inputs(name)        the named input set, as an array of strings (the benchmarks' own inputs)
//   round(name, times)  parses and serialises every input of the set `times` times with each
//                       parser, in a native loop; [ours, ada] in nanoseconds; alternates which
//                       parser goes first from call to call
//   href(text)          lib/url's href for text, or null: one parse per call from JavaScript
//   check(name)         how many inputs of the set the two parsers serialise differently
//   malloc              what the addon fixed of malloc's behaviour when it loaded (malloc_settings.hpp)
#include <node_api.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <url/url.hpp>

#include "../url/addresses.hpp"
#include "../url/malloc_settings.hpp"

extern "C" {
// ada's C interface (ada_c.h), as node exports it.
struct ada_string {
  const char* data;
  size_t length;
};
using ada_url = void*;
ada_url ada_parse(const char* input, size_t length);
bool ada_is_valid(ada_url result);
ada_string ada_get_href(ada_url result);
void ada_free(ada_url result);
}

namespace {

// The input sets, by the names compare.js uses.
const std::vector<std::string>* input_set(std::string_view name) {
  static const std::vector<std::string> realistic = bench_url::realistic_addresses();
  static const std::vector<std::string> labels = {bench_url::many_ascii_labels_host(64 * 1024)};
  static const std::vector<std::string> query = {bench_url::long_query(1 << 20)};
  static const std::vector<std::string> path = {bench_url::long_plain_path(1 << 20)};
  static const std::vector<std::string> labels_1k = bench_url::long_label_hosts(1 << 10);
  static const std::vector<std::string> labels_4k = bench_url::long_label_hosts(4 << 10);
  static const std::vector<std::string> labels_16k = bench_url::long_label_hosts(16 << 10);
  if (name == "realistic") return &realistic;
  if (name == "ascii-labels") return &labels;
  if (name == "query") return &query;
  if (name == "path") return &path;
  if (name == "long-labels-1k") return &labels_1k;
  if (name == "long-labels-4k") return &labels_4k;
  if (name == "long-labels-16k") return &labels_16k;
  return nullptr;
}

std::size_t sink = 0;  // what the loops read, so that no parse can be left out

std::int64_t time_ours(const std::vector<std::string>& inputs, std::uint32_t times) {
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t t = 0; t < times; ++t) {
    for (const auto& input : inputs) {
      auto parsed = url::parse(input);
      if (parsed) sink += parsed->href().size();
    }
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

std::int64_t time_ada(const std::vector<std::string>& inputs, std::uint32_t times) {
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t t = 0; t < times; ++t) {
    for (const auto& input : inputs) {
      ada_url parsed = ada_parse(input.data(), input.size());
      if (ada_is_valid(parsed)) sink += ada_get_href(parsed).length;
      ada_free(parsed);
    }
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

// ---- Node-API plumbing ----

napi_value fail(napi_env env, const char* message) {
  napi_throw_error(env, nullptr, message);
  return nullptr;
}

bool read_string(napi_env env, napi_value value, std::string& out) {
  std::size_t length = 0;
  if (napi_get_value_string_utf8(env, value, nullptr, 0, &length) != napi_ok) return false;
  out.resize(length + 1);
  if (napi_get_value_string_utf8(env, value, out.data(), out.size(), &length) != napi_ok) return false;
  out.resize(length);
  return true;
}

napi_value string_value(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  napi_create_string_utf8(env, text.data(), text.size(), &value);
  return value;
}

napi_value number_value(napi_env env, double number) {
  napi_value value = nullptr;
  napi_create_double(env, number, &value);
  return value;
}

template <std::size_t N>
bool arguments(napi_env env, napi_callback_info info, napi_value (&argv)[N]) {
  std::size_t argc = N;
  return napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr) == napi_ok && argc == N;
}

const std::vector<std::string>* named_set(napi_env env, napi_value name) {
  std::string text;
  if (!read_string(env, name, text)) return nullptr;
  return input_set(text);
}

napi_value Inputs(napi_env env, napi_callback_info info) {
  napi_value argv[1];
  if (!arguments(env, info, argv)) return fail(env, "inputs(name)");
  const auto* inputs = named_set(env, argv[0]);
  if (inputs == nullptr) return fail(env, "no such input set");
  napi_value array = nullptr;
  napi_create_array_with_length(env, inputs->size(), &array);
  for (std::size_t i = 0; i < inputs->size(); ++i)
    napi_set_element(env, array, static_cast<std::uint32_t>(i), string_value(env, (*inputs)[i]));
  return array;
}

napi_value Round(napi_env env, napi_callback_info info) {
  napi_value argv[2];
  if (!arguments(env, info, argv)) return fail(env, "round(name, times)");
  const auto* inputs = named_set(env, argv[0]);
  std::uint32_t times = 0;
  if (inputs == nullptr || napi_get_value_uint32(env, argv[1], &times) != napi_ok || times == 0)
    return fail(env, "round(name, times): no such input set, or no times");
  static bool ours_first = true;
  std::int64_t ours = 0;
  std::int64_t ada = 0;
  if (ours_first) {
    ours = time_ours(*inputs, times);
    ada = time_ada(*inputs, times);
  } else {
    ada = time_ada(*inputs, times);
    ours = time_ours(*inputs, times);
  }
  ours_first = !ours_first;
  napi_value result = nullptr;
  napi_create_array_with_length(env, 2, &result);
  napi_set_element(env, result, 0, number_value(env, static_cast<double>(ours)));
  napi_set_element(env, result, 1, number_value(env, static_cast<double>(ada)));
  return result;
}

napi_value Href(napi_env env, napi_callback_info info) {
  napi_value argv[1];
  if (!arguments(env, info, argv)) return fail(env, "href(text)");
  std::string text;
  if (!read_string(env, argv[0], text)) return fail(env, "href(text): not a string");
  auto parsed = url::parse(text);
  if (!parsed) {
    napi_value null = nullptr;
    napi_get_null(env, &null);
    return null;
  }
  return string_value(env, parsed->href());
}

napi_value Check(napi_env env, napi_callback_info info) {
  napi_value argv[1];
  if (!arguments(env, info, argv)) return fail(env, "check(name)");
  const auto* inputs = named_set(env, argv[0]);
  if (inputs == nullptr) return fail(env, "no such input set");
  std::uint32_t differences = 0;
  for (const auto& input : *inputs) {
    auto ours = url::parse(input);
    ada_url theirs = ada_parse(input.data(), input.size());
    const bool valid = ada_is_valid(theirs);
    if (valid != ours.has_value()) {
      ++differences;
    } else if (valid) {
      const ada_string href = ada_get_href(theirs);
      if (std::string_view(href.data, href.length) != ours->href()) ++differences;
    }
    ada_free(theirs);
  }
  return number_value(env, differences);
}

napi_value Init(napi_env env, napi_value exports) {
  // For the whole node process, ada's and node's own allocations included, before any round.
  static const char* const malloc_settings = bench_url::fix_malloc_thresholds();
  const napi_property_descriptor properties[] = {
      {"inputs", nullptr, Inputs, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"round", nullptr, Round, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"href", nullptr, Href, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"check", nullptr, Check, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"malloc", nullptr, nullptr, nullptr, nullptr, string_value(env, malloc_settings), napi_default, nullptr},
  };
  napi_define_properties(env, exports, std::size(properties), properties);
  return exports;
}

}  // namespace

NAPI_MODULE(NODE_GYP_MODULE_NAME, Init)
