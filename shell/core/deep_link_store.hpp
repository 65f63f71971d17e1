#pragma once
// The deep-link service without its platform: the platform layer hands it every open event, and it
// keeps the latest batch of links of its schemes and tells the subscribers about each new one.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/services.hpp"

namespace shell::detail {

class DeepLinkStore : public DeepLinks {
 public:
  explicit DeepLinkStore(std::vector<std::string> schemes);

  Result<std::optional<std::vector<std::string>>> current() override;
  void on_open_url(Handler handler) override;

  // An open event, on the main thread. Its links of the service's schemes (in any letter case) are
  // told to every subscriber, in order, and then become the current links. An event with an entry
  // that is not an absolute address is dropped whole; one without a link of the schemes (a file
  // or a web address given on a command line) changes nothing.
  void deliver(const std::vector<std::string>& urls);

 private:
  std::vector<std::string> schemes_;
  std::mutex mutex_;
  std::optional<std::vector<std::string>> current_;
  std::vector<Handler> handlers_;
};

}  // namespace shell::detail
