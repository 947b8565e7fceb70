#include "backend/downloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dirs.h"

namespace lumex::backend {

namespace {

constexpr int kMaxAttempts = 10000;

std::string parent_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string(path) : std::string(path.substr(0, slash));
}

std::string name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

Result<std::string> download_folder() {
  std::optional<std::string> folder = platform::directory(platform::Dir::Download);
  if (!folder) {
    const auto home = platform::directory(platform::Dir::Home);
    if (!home) return Error{"no home folder for downloads"};
    folder = *home + "/Downloads";
  }
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return Error{"cannot create " + *folder + ": " + error.message()};
  return *folder;
}

std::string download_base_name(std::string_view suggested) {
  std::string name = name_of(suggested);
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  const auto first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "download" : name;
}

std::string download_candidate(std::string_view name, int attempt) {
  if (attempt == 0) return std::string(name);
  const auto dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  const std::string_view extension = has_extension ? name.substr(dot) : std::string_view();
  return std::string(stem) + " (" + std::to_string(attempt) + ")" + std::string(extension);
}

Result<std::string> reserve_download(const std::string& folder, std::string_view suggested) {
  const std::string name = download_base_name(suggested);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string path = folder + "/" + download_candidate(name, attempt);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) return Error{"cannot create " + path + ": " + std::strerror(errno)};
  }
  return Error{"no free name for " + name + " in " + folder};
}

std::string download_finished_notice(std::string_view path) {
  std::string notice = "Downloaded \xe2\x80\x9c";
  notice += name_of(path);
  notice += "\xe2\x80\x9d to ";
  notice += parent_of(path);
  return notice;
}

std::string download_failed_notice(std::string_view name) {
  std::string notice = "The download of \xe2\x80\x9c";
  notice += download_base_name(name);
  notice += "\xe2\x80\x9d failed";
  return notice;
}

}  // namespace lumex::backend
