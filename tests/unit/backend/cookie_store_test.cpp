/*
 * Checks how a cookie database is told from a damaged file, and what happens to a damaged one on
 * disk. The first test judges only leading bytes and a file size; the second works in a temporary
 * folder, where sound and missing files must stay as they are and garbage must move aside together
 * with its journal.
 */
#include "backend/cookie_store.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

namespace fs = std::filesystem;

// The first page of a database as SQLite writes it: its header text, then a page size of 4096.
std::string database_page() {
  std::string page(4096, '\0');
  page.replace(0, 16, std::string("SQLite format 3\0", 16));
  // The page size is stored big-endian at offset 16: 0x10 0x00 is 4096.
  page[16] = 0x10;
  page[17] = 0x00;
  return page;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CookieStore, TellsADatabaseFromWhatIsNot) {
  const std::string page = database_page();
  std::string odd_page_size = page;
  odd_page_size[16] = 0x03;  // 768: not a power of two
  struct Case {
    const char* name;
    std::string head;
    std::uintmax_t size;
    bool database;
  };
  // An empty file passes, since SQLite treats one as a new database. A stored page size of 1 means
  // 65536, which two bytes cannot hold. The 40-byte file fails because the header takes 100 bytes.
  const Case cases[] = {
      {"a database", page.substr(0, 100), page.size(), true},
      {"a database of 64 KiB pages", page.substr(0, 16) + std::string("\x00\x01", 2), 65536, true},
      {"an empty file", "", 0, true},
      {"garbage", std::string(100, 'x'), 4096, false},
      {"cut short in its header", page.substr(0, 40), 40, false},
      {"an impossible page size", odd_page_size.substr(0, 100), 4096, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(looks_like_database(c.head, c.size), c.database) << c.name;
  }
}

TEST(CookieStore, ADamagedFileIsMovedAsideWithItsJournals) {
  std::string pattern = (fs::temp_directory_path() / "lumex-cookies-XXXXXX").string();
  // mkdtemp writes the folder's real name over the X's, so the pattern must be a modifiable
  // string.
  const fs::path folder = mkdtemp(pattern.data());
  const std::string path = (folder / "cookies.sqlite").string();
  const std::time_t found = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
  EXPECT_EQ(damaged_name(path, found), path + ".damaged-2027-01-15T08-00-00Z");

  // A sound database and a missing one are left alone.
  EXPECT_EQ(set_aside_damaged_database(path, found), std::nullopt);
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // check reads them.
  std::ofstream(path, std::ios::binary) << database_page();
  EXPECT_EQ(set_aside_damaged_database(path, found), std::nullopt);
  EXPECT_EQ(read_file(path), database_page());

  // Garbage goes aside, twice in the same second under two names, each with its journal.
  for (const std::string& aside : {damaged_name(path, found), damaged_name(path, found) + "-2"}) {
    // The first pass leaves its file under the plain damaged name, so the second, with the same
    // time, has to take "-2".
    std::ofstream(path, std::ios::binary) << "garbage " << aside;
    std::ofstream(path + "-wal", std::ios::binary) << "journal " << aside;
    const auto said = set_aside_damaged_database(path, found);
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(*said, "The cookie database " + path + " was damaged (not a database): moved it to " +
                         aside + "; a fresh one is used from now on.\n");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_EQ(read_file(aside), "garbage " + aside);
    EXPECT_EQ(read_file(aside + "-wal"), "journal " + aside);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace lumex::backend
