/*
 * Finds a three-letter package marker in a 64-bit little-endian ELF program and can overwrite it
 * in place. The marker is reached through a named 16-byte section holding the letters' address and
 * length; the address is taken from the cell or its relocation, then turned into a file offset
 * through the section that holds it. Section bounds are checked first, and later reads rely on
 * that. Failures come back as a text in the same variant as the result, and a write happens only
 * after the search has succeeded.
 */
#include "package_kind.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace lumex::packaging {

namespace {

using Bytes = std::span<const std::uint8_t>;
using Found = std::variant<MarkerSite, std::string>;

// The cell is two 64-bit words: the letters' address at byte 0 and their length at byte 8, which
// is kCellSize / 2.
constexpr std::size_t kCellSize = 16;
constexpr std::size_t kLetters = 3;

// True when [offset, offset + length) lies inside a file of `size` bytes (without overflow).
bool inside(std::uint64_t size, std::uint64_t offset, std::uint64_t length) {
  // Subtracting after the first test cannot wrap, while offset + length could. With size 100,
  // offset 90 and length 20, the test is 20 <= 10, so the range is refused.
  return offset <= size && length <= size - offset;
}

template <class T>
T read(Bytes elf, std::uint64_t offset) {
  // Copied because the offset may not be aligned for T. The caller must already have checked that
  // the bytes lie inside the file.
  T value;
  std::memcpy(&value, elf.data() + offset, sizeof value);
  return value;
}

bool capital_letters(std::string_view text) {
  return text.size() == kLetters &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The relocation type that adds the load address to a constant, for the machines we build on.
std::optional<std::uint32_t> relative_relocation(std::uint16_t machine) {
  switch (machine) {
    case EM_X86_64:
      return R_X86_64_RELATIVE;
    case EM_AARCH64:
      return R_AARCH64_RELATIVE;
    case EM_RISCV:
      return R_RISCV_RELATIVE;
    case EM_PPC64:
      return R_PPC64_RELATIVE;
    default:
      // On other machines a marker still works if nothing relocates its cell; a relocation at its
      // address is refused.
      return std::nullopt;
  }
}

// The file's section headers, checked to lie inside the file, or why they cannot be read.
std::variant<std::vector<Elf64_Shdr>, std::string> section_headers(Bytes elf,
                                                                   const Elf64_Ehdr& header) {
  // The loop below steps by sizeof(Elf64_Shdr), so the entry size must be exactly that.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
      !inside(elf.size(), header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr))) {
    return "the section table is missing or lies outside the file";
  }
  std::vector<Elf64_Shdr> sections;
  for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
    const auto section = read<Elf64_Shdr>(elf, header.e_shoff + i * sizeof(Elf64_Shdr));
    // A NOBITS section takes no bytes in the file, so its range is not checked; code that reads
    // section contents must leave such sections out.
    if (section.sh_type != SHT_NOBITS && !inside(elf.size(), section.sh_offset, section.sh_size)) {
      return "section " + std::to_string(i) + " lies outside the file";
    }
    sections.push_back(section);
  }
  return sections;
}

// The name of a section, or nothing when its name does not end inside the string table.
std::optional<std::string_view> section_name(Bytes elf, const Elf64_Shdr& names,
                                             const Elf64_Shdr& section) {
  // This test also keeps the length given to memchr above zero, so the search stays within the
  // string table.
  if (section.sh_name >= names.sh_size) return std::nullopt;
  const auto* start = reinterpret_cast<const char*>(elf.data() + names.sh_offset);
  const void* end = std::memchr(start + section.sh_name, '\0', names.sh_size - section.sh_name);
  if (end == nullptr) return std::nullopt;
  return std::string_view(start + section.sh_name, static_cast<const char*>(end));
}

