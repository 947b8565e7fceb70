#pragma once
// The page files the application serves under its own scheme, with their content-security
// hashes. The page is remote, so no files are compiled in and every table is empty.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lumex::config {

struct AssetFile {
  std::string_view path;  // normalised, e.g. "/index.html"
  std::span<const std::uint8_t> bytes;
};

struct CspHash {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string_view hash;  // e.g. "'sha256-...'"
};

struct PageHashes {
  std::string_view path;
  std::span<const CspHash> hashes;
};

class Assets {
 public:
  // The compiled-in tables.
  Assets();

  // Called once when the window shell starts; nothing to prepare here.
  void setup() const {}
  // The file's bytes, or nothing when no file has that path.
  std::optional<std::span<const std::uint8_t>> get(std::string_view path) const;
  // Every file, in table order.
  std::span<const AssetFile> files() const { return files_; }
  // The hashes that apply to every page, then those of the given page.
  std::vector<CspHash> csp_hashes(std::string_view page_path) const;

 private:
  std::span<const AssetFile> files_;
  std::span<const CspHash> global_hashes_;
  std::span<const PageHashes> page_hashes_;
};

}  // namespace lumex::config
