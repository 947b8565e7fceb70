#pragma once
// Ownership of GLib objects: unique and shared owners that drop their reference when they go.

#include <glib-object.h>

#include <memory>

namespace lumex::shell::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GCharPtr = std::unique_ptr<char, GFree>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference held by a copyable owner (for callbacks that may run on another thread).
template <class T>
std::shared_ptr<T> share(T* object) {
  g_object_ref(object);
  return std::shared_ptr<T>(object, GObjectUnref{});
}

}  // namespace lumex::shell::gtk
