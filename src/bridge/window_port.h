#pragma once
// What the window family needs of a native window, implemented by each platform back-end.
// Every method is called on the main thread. Sizes and positions are in physical pixels.

#include <optional>
#include <string>
#include <vector>

namespace lumex::bridge {

struct PhysicalPosition {
  int x = 0, y = 0;
};
struct PhysicalSize {
  int width = 0, height = 0;
};
struct Monitor {
  std::string name;
  double scale_factor = 1;
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalPosition work_position;
  PhysicalSize work_size;
};

class WindowPort {
 public:
  virtual ~WindowPort() = default;
  virtual std::string label() const = 0;
  virtual std::string title() const = 0;
  virtual double scale_factor() const = 0;
  virtual PhysicalPosition inner_position() const = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  virtual std::string theme() const = 0;  // "light" or "dark"
  virtual bool is_fullscreen() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_maximizable() const = 0;
  virtual bool is_minimizable() const = 0;
  virtual bool is_closable() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_enabled() const = 0;
  virtual bool is_always_on_top() const = 0;
  virtual void toggle_maximize() = 0;
  virtual std::optional<Monitor> current_monitor() const = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  virtual std::vector<Monitor> available_monitors() const = 0;
  virtual std::optional<Monitor> monitor_from_point(double x, double y) const = 0;
  virtual PhysicalPosition cursor_position() const = 0;
};

}  // namespace lumex::bridge
