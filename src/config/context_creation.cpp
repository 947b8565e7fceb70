#include "config/context_creation.h"

#include <utility>

namespace lumex::config {

Result<AppContext> create_context() {
  auto record = build_config_record();
  if (!record) return record.error();
  auto package = PackageInfo::create(*record);
  if (!package) return package.error();

  // The global API scripts are injected only when the record asks for them.
  std::optional<std::vector<std::string_view>> scripts;
  if (record->application.global_api) scripts.emplace();

  return AppContext{std::move(*record),
                    std::move(*package),
                    default_window_icon(),
                    access::compiled_access_data(),
                    Assets{},
                    std::move(scripts)};
}

}  // namespace lumex::config
