#include "opening/system_opener.h"

#include <algorithm>
#include <system_error>

#include "config/build_settings.h"
#include "opening/opening_errors.h"
#include "platform/failure.h"
#include "platform/launch.h"

namespace lumex::opening {

namespace {

class PlatformOpener final : public SystemOpener {
 public:
  explicit PlatformOpener(std::string opener_program)
      : opener_program_(std::move(opener_program)) {}

  Result<void> open(std::string_view target, std::optional<std::string_view> application) override {
    // The application is passed on even when empty, since the platform layer picks the program for
    // both cases.
    std::vector<std::string> argv = platform::open_command(opener_program_, target, application);
    // A named application that has no program here fails like any program that cannot be
    // started, rather than answering success while opening nothing.
    if (argv.empty()) return Error{not_installed(application.value_or(""))};
    return spawn_detached(argv);
  }

  Result<void> reveal(const std::vector<std::string>& file_uris) override {
    if (file_uris.empty() || platform::reveal_in_file_manager(file_uris)) return {};
    return open_containing_folders(
        file_uris, [this](std::string_view folder) { return open(folder, std::nullopt); });
  }

 private:
  std::string opener_program_;
};

}  // namespace

std::string os_error_text(int error_number) { return platform::error_text(error_number); }

Result<void> spawn_detached(const std::vector<std::string>& argv) {
  // A Failure holds a value when something went wrong, so a true condition here means the program
  // was not started.
  if (platform::Failure failed = platform::spawn_detached(argv)) return Error{std::move(*failed)};
  return {};
}

Result<void> open_containing_folders(const std::vector<std::string>& file_uris,
                                     const std::function<Result<void>(std::string_view)>& open) {
  std::vector<std::string> folders;
  for (const std::string& uri : file_uris) {
    // "file:///a/b" is held by "file:///a/"; the root holds itself.
    const std::size_t slash = uri.find_last_of('/');
    std::string folder = uri.substr(0, slash == std::string::npos ? uri.size() : slash + 1);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    if (auto opened = open(folder); !opened) return Error{reveal_failed(opened.error().message)};
    folders.push_back(std::move(folder));
  }
  return {};
}

std::shared_ptr<SystemOpener> make_system_opener(std::string opener_program) {
  // An empty name selects the opener program set for the build, so callers need to name one only
  // to override it.
  if (opener_program.empty()) opener_program = std::string(config::kSystemOpener);
  return std::make_shared<PlatformOpener>(std::move(opener_program));
}

}  // namespace lumex::opening
