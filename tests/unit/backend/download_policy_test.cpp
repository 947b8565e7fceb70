// Where a download goes, under which name, and what its notices say.

#include "backend/download_policy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

// Only what follows the last "/" counts, then control characters and leading dots go. When nothing
// is left, as with "dir/" or "..", the name is "download".
TEST(Downloads, NamesComeFromTheSuggestionWithoutFoldersOrHiddenDots) {
  EXPECT_EQ(download_base_name("report.pdf"), "report.pdf");
  EXPECT_EQ(download_base_name("../../etc/passwd"), "passwd");
  EXPECT_EQ(download_base_name(".bashrc"), "bashrc");
  EXPECT_EQ(download_base_name("a\nb\x01.txt"), "ab.txt");
  EXPECT_EQ(download_base_name(""), "download");
  EXPECT_EQ(download_base_name("dir/"), "download");
  EXPECT_EQ(download_base_name(".."), "download");
}

// Number 0 is the name unchanged. The extension starts at the last dot, so "archive.tar.gz" is
// numbered before ".gz", and a name without a dot gets its number at the end.
TEST(Downloads, CandidatesNumberBeforeTheExtension) {
  EXPECT_EQ(download_candidate("report.pdf", 0), "report.pdf");
  EXPECT_EQ(download_candidate("report.pdf", 1), "report (1).pdf");
  EXPECT_EQ(download_candidate("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(download_candidate("README", 3), "README (3)");
}

TEST(Downloads, ReservingNeverTouchesAnExistingFile) {
  // The process id keeps test runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumex-downloads-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "notes.txt") << "mine";
  std::ofstream(folder / "notes (1).txt") << "mine too";

  // The plain name and number 1 are taken by the files above, so the first free candidate is
  // number 2.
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
  // A reservation is an empty file made at once, not just a name handed back; that is what makes
  // the second call move on to 3.
  EXPECT_EQ(std::filesystem::file_size(folder / "notes (2).txt"), 0u);

  // A missing folder is an error; the call does not create it.
  EXPECT_FALSE(reserve_download((folder / "missing").string(), "x"));
  std::filesystem::remove_all(folder);
}

// Whether to ask depends on how the download started, never on the name. The name is cleaned in
// both cases, so even a dialog starts from "passwd" and not from a path.
TEST(Downloads, OnlyASaveChosenFromTheMenuAsksAndItsSuggestionIsCleaned) {
  const struct {
    DownloadStart start;
    const char* suggested;
    bool ask;
    const char* name;
  } rows[] = {
      {DownloadStart::Page, "report.pdf", false, "report.pdf"},
      {DownloadStart::Page, "../../.bashrc", false, "bashrc"},
      {DownloadStart::SaveAs, "svg_.svg", true, "svg_.svg"},
      {DownloadStart::SaveAs, "../../etc/passwd", true, "passwd"},
      {DownloadStart::SaveAs, "", true, "download"},
  };
  for (const auto& row : rows) {
    const DownloadDestination destination = download_destination(row.start, row.suggested);
    EXPECT_EQ(destination.ask, row.ask) << row.suggested;
    EXPECT_EQ(destination.name, row.name) << row.suggested;
  }
}

// Units step by 1000, not 1024, so 1536 bytes read as 1.5 kB. From 1000 up there is one decimal,
// and whole bytes below that; a single byte has its own singular. The last row is the largest
// value the type can hold.
TEST(Downloads, SizesReadAsPeopleReadThem) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } rows[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {999, "999 bytes"},
      {1000, "1.0 kB"},
      {1536, "1.5 kB"},
      {999'949, "999.9 kB"},
      {999'950, "1.0 MB"},  // rounding up crosses into the next unit
      {12'345'678, "12.3 MB"},
      {5'000'000'000, "5.0 GB"},
      {std::numeric_limits<std::uint64_t>::max(), "18.4 EB"},
  };
  for (const auto& row : rows) EXPECT_EQ(format_size(row.bytes), row.text) << row.bytes;
}

// The notice shows the last part of the path, and the total only when one was announced and has
// not been passed.
TEST(Downloads, ProgressCountsAgainstTheAnnouncedLengthOnlyWhenItHolds) {
  EXPECT_EQ(download_progress_notice("/home/u/Downloads/big (1).iso", 1'500'000, 4'000'000),
            "Downloading \u201cbig (1).iso\u201d: 1.5 MB of 4.0 MB");
  EXPECT_EQ(download_progress_notice("a.bin", 2048, std::nullopt),
            "Downloading \u201ca.bin\u201d: 2.0 kB");
  // A server that sends more than it announced: the announcement is no measure.
  EXPECT_EQ(download_progress_notice("a.bin", 2048, 1000), "Downloading \u201ca.bin\u201d: 2.0 kB");

  // Unlike the notice, the fraction keeps an announced length that was exceeded and stops at 1.0.
  // With no length, or a length of 0 that could not be divided by, there is no fraction at all.
  EXPECT_EQ(download_fraction(0, 100), 0.0);
  EXPECT_EQ(download_fraction(50, 100), 0.5);
  EXPECT_EQ(download_fraction(150, 100), 1.0);
  EXPECT_EQ(download_fraction(5, std::nullopt), std::nullopt);
  EXPECT_EQ(download_fraction(5, 0), std::nullopt);
}

// Each text takes the full path and shows its last part in quotes; only the finished notice also
// names the folder.
TEST(Downloads, EndingsAndButtonsNameTheFile) {
  EXPECT_EQ(download_finished_notice("/home/u/Downloads/a (1).txt"),
            "Downloaded \u201ca (1).txt\u201d to /home/u/Downloads");
  EXPECT_EQ(download_failed_notice("/x/b.bin", DownloadFault::DiskFull),
            "The download of \u201cb.bin\u201d failed: the disk is full");
  EXPECT_EQ(download_cancelled_notice("/x/b.bin"),
            "The download of \u201cb.bin\u201d was cancelled");
  EXPECT_EQ(download_cancel_accessible_name("/x/b.bin"),
            "Cancel the download of \u201cb.bin\u201d");
  // A name from the network cannot break the line or hide itself.
  EXPECT_EQ(download_cancelled_notice("a\nb.txt"),
            "The download of \u201cab.txt\u201d was cancelled");
}

// "é" is two bytes, "€" three: a cut never leaves half of one.
TEST(Downloads, LongNamesAreCutToTheLimitKeepingTheExtension) {
  // Limits count bytes, not characters, so the accented name below is 400 bytes long though it has
  // 200 characters.
  const std::string a300(300, 'a');
  const std::string e200 = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xc3\xa9";
    return text;
  }();
  // The extension's bytes are set aside first and the stem gets the rest. For "€€.txt" in 9 that
  // is 9 - 4 = 5 bytes, room for one "€" of 3. For "report final.pdf" in 11 it is 7 bytes, "report
  // ", whose trailing space is then dropped. For "archive.tar.gz" in 10 it is 7 again, which
  // leaves "archive" and loses ".tar".
  const struct {
    std::string name;
    std::size_t limit;
    std::string fitted;
  } rows[] = {
      {"short.pdf", 255, "short.pdf"},
      {a300 + ".pdf", 255, std::string(251, 'a') + ".pdf"},
      {a300, 255, std::string(255, 'a')},
      {e200 + ".txt", 255, e200.substr(0, 250) + ".txt"},       // 251 would split an "é"
      {"\xe2\x82\xac\xe2\x82\xac.txt", 9, "\xe2\x82\xac.txt"},  // the second "€" goes whole
      {"report final.pdf", 11, "report.pdf"},                   // no "report .pdf"
      {"a." + a300, 255, "a." + std::string(253, 'a')},         // no extension that long
      {"archive.tar.gz", 10, "archive.gz"},
  };
  for (const auto& row : rows) {
    const std::string fitted = fit_name(row.name, row.limit);
    EXPECT_EQ(fitted, row.fitted) << row.name.substr(0, 20) << " in " << row.limit;
    EXPECT_LE(fitted.size(), row.limit);
  }
  // The base name applies the 255-byte limit by itself, after the folders are removed.
  EXPECT_EQ(download_base_name("../" + a300 + ".pdf").size(), 255u);
}

// The number takes its room from the stem, never from the extension: 255 - 4 for ".pdf" - 4 for "
// (2)" leaves 247 letters, and the longer " (10)" leaves 246.
TEST(Downloads, NumberedCandidatesStayWithinTheLimit) {
  const std::string long_name = std::string(251, 'a') + ".pdf";
  EXPECT_EQ(download_candidate(long_name, 0, 255), long_name);
  EXPECT_EQ(download_candidate(long_name, 2, 255), std::string(247, 'a') + " (2).pdf");
  EXPECT_EQ(download_candidate(long_name, 10, 255), std::string(246, 'a') + " (10).pdf");
  // A character is not cut to make room for the number.
  std::string accents;
  for (int i = 0; i < 125; ++i) accents += "\xc3\xa9";
  // The unnumbered name is 250 + 4 = 254 bytes and fits. With " (1)" the stem may have 247 bytes,
  // and the last whole "é" ends at 246.
  EXPECT_EQ(download_candidate(accents + ".txt", 1, 255), accents.substr(0, 246) + " (1).txt");
}

// Runs against the real file system and expects it to allow names of 255 bytes, the usual limit on
// Linux.
TEST(Downloads, ANameTooLongForTheFolderIsSavedShortened) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumex-long-names-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string suggested = std::string(300, 'n') + ".bin";
  constexpr std::size_t kSpare = 11;  // the writer's own file beside it needs a longer name
  auto first = reserve_download(folder.string(), suggested, kSpare);
  ASSERT_TRUE(first) << first.error().message;
  auto second = reserve_download(folder.string(), suggested, kSpare);
  ASSERT_TRUE(second) << second.error().message;
  const std::string one = std::filesystem::path(*first).filename().string();
  const std::string two = std::filesystem::path(*second).filename().string();
  // 255 - 11 spare bytes leaves 244, and ".bin" takes 4 of them, so 240 letters remain. The second
  // name gives up 4 more for " (1)". The spare is exactly the length of ".wkdownload", which is
  // appended below.
  EXPECT_EQ(one, std::string(240, 'n') + ".bin");
  EXPECT_EQ(two, std::string(236, 'n') + " (1).bin");
  // The writer's file beside each can be made too.
  EXPECT_TRUE(std::ofstream(*second + ".wkdownload").good());
  std::filesystem::remove_all(folder);
}

// The engine's words are used only for Other; the known faults keep their own text even when words
// are passed. The fixed text for Other appears when no words are given, so it is checked after the
// loop.
TEST(Downloads, FailuresSayWhyInPlainWords) {
  const struct {
    DownloadFault fault;
    const char* why;
  } rows[] = {
      {DownloadFault::Network, "the connection to the server failed"},
      {DownloadFault::DiskFull, "the disk is full"},
      {DownloadFault::NoPermission, "the download folder may not be written to"},
      {DownloadFault::NameTooLong, "the file name is too long"},
      {DownloadFault::Destination, "the file could not be written"},
      {DownloadFault::Other, "an unexpected error"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(download_failed_notice("/d/big.bin", row.fault, "engine words"),
              row.fault == DownloadFault::Other
                  ? std::string("The download of \u201cbig.bin\u201d failed: engine words")
                  : std::string("The download of \u201cbig.bin\u201d failed: ") + row.why);
  }
  EXPECT_EQ(download_failed_notice("big.bin", DownloadFault::Other),
            "The download of \u201cbig.bin\u201d failed: an unexpected error");
  // A spent quota reads as a full disk and a read-only file system as missing permission. An error
  // without a closer match, such as EIO, becomes Destination and not Other.
  EXPECT_EQ(fault_of_errno(ENOSPC), DownloadFault::DiskFull);
  EXPECT_EQ(fault_of_errno(EDQUOT), DownloadFault::DiskFull);
  EXPECT_EQ(fault_of_errno(EACCES), DownloadFault::NoPermission);
  EXPECT_EQ(fault_of_errno(EROFS), DownloadFault::NoPermission);
  EXPECT_EQ(fault_of_errno(ENAMETOOLONG), DownloadFault::NameTooLong);
  EXPECT_EQ(fault_of_errno(EIO), DownloadFault::Destination);
}

TEST(Downloads, TextsFromElsewhereAndLongNamesAreBounded) {
  // The engine's or a server's words: one line, at most so many characters.
  const std::string notice = download_failed_notice(
      "x.bin", DownloadFault::Other, "first line\nsecond " + std::string(10'000, 'w'));
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  // This counts bytes, and the curly quotes and the ellipsis take three each in UTF-8.
  EXPECT_LE(notice.size(), 140u);
  // The limit counts characters and includes the ellipsis: three "é" with a limit of 2 become one
  // "é" and "…".
  EXPECT_EQ(bounded_line("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xe2\x80\xa6");
  EXPECT_EQ(bounded_line("short", 80), "short");

  // A long name shows its start and its end, with the extension and number.
  const std::string name = std::string(300, 'x') + " (2).bin";
  // The 308-character name is shown in 60: the first 39, the ellipsis, and the last 20, which are
  // 12 letters and the 8 characters of " (2).bin".
  const std::string shown = download_progress_notice("/d/" + name, 5, std::nullopt);
  EXPECT_EQ(shown, "Downloading \u201c" + std::string(39, 'x') + "\u2026" + std::string(12, 'x') +
                       " (2).bin\u201d: 5 bytes");
  EXPECT_EQ(more_downloads_notice(1), "1 more download");
  EXPECT_EQ(more_downloads_notice(997), "997 more downloads");
}

}  // namespace
}  // namespace lumex::backend
