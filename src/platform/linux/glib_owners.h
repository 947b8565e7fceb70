#pragma once
// Owners of the GLib values the Linux platform code holds, each released by its own function when
// it goes.

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace lumex::platform {

template <class T, auto Release>
struct GLibRelease {
  void operator()(T* held) const {
    if (held != nullptr) Release(held);
  }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GLibRelease<void, g_object_unref>>;
using GVariantPtr = std::unique_ptr<GVariant, GLibRelease<GVariant, g_variant_unref>>;
using GErrorPtr = std::unique_ptr<GError, GLibRelease<GError, g_error_free>>;
using GTextPtr = std::unique_ptr<gchar, GLibRelease<void, g_free>>;

}  // namespace lumex::platform
