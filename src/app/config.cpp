#include "app/config.hpp"

#include <cctype>
#include <charconv>

namespace voomi::app {

namespace {

constexpr std::string_view kProductName = "Voomi";
constexpr std::string_view kVersion = "1.0.1";
constexpr std::string_view kPackageName = "voomi-mac";
constexpr std::string_view kPackageDescription = "Voomi for Mac";
constexpr std::string_view kDeepLinkScheme = "voomi";

bool valid_label(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '-'))
      return false;
  return true;
}

shell::Status check_identifier(std::string_view identifier) {
  // Reverse-DNS: at least two dot-separated labels of letters, digits and hyphens.
  std::size_t labels = 0, start = 0;
  while (true) {
    auto dot = identifier.find('.', start);
    auto label = identifier.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    bool ok = !label.empty() && !std::isdigit(static_cast<unsigned char>(label.front()));
    for (char c : label) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '-');
    if (!ok) return shell::fail("the identifier `" + std::string(identifier) + "` is not a reverse-DNS name");
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels < 2) return shell::fail("the identifier `" + std::string(identifier) + "` is not a reverse-DNS name");
  return {};
}

}  // namespace

ServiceAddress split_service_host(std::string_view host) {
  const auto colon = host.find(':');
  if (colon == std::string_view::npos) return {std::string(host), ""};
  return {std::string(host.substr(0, colon)), std::string(host.substr(colon + 1))};
}

shell::Status check_service_host(std::string_view host) {
  auto bad = [&](std::string_view why) {
    return shell::fail("the service host `" + std::string(host) + "` " + std::string(why));
  };
  const ServiceAddress address = split_service_host(host);
  const std::string_view name = address.name;
  if (address.name.size() != host.size()) {
    const std::string_view port = address.port;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535 ||
        port.front() == '0')
      return bad("has an invalid port");
  }
  if (name.empty() || name.size() > 253) return bad("has no host name");
  std::size_t start = 0;
  while (true) {
    auto dot = name.find('.', start);
    auto label = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!valid_label(label)) return bad("is not a lower-case host name");
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return {};
}

shell::Result<Config> make_config(const BuildSettings& settings) {
  if (auto ok = check_service_host(settings.service_host); !ok) return std::unexpected(ok.error());
  if (auto ok = check_identifier(settings.identifier); !ok) return std::unexpected(ok.error());
  auto version = parse_version(kVersion);
  if (!version) return shell::fail("the version `" + std::string(kVersion) + "` is not a semantic version");

  Config config;
  config.product_name = kProductName;
  config.version_text = kVersion;
  config.version = *version;
  config.identifier = settings.identifier;
  config.package_name = kPackageName;
  config.package_description = kPackageDescription;
  config.service_host = settings.service_host;
  config.site_url = "https://" + settings.service_host;
  config.app_url = config.site_url + "/app";
  config.support_url = config.site_url + "/support";
  config.deep_link_schemes = {std::string(kDeepLinkScheme)};
  if (settings.trusted_certificate_pem) {
    config.trusted_certificate =
        shell::TrustedCertificate{split_service_host(settings.service_host).name, *settings.trusted_certificate_pem};
  }
  return config;
}

const shell::Result<Config>& config() {
  static const shell::Result<Config> compiled = make_config(build_settings());
  return compiled;
}

}  // namespace voomi::app
