#include "backend/gtk/memory_release.h"

#include <glib.h>

#include "backend/backend.h"
#include "platform/memory.h"

namespace lumex::backend::gtk {

namespace {

// Long enough that a run of large calls releases once, after its last call, rather than between
// calls (which would hand the next call's buffers back to the system only to fault them in
// again); short enough that the memory goes soon after the burst.
constexpr guint kReleaseDelayMs = 250;

guint g_release = 0;

gboolean on_release(gpointer) {
  g_release = 0;
  platform::release_free_memory();
  return G_SOURCE_REMOVE;
}

}  // namespace

void keep_pages_during_bursts() {
  // A call's buffers are at most its limit in size; a burst's are a few of them at once.
  platform::reuse_large_blocks(kMaxCallBytes, 2 * kMaxCallBytes);
}

void transferred(std::size_t bytes) {
  if (bytes < kLargeTransferBytes) return;
  if (g_release != 0) g_source_remove(g_release);
  g_release = g_timeout_add(kReleaseDelayMs, on_release, nullptr);
}

}  // namespace lumex::backend::gtk
