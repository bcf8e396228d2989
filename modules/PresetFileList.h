#pragma once
// A sorted listing of one preset folder as the host sees it: its sub-directories (the banks) or
// its program files (the programs), at most 128 entries.
//
// File names on Linux are case-sensitive, and preset packs often come from systems that are
// not, so each entry keeps the file name exactly as found: `name` shows it without its
// extension and `fullPath` gives the real path of that very file ("Bass.FXP" stays "Bass.FXP").
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/TextLimits.h"

class PresetFileList {
 public:
  static constexpr int32_t kCapacity = 128;
  static constexpr int32_t kNotFoundNoPath = -1;
  static constexpr int32_t kNotInitialized = -2;
  static constexpr int32_t kNotFound = -3;
  static constexpr int32_t kEmptyPath = -4;

  // No extensions: the list holds sub-directories. Extensions are given without the dot.
  void init(int32_t nameLength, const char* defaultName, std::vector<std::string> extensions);
  // Reads the first 128 matching entries of `directory`, sorted without regard to case.
  void readDirectory(const char* directory, bool folders);
  // Index of the path's program (file list) or bank folder (folder list); negative on failure.
  int32_t find(const char* path, bool folders);
  // Entry i, the default name when not filled, "fault" when nothing was read, "" outside 0..127.
  const char* name(int32_t index) const;
  // Path of entry i; "fault" when no directory was read or the entry is not filled.
  const char* fullPath(int32_t index);
  const char* directory() const { return directory_.c_str(); }
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  void clear();

 private:
  struct Entry {
    std::string shown;     // name as listed, without the extension of a program file
    std::string fileName;  // the name on disk
  };
  bool matches(const std::string& fileName, bool isDirectory, bool folders,
               std::string& shown) const;

  bool initialized_ = false;
  int32_t nameLength_ = kTextBufferSize;
  std::string defaultName_;
  std::vector<std::string> extensions_;
  std::vector<Entry> entries_;
  std::string directory_;
  bool directoryRead_ = false;
  std::string pathBuffer_;
};
