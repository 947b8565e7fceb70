#include "config/assets.h"

namespace lumex::config {

// No page files, no global hashes, no page hashes: the window loads a remote address.
Assets::Assets() : files_{}, global_hashes_{}, page_hashes_{} {}

std::optional<std::span<const std::uint8_t>> Assets::get(std::string_view path) const {
  for (const AssetFile& file : files_) {
    if (file.path == path) return file.bytes;
  }
  return std::nullopt;
}

std::vector<CspHash> Assets::csp_hashes(std::string_view page_path) const {
  std::vector<CspHash> out(global_hashes_.begin(), global_hashes_.end());
  for (const PageHashes& page : page_hashes_) {
    if (page.path == page_path) out.insert(out.end(), page.hashes.begin(), page.hashes.end());
  }
  return out;
}

}  // namespace lumex::config
