/*
 * Checks that the package kind, three capital letters inside an ELF program, can be found and
 * overwritten without touching another byte. FakeElf builds small ELF images in memory, the cases
 * alter their fields or raw bytes, and find_marker answers with either a MarkerSite or an error
 * text. The SetMarker tests work on files in a temporary folder, one of them a stripped copy of a
 * real program that is run afterwards. Refusals are matched by a fragment of the message, so
 * rewording an error in the packaging code means changing the tables here as well.
 */
#include "package_kind.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace lumex::packaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A minimal ELF file laid out like a position-independent executable's marker: a data section
// holding the letters, the 16-byte cell section pointing at them, a relocation that gives the
// cell its address at load time, an uninitialised-data section and the section names.
struct FakeElf {
  // The addresses differ from the file offsets on purpose, so mixing up the two is noticed.
  // Address 0x1002 lies 2 bytes into the data section, which starts at offset 0x40, so its letters
  // are at offset 0x42.
  static constexpr std::uint64_t kDataAddress = 0x1000, kCellAddress = 0x2000, kBssAddress = 0x3000;
  std::string letters = "UNK";
  std::string cell_name = "lumex_bundle_kind";
  // Goes only into the section header; the address and the length are written as 8 bytes each
  // whatever this says.
  std::uint64_t cell_size = 16;
  std::uint64_t stored_address = kDataAddress + 2;  // what the cell holds in the file
  // Set apart from letters.size(), so that a case can make the cell claim more or fewer letters
  // than it has.
  std::uint64_t length = 3;
  bool relocated = true;
  std::uint64_t relocation_target = kCellAddress;
  std::uint32_t relocation_type = R_X86_64_RELATIVE;
  std::uint64_t addend = kDataAddress + 2;
  bool second_cell = false;

  // Contents go to fixed offsets in the first 0x100 bytes and the section headers are appended
  // behind them, so the header table starts at 0x100 however many sections a case asks for. The
  // fields are only read, so a case sets them before the call.
  Bytes build() const {
    // Offsets: header 0, data 0x40 (8 bytes), cell 0x48, relocation 0x58, names 0x70,
    // section headers 0x100.
    Bytes out(0x100, 0);
    // Copies without a bounds check: offset plus size must stay within the 0x100 bytes allocated
    // above.
    auto put = [&](std::uint64_t at, const void* value, std::size_t size) {
      std::memcpy(out.data() + at, value, size);
    };
    put(0x40, "xx", 2);
    // Written without a terminating zero. There is room for 6 bytes before the cell at 0x48, and
    // letters shorter than three leave zero bytes behind them.
    put(0x42, letters.data(), letters.size());
    put(0x48, &stored_address, 8);
    put(0x50, &length, 8);
    // Symbol index 0 suits a relative relocation, whose result is the load base plus the addend
    // and needs no symbol.
    Elf64_Rela rela{relocation_target, ELF64_R_INFO(0, relocation_type),
                    static_cast<Elf64_Sxword>(addend)};
    put(0x58, &rela, sizeof rela);
    const std::string names = std::string("\0.shstrtab\0.data\0", 17) + cell_name + '\0' +
                              ".rela.dyn\0.bss\0" + "lumex_bundle_kind";
    put(0x70, names.data(), names.size() + 1);
    const auto name_at = [&](std::string_view name) {
      return static_cast<Elf64_Word>(names.find(std::string(name) + '\0'));
    };

    std::vector<Elf64_Shdr> sections(1);  // the null section
    auto add = [&](Elf64_Word name, Elf64_Word type, Elf64_Xword flags, Elf64_Addr address,
                   Elf64_Off offset, Elf64_Xword size, Elf64_Xword entsize) {
      Elf64_Shdr s{};
      s.sh_name = name, s.sh_type = type, s.sh_flags = flags, s.sh_addr = address;
      s.sh_offset = offset, s.sh_size = size, s.sh_entsize = entsize;
      sections.push_back(s);
    };
    // Has to stay the first section added: e_shstrndx below is 1, and the malformed-file cases
    // compute the positions of headers 1 and 2 from this order.
    add(name_at(".shstrtab"), SHT_STRTAB, 0, 0, 0x70, names.size() + 1, 0);
    add(name_at(".data"), SHT_PROGBITS, SHF_ALLOC | SHF_WRITE, kDataAddress, 0x40, 8, 0);
    add(name_at(cell_name), SHT_PROGBITS, SHF_ALLOC | SHF_WRITE, kCellAddress, 0x48, cell_size, 0);
    // Without this header the relocation's bytes are still at 0x58, but nothing declares them, so
    // the address stored in the cell is what counts.
    if (relocated) {
      add(name_at(".rela.dyn"), SHT_RELA, SHF_ALLOC, 0, 0x58, sizeof(Elf64_Rela),
          sizeof(Elf64_Rela));
    }
    // A section of this type has no bytes in the file. Its offset 0x200 falls among the section
    // headers, so a lookup that took it for file contents would read those instead of failing.
    add(name_at(".bss"), SHT_NOBITS, SHF_ALLOC | SHF_WRITE, kBssAddress, 0x200, 16, 0);
    // The second header uses the copy of the name at the end of the name table and points at the
    // same cell. The two headers have different name offsets, so only comparing the text shows the
    // duplicate.
    if (second_cell) {
      add(static_cast<Elf64_Word>(names.rfind("lumex_bundle_kind")), SHT_PROGBITS, SHF_ALLOC,
          kCellAddress, 0x48, 16, 0);
    }

    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_shoff = 0x100;
    header.e_shentsize = sizeof(Elf64_Shdr);
    // The count includes the null section.
    header.e_shnum = static_cast<Elf64_Half>(sections.size());
    header.e_shstrndx = 1;
    put(0, &header, sizeof header);
    // The structs are copied as they lie in memory, which gives the little-endian layout announced
    // in e_ident only on a little-endian host.
    for (const Elf64_Shdr& s : sections) {
      const auto* raw = reinterpret_cast<const std::uint8_t*>(&s);
      out.insert(out.end(), raw, raw + sizeof s);
    }
    return out;
  }
};

