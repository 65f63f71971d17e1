#pragma once
// What the program hands the shell when it builds the application: identity, the embedded files of
// the local origin and the permission grant.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/grant.hpp"

namespace shell {

// A file served under the program's local origin.
struct Asset {
  std::vector<std::uint8_t> bytes;
  std::string content_type;
};

// Looks an embedded file up by its key ("/index.html"); nothing for any other key.
using AssetLookup = std::function<std::optional<Asset>(const std::string& key)>;

// A certificate that the web view accepts for one host, beside the system's store.
struct TrustedCertificate {
  std::string host;
  std::string pem;
};

struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-DNS; names the per-user folder and the single-instance id
  AssetLookup assets;
  Grant grant;
  std::optional<TrustedCertificate> trusted_certificate;
  // PNG of the default icon of windows that set none; empty for the platform's default.
  std::vector<std::uint8_t> window_icon;
  // The same icon at every size drawn (PNGs, that of `window_icon` among them), for a desktop that
  // picks the size it shows; when empty, windows get `window_icon` alone.
  std::vector<std::vector<std::uint8_t>> window_icons;
  // The links the program was started with (`voomi voomi://week`): opened by this instance, or
  // handed to the one already running.
  std::vector<std::string> launch_links;
};

}  // namespace shell
