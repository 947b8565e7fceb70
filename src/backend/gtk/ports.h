#pragma once
// The web-view and window ports of a GTK window, as the bridge sees them.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "backend/backend.h"

namespace lumex::backend::gtk {

class GtkWindowPort final : public WindowPort {
 public:
  struct Flags {
    bool maximizable = true;
    bool minimizable = true;
    bool always_on_top = false;
  };
  // `content` is the widget whose area is the window's inner (content) area.
  GtkWindowPort(std::string label, GtkWindow* window, GtkWidget* content, Flags flags);

  void detach() {
    window_ = nullptr;
    render_menu_ = nullptr;
    popup_menu_ = nullptr;
    menu_.reset();
  }
  GtkWindow* native() const { return window_; }

  std::string label() const override { return label_; }
  std::string title() const override;
  double scale_factor() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  std::string theme() const override;
  WindowState state() const override;
  void toggle_maximize() override;
  void minimize() override;
  void set_fullscreen(bool on) override;
  void close() override;
  void present(std::string_view startup_token) override;
  std::optional<Monitor> current_monitor() const override;
  std::optional<Monitor> primary_monitor() const override;
  std::vector<Monitor> available_monitors() const override;
  std::optional<Monitor> monitor_from_point(double x, double y) const override;
  PhysicalPosition cursor_position() const override;

  // Menus are drawn by the window that owns the widgets: the port keeps the tree it shows and
  // hands rendering to these, which the window installs.
  using RenderMenu = std::function<void(const std::shared_ptr<MenuNode>&)>;
  using PopupMenu =
      std::function<void(const std::shared_ptr<MenuNode>&, std::optional<PhysicalPosition>)>;
  void set_menu_renderers(RenderMenu render, PopupMenu popup) {
    render_menu_ = std::move(render);
    popup_menu_ = std::move(popup);
  }
  std::shared_ptr<MenuNode> menu() const override { return menu_; }
  void set_menu(std::shared_ptr<MenuNode> menu) override;
  void popup_menu(std::shared_ptr<MenuNode> menu, std::optional<PhysicalPosition> at) override;

 private:
  GdkWindowState gdk_state() const;

  std::shared_ptr<MenuNode> menu_;
  RenderMenu render_menu_;
  PopupMenu popup_menu_;

  const std::string label_;
  GtkWindow* window_;
  GtkWidget* content_;
  const Flags flags_;
};

// Set on a web view while its window waits for the page to agree to close (try_close()).
inline constexpr const char* kCloseAskedKey = "lumex-close-asked";

class GtkWebviewPort final : public WebviewPort {
 public:
  GtkWebviewPort(std::string label, WebKitWebView* view, std::shared_ptr<GtkWindowPort> window);

  // Main thread: the page address changed / the web view is gone.
  void set_url(std::string url);
  void detach();
  WebKitWebView* native() const { return view_; }

  std::string label() const override { return label_; }
  std::string window_label() const override { return window_->label(); }
  std::string url() const override;
  bool alive() const override { return alive_; }
  void run_in_bridge_world(const std::string& script) override;
  void edit(EditCommand command) override;
  void try_close() override;
  std::shared_ptr<WindowPort> window() const override { return window_; }

 private:
  const std::string label_;
  WebKitWebView* view_;  // main thread only
  std::atomic<bool> alive_{true};
  mutable std::mutex url_lock_;
  std::string url_;
  std::shared_ptr<GtkWindowPort> window_;
};

}  // namespace lumex::backend::gtk
