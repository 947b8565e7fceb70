#include "backend/download_policy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/dirs.h"
#include "platform/translation.h"

namespace lumex::backend {

namespace {

constexpr int kMaxAttempts = 10000;
constexpr std::size_t kMaxExtensionBytes = 16;
constexpr std::size_t kShownNameChars = 60;  // longer names show their start and end
constexpr const char* kEllipsis = "\xe2\x80\xa6";

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The first `bytes` bytes of `text`, or fewer so as not to end inside a character.
std::string_view head(std::string_view text, std::size_t bytes) {
  if (bytes >= text.size()) return text;
  while (bytes > 0 && continues_character(text[bytes])) --bytes;
  return text.substr(0, bytes);
}

// The start of the last `chars` characters of `text`.
std::size_t tail_start(std::string_view text, std::size_t chars) {
  std::size_t at = text.size();
  while (at > 0 && chars > 0) {
    --at;
    if (!continues_character(text[at])) --chars;
  }
  return at;
}

std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !continues_character(c); }));
}

// The first `chars` characters of `text`.
std::string_view first_characters(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if (!continues_character(text[at]) && seen++ == chars) break;
  }
  return text.substr(0, at);
}

// The extension that a shortened name keeps: from its last dot, when short enough to be one.
std::string_view extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = name.substr(dot);
  return extension.size() <= kMaxExtensionBytes ? extension : std::string_view();
}

// A long name with its middle left out, for the notices.
std::string shown_name(std::string_view name) {
  if (characters(name) <= kShownNameChars) return std::string(name);
  constexpr std::size_t kEnd = 20;  // enough for the extension and a " (n)"
  return std::string(first_characters(name, kShownNameChars - kEnd - 1)) + kEllipsis +
         std::string(name.substr(tail_start(name, kEnd)));
}

std::string parent_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string(path) : std::string(path.substr(0, slash));
}

std::string name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A file name or path as the notices show it: its last part, cleaned like a suggested name. The
// texts around it quote it in their language's quotation marks.
std::string named(std::string_view name) {
  return shown_name(download_base_name(name, std::string_view::npos));
}

struct SaveAsText {
  const char* label;
  const char* title;
};
constexpr std::array<SaveAsText, 4> kSaveAsTexts = {{
    {N_("Save Link As\xe2\x80\xa6"), N_("Save Link As")},
    {N_("Save Image As\xe2\x80\xa6"), N_("Save Image As")},
    {N_("Save Video As\xe2\x80\xa6"), N_("Save Video As")},
    {N_("Save Audio As\xe2\x80\xa6"), N_("Save Audio As")},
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
  std::filesystem::create_directories(*folder, error);
  if (error) return Error{"cannot create " + *folder + ": " + error.message()};
  return *folder;
}

std::string download_base_name(std::string_view suggested, std::size_t limit) {
  std::string name = name_of(suggested);
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  const auto first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "download" : fit_name(name, limit);
}

std::string fit_name(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return std::string(name);
  std::string_view extension = extension_of(name);
  if (extension.size() >= limit) extension = {};
  const std::string_view stem = name.substr(0, name.size() - extension.size());
  std::string_view kept = head(stem, limit - extension.size());
  // A cut that leaves "name .ext" or "name..ext" reads as a typing slip.
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == '.')) kept.remove_suffix(1);
  if (kept.empty()) return std::string(head(name, limit));
  return std::string(kept) + std::string(extension);
}

std::string download_candidate(std::string_view name, int attempt, std::size_t limit) {
  if (attempt == 0) return fit_name(name, limit);
  const std::string number = " (" + std::to_string(attempt) + ")";
  std::string_view extension = extension_of(name);
  if (extension.size() + number.size() >= limit) extension = {};
  const std::string_view stem = name.substr(0, name.size() - extension.size());
  return fit_name(stem, limit - extension.size() - std::min(number.size(), limit)) + number +
         std::string(extension);
}

Result<std::string> reserve_download(const std::string& folder, std::string_view suggested,
                                     std::size_t spare) {
  // The folder's own limit (smaller on some encrypted file systems), less the writer's share.
  const long folder_limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t name_max =
      folder_limit > 0 ? static_cast<std::size_t>(folder_limit) : kMaxNameBytes;
  const std::size_t limit = std::max(name_max, spare + 1) - spare;
  const std::string name = download_base_name(suggested, limit);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string path = folder + "/" + download_candidate(name, attempt, limit);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) return Error{std::string(download_fault_text(fault_of_errno(errno)))};
  }
  return Error{"every name like it is taken"};
}

