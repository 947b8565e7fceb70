#include "platform/memory.h"

#include <malloc.h>

namespace lumex::platform {

void release_free_memory() { malloc_trim(0); }

}  // namespace lumex::platform