// Makes one text of both outcomes. An unexpected success reads "found UNK", which contains none of
// the expected errors, so the case fails and shows what was found.
std::string refusal(const Bytes& elf) {
  const auto found = find_marker(elf);
  if (const auto* error = std::get_if<std::string>(&found)) return *error;
  return "found " + std::get<MarkerSite>(found).letters;
}

TEST(FindMarker, FollowsTheCellToTheLetters) {
  struct Case {
    const char* name;
    std::function<void(FakeElf&)> change;
  };
  // All three lead to address 0x1002 and so to offset 0x42. In the first the addend wins over a
  // stored 0; in the others no relocation applies to the cell, and the stored address is used.
  const Case cases[] = {
      {"relocated cell: the addend is the address", [](FakeElf& e) { e.stored_address = 0; }},
      {"cell without relocation holds the address", [](FakeElf& e) { e.relocated = false; }},
      {"a relocation elsewhere is ignored",
       [](FakeElf& e) { e.relocation_target = FakeElf::kBssAddress; }},
  };
  for (const Case& c : cases) {
    FakeElf elf;
    c.change(elf);
    const auto found = find_marker(elf.build());
    ASSERT_TRUE(std::holds_alternative<MarkerSite>(found))
        << c.name << ": " << refusal(elf.build());
    EXPECT_EQ(std::get<MarkerSite>(found).offset, 0x42u) << c.name;
    EXPECT_EQ(std::get<MarkerSite>(found).letters, "UNK") << c.name;
  }
}

