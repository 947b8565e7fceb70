#pragma once
// Ownership of GLib and WebKit values: unique and shared owners that release what they hold
// when they go, each with the release function of its type. No code of the back-end releases by
// hand.

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "backend/backend.h"
#include "platform/linux/glib_owners.h"

namespace lumex::backend::gtk {

// Calls `Release` on what it is given, unless that is null (the platform code's owners).
template <class T, auto Release>
using Releaser = platform::GLibRelease<T, Release>;

// A unique owner of a `T` released by `Release` (g_object_unref, g_bytes_unref, g_free, ...).
template <class T, auto Release>
using GLibPtr = std::unique_ptr<T, Releaser<T, Release>>;

using GObjectUnref = Releaser<void, g_object_unref>;
template <class T>
using GObjectPtr = std::unique_ptr<T, Releaser<T, g_object_unref>>;
using GCharPtr = GLibPtr<char, g_free>;  // strings the caller must g_free
using GBytesPtr = GLibPtr<GBytes, g_bytes_unref>;
using GVariantPtr = GLibPtr<GVariant, g_variant_unref>;
using GErrorPtr = GLibPtr<GError, g_error_free>;
using UserScriptPtr = GLibPtr<WebKitUserScript, webkit_user_script_unref>;
using ScriptDialogPtr = GLibPtr<WebKitScriptDialog, webkit_script_dialog_unref>;

using GListPtr = GLibPtr<GList, g_list_free>;  // a list whose items are borrowed

// Takes over a reference the caller already owns (a "transfer full" result).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference held by a copyable owner (for callbacks that may run on another thread).
template <class T>
std::shared_ptr<T> share(T* object) {
  g_object_ref(object);
  return std::shared_ptr<T>(object, Releaser<T, g_object_unref>{});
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
