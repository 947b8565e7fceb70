// set-package-kind EXECUTABLE KIND: rewrites the package-kind marker of a built lumex executable
// to KIND (three capital letters, "DEB" for a Debian package) in place. Exits with 1 and changes
// nothing when the file has no well-formed marker.

#include <cstdio>
#include <string>
#include <variant>

#include "package_kind.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: set-package-kind EXECUTABLE KIND\n");
    return 2;
  }
  const std::string path = argv[1];
  const auto result = lumex::packaging::set_marker(path, argv[2]);
  if (const auto* error = std::get_if<std::string>(&result)) {
    std::fprintf(stderr, "set-package-kind: %s: %s\n", path.c_str(), error->c_str());
    return 1;
  }
  std::printf("%s: package kind %s -> %s\n", path.c_str(),
              std::get<lumex::packaging::MarkerSite>(result).letters.c_str(), argv[2]);
  return 0;
}
