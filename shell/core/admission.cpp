#include "admission.hpp"

namespace shell::detail {

bool admitted(const Grant&, const CommandCall&) { return false; }

}  // namespace shell::detail
