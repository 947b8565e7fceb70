/*
 * Words the problems that keep the application from starting, as a translated title and text for
 * the user. storage_problem() runs the given check on the website data folder and then on the
 * cache folder, and builds its text from the first fault found; lock_problem() wraps a reason that
 * is already written.
 */
#include "shell/storage_check.h"

#include <string>

#include "platform/translation.h"

namespace lumex::shell {

namespace {

using platform::FolderFault;

// Borrows what it names, so it must not outlive the WebsiteDataFolders it points into.
struct Folder {
  const std::string* path;
  std::string_view what;  // how the user knows what is kept there
};

// Fills {problem} in the sentence of storage_problem(), which adds the full stop itself. The path
// shown is fault.at, which is passed separately from the folder being checked.
std::string what_is_wrong(const FolderFault& fault) {
  switch (fault.kind) {
    case FolderFault::Kind::NotAFolder:
      return platform::fill(platform::tr("{path} is a file, not a folder"), {{"path", fault.at}});
    case FolderFault::Kind::NoPermission:
      return platform::fill(platform::tr("you may not write in {path}"), {{"path", fault.at}});
    case FolderFault::Kind::ReadOnly:
      return platform::fill(platform::tr("{path} is on a read-only disk"), {{"path", fault.at}});
    case FolderFault::Kind::Other:
      break;
  }
  // The general case is the one that shows the error text, as the kind alone tells the user
  // nothing.
  return platform::fill(platform::tr("{path} cannot be used ({error})"),
                        {{"path", fault.at}, {"error", fault.error}});
}

// Starts with a capital and has no full stop, because it follows ". " and runs on into ", then
// start".
std::string what_to_do(const FolderFault& fault) {
  switch (fault.kind) {
    case FolderFault::Kind::NotAFolder:
      return platform::tr("Move or rename that file (nothing in it is changed)");
    case FolderFault::Kind::NoPermission:
      return platform::tr(
          "Give yourself write permission on that folder, or remove it if it is empty");
    case FolderFault::Kind::ReadOnly:
      return platform::tr("Make that disk writable");
    case FolderFault::Kind::Other:
      break;
  }
  return platform::tr("Make it a folder you can write in");
}

}  // namespace

// With the name "Notes" and a plain file at /c as the cache, the text reads "Notes cannot keep its
// cache in /c: /c is a file, not a folder. Move or rename that file (nothing in it is changed),
// then start Notes again."
std::optional<backend::StartProblem> storage_problem(std::string_view app_name,
                                                     const backend::WebsiteDataFolders& folders,
                                                     const FolderCheck& check) {
  const std::string name(app_name);
  for (const Folder& folder :
       {Folder{&folders.data, platform::tr("its website data (sign-in and saved data)")},
        Folder{&folders.cache, platform::tr("its cache")}}) {
    // A fault in the data folder ends the search, so the cache folder is then not checked at all.
    const std::optional<FolderFault> fault = check(*folder.path);
    if (!fault) continue;
    // TRANSLATORS: {name} is the application's name, {what} one of the two texts above, {path} a
    // folder, {problem} and {remedy} one of the texts above each.
    std::string text = platform::fill(
        platform::tr("{name} cannot keep {what} in {path}: {problem}. {remedy}, then start {name} "
                     "again."),
        {{"name", name},
         {"what", folder.what},
         {"path", *folder.path},
         {"problem", what_is_wrong(*fault)},
         {"remedy", what_to_do(*fault)}});
    return backend::StartProblem{
        platform::fill(platform::tr("{name} cannot keep its data"), {{"name", name}}),
        std::move(text)};
  }
  return std::nullopt;
}

// Newlines at the end are cut, since messages such as those of decide_start() end in one for the
// error stream; newlines inside stay. An empty reason gives an empty text under the title.
backend::StartProblem lock_problem(std::string_view app_name, std::string_view reason) {
  std::string text(reason);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return {platform::fill(platform::tr("{name} cannot start"), {{"name", app_name}}),
          std::move(text)};
}

}  // namespace lumex::shell
