/*
 * Offers the shell and opener command families, with their link-click scripts, as plug-ins.
 * initialize() checks the settings and stores them, and take_families() builds the family from the
 * stored values. Initialization therefore has to come first, or the family is built with the
 * member defaults.
 */
#include "opening/plugins.h"

#include "opening/families.h"

namespace lumex::embedded {
// A const at namespace scope has internal linkage unless declared extern, so the definitions need
// extern too, or a declaration like this in view.
extern const std::string_view js_shell_links;
extern const std::string_view js_opener_links;
}  // namespace lumex::embedded

namespace lumex::opening {

namespace {

class ShellPlugin final : public shell::Plugin {
 public:
  explicit ShellPlugin(std::shared_ptr<SystemOpener> opener) : opener_(std::move(opener)) {}

  std::string_view name() const override { return "shell"; }

  Result<void> initialize(const Json& settings, bridge::ShellServices&) override {
    auto pattern = ShellOpenPattern::from_settings(settings);
    if (!pattern) return pattern.error();
    // Stored only after success; a bad setting leaves the previous pattern in place.
    pattern_ = std::move(pattern).value();
    return {};
  }

  std::vector<std::unique_ptr<bridge::CommandFamily>> take_families() override {
    std::vector<std::unique_ptr<bridge::CommandFamily>> families;
    families.push_back(make_shell_family(opener_, pattern_));
    return families;
  }

  std::string page_script() const override { return std::string(embedded::js_shell_links); }

 private:
  std::shared_ptr<SystemOpener> opener_;
  // Until settings are read there is no pattern, so a family built that early would refuse every
  // target.
  ShellOpenPattern pattern_ = ShellOpenPattern::none();
};

class OpenerPlugin final : public shell::Plugin {
 public:
  OpenerPlugin(std::shared_ptr<SystemOpener> opener, bool open_links_on_click)
      : opener_(std::move(opener)), open_links_on_click_(open_links_on_click) {}

  std::string_view name() const override { return "opener"; }

  // Null settings, a missing member and a null member all keep the default. Another type is an
  // error and not a silent fallback, so a mistyped setting shows.
  Result<void> initialize(const Json& settings, bridge::ShellServices&) override {
    if (settings.is_null()) return {};
    if (!settings.is_object()) return Error{"opener plug-in settings must be an object"};
    const auto literal_dot = settings.find("requireLiteralLeadingDot");
    if (literal_dot == settings.end() || literal_dot->is_null()) return {};
    if (!literal_dot->is_boolean()) {
      return Error{"opener plug-in setting \"requireLiteralLeadingDot\" must be a boolean"};
    }
    require_literal_leading_dot_ = literal_dot->get<bool>();
    return {};
  }

  std::vector<std::unique_ptr<bridge::CommandFamily>> take_families() override {
    std::vector<std::unique_ptr<bridge::CommandFamily>> families;
    families.push_back(make_opener_family(opener_, require_literal_leading_dot_));
    return families;
  }

  std::string page_script() const override {
    // An empty script stands for no link handling; the commands themselves stay available.
    return open_links_on_click_ ? std::string(embedded::js_opener_links) : std::string();
  }

 private:
  std::shared_ptr<SystemOpener> opener_;
  bool open_links_on_click_;
  // Handed to check_path() as a glob option whenever path patterns are matched.
  bool require_literal_leading_dot_ = true;
};

}  // namespace

std::unique_ptr<shell::Plugin> make_shell_plugin() {
  return std::make_unique<ShellPlugin>(make_system_opener());
}

std::unique_ptr<shell::Plugin> make_opener_plugin(bool open_links_on_click) {
  return std::make_unique<OpenerPlugin>(make_system_opener(), open_links_on_click);
}

}  // namespace lumex::opening
