#pragma once
// The `image` family: RGBA images the page makes and reads back, held as resources.

#include <memory>

#include "bridge/command_family.h"

namespace lumex::bridge {

std::unique_ptr<CommandFamily> make_image_family();

}  // namespace lumex::bridge
