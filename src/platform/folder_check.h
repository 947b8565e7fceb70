#pragma once
// Whether a folder the application keeps data in can be used: made when missing, and written.

#include <optional>
#include <string>

namespace lumex::platform {

struct FolderFault {
  enum class Kind {
    NotAFolder,    // `at` is a file (or something else that is not a folder)
    NoPermission,  // `at` may not be written by this user
    ReadOnly,      // `at` is on a read-only file system
    Other,         // anything else the system reports
  };
  Kind kind = Kind::Other;
  std::string at;     // the path that stands in the way: the folder or one of its parents
  std::string error;  // the system's error text
};

// Makes `path` and its missing parents (readable by this user only), then proves that a file
// can be made in it by making one and removing it. Nothing that stands in the way is changed. A
// full disk is no fault here: the folder itself is fine, and the data already in it stays
// readable.
std::optional<FolderFault> make_writable_folder(const std::string& path);

}  // namespace lumex::platform
