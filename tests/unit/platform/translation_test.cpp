#include "platform/translation.h"

#include <gtest/gtest.h>

#include <string>

namespace lumex::platform {
namespace {

TEST(Fill, ReplacesEverySlotAndOnlySlots) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"About {name}", "About PAVIN"},          {"{name} beenden", "PAVIN beenden"},
      {"{name} and {name}", "PAVIN and PAVIN"}, {"no slot", "no slot"},
      {"{other} stays", "{other} stays"},       {"{name", "{name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill(c.text, {{"name", "PAVIN"}}), c.expected) << c.text;
  }
}

TEST(Fill, ValuesAreNotFilledAgain) {
  // A value that holds a slot (a host or file name is the page's or the network's) stays as it
  // is: neither filled by a later slot nor looped over.
  EXPECT_EQ(fill("{name}: {size}", {{"name", "{size}{name}"}, {"size", "3 kB"}}),
            "{size}{name}: 3 kB");
}

}  // namespace
}  // namespace lumex::platform
