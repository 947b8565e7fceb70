/*
 * Picks the folder and file name of a download and words the notices about it. A suggested name is
 * first cut down to a clean base name, from which numbered candidates are built until one can be
 * created exclusively. The resulting empty file holds the name for the later write. The notices
 * pass names through the same cleaning, except the finished one, which takes its name and folder
 * from the path as it stands. No state is kept between calls.
 */
#include "backend/downloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dirs.h"

namespace lumex::backend {

namespace {

// Bounds the search for a free name: the last candidate tried ends its stem with " (9999)".
constexpr int kMaxAttempts = 10000;

std::string parent_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string(path) : std::string(path.substr(0, slash));
}

std::string name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string quote(std::string_view text) {
  return "\xe2\x80\x9c" + std::string(text) + "\xe2\x80\x9d";
}

// A file name or path as the notices show it: its last part, cleaned like a suggested name.
std::string quoted(std::string_view name) { return quote(download_base_name(name)); }

struct SaveAsText {
  std::string_view label, title;
};
// Indexed by the value of SaveTarget, so the rows must stay in the order of its enumerators.
constexpr std::array<SaveAsText, 4> kSaveAsTexts = {{
    {"Save Link As\xe2\x80\xa6", "Save Link As"},
    {"Save Image As\xe2\x80\xa6", "Save Image As"},
    {"Save Video As\xe2\x80\xa6", "Save Video As"},
    {"Save Audio As\xe2\x80\xa6", "Save Audio As"},
}};

}  // namespace

Result<std::string> download_folder() {
  std::optional<std::string> folder = platform::directory(platform::Dir::Download);
  if (!folder) {
    const auto home = platform::directory(platform::Dir::Home);
    if (!home) return Error{"no home folder for downloads"};
    folder = *home + "/Downloads";
  }
  std::error_code error;
  // A folder that already exists sets no error here.
  std::filesystem::create_directories(*folder, error);
  if (error) return Error{"cannot create " + *folder + ": " + error.message()};
  return *folder;
}

std::string download_base_name(std::string_view suggested) {
  std::string name = name_of(suggested);
  // Runs before the dots are stripped, or a control character in front could shield a leading dot.
  // The cast keeps UTF-8 bytes above 0x7f, which would count as negative where char is signed.
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  const auto first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "download" : name;
}

std::string download_candidate(std::string_view name, int attempt) {
  if (attempt == 0) return std::string(name);
  const auto dot = name.rfind('.');
  // Only the last dot counts: attempt 1 for "a.tar.gz" gives "a.tar (1).gz". A dot in first place
  // starts no extension.
  const bool has_extension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  const std::string_view extension = has_extension ? name.substr(dot) : std::string_view();
  return std::string(stem) + " (" + std::to_string(attempt) + ")" + std::string(extension);
}

Result<std::string> reserve_download(const std::string& folder, std::string_view suggested) {
  const std::string name = download_base_name(suggested);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string path = folder + "/" + download_candidate(name, attempt);
    // O_EXCL makes the check and the creation one step, so two downloads racing for a name cannot
    // both get it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    // Only a taken name is worth another attempt; other errors, such as a folder without write
    // permission, end the search at once.
    if (errno != EEXIST) return Error{"cannot create " + path + ": " + std::strerror(errno)};
  }
  return Error{"no free name for " + name + " in " + folder};
}

DownloadDestination download_destination(DownloadStart start, std::string_view suggested) {
  // Nothing is created here: the name is only cleaned, and may still be taken.
  return {start == DownloadStart::SaveAs, download_base_name(suggested)};
}

std::string_view save_as_label(SaveTarget target) {
  return kSaveAsTexts.at(static_cast<std::size_t>(target)).label;
}

std::string_view save_as_title(SaveTarget target) {
  return kSaveAsTexts.at(static_cast<std::size_t>(target)).title;
}

std::string format_size(std::uint64_t bytes) {
  if (bytes == 1) return "1 byte";
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  constexpr std::array<const char*, 6> kUnits = {"kB", "MB", "GB", "TB", "PB", "EB"};
  // 999949 bytes stay "999.9 kB", while 999950 reach the limit below and become "1.0 MB".
  double value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  // Rounding to one decimal may reach 1000 of a unit: then it is one of the next.
  while (unit + 1 < kUnits.size() && value >= 999.95) {
    value /= 1000;
    ++unit;
  }
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f %s", value, kUnits.at(unit));
  return text.data();
}

std::optional<double> download_fraction(std::uint64_t received,
                                        std::optional<std::uint64_t> total) {
  // A total of zero counts as unknown, which also avoids dividing by it.
  if (!total || *total == 0) return std::nullopt;
  // Capped, since more bytes may arrive than were announced.
  return std::min(1.0, static_cast<double>(received) / static_cast<double>(*total));
}

std::string download_progress_notice(std::string_view name, std::uint64_t received,
                                     std::optional<std::uint64_t> total) {
  std::string notice = "Downloading " + quoted(name) + ": " + format_size(received);
  // A server may send more than it announced: the announced length is then no measure.
  if (total && *total >= received && *total > 0) notice += " of " + format_size(*total);
  return notice;
}

std::string download_finished_notice(std::string_view path) {
  return "Downloaded " + quote(name_of(path)) + " to " + parent_of(path);
}

std::string download_failed_notice(std::string_view name) {
  return "The download of " + quoted(name) + " failed";
}

std::string download_cancelled_notice(std::string_view name) {
  return "The download of " + quoted(name) + " was cancelled";
}

std::string download_cancel_accessible_name(std::string_view name) {
  return "Cancel the download of " + quoted(name);
}

}  // namespace lumex::backend
