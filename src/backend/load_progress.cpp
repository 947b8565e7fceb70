/*
 * Decides by origin kind: Local addresses get the progress line, other kinds do not.
 */
#include "backend/load_progress.h"

#include "access/origin.h"

namespace lumex::backend {

bool shows_load_progress(std::string_view address, const std::optional<Url>& app_location) {
  return access::classify_origin(address, app_location).kind == access::Origin::Kind::Local;
}

}  // namespace lumex::backend
