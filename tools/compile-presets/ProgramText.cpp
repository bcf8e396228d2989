/*
 * Reads a program text into numbered name and value pairs. The file is loaded whole, within a size
 * limit, and handed to the parser, which also accepts text from memory. Each line loses its
 * comment, then its outer blanks, and is split at an equals sign; the first malformed line stops
 * the parse.
 */
#include "ProgramText.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Program texts are a few dozen lines; anything far larger is not one.
constexpr std::streamoff kMaxTextBytes = 1 << 20;

// Carriage returns count as blanks because the file is read in binary mode, where lines ending in
// CR LF keep the CR.
std::string trim(const std::string& text) {
  const char* blanks = " \t\r";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string withoutComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  }
  return line;
}

}  // namespace

bool parseProgramText(const std::string& path, const std::string& content, ProgramText& text,
                      std::string& error) {
  text.lines.clear();
  std::istringstream stream(content);
  std::string raw;
  int number = 0;
  while (std::getline(stream, raw)) {
    ++number;
    const std::string line = trim(withoutComment(raw));
    if (line.empty()) continue;
    // Only the first equals sign splits, so "A = b = c" gives the name "A" and the value "b = c".
    const size_t equals = line.find('=');
    ProgramLine entry;
    entry.number = number;
    if (equals != std::string::npos) {
      entry.name = trim(line.substr(0, equals));
      entry.value = trim(line.substr(equals + 1));
    }
    if (equals == std::string::npos || entry.name.empty() || entry.value.empty()) {
      error = path + ":" + std::to_string(number) + ": expected 'Parameter Name = value', not '" +
              line + "'";
      return false;
    }
    text.lines.push_back(entry);
  }
  return true;
}

bool readProgramText(const std::string& path, ProgramText& text, std::string& error) {
  // Opened at the end so that tellg gives the size.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  const std::streamoff size = file.tellg();
  if (size < 0 || size > kMaxTextBytes) {
    error = path + ": too large for a program text";
    return false;
  }
  std::string content(static_cast<size_t>(size), '\0');
  file.seekg(0);
  // An empty file skips the read and parses as a text without lines, which succeeds.
  if (size > 0 && !file.read(&content[0], size)) {
    error = path + ": cannot read";
    return false;
  }
  return parseProgramText(path, content, text, error);
}