TEST(FindMarker, RefusesAMissingOrMalformedCell) {
  struct Case {
    std::function<void(FakeElf&)> change;
    std::string_view error;
  };
  // The misspelt name has the same length and the right one still stands at the end of the name
  // table, so only the name a section header refers to may count. Of the addends, data + 6 leaves
  // room for 2 of the 3 letters in an 8-byte section, the .bss address has no file bytes, and the
  // highest 64-bit value wraps round when the length is added.
  const Case cases[] = {
      {[](FakeElf& e) { e.cell_name = "lumex_bundle_kinD"; }, "no section lumex_bundle_kind"},
      {[](FakeElf& e) { e.second_cell = true; }, "more than one section lumex_bundle_kind"},
      {[](FakeElf& e) { e.cell_size = 8; }, "is not a loaded 16-byte cell"},
      {[](FakeElf& e) { e.length = 4; }, "the marker's length is 4, not 3"},
      {[](FakeElf& e) { e.length = 0; }, "the marker's length is 0, not 3"},
      {[](FakeElf& e) { e.letters = "un"; }, "not three capital letters"},
      {[](FakeElf& e) { e.addend = FakeElf::kDataAddress + 6; }, "points outside"},
      {[](FakeElf& e) { e.addend = FakeElf::kBssAddress; }, "points outside"},
      {[](FakeElf& e) { e.addend = ~std::uint64_t{0}; }, "points outside"},
      {[](FakeElf& e) {
         // No section covers this address: the highest one ends at 0x3010.
         e.relocated = false;
         e.stored_address = 0x9999;
       },
       "points outside"},
      {[](FakeElf& e) { e.relocation_type = R_X86_64_64; }, "through a symbol"},
      {[](FakeElf& e) { e.relocation_target = FakeElf::kCellAddress + 8; }, "length is relocated"},
  };
  for (const Case& c : cases) {
    FakeElf elf;
    c.change(elf);
    EXPECT_NE(refusal(elf.build()).find(c.error), std::string::npos)
        << "expected \"" << c.error << "\", got \"" << refusal(elf.build()) << "\"";
  }
}

TEST(FindMarker, RefusesFilesThatAreNotWellFormedElf) {
  const Bytes good = FakeElf{}.build();
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    std::string_view error;
  };
  // Makes a change that overwrites one header field. It copies the first size bytes of a 64-bit
  // value, which are its low bytes on a little-endian host, so 99 fits a 2-byte field.
  const auto header_field = [](std::size_t at, std::uint64_t value, std::size_t size) {
    return [=](Bytes& b) { std::memcpy(b.data() + at, &value, size); };
  };
  // The 100 letters are longer than an ELF header, so the magic bytes must be checked and not just
  // the size. A table offset of all ones overflows when the table's size is added. Cutting the
  // name table to 20 bytes leaves only the first 3 letters of the cell's name, which starts at 17,
  // so the section must count as absent.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "not an ELF file"},
      {"text", [](Bytes& b) { b.assign(100, 'x'); }, "not an ELF file"},
      {"32-bit", [](Bytes& b) { b[EI_CLASS] = ELFCLASS32; }, "not a 64-bit little-endian"},
      {"big-endian", [](Bytes& b) { b[EI_DATA] = ELFDATA2MSB; }, "not a 64-bit little-endian"},
      {"truncated section table", [](Bytes& b) { b.pop_back(); }, "section table"},
      {"section table far away", header_field(offsetof(Elf64_Ehdr, e_shoff), ~0ull, 8),
       "section table"},
      {"no sections", header_field(offsetof(Elf64_Ehdr, e_shnum), 0, 2), "section table"},
      {"names index out of range", header_field(offsetof(Elf64_Ehdr, e_shstrndx), 99, 2),
       "section names are missing"},
      {"section beyond the end of the file",
       header_field(0x100 + 2 * sizeof(Elf64_Shdr) + offsetof(Elf64_Shdr, sh_size), 1 << 20, 8),
       "lies outside the file"},
      {"section names without their end",
       header_field(0x100 + sizeof(Elf64_Shdr) + offsetof(Elf64_Shdr, sh_size), 20, 8),
       "no section lumex_bundle_kind"},
  };
  for (const Case& c : cases) {
    Bytes elf = good;
    c.change(elf);
    const auto found = find_marker(elf);
    ASSERT_TRUE(std::holds_alternative<std::string>(found)) << c.name;
    EXPECT_NE(std::get<std::string>(found).find(c.error), std::string::npos)
        << c.name << ": " << std::get<std::string>(found);
  }
}

