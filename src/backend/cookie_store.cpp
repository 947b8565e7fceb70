#include "backend/cookie_store.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace lumex::backend {

namespace {

namespace fs = std::filesystem;

// The database's file header: a fixed text, then the page size (big-endian) at byte 16.
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr std::uintmax_t kHeaderBytes = 100;
// Files the database keeps beside the main one; a stale one would be replayed into a fresh
// database.
constexpr std::array<std::string_view, 3> kCompanions{"-wal", "-shm", "-journal"};

bool valid_page_size(unsigned size) {
  // 1 stands for 65536; otherwise a power of two from 512 to 32768.
  return size == 1 || (size >= 512 && size <= 32768 && (size & (size - 1)) == 0);
}

}  // namespace

bool looks_like_database(std::string_view head, std::uintmax_t size) {
  if (size == 0) return true;
  if (size < kHeaderBytes || head.size() < 18 || head.substr(0, kMagic.size()) != kMagic) {
    return false;
  }
  const unsigned page_size = static_cast<unsigned>(static_cast<unsigned char>(head[16])) << 8 |
                             static_cast<unsigned char>(head[17]);
  return valid_page_size(page_size);
}

std::string damaged_name(const std::string& path, std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  std::array<char, 32> stamp{};
  std::strftime(stamp.data(), stamp.size(), "%Y-%m-%dT%H-%M-%SZ", &utc);
  return path + ".damaged-" + stamp.data();
}

std::optional<std::string> set_aside_damaged_database(const std::string& path, std::time_t now) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(kHeaderBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (looks_like_database(head, size)) return std::nullopt;

  // A name not taken yet: two damaged files found in one second both stay.
  std::string aside = damaged_name(path, now);
  for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n) {
    aside = damaged_name(path, now) + "-" + std::to_string(n);
  }
  fs::rename(path, aside, error);
  if (error) {
    return "The cookie database " + path + " is damaged and cannot be moved aside (" +
           error.message() + "): cookies will not be kept.\n";
  }
  for (std::string_view suffix : kCompanions) {
    const std::string companion = path + std::string(suffix);
    if (fs::exists(fs::symlink_status(companion, error))) {
      fs::rename(companion, aside + std::string(suffix), error);
    }
  }
  return "The cookie database " + path + " was damaged (not a database): moved it to " + aside +
         "; a fresh one is used from now on.\n";
}

}  // namespace lumex::backend
