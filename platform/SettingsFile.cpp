/*
 * Keeps named strings and numbers in a list and converts them to and from a line-based text.
 * serialize writes a header line, a key line, one line per value and an end line; parse accepts
 * just that shape and refuses the whole text at the first deviation. Control bytes are escaped, so
 * a line feed always ends a line. Names match without regard to ASCII case, both in lookups and in
 * the duplicate check of parse.
 */
#include "platform/SettingsFile.h"

#include <limits>
#include <unordered_set>

namespace platform {
namespace {

constexpr std::string_view kStringTag = "string ";
constexpr std::string_view kNumberTag = "number ";
constexpr std::string_view kKeyTag = "key ";
constexpr std::string_view kEndLine = "end";
constexpr char kHexDigits[] = "0123456789ABCDEF";

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCopy(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = lowerAscii(c);
  return lowered;
}

// Names escape the space too, because the first space after the type tag ends the name: "My key"
// is written "My%20key". Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
bool mustEscape(unsigned char byte, bool inName) {
  return byte < 0x20 || byte == 0x7f || byte == '%' || (inName && byte == ' ');
}

void appendEscaped(std::string& out, std::string_view text, bool inName) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (mustEscape(byte, inName)) {
      out += '%';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    } else {
      out += c;
    }
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Lower-case digits are accepted although appendEscaped writes upper case.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes appendEscaped; false for a malformed escape or a byte that should have been escaped.
bool unescape(std::string_view text, bool inName, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '%') {
      // Two characters must follow the '%': "%41" passes, "%4" fails.
      if (i + 2 >= text.size()) return false;
      int high = hexValue(text[i + 1]);
      int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (mustEscape(byte, inName)) {
      return false;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return true;
}

bool parseNumber(std::string_view text, int32_t& number) {
  bool negative = !text.empty() && text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  // Ten digits are enough for 2147483648, the largest magnitude needed, and keep the 64-bit sum
  // below far from overflowing.
  if (digits.empty() || digits.size() > 10) return false;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Negating in 64 bits lets -2147483648 through, while 2147483648 fails the range check.
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  number = static_cast<int32_t>(value);
  return true;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a line shorter than the prefix compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Must agree with lowerCopy, which parse uses to find duplicates; otherwise two entries could
// match the same lookup.
bool SettingsFile::sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// The pointer leads into entries: a set call that adds a value, or a parse, makes it invalid.
const SettingsValue* SettingsFile::find(std::string_view name) const {
  for (const SettingsValue& value : entries)
    if (sameName(value.name, name)) return &value;
  return nullptr;
}

// Returns the entry of that name, keeping its first spelling, or appends a new one. An empty name
// is refused because parse would reject the file written with it.
SettingsValue* SettingsFile::slotFor(std::string_view name) {
  if (name.empty()) return nullptr;
  for (SettingsValue& value : entries)
    if (sameName(value.name, name)) return &value;
  entries.emplace_back();
  entries.back().name = std::string(name);
  return &entries.back();
}

bool SettingsFile::setString(std::string_view name, std::string_view text) {
  SettingsValue* slot = slotFor(name);
  if (!slot) return false;
  slot->type = SettingsValue::Type::String;
  slot->text = std::string(text);
  // The field of the other type is reset, so an entry that changes type keeps nothing of its old
  // value.
  slot->number = 0;
  return true;
}

bool SettingsFile::setNumber(std::string_view name, int32_t number) {
  SettingsValue* slot = slotFor(name);
  if (!slot) return false;
  slot->type = SettingsValue::Type::Number;
  slot->text.clear();
  slot->number = number;
  return true;
}

// A string "a b" named "My Path" becomes the line "string My%20Path a b". The text may keep its
// spaces because it runs to the end of the line.
std::string SettingsFile::serialize() const {
  std::string out;
  out.append(kHeader).append("\n").append(kKeyTag).append(kKeyName).append("\n");
  for (const SettingsValue& value : entries) {
    bool isString = value.type == SettingsValue::Type::String;
    out.append(isString ? kStringTag : kNumberTag);
    appendEscaped(out, value.name, true);
    out += ' ';
    if (isString)
      appendEscaped(out, value.text, false);
    else
      out += std::to_string(value.number);
    out += '\n';
  }
  out.append(kEndLine).append("\n");
  return out;
}

bool SettingsFile::parse(std::string_view bytes) {
  // Cleared first and filled only by the final swap, so a failed parse leaves the object empty,
  // with neither old nor partial values.
  entries.clear();
  std::vector<SettingsValue> parsed;
  std::unordered_set<std::string> seenNames;
  size_t lineNumber = 0;
  bool ended = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t newline = bytes.find('\n', start);
    if (newline == std::string_view::npos || ended) return false;  // cut short, or text after end
    std::string_view line = bytes.substr(start, newline - start);
    start = newline + 1;
    // A file saved by a Windows editor ends its lines in CR LF. A CR of the content itself is
    // always escaped, so a raw one before the LF can only belong to the line end.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kHeader) return false;
      continue;
    }
    if (lineNumber == 2) {
      if (!startsWith(line, kKeyTag) || line.substr(kKeyTag.size()) != kKeyName) return false;
      continue;
    }
    if (line == kEndLine) {
      ended = true;
      continue;
    }
    bool isString = startsWith(line, kStringTag);
    if (!isString && !startsWith(line, kNumberTag)) return false;
    // Both type tags are 7 characters long, so one length serves for either; a tag of another
    // length would need its own.
    std::string_view rest = line.substr(kStringTag.size());
    size_t space = rest.find(' ');
    if (space == std::string_view::npos) return false;
    SettingsValue value;
    if (!unescape(rest.substr(0, space), true, value.name) || value.name.empty()) return false;
    std::string_view content = rest.substr(space + 1);
    if (isString) {
      value.type = SettingsValue::Type::String;
      if (!unescape(content, false, value.text)) return false;
    } else {
      value.type = SettingsValue::Type::Number;
      if (!parseNumber(content, value.number)) return false;
    }
    if (!seenNames.insert(lowerCopy(value.name)).second) return false;  // never written by us
    parsed.push_back(std::move(value));
  }
  // Without the end line, a file cut off exactly between two lines would pass as complete.
  if (!ended) return false;
  entries.swap(parsed);
  return true;
}

}  // namespace platform