// A file that cannot be opened gives an empty result, not an error.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SetMarker : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder. A folder that already exists is accepted.
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("lumex-package-kind-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// The real program: the fixture program prints its package kind. Stripped as a package strips it
// and then marked, it answers "deb", exactly three bytes of the file differ, and the program it
// was copied from still answers "app".
TEST_F(SetMarker, MarkedProgramAnswersItsNewKindAndOnlyTheLettersChange) {
  const std::filesystem::path original = LUMEX_PRINT_PACKAGE_KIND;
  const std::filesystem::path marked = dir_ / "print-package-kind";
  // The output goes to a separate file, which leaves the original as it was for the last check.
  // The quotes keep a path with spaces in one piece.
  ASSERT_EQ(std::system(
                ("strip --strip-unneeded -o '" + marked.string() + "' '" + original.string() + "'")
                    .c_str()),
            0);
  // Read after stripping and before marking, so that what strip changed is not counted as a
  // difference.
  const Bytes before = read_file(marked);

  const auto result = set_marker(marked.string(), "DEB");
  ASSERT_TRUE(std::holds_alternative<MarkerSite>(result)) << std::get<std::string>(result);
  const MarkerSite& site = std::get<MarkerSite>(result);
  // The site reports the letters that were found, not the ones just written.
  EXPECT_EQ(site.letters, "UNK");

  const Bytes after = read_file(marked);
  // Equal sizes also keep the loop below within both buffers.
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] != before[i]) changed.push_back(i);
  }
  // Exactly three positions can be expected because UNK and DEB differ in every place; a kind
  // sharing a letter with UNK would give fewer.
  EXPECT_EQ(changed, (std::vector<std::size_t>{site.offset, site.offset + 1, site.offset + 2}));
  EXPECT_EQ(std::string(after.begin() + static_cast<long>(site.offset),
                        after.begin() + static_cast<long>(site.offset) + 3),
            "DEB");

  // Runs the program and collects its standard output. If it cannot be started the answer is
  // empty, which fails the comparison.
  auto answer = [](const std::filesystem::path& program) {
    std::string out;
    if (FILE* pipe = popen(("'" + program.string() + "'").c_str(), "r")) {
      char buffer[64];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      pclose(pipe);
    }
    return out;
  };
  EXPECT_EQ(answer(marked), "deb\n");
  EXPECT_EQ(answer(original), "app\n");
}

TEST_F(SetMarker, WritesNothingWhenRefusing) {
  struct Case {
    const char* name;
    Bytes file;
    std::string_view kind;
  };
  FakeElf missing;
  missing.cell_name = "other";
  // The first three pair a good file with a bad kind, the last two a bad file with a good kind, so
  // each refusal has one cause.
  const Case cases[] = {
      {"kind in lower case", FakeElf{}.build(), "deb"},
      {"kind too long", FakeElf{}.build(), "DEBS"},
      {"kind too short", FakeElf{}.build(), "DE"},
      {"no marker", missing.build(), "DEB"},
      {"not an ELF file", Bytes(64, 'x'), "DEB"},
  };
  for (const Case& c : cases) {
    const auto path = dir_ / "file";
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before set_marker opens it. Opening it also empties what the previous case left.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<long>(c.file.size()));
    EXPECT_TRUE(std::holds_alternative<std::string>(set_marker(path.string(), c.kind))) << c.name;
    EXPECT_EQ(read_file(path), c.file) << c.name;
  }
  // A missing file must be refused and must not be created by the attempt to open it for writing.
  EXPECT_TRUE(std::holds_alternative<std::string>(set_marker((dir_ / "absent").string(), "DEB")));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "absent"));
}

}  // namespace
}  // namespace lumex::packaging
