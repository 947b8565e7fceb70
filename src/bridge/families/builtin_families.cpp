/*
 * Builds one new object of each built-in command family and hands the list over to the caller, in
 * the order of a fixed table of factory functions.
 */
#include "bridge/families/builtin_families.h"

#include <array>

#include "bridge/families/app_family.h"
#include "bridge/families/channel_data_family.h"
#include "bridge/families/event_family.h"
#include "bridge/families/image_family.h"
#include "bridge/families/menu_family.h"
#include "bridge/families/path_family.h"
#include "bridge/families/resources_family.h"
#include "bridge/families/webview_family.h"
#include "bridge/families/window_family.h"

namespace lumex::bridge {

std::vector<std::unique_ptr<CommandFamily>> builtin_families() {
  using Make = std::unique_ptr<CommandFamily> (*)();
  // The size must match the entries: with one entry fewer, the last slot would be a null pointer
  // that the loop below calls.
  constexpr std::array<Make, 9> kFamilies = {
      make_app_family,   make_window_family, make_webview_family,
      make_path_family,  make_event_family,  make_channel_data_family,
      make_image_family, make_menu_family,   make_resources_family,
  };
  std::vector<std::unique_ptr<CommandFamily>> families;
  for (Make make : kFamilies) families.push_back(make());
  return families;
}

}  // namespace lumex::bridge
