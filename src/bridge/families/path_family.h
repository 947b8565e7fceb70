#pragma once
// The `path` family: base directories and path text operations with POSIX rules ("/" separator;
// `..` above the root stays at the root; a trailing separator survives normalisation).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_family.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_path_family();

std::string normalize_path(std::string_view path);
std::string join_paths(const std::vector<std::string>& paths);
std::string dirname_of(std::string_view path);
std::string basename_of(std::string_view path, std::string_view ext = {});
std::string extname_of(std::string_view path);

}  // namespace lumex::bridge
