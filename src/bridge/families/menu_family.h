#pragma once
// The `menu` family: menus and menu items the page builds, shows as a menu bar or pops up.

#include <memory>

#include "bridge/command_family.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_menu_family();

}  // namespace lumex::bridge
