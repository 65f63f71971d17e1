// Fuzzes the window-state file's reader: no input crashes it, and whatever it accepts, written and
// read again, gives the same records (and the same text when written once more).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "window_state.hpp"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "window-state reader: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto states = shell::detail::read_window_states(text);
  if (!states) return 0;
  const std::string written = shell::detail::write_window_states(*states);
  const auto again = shell::detail::read_window_states(written);
  if (!again) fault("what it wrote does not read back");
  if (*again != *states) fault("what it wrote reads back as other records");
  if (shell::detail::write_window_states(*again) != written) fault("writing is not stable");
  return 0;
}
