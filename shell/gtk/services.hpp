#pragma once
// The shell's services on Linux.

#include <gio/gio.h>

#include <string>

#include "shell/services.hpp"

namespace shell::gtk {

// The desktop's default handler for the address's scheme, through GIO; no shell is involved.
class GioOpener final : public Opener {
 public:
  Status open_url(const std::string& url) override;
};

// Deep links are the core's store, fed by GApplication's "open" (application.cpp). There is no
// web-authentication sheet on this desktop: the core's "not available" service stands.

}  // namespace shell::gtk
