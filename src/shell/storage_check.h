#pragma once
// Whether the application can keep what it is given: the website-data and cache folders must be
// folders this user can write. A start that cannot keep them does not run as if all were well: it
// tells the user which folder, what is wrong with it and what to do, and ends.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backend/backend.h"
#include "platform/folder_check.h"

namespace lumex::shell {

using FolderCheck = std::function<std::optional<platform::FolderFault>(const std::string& path)>;

// The first of the folders (website data, then cache) that `check` finds at fault, as the user
// is told it; nothing when both can be used. The text is one line.
std::optional<backend::StartProblem> storage_problem(std::string_view app_name,
                                                     const backend::WebsiteDataFolders& folders,
                                                     const FolderCheck& check);

// What a start that cannot have the instance lock (and found no running program to hand over
// to) tells the user; `reason` is the one line the start decision gave.
backend::StartProblem lock_problem(std::string_view app_name, std::string_view reason);

}  // namespace lumex::shell
