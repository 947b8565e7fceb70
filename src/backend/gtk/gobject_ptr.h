#pragma once
// Ownership of GLib objects and values: unique and shared owners that drop their reference (or
// free the value) when they go.

#include <glib-object.h>

#include <memory>

#include "backend/backend.h"

namespace lumex::backend::gtk {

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

// An owner for any other GLib type, given the function that frees it: GLibPtr<GList, g_list_free>.
template <auto Free>
struct GLibFree {
  template <class T>
  void operator()(T* value) const {
    if (value != nullptr) Free(value);
  }
};
template <class T, auto Free>
using GLibPtr = std::unique_ptr<T, GLibFree<Free>>;
using GListPtr = GLibPtr<GList, g_list_free>;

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

// A copyable owner for WebKit and JavaScriptCore objects, which are not thread-safe: the owner may
// go on any thread (an answer may come from a task), the reference is dropped on the main thread.
template <class T, class Unref>
std::shared_ptr<T> share_released_on_main(T* object, Unref unref) {
  return std::shared_ptr<T>(object, [unref](T* held) {
    if (held != nullptr) run_on_main([held, unref] { unref(held); });
  });
}

template <class T>
std::shared_ptr<T> share_released_on_main(T* object) {
  g_object_ref(object);
  return share_released_on_main(object, [](T* held) { g_object_unref(held); });
}

}  // namespace lumex::backend::gtk