// The address the cell points at. In a position-independent executable the loader adds the load
// address through a relative relocation at the cell, whose addend is then the letters' address;
// otherwise the address stands in the cell itself.
std::variant<std::uint64_t, std::string> letters_address(Bytes elf, const Elf64_Ehdr& header,
                                                         const std::vector<Elf64_Shdr>& sections,
                                                         const Elf64_Shdr& cell) {
  auto address = read<std::uint64_t>(elf, cell.sh_offset);
  const std::optional<std::uint32_t> relative = relative_relocation(header.e_machine);
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_RELA) continue;
    if (section.sh_entsize != sizeof(Elf64_Rela)) return "a relocation table is malformed";
    for (std::uint64_t at = 0; at + sizeof(Elf64_Rela) <= section.sh_size;
         at += sizeof(Elf64_Rela)) {
      const auto rela = read<Elf64_Rela>(elf, section.sh_offset + at);
      // For a cell at 0x4000, a relocation at 0x4008 would change the length at load time, making
      // the one read from the file meaningless.
      if (rela.r_offset == cell.sh_addr + kCellSize / 2) {
        return "the marker's length is relocated at load time";
      }
      if (rela.r_offset != cell.sh_addr) continue;
      if (!relative || ELF64_R_TYPE(rela.r_info) != *relative) {
        return "the marker's address is resolved at load time through a symbol";
      }
      // The loader stores load address plus addend, so the word in the file is not used.
      address = static_cast<std::uint64_t>(rela.r_addend);
    }
  }
  return address;
}

}  // namespace

Found find_marker(Bytes elf) {
  if (elf.size() < sizeof(Elf64_Ehdr) || std::memcmp(elf.data(), ELFMAG, SELFMAG) != 0) {
    return std::string("not an ELF file");
  }
  const auto header = read<Elf64_Ehdr>(elf, 0);
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
    return std::string("not a 64-bit little-endian ELF file");
  }
  auto table = section_headers(elf, header);
  if (auto* error = std::get_if<std::string>(&table)) return *error;
  const auto& sections = std::get<std::vector<Elf64_Shdr>>(table);
  // The type test also rules out NOBITS, so the name table's range has been checked.
  if (header.e_shstrndx >= sections.size() || sections[header.e_shstrndx].sh_type != SHT_STRTAB) {
    return std::string("the section names are missing");
  }
  const Elf64_Shdr& names = sections[header.e_shstrndx];

  const Elf64_Shdr* cell = nullptr;
  // The scan goes on after a match to catch a duplicate. A section whose name cannot be read
  // compares unequal and is passed over.
  for (const Elf64_Shdr& section : sections) {
    if (section_name(elf, names, section) != kMarkerSection) continue;
    if (cell != nullptr) return "more than one section " + std::string(kMarkerSection);
    cell = &section;
  }
  if (cell == nullptr) return "no section " + std::string(kMarkerSection);
  if (cell->sh_type != SHT_PROGBITS || !(cell->sh_flags & SHF_ALLOC) ||
      cell->sh_size != kCellSize) {
    return "section " + std::string(kMarkerSection) + " is not a loaded 16-byte cell";
  }

  const auto length = read<std::uint64_t>(elf, cell->sh_offset + kCellSize / 2);
  if (length != kLetters) return "the marker's length is " + std::to_string(length) + ", not 3";
  auto found = letters_address(elf, header, sections, *cell);
  if (auto* error = std::get_if<std::string>(&found)) return *error;
  const std::uint64_t address = std::get<std::uint64_t>(found);

  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type == SHT_NOBITS || !(section.sh_flags & SHF_ALLOC)) continue;
    // The first test keeps the subtraction from wrapping; the second requires all three letters to
    // lie in this one section.
    if (address < section.sh_addr || !inside(section.sh_size, address - section.sh_addr, kLetters))
      continue;
    MarkerSite site;
    // For a section at address 0x2000 and file offset 0x1000, letters at 0x2010 are found at
    // 0x1010.
    site.offset = section.sh_offset + (address - section.sh_addr);
    site.letters.assign(reinterpret_cast<const char*>(elf.data() + site.offset), kLetters);
    if (!capital_letters(site.letters))
      return std::string("the marker is not three capital letters");
    return site;
  }
  return std::string("the marker points outside the program's loaded data");
}

// On success the returned site holds the letters as they were before the write. A bad kind is
// refused before the file is opened.
Found set_marker(const std::string& path, std::string_view kind) {
  if (!capital_letters(kind)) return std::string("the package kind must be three capital letters");
  // Opening for both reading and writing keeps the contents and fails if the file does not exist.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) return "cannot open " + path + " for reading and writing";
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  Found found = find_marker(bytes);
  auto* site = std::get_if<MarkerSite>(&found);
  if (site == nullptr) return found;
  // Only the three letters are written; every other byte of the file stays as it was.
  file.clear();
  file.seekp(static_cast<std::streamoff>(site->offset));
  file.write(kind.data(), kLetters);
  file.flush();
  // The flush comes before this test so that a failure to write out buffered bytes is reported
  // too.
  if (!file) return "cannot write " + path;
  return found;
}

}  // namespace lumex::packaging
