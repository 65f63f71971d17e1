// Addresses leave the program through NSWorkspace, to the default application for their scheme
// (the browser, the mail program); no shell command is involved.

#include "cocoa_backend.hpp"

namespace shell::cocoa {

namespace {

class WorkspaceOpener final : public Opener {
 public:
  // Returns once the system has accepted or refused the address.
  Status open_url(const std::string& url) override {
    NSURL* address = [NSURL URLWithString:ns_string(url)];
    if (!address) return fail("`" + url + "` is not an address the system can open");
    if (![[NSWorkspace sharedWorkspace] openURL:address]) return fail("no application could open `" + url + "`");
    return {};
  }
};

}  // namespace

std::unique_ptr<Opener> make_workspace_opener() { return std::make_unique<WorkspaceOpener>(); }

}  // namespace shell::cocoa
