#pragma once
// The compiled-in configuration. Every value is fixed when the program is built; the executable's
// own configuration unit (generated from the build settings) provides `config()`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.hpp"
#include "shell/context.hpp"
#include "shell/error.hpp"

namespace voomi::app {

struct Config {
  std::string product_name;
  std::string version_text;
  Version version;
  std::string identifier;
  std::string package_name;
  std::string package_description;

  // The host (with its port, if any) that the service addresses live on.
  std::string service_host;
  std::string app_url;      // https://<service host>/app
  std::string site_url;     // https://<service host>
  std::string support_url;  // https://<service host>/support

  std::vector<std::string> deep_link_schemes;
  // Set only in the local variant: the stand-in service's throwaway certificate.
  std::optional<shell::TrustedCertificate> trusted_certificate;
};

// What one executable was built with.
struct BuildSettings {
  std::string identifier;
  std::string service_host;
  std::optional<std::string> trusted_certificate_pem;
};

// Derives the whole record from the build settings; fails with a message that names the value
// whose shape is wrong.
shell::Result<Config> make_config(const BuildSettings& settings);

// "host" or "host:port": lower-case DNS labels or an IPv4 address, an optional port 1-65535.
shell::Status check_service_host(std::string_view host);

// A service host's two parts: "localhost:47443" is {"localhost", "47443"}; without a port, the
// port is empty (https's own).
struct ServiceAddress {
  std::string name;
  std::string port;
};
ServiceAddress split_service_host(std::string_view host);

// The settings this executable was built with (its generated configuration unit).
const BuildSettings& build_settings();

// The executable's compiled-in record (built once, on first use).
const shell::Result<Config>& config();

// The embedded startup-page files, decompressed: "/index.html" and "/icon.png"; nothing for any
// other key.
std::optional<shell::Asset> embedded_file(std::string_view key);

}  // namespace voomi::app
