#include "atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace shell::detail {

namespace {

Error system_error(const std::string& what) { return Error{what + ": " + std::strerror(errno)}; }

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_size) {
  // Opening without blocking keeps a FIFO with no writer from holding up the start; what the
  // opened file turns out to be decides.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::uint64_t>(info.st_size) > max_size)
    return std::nullopt;
  std::string text;
  char buffer[8192];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > max_size) return std::nullopt;  // grew since it was measured
  }
}

Status replace_file(const std::filesystem::path& file, std::string_view content) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  int fd = -1;
  std::filesystem::path temporary;
  // A name of its own in the same folder, so that the rename stays on one file system.
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temporary =
        folder / (file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100))
      return std::unexpected(system_error("create " + temporary.string()));
  }
  auto give_up = [&](const std::string& what) -> Status {
    Error error = system_error(what);
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(error);
  };
  if (!write_all(fd, content)) return give_up("write " + temporary.string());
  if (::fsync(fd) != 0) return give_up("flush " + temporary.string());
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return give_up("close " + temporary.string());
  if (::rename(temporary.c_str(), file.c_str()) != 0) return give_up("rename to " + file.string());
  // The rename itself reaches the disk with the folder.
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace shell::detail
