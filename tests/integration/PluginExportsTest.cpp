// What Orbex.so offers a host to link against: the two entry names and nothing more, so no
// symbol of ours can collide with the host's or another plug-in's.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The defined global and weak names of the dynamic symbol table of a 64-bit ELF file.
std::set<std::string> definedDynamicSymbols(const std::vector<char>& file) {
  std::set<std::string> names;
  auto at = [&file](size_t offset, size_t size) {
    return offset <= file.size() && size <= file.size() - offset ? file.data() + offset : nullptr;
  };
  Elf64_Ehdr header;
  const char* bytes = at(0, sizeof header);
  if (!bytes || std::memcmp(bytes, ELFMAG, SELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
    return names;
  std::memcpy(&header, bytes, sizeof header);
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section, strings;
    const char* entry = at(header.e_shoff + i * sizeof section, sizeof section);
    if (!entry) return names;
    std::memcpy(&section, entry, sizeof section);
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= header.e_shnum) continue;
    const char* link = at(header.e_shoff + section.sh_link * sizeof strings, sizeof strings);
    if (!link) return names;
    std::memcpy(&strings, link, sizeof strings);
    for (size_t s = 0; s < section.sh_size / sizeof(Elf64_Sym); ++s) {
      Elf64_Sym symbol;
      const char* record = at(section.sh_offset + s * sizeof symbol, sizeof symbol);
      if (!record) break;
      std::memcpy(&symbol, record, sizeof symbol);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      if (symbol.st_shndx == SHN_UNDEF || binding == STB_LOCAL) continue;
      const size_t offset = strings.sh_offset + symbol.st_name;
      if (const char* name = at(offset, 1))
        names.insert(std::string(name, strnlen(name, file.size() - offset)));
    }
  }
  return names;
}

TEST(PluginExports, OnlyTheTwoEntryNamesAreExported) {
  std::ifstream in(ORBEX_PLUGIN_PATH, std::ios::binary);
  ASSERT_TRUE(in) << ORBEX_PLUGIN_PATH;
  const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(definedDynamicSymbols(file), (std::set<std::string>{"VSTPluginMain", "main"}));
}

}  // namespace
