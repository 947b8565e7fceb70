/*
 * Supplies the fixed Linux names as views of string literals, which never expire.
 */
#include "platform/os.h"

namespace lumex::platform {

std::string_view os_name() { return "linux"; }
std::string_view os_display_name() { return "Linux"; }

}  // namespace lumex::platform
