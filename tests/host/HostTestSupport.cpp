/*
 * Builds Standard MIDI Files byte by byte and supplies the paths and the folder the host tests
 * work with. A MidiBuilder fixes its header when constructed; track() then opens a track, the
 * chained calls append to the newest one, and bytes() joins everything. The contents are not
 * checked, so tests can also write odd files. The program paths are all derived from that of
 * orbex-render, and one scratch folder serves the whole process.
 */
#include "HostTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/ScratchFolder.h"

namespace hosttest {

MidiBuilder::MidiBuilder(int format, int trackCount, uint16_t division) {
  header = {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            static_cast<uint8_t>(format),
            static_cast<uint8_t>(trackCount >> 8),
            static_cast<uint8_t>(trackCount),
            static_cast<uint8_t>(division >> 8),
            static_cast<uint8_t>(division)};
}

MidiBuilder& MidiBuilder::track() {
  tracks.emplace_back();
  return *this;
}

// Splits the value into groups of 7 bits, lowest first, then writes them highest first with the
// top bit set on all but the last. 480 gives the groups 0x60 and 0x03 and is written as 0x83 0x60.
// Zero still writes one byte, and five groups are enough for 32 bits.
void MidiBuilder::appendVarLen(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = value & 0x7f;
    value >>= 7;
  } while (value && count < 5);
  for (int i = count - 1; i >= 0; --i) out.push_back(groups[i] | (i > 0 ? 0x80 : 0));
}

MidiBuilder& MidiBuilder::delta(uint32_t ticks) {
  // back() needs an open track, so track() must have been called before.
  appendVarLen(tracks.back(), ticks);
  return *this;
}

MidiBuilder& MidiBuilder::raw(std::initializer_list<uint8_t> bytes) {
  tracks.back().insert(tracks.back().end(), bytes);
  return *this;
}

MidiBuilder& MidiBuilder::event(uint32_t ticks, std::initializer_list<uint8_t> bytes) {
  return delta(ticks).raw(bytes);
}

MidiBuilder& MidiBuilder::tempo(uint32_t ticks, uint32_t micros) {
  return event(ticks, {0xff, 0x51, 0x03, static_cast<uint8_t>(micros >> 16),
                       static_cast<uint8_t>(micros >> 8), static_cast<uint8_t>(micros)});
}

MidiBuilder& MidiBuilder::endOfTrack(uint32_t ticks) {
  return event(ticks, {0xff, 0x2f, 0x00});
}

std::vector<uint8_t> MidiBuilder::bytes() const {
  std::vector<uint8_t> out = header;
  for (const auto& body : tracks) {
    // The length is taken only now, when the track body is complete.
    uint32_t size = static_cast<uint32_t>(body.size());
    out.insert(out.end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(size >> 24),
                           static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                           static_cast<uint8_t>(size)});
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

std::string renderPath() {
  return ORBEX_RENDER_PATH;
}

static std::string besideRender(const char* name) {
  std::string path = renderPath();
  // Without a slash rfind() gives npos, and adding 1 wraps to 0, so the name stands alone.
  return path.substr(0, path.rfind('/') + 1) + name;
}

#ifdef _WIN32
constexpr const char* kModuleSuffix = ".dll";
#else
constexpr const char* kModuleSuffix = ".so";
#endif

std::string testSynthPath() {
  return besideRender("orbex-testsynth") + kModuleSuffix;
}

std::string testSynthMainOnlyPath() {
  return besideRender("orbex-testsynth-main") + kModuleSuffix;
}

std::string scratchFolder() {
  // A static initializer runs once, so later calls return the same folder.
  static std::string folder = [] {
    const char* base = getenv("ORBEX_TEST_TMP");
    const std::filesystem::path root = base && *base ? base : "/tmp";
    std::error_code ignored;
    std::filesystem::create_directories(root, ignored);
    std::string made;
    if (!testing_support::makeUniqueFolder(root, "host-", made))
      throw std::runtime_error("cannot make a scratch folder");
    return made;
  }();
  return folder;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace hosttest
