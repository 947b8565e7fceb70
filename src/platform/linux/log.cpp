// GLib's log, which the desktop's journal collects.
#include "platform/log.h"

#include <glib.h>

#include <string>

namespace lumex::platform {

void log_warning(std::string_view message) {
  g_log("lumex", G_LOG_LEVEL_WARNING, "%s", std::string(message).c_str());
}

}  // namespace lumex::platform
