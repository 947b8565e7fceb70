// What a start tells the user when it cannot keep the website data or the cache.

#include "shell/storage_check.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lumex::shell {
namespace {

using platform::FolderFault;

const backend::WebsiteDataFolders kFolders{"/h/.local/share/app.lumex/webkit",
                                           "/h/.cache/app.lumex/webkit",
                                           "/h/.local/share/app.lumex/webkit/cookies.sqlite",
                                           "/h/.local/share/app.lumex/permissions.json"};

// Checks that find the faults given per path; other paths are fine. Records what was checked.
struct Checks {
  // Keyed by the exact path handed to the check, which may differ from the path inside the fault:
  // a fault on the data folder can name its parent.
  std::map<std::string, FolderFault> faults;
  std::vector<std::string> checked;
  // The lambda holds a pointer to this object, so the object must outlive the returned check and
  // must not be moved meanwhile.
  FolderCheck check() {
    return [this](const std::string& path) -> std::optional<FolderFault> {
      // Recorded before the lookup, so faulty paths are listed as well as fine ones, and a
      // repeated check shows up twice.
      checked.push_back(path);
      const auto found = faults.find(path);
      if (found == faults.end()) return std::nullopt;
      return found->second;
    };
  }
};

TEST(StorageCheck, UsableFoldersAreNoProblemAndBothAreChecked) {
  Checks checks;
  EXPECT_EQ(storage_problem("PAVIN", kFolders, checks.check()), std::nullopt);
  // Comparing whole vectors fixes the order and the count: data, then cache, once each, and
  // neither of the two files.
  EXPECT_EQ(checks.checked, (std::vector<std::string>{kFolders.data, kFolders.cache}));
}

TEST(StorageCheck, SaysWhichFolderWhatIsWrongAndWhatToDo) {
  struct Case {
    std::string folder;
    FolderFault fault;
    std::string text;
  };
  const std::string data =
      "PAVIN cannot keep its website data (sign-in and saved data) in " + kFolders.data + ": ";
  // The text names the wanted folder first, then the path at fault. The system's own message, such
  // as "Input/output error", appears only for Other.
  const Case cases[] = {
      {kFolders.data,
       {FolderFault::Kind::NotAFolder, "/h/.local/share/app.lumex", "Not a directory"},
       data + "/h/.local/share/app.lumex is a file, not a folder. Move or rename that file "
              "(nothing in it is changed), then start PAVIN again."},
      {kFolders.data,
       {FolderFault::Kind::NoPermission, "/h/.local/share/app.lumex", "Permission denied"},
       data + "you may not write in /h/.local/share/app.lumex. Give yourself write permission on "
              "that folder, or remove it if it is empty, then start PAVIN again."},
      {kFolders.data,
       {FolderFault::Kind::ReadOnly, "/h/.local/share", "Read-only file system"},
       data + "/h/.local/share is on a read-only disk. Make that disk writable, then start PAVIN "
              "again."},
      {kFolders.cache,
       {FolderFault::Kind::Other, kFolders.cache, "Input/output error"},
       "PAVIN cannot keep its cache in " + kFolders.cache + ": " + kFolders.cache +
           " cannot be used (Input/output error). Make it a folder you can write in, then start "
           "PAVIN again."},
  };
  for (const Case& c : cases) {
    // Fresh for each case; otherwise the data fault of the earlier cases would still be set when
    // the cache case runs.
    Checks checks;
    checks.faults[c.folder] = c.fault;
    const auto problem = storage_problem("PAVIN", kFolders, checks.check());
    // Stops the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(problem.has_value()) << c.text;
    EXPECT_EQ(problem->heading, "PAVIN cannot keep its data");
    EXPECT_EQ(problem->text, c.text);
    EXPECT_EQ(problem->text.find('\n'), std::string::npos);  // one line on the error stream
  }
}

TEST(StorageCheck, TheWebsiteDataIsToldFirst) {
  Checks checks;
  checks.faults[kFolders.data] = {FolderFault::Kind::NotAFolder, "/a", "x"};
  checks.faults[kFolders.cache] = {FolderFault::Kind::NotAFolder, "/b", "x"};
  const auto problem = storage_problem("PAVIN", kFolders, checks.check());
  ASSERT_TRUE(problem.has_value());
  // The cache message never contains "website data", so finding it shows which fault was reported.
  EXPECT_NE(problem->text.find("website data"), std::string::npos);
}

}  // namespace
}  // namespace lumex::shell
