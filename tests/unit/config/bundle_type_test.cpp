#include "config/bundle_type.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bundle_marker.h"

// Provided by the linker for a section whose name is a C identifier.
extern "C" char __start_lumex_bundle_kind[];
extern "C" char __stop_lumex_bundle_kind[];

namespace lumex::config {
namespace {

struct Cell {
  const char* text;
  std::size_t length;
};

TEST(PackageKind, FromMarker) {
  struct Case {
    std::string_view marker, kind;
  };
  const Case cases[] = {
      {"DEB", "deb"},  {"RPM", "rpm"}, {"APP", "appimage"}, {"MSI", "msi"},
      {"NSS", "nsis"}, {"UNK", "app"}, {"DMG", "app"},      {"deb", "app"},
      {"", "app"},     {"DE", "app"},  {"DEBS", "app"},     {std::string_view("DEB\0", 4), "app"},
  };
  for (const Case& c : cases) EXPECT_EQ(package_kind(c.marker), c.kind) << c.marker;
  EXPECT_EQ(kPackageKindNames, (std::array<std::string_view, 7>{"deb", "rpm", "appimage", "msi",
                                                                "nsis", "app", "dmg"}));
}

TEST(BundleMarker, AsBuiltIsUnknownAndAnswersApp) {
  EXPECT_EQ(bundle_marker(), "UNK");
  EXPECT_EQ(bundle_type(), "app");
}

TEST(BundleMarker, CellIsSixteenBytesInItsOwnSection) {
  ASSERT_EQ(__stop_lumex_bundle_kind - __start_lumex_bundle_kind, 16);
  Cell cell;
  std::memcpy(&cell, __start_lumex_bundle_kind, sizeof cell);
  EXPECT_EQ(cell.length, 3u);
  EXPECT_EQ(std::string_view(cell.text, cell.length), "UNK");
}

// Rewriting the cell after the build changes the answer: the value is read, not folded in.
TEST(BundleMarker, RewrittenCellIsReadAtRunTime) {
  Cell saved;
  std::memcpy(&saved, __start_lumex_bundle_kind, sizeof saved);
  struct Case {
    Cell cell;
    std::string_view kind;
  };
  static constexpr char kDeb[] = {'D', 'E', 'B'};
  static constexpr char kNss[] = {'N', 'S', 'S', 'X'};
  const Case cases[] = {{{kDeb, 3}, "deb"}, {{kNss, 3}, "nsis"}, {{kNss, 4}, "app"}};
  for (const Case& c : cases) {
    std::memcpy(__start_lumex_bundle_kind, &c.cell, sizeof c.cell);
    EXPECT_EQ(bundle_type(), c.kind);
  }
  std::memcpy(__start_lumex_bundle_kind, &saved, sizeof saved);
  EXPECT_EQ(bundle_type(), "app");
}

// Difference between where the executable was loaded and its link-time addresses.
std::uintptr_t load_bias() {
  std::uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        *static_cast<std::uintptr_t*>(out) = info->dlpi_addr;
        return 1;  // the first entry is the executable itself
      },
      &bias);
  return bias;
}

// A packaging step finds the section by name in the executable file, follows the cell to the
// letters and can rewrite them there.
TEST(BundleMarker, SectionAndLettersAreFoundInTheExecutable) {
  std::ifstream file("/proc/self/exe", std::ios::binary | std::ios::ate);
  std::string elf(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  file.read(elf.data(), static_cast<std::streamsize>(elf.size()));
  ASSERT_GE(elf.size(), sizeof(Elf64_Ehdr));
  Elf64_Ehdr header;
  std::memcpy(&header, elf.data(), sizeof header);
  ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
  ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);

  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    std::memcpy(&sections[i], elf.data() + header.e_shoff + i * header.e_shentsize,
                sizeof(Elf64_Shdr));
  }
  const char* names = elf.data() + sections[header.e_shstrndx].sh_offset;
  std::vector<Elf64_Shdr> found;
  for (const Elf64_Shdr& s : sections) {
    if (std::string_view(names + s.sh_name) == platform::kBundleSection) found.push_back(s);
  }
  ASSERT_EQ(found.size(), 1u);
  const Elf64_Shdr& cell_section = found.front();
  EXPECT_EQ(cell_section.sh_size, 16u);
  EXPECT_EQ(cell_section.sh_type, static_cast<Elf64_Word>(SHT_PROGBITS));
  EXPECT_TRUE(cell_section.sh_flags & SHF_ALLOC);

  // The file holds the length and the letters' link-time address: where they are at run time,
  // less the distance the executable was moved when it was loaded.
  std::uint64_t address = 0, length = 0;
  std::memcpy(&address, elf.data() + cell_section.sh_offset, 8);
  std::memcpy(&length, elf.data() + cell_section.sh_offset + 8, 8);
  EXPECT_EQ(length, 3u);
  const char* loaded = nullptr;
  std::memcpy(&loaded, __start_lumex_bundle_kind, sizeof loaded);
  const std::uint64_t link_address = reinterpret_cast<std::uintptr_t>(loaded) - load_bias();
  EXPECT_EQ(address, link_address);
  const Elf64_Shdr* holder = nullptr;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type == SHT_PROGBITS && (s.sh_flags & SHF_ALLOC) && address >= s.sh_addr &&
        address + 3 <= s.sh_addr + s.sh_size) {
      holder = &s;
    }
  }
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(elf.substr(holder->sh_offset + (address - holder->sh_addr), 3), "UNK");
}

}  // namespace
}  // namespace lumex::config
