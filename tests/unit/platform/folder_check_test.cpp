/*
 * Runs make_writable_folder on real folders in the system's temporary directory and compares its
 * answer with what is on the disk afterwards. An empty answer means the folder can be used. A
 * FolderFault carries the kind of obstacle and, in `at`, the entry that causes it, which may be a
 * parent of the path asked for. The tests work in a root of their own from temp_folder and remove
 * it when they finish.
 */
#include "platform/folder_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gtest/gtest.h"

namespace lumex::platform {
namespace {

namespace fs = std::filesystem;

std::string temp_folder() {
  // mkdtemp writes the chosen name over the XXXXXX, so the pattern has to be a named, writable
  // string.
  std::string pattern = (fs::temp_directory_path() / "lumex-folder-XXXXXX").string();
  return mkdtemp(pattern.data());
}

TEST(WritableFolder, MakesWhatIsMissingAndLeavesNothingBehind) {
  const std::string root = temp_folder();
  const std::string path = root + "/data/app.x/webkit";
  EXPECT_EQ(make_writable_folder(path), std::nullopt);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(fs::is_empty(path));
  // Parents made on the way are private to the user too (0700), not just the last folder.
  EXPECT_EQ(fs::status(root + "/data/app.x").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(make_writable_folder(path), std::nullopt);  // once made, it stays fine
  fs::remove_all(root);
}

TEST(WritableFolder, AFileInTheWayIsNamedAndLeftAsItIs) {
  const std::string root = temp_folder();
  for (const std::string& in_the_way : {root + "/app.x", root + "/app.x/webkit"}) {
    // The first pass leaves app.x as a file, which would block the folder the second pass makes
    // under that name.
    fs::remove_all(root + "/app.x");
    if (in_the_way != root + "/app.x") fs::create_directory(root + "/app.x");
    std::ofstream(in_the_way) << "not a folder";
    const auto fault = make_writable_folder(root + "/app.x/webkit");
    ASSERT_TRUE(fault.has_value()) << in_the_way;
    EXPECT_EQ(fault->kind, FolderFault::Kind::NotAFolder) << in_the_way;
    EXPECT_EQ(fault->at, in_the_way);
    std::ifstream in(in_the_way);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a folder");
  }
  fs::remove_all(root);
}

// Root may write anywhere, whatever the permission bits say: the check makes a file rather than
// read the bits, so as root a read-only folder rightly passes, and the fault shows only for others.
TEST(WritableFolder, AReadOnlyFolderIsNoPermission) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes in a read-only folder (the e2e suite runs this as another user)";
  const std::string root = temp_folder();
  fs::create_directory(root + "/app.x");
  chmod((root + "/app.x").c_str(), 0555);
  for (const std::string& path : {root + "/app.x", root + "/app.x/webkit"}) {
    const auto fault = make_writable_folder(path);
    ASSERT_TRUE(fault.has_value()) << path;
    EXPECT_EQ(fault->kind, FolderFault::Kind::NoPermission) << path;
    EXPECT_EQ(fault->at, root + "/app.x") << path;
  }
  chmod((root + "/app.x").c_str(), 0700);
  fs::remove_all(root);
}

}  // namespace
}  // namespace lumex::platform
