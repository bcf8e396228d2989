#pragma once
// The text source of one program: lines of "Parameter Name = value", blank lines and comments.
// A '#' at the start of a line or after a blank begins a comment that runs to the end of the
// line (so "C#3" stays a value). Names and values lose their surrounding blanks.

#include <string>
#include <vector>

struct ProgramLine {
  int number = 0;  // 1-based line number in the file
  std::string name;
  std::string value;
};

struct ProgramText {
  std::vector<ProgramLine> lines;
};

// False with `error` as "<path>:<line>: <reason>" for a line that is not of that form, or
// "<path>: <reason>" when the file cannot be read.
bool readProgramText(const std::string& path, ProgramText& text, std::string& error);
// The same from text already in memory; `path` only names it in messages.
bool parseProgramText(const std::string& path, const std::string& content, ProgramText& text,
                      std::string& error);
