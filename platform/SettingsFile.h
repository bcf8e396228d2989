#pragma once
// The text form of the settings key: what the design calls the registry key "software\quirtel",
// held in one file. A file reads as a whole or not at all:
//
//   quirtel-registry 1
//   key software\quirtel
//   string FileDialog /home/ann/presets
//   number OrbexStereoOuts 1
//   end
//
// One value per line: its type, its name and its content, separated by single spaces. In names,
// bytes 0x00-0x20, 0x7F and '%' are written as %HH; in string contents the same except the space.
// Other bytes, UTF-8 included, stay as they are. Numbers are signed 32-bit decimals. Lines end in
// LF when written; when read, a CR LF ends a line too (the file edited on Windows). A file that
// lacks the header, the key line or the closing "end" (a truncated write, a foreign file), or that
// has any line out of this form, is damaged: parse() reports it and holds no values.
//
// Names compare without regard to ASCII case, as registry value names do; a value keeps the
// spelling of its first write.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SettingsValue {
  enum class Type { String, Number };
  Type type = Type::String;
  std::string name;
  std::string text;    // Type::String: any bytes
  int32_t number = 0;  // Type::Number
};

class SettingsFile {
 public:
  static constexpr std::string_view kHeader = "quirtel-registry 1";
  static constexpr std::string_view kKeyName = "software\\quirtel";

  // Replaces the contents with the values of `bytes`. False, leaving no values, when damaged.
  bool parse(std::string_view bytes);
  std::string serialize() const;

  const SettingsValue* find(std::string_view name) const;
  // Creates or replaces a value; false for an empty name (nothing changes).
  bool setString(std::string_view name, std::string_view text);
  bool setNumber(std::string_view name, int32_t number);
  const std::vector<SettingsValue>& values() const { return entries; }
  void clear() { entries.clear(); }

  static bool sameName(std::string_view a, std::string_view b);

 private:
  SettingsValue* slotFor(std::string_view name);
  std::vector<SettingsValue> entries;
};

}  // namespace platform
