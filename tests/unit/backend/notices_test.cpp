// What the window tells the user about long work and what only the application's pages may do:
// download notices and where a download goes, who may notify, the load progress line.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "backend/downloads.h"
#include "backend/load_progress.h"
#include "backend/notification_policy.h"
#include "gtest/gtest.h"

namespace lumex::backend {
namespace {

std::optional<Url> location(const char* text) { return Url::parse(text).value(); }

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

TEST(Downloads, ProgressCountsAgainstTheAnnouncedLengthOnlyWhenItHolds) {
  EXPECT_EQ(download_progress_notice("/home/u/Downloads/big (1).iso", 1'500'000, 4'000'000),
            "Downloading \u201cbig (1).iso\u201d: 1.5 MB of 4.0 MB");
  EXPECT_EQ(download_progress_notice("a.bin", 2048, std::nullopt),
            "Downloading \u201ca.bin\u201d: 2.0 kB");
  // A server that sends more than it announced: the announcement is no measure.
  EXPECT_EQ(download_progress_notice("a.bin", 2048, 1000), "Downloading \u201ca.bin\u201d: 2.0 kB");

  EXPECT_EQ(download_fraction(0, 100), 0.0);
  EXPECT_EQ(download_fraction(50, 100), 0.5);
  EXPECT_EQ(download_fraction(150, 100), 1.0);
  EXPECT_EQ(download_fraction(5, std::nullopt), std::nullopt);
  EXPECT_EQ(download_fraction(5, 0), std::nullopt);
}

TEST(Downloads, EndingsAndButtonsNameTheFile) {
  EXPECT_EQ(download_finished_notice("/home/u/Downloads/a (1).txt"),
            "Downloaded \u201ca (1).txt\u201d to /home/u/Downloads");
  EXPECT_EQ(download_failed_notice("/x/b.bin"), "The download of \u201cb.bin\u201d failed");
  EXPECT_EQ(download_cancelled_notice("/x/b.bin"),
            "The download of \u201cb.bin\u201d was cancelled");
  EXPECT_EQ(download_cancel_accessible_name("/x/b.bin"),
            "Cancel the download of \u201cb.bin\u201d");
  // A name from the network cannot break the line or hide itself.
  EXPECT_EQ(download_failed_notice("a\nb.txt"), "The download of \u201cab.txt\u201d failed");
}

// Notifications and the load progress line are both for the application's own pages alone.
TEST(ApplicationPages, NotifyAndShowLoadProgressAlone) {
  const struct {
    const char* app;
    const char* address;
    bool own;
  } rows[] = {
      {"https://live.pavin.app/", "https://live.pavin.app", true},  // an origin, as the engine
      {"https://live.pavin.app/", "https://live.pavin.app/chat?room=1", true},
      {"https://live.pavin.app/", "https://LIVE.pavin.app:443/", true},
      {"https://live.pavin.app/", "appres://localhost/index.html", true},
      {"https://live.pavin.app/", "http://live.pavin.app", false},
      {"https://live.pavin.app/", "https://live.pavin.app:8443", false},
      {"https://live.pavin.app/", "https://pavin.app", false},
      {"https://live.pavin.app/", "https://live.pavin.app.evil.example", false},
      {"https://live.pavin.app/", "https://evil.example\\@live.pavin.app/", false},
      {"https://live.pavin.app/", "null", false},  // an opaque origin (sandboxed frame)
      {"https://live.pavin.app/", "data:text/html,hi", false},
      {"https://live.pavin.app/", "about:blank", false},
      {"https://live.pavin.app/", "", false},
      {"http://127.0.0.1:47801/", "http://127.0.0.1:47801", true},
      {"http://127.0.0.1:47801/", "http://127.0.0.1:47802", false},
      {"http://127.0.0.1:47801/", "http://localhost:47801", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(may_notify(row.address, location(row.app)), row.own) << row.address;
    EXPECT_EQ(shows_load_progress(row.address, location(row.app)), row.own) << row.address;
  }
}

}  // namespace
}  // namespace lumex::backend
