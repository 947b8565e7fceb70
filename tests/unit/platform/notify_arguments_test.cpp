// The arguments of the notification service's Notify call, as they would go on the bus.

#include "platform/linux/notify_arguments.h"

#include <string>

#include "gtest/gtest.h"

namespace lumex::platform::freedesktop {
namespace {

using namespace std::string_literals;

TEST(NotifyArguments, WhatReachesTheService) {
  const NotifierIdentity pavin{"PAVIN", "app.lumex"};
  const struct {
    const char* name;
    DesktopNotice notice;
    NotifierIdentity identity;
    bool markup;
    NotifyArguments expected;
  } rows[] = {
      {"plain",
       {"New message", "From Ana"},
       pavin,
       false,
       {"PAVIN",
        0,
        "app.lumex",
        "New message",
        "From Ana",
        {"default", "Open"},
        {{"desktop-entry", "app.lumex"}},
        -1}},
      // The headline is never markup; the body is escaped for a service that reads markup, so the
      // page's text shows as it wrote it.
      {"markup service",
       {"Hello <b>", "1 & 2 <i>'\"x\"'</i>"},
       pavin,
       true,
       {"PAVIN",
        0,
        "app.lumex",
        "Hello <b>",
        "1 &amp; 2 &lt;i&gt;&apos;&quot;x&quot;&apos;&lt;/i&gt;",
        {"default", "Open"},
        {{"desktop-entry", "app.lumex"}},
        -1}},
      {"plain-text service",
       {"Hello <b>", "1 & 2 <i>"},
       pavin,
       false,
       {"PAVIN",
        0,
        "app.lumex",
        "Hello <b>",
        "1 & 2 <i>",
        {"default", "Open"},
        {{"desktop-entry", "app.lumex"}},
        -1}},
      {"blank title",
       {" \t\r\n", ""},
       pavin,
       true,
       {"PAVIN",
        0,
        "app.lumex",
        "PAVIN",
        "",
        {"default", "Open"},
        {{"desktop-entry", "app.lumex"}},
        -1}},
      // Without an identifier there is no desktop entry to name, and no icon.
      {"no identifier",
       {"Hi", "there"},
       {"PAVIN", ""},
       false,
       {"PAVIN", 0, "", "Hi", "there", {"default", "Open"}, {}, -1}},
      // The bus takes only valid UTF-8 and ends a string at NUL: each bad byte or NUL becomes a
      // replacement character and the text after it still arrives.
      {"bad bytes and NUL",
       {"a\xff"
        "b",
        "x\0y\xc3"s},
       pavin,
       false,
       {"PAVIN",
        0,
        "app.lumex",
        "a\uFFFDb",
        "x\uFFFDy\uFFFD",
        {"default", "Open"},
        {{"desktop-entry", "app.lumex"}},
        -1}},
      {"NUL before markup",
       {"t", "\0<b>"s},
       pavin,
       true,
       {"PAVIN",
        0,
        "app.lumex",
        "t",
        "\uFFFD&lt;b&gt;",
        {"default", "Open"},
        {{"desktop-entry", "app.lumex"}},
        -1}},
  };
  for (const auto& row : rows) {
    const NotifyArguments got = notify_arguments(row.notice, row.identity, row.markup);
    EXPECT_EQ(got.app_name, row.expected.app_name) << row.name;
    EXPECT_EQ(got.app_icon, row.expected.app_icon) << row.name;
    EXPECT_EQ(got.summary, row.expected.summary) << row.name;
    EXPECT_EQ(got.body, row.expected.body) << row.name;
    EXPECT_EQ(got.actions, row.expected.actions) << row.name;
    EXPECT_EQ(got.hints, row.expected.hints) << row.name;
    EXPECT_EQ(got.replaces_id, row.expected.replaces_id) << row.name;
    EXPECT_EQ(got.expire_timeout, row.expected.expire_timeout) << row.name;
  }
}

}  // namespace
}  // namespace lumex::platform::freedesktop
