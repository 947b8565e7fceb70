/*
 * Checks both directions between local paths and file URIs: dragged text yields decoded paths
 * without comments or web links, and an absolute path becomes an escaped URI while a relative one
 * gives none.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

namespace lumex::platform {
namespace {

TEST(DragData, KeepsOnlyLocalFiles) {
  EXPECT_EQ(paths_from_drag_data("# comment\r\nfile:///tmp/a%20b.txt\r\nhttps://example.com/x\r\n"
                                 "file:///home/u/%C3%A9.png\r\n"),
            (std::vector<std::string>{"/tmp/a b.txt", "/home/u/\xc3\xa9.png"}));
  EXPECT_TRUE(paths_from_drag_data("").empty());
}

TEST(FileUri, EscapesWhatAUriCannotHold) {
  EXPECT_EQ(file_uri("/tmp/a b.txt"), "file:///tmp/a%20b.txt");
  EXPECT_EQ(file_uri("relative"), std::nullopt);
}

}  // namespace
}  // namespace lumex::platform
