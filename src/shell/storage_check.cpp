#include "shell/storage_check.h"

#include <string>

namespace lumex::shell {

namespace {

using platform::FolderFault;

struct Folder {
  const std::string* path;
  std::string_view what;  // how the user knows what is kept there
};

std::string what_is_wrong(const FolderFault& fault) {
  switch (fault.kind) {
    case FolderFault::Kind::NotAFolder:
      return fault.at + " is a file, not a folder";
    case FolderFault::Kind::NoPermission:
      return "you may not write in " + fault.at;
    case FolderFault::Kind::ReadOnly:
      return fault.at + " is on a read-only disk";
    case FolderFault::Kind::Other:
      break;
  }
  return fault.at + " cannot be used (" + fault.error + ")";
}

std::string what_to_do(const FolderFault& fault) {
  switch (fault.kind) {
    case FolderFault::Kind::NotAFolder:
      return "Move or rename that file (nothing in it is changed)";
    case FolderFault::Kind::NoPermission:
      return "Give yourself write permission on that folder, or remove it if it is empty";
    case FolderFault::Kind::ReadOnly:
      return "Make that disk writable";
    case FolderFault::Kind::Other:
      break;
  }
  return "Make it a folder you can write in";
}

}  // namespace

std::optional<backend::StartProblem> storage_problem(std::string_view app_name,
                                                     const backend::WebsiteDataFolders& folders,
                                                     const FolderCheck& check) {
  const std::string name(app_name);
  for (const Folder& folder : {Folder{&folders.data, "its website data (sign-in and saved data)"},
                               Folder{&folders.cache, "its cache"}}) {
    const std::optional<FolderFault> fault = check(*folder.path);
    if (!fault) continue;
    std::string text = name + " cannot keep " + std::string(folder.what) + " in " + *folder.path +
                       ": " + what_is_wrong(*fault) + ". " + what_to_do(*fault) + ", then start " +
                       name + " again.";
    return backend::StartProblem{name + " cannot keep its data", std::move(text)};
  }
  return std::nullopt;
}

backend::StartProblem lock_problem(std::string_view app_name, std::string_view reason) {
  std::string text(reason);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return {std::string(app_name) + " cannot start", std::move(text)};
}

}  // namespace lumex::shell
