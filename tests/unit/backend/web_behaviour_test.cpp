// The neutral decisions behind the window's handling of downloads and failed loads.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/downloads.h"
#include "backend/load_failure.h"
#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

// What follows the last slash is kept, then leading dots and control characters go. If nothing is
// left, as with "dir/" or "..", the name becomes "download".
TEST(Downloads, NamesComeFromTheSuggestionWithoutFoldersOrHiddenDots) {
  EXPECT_EQ(download_base_name("report.pdf"), "report.pdf");
  EXPECT_EQ(download_base_name("../../etc/passwd"), "passwd");
  EXPECT_EQ(download_base_name(".bashrc"), "bashrc");
  // The hex escape ends at the dot, so the input holds a newline and the byte 1; both vanish and
  // "ab.txt" remains.
  EXPECT_EQ(download_base_name("a\nb\x01.txt"), "ab.txt");
  EXPECT_EQ(download_base_name(""), "download");
  EXPECT_EQ(download_base_name("dir/"), "download");
  EXPECT_EQ(download_base_name(".."), "download");
}

// Number 0 is the name unchanged. The last dot alone marks the extension, so "archive.tar.gz"
// becomes "archive.tar (2).gz".
TEST(Downloads, CandidatesNumberBeforeTheExtension) {
  EXPECT_EQ(download_candidate("report.pdf", 0), "report.pdf");
  EXPECT_EQ(download_candidate("report.pdf", 1), "report (1).pdf");
  EXPECT_EQ(download_candidate("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(download_candidate("README", 3), "README (3)");
}

TEST(Downloads, ReservingNeverTouchesAnExistingFile) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumex-downloads-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before a name is reserved.
  std::ofstream(folder / "notes.txt") << "mine";
  std::ofstream(folder / "notes (1).txt") << "mine too";

  // Numbers 0 and 1 are taken by the files above, so 2 is the first free one.
  auto first = reserve_download(folder.string(), "notes.txt");
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(*first, (folder / "notes (2).txt").string());
  auto second = reserve_download(folder.string(), "notes.txt");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (folder / "notes (3).txt").string());  // the reserved name counts as taken

  std::ifstream mine(folder / "notes.txt");
  std::string text;
  std::getline(mine, text);
  EXPECT_EQ(text, "mine");
  // Reserving creates an empty file under the chosen name, which is what pushed the second call on
  // to 3.
  EXPECT_EQ(std::filesystem::file_size(folder / "notes (2).txt"), 0u);

  // A missing folder is an error; it is not created.
  EXPECT_FALSE(reserve_download((folder / "missing").string(), "x"));
  std::filesystem::remove_all(folder);
}

TEST(LoadFailure, PageNamesTheApplicationAndWhatFailedAndOffersRetry) {
  // The name carries the characters HTML treats as markup, so the heading shows whether it is
  // escaped.
  const LoadFailure failure{"PAVIN <&>", "data:image/png;base64,AA==", "https://live.pavin.app/",
                            LoadFailureKind::HostNotFound};
  const std::string page = load_failure_page(failure);
  EXPECT_NE(page.find("<h1>PAVIN &lt;&amp;&gt;</h1>"), std::string::npos);
  EXPECT_NE(page.find("src=\"data:image/png;base64,AA==\""), std::string::npos);
  EXPECT_NE(page.find("The address live.pavin.app could not be found."), std::string::npos);
  EXPECT_NE(page.find(">Retry</button>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(LoadFailure, EveryKindHasItsOwnSentence) {
  std::vector<std::string> texts;
  for (auto kind :
       {LoadFailureKind::HostNotFound, LoadFailureKind::CannotConnect, LoadFailureKind::TimedOut,
        LoadFailureKind::NotSecure, LoadFailureKind::Other}) {
    // Name and address are the same for every kind, so two equal texts can only mean a shared
    // sentence.
    texts.push_back(load_failure_text({"A", "", "http://127.0.0.1:1/x", kind}));
    EXPECT_NE(texts.back().find("127.0.0.1"), std::string::npos) << texts.back();
  }
  // std::unique drops adjacent duplicates only, hence the sort. Getting end() back means nothing
  // was dropped.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
}

// Attempts count from 1 and the delay is 2 to the power of the attempt, in seconds: the fifth
// waits 32, and the sixth would wait 64 but is held at 60.
TEST(LoadFailure, RetriesBackOffToAMinute) {
  std::vector<long> delays;
  for (int attempt = 1; attempt <= 9; ++attempt) delays.push_back(retry_delay(attempt).count());
  EXPECT_EQ(delays, (std::vector<long>{2, 4, 8, 16, 32, 60, 60, 60, 60}));
}

}  // namespace
}  // namespace lumex::backend
