// Each part of the path is looked at in turn, so that the report names the part at fault (a
// file where a parent folder should be) rather than the folder asked for.
#include "platform/folder_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/failure.h"

namespace lumex::platform {

namespace {

FolderFault fault(int error_number, const std::string& at) {
  FolderFault::Kind kind = FolderFault::Kind::Other;
  switch (error_number) {
    case ENOTDIR:
    case EEXIST:
      kind = FolderFault::Kind::NotAFolder;
      break;
    case EACCES:
    case EPERM:
      kind = FolderFault::Kind::NoPermission;
      break;
    case EROFS:
      kind = FolderFault::Kind::ReadOnly;
      break;
    default:
      break;
  }
  return {kind, at, error_text(error_number)};
}

bool no_room(int error_number) { return error_number == ENOSPC || error_number == EDQUOT; }

std::string parent_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<FolderFault> make_writable_folder(const std::string& path) {
  // Every prefix that ends before a slash, then the whole path.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = end == std::string::npos ? path : path.substr(0, end);
    if (!part.empty() && part.back() != '/') {
      struct stat info;
      // Followed: a data folder that is a link to another disk is the user's choice.
      if (stat(part.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return fault(ENOTDIR, part);
      } else if (errno == ENOENT) {
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
          if (no_room(errno)) return std::nullopt;
          return fault(
              errno, errno == EACCES || errno == EPERM || errno == EROFS ? parent_of(part) : part);
        }
        // Made meanwhile by another process, or by this call: a folder either way?
        if (stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return fault(ENOTDIR, part);
      } else if (errno == ENOTDIR) {
        return fault(ENOTDIR, parent_of(part));
      } else {
        return fault(errno, part);
      }
    }
    if (end == std::string::npos) break;
  }
  // Permission bits alone do not say it (a privileged user writes anyway, a file system may be
  // mounted read-only): only making a file does.
  std::string probe = path + "/.write-check-XXXXXX";
  const int fd = mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) {
    if (no_room(errno)) return std::nullopt;
    return fault(errno, path);
  }
  close(fd);
  unlink(probe.c_str());
  return std::nullopt;
}

}  // namespace lumex::platform
