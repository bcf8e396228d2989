#pragma once
// Note lines of TUN microtuning files. A line "note <number>=<cents>" sets one note; the cents
// are an absolute pitch above 8.175798915643707 Hz, the frequency of note 0 in equal
// temperament, so "note 69=6900" is 440 Hz. Section headers, comments and other keys are not
// note lines. Any thread; no allocation.

#include <cstdint>

class TunFile {
 public:
  static constexpr double kNoteZeroHz = 8.175798915643707;
  static constexpr int32_t kHighestNote = 127;

  enum class LineResult {
    Ignored,  // not a note line (comment, section header, other key, blank)
    NoteSet,  // `note` and `frequency` hold the definition
    Failed,   // a note line that cannot be used; the note keeps its frequency
  };

  // Parses one line without its line end. The note number is clamped to 0..127; a value whose
  // frequency would not be a finite float fails the line like an unparsable one.
  static LineResult parseLine(const char* line, int32_t& note, float& frequency);

  // Frequency in Hz of note i of twelve-tone equal temperament.
  static double equalTemperament(int32_t note);
};