DownloadDestination download_destination(DownloadStart start, std::string_view suggested) {
  return {start == DownloadStart::SaveAs, download_base_name(suggested)};
}

std::string_view save_as_label(SaveTarget target) {
  return platform::tr(kSaveAsTexts.at(static_cast<std::size_t>(target)).label);
}

std::string_view save_as_title(SaveTarget target) {
  return platform::tr(kSaveAsTexts.at(static_cast<std::size_t>(target)).title);
}

std::string format_size(std::uint64_t bytes) {
  if (bytes < 1000) {
    const auto count = static_cast<unsigned long>(bytes);
    // TRANSLATORS: the size of a download under a kilobyte.
    return platform::fill(platform::tr_n("{count} byte", "{count} bytes", count),
                          {{"count", std::to_string(count)}});
  }
  constexpr std::array<const char*, 6> kUnits = {"kB", "MB", "GB", "TB", "PB", "EB"};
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
  if (!total || *total == 0) return std::nullopt;
  return std::min(1.0, static_cast<double>(received) / static_cast<double>(*total));
}

std::string download_progress_notice(std::string_view name, std::uint64_t received,
                                     std::optional<std::uint64_t> total) {
  // A server may send more than it announced: the announced length is then no measure.
  if (total && *total >= received && *total > 0) {
    return platform::fill(
        platform::tr("Downloading \xe2\x80\x9c{name}\xe2\x80\x9d: {received} of {total}"),
        {{"name", named(name)},
         {"received", format_size(received)},
         {"total", format_size(*total)}});
  }
  return platform::fill(platform::tr("Downloading \xe2\x80\x9c{name}\xe2\x80\x9d: {received}"),
                        {{"name", named(name)}, {"received", format_size(received)}});
}

std::string download_finished_notice(std::string_view path) {
  return platform::fill(platform::tr("Downloaded \xe2\x80\x9c{name}\xe2\x80\x9d to {folder}"),
                        {{"name", shown_name(name_of(path))}, {"folder", parent_of(path)}});
}

DownloadFault fault_of_errno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return DownloadFault::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return DownloadFault::NoPermission;
    case ENAMETOOLONG:
      return DownloadFault::NameTooLong;
    default:
      return DownloadFault::Destination;
  }
}

std::string_view download_fault_text(DownloadFault fault) {
  switch (fault) {
    case DownloadFault::Network:
      return platform::tr("the connection to the server failed");
    case DownloadFault::DiskFull:
      return platform::tr("the disk is full");
    case DownloadFault::NoPermission:
      return platform::tr("the download folder may not be written to");
    case DownloadFault::NameTooLong:
      return platform::tr("the file name is too long");
    case DownloadFault::Destination:
      return platform::tr("the file could not be written");
    case DownloadFault::Other:
      break;
  }
  return platform::tr("an unexpected error");
}

std::string bounded_line(std::string_view text, std::size_t max_chars) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
  if (characters(line) <= max_chars) return line;
  return std::string(first_characters(line, max_chars > 0 ? max_chars - 1 : 0)) + kEllipsis;
}

std::string download_failed_notice(std::string_view name, DownloadFault fault,
                                   std::string_view detail) {
  // TRANSLATORS: {reason} is one of the reasons below, or the system's own words.
  const char* text =
      platform::tr("The download of \xe2\x80\x9c{name}\xe2\x80\x9d failed: {reason}");
  const std::string reason = fault == DownloadFault::Other && !detail.empty()
                                 ? bounded_line(detail, kMaxDetailChars)
                                 : std::string(download_fault_text(fault));
  return platform::fill(text, {{"name", named(name)}, {"reason", reason}});
}

std::string download_cancelled_notice(std::string_view name) {
  return platform::fill(
      platform::tr("The download of \xe2\x80\x9c{name}\xe2\x80\x9d was cancelled"),
      {{"name", named(name)}});
}

std::string more_downloads_notice(int hidden) {
  const auto count = static_cast<unsigned long>(std::max(hidden, 0));
  return platform::fill(platform::tr_n("{count} more download", "{count} more downloads", count),
                        {{"count", std::to_string(count)}});
}

std::string download_cancel_accessible_name(std::string_view name) {
  return platform::fill(platform::tr("Cancel the download of \xe2\x80\x9c{name}\xe2\x80\x9d"),
                        {{"name", named(name)}});
}

}  // namespace lumex::backend
