#pragma once
// Program chunks and bank chunks over the module registry.
//
// Program chunk (one instrument; the content of an FXP file and of a 'PROG' record): the state
// record of every registered group from group 2 on, in group order, each written for the
// instrument's set with its third word replaced by the group's order. Nothing before or after.
//
// Bank chunk: the global settings record ('SYG0', set 0, third word 0), one instrument settings
// record ('SYG1') per instrument i (third word i), the tuning record ('TUN0', third word 0),
// then one 'PROG' record per chunk buffer j: tag 'PROG', size = program chunk size + 12, third
// word j, then the program chunk of instrument j. At most kBankAreaSize bytes.
//
// Walking records (both chunks): a record is tag, size and order (little-endian words), then its
// entries; the walk steps by the size in whole words. It ends at fewer than 4 bytes left or at a
// size word of 0. A record is malformed when its header does not fit in what is left, or its
// size word is negative, below the 12 header bytes, or larger than what is left.
//
// A chunk is refused as a whole, before anything is touched, when it is malformed, larger than
// its format allows (kBankAreaSize for a bank, kMaxProgramChunkSize for a program), or does not
// carry every record of its format in order before its walk ends: a program chunk the record of
// every group that has a table, in group order; a bank its settings and tuning records and one
// 'PROG' record per chunk buffer, in the order above ('ECS1' and 'MID1' records may stand
// anywhere). So no reader ever leaves the chunk, and a truncated, empty or foreign chunk leaves
// the sound as it was. Records after the complete set load as the design says (a foreign one
// ends the load).
//
// Threads: the user-interface thread; the caller holds what keeps the audio cycle off the tables
// it reads or writes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "modules/TypeTag.h"
#include "plugin/ChunkBuffer.h"
#include "plugin/ModuleRegistry.h"

class ParamTable;

namespace ProgramChunks {

constexpr int32_t kFirstProgramGroup = 2;  // groups 0 and 1 are the plug-in's settings
constexpr int32_t kBankAreaSize = 512000;  // bytes; a bank reaching it is not produced
constexpr int32_t kRecordHeaderSize = 12;
// A program chunk travels in a bank's 'PROG' record, so it is never larger than this.
constexpr int32_t kMaxProgramChunkSize = kBankAreaSize - kRecordHeaderSize;
constexpr uint32_t kProgramTag = typeTag("PROG");
constexpr uint32_t kGlobalTag = typeTag("SYG0");
constexpr uint32_t kInstrumentTag = typeTag("SYG1");
constexpr uint32_t kTuningTag = typeTag("TUN0");
constexpr uint32_t kControllerTag = typeTag("ECS1");
constexpr uint32_t kMidiTag = typeTag("MID1");

struct Record {
  uint32_t tag = 0;
  int32_t size = 0;   // bytes, header included
  int32_t order = 0;  // the container's number (group order, instrument or slot)
  const uint8_t* bytes = nullptr;
};

// Steps through the records of a chunk of `size` bytes.
class RecordWalker {
 public:
  enum class Step { Record, End, Malformed };
  RecordWalker(const uint8_t* data, size_t size);
  Step next(Record& record);
  // The header words of the record that made the walk malformed (as far as they are there).
  const Record& offending() const { return offending_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  Record offending_;
};

struct ProgramParse;

// Program chunks of the groups from kFirstProgramGroup on.
class Programs {
 public:
  explicit Programs(const ModuleRegistry& registry) : registry_(registry) {}

  // Bytes of the instrument's program chunk; groups without a table add nothing.
  int32_t size(int32_t instrument) const;
  // The chunk into `out` (resized to it); false when it comes out empty.
  bool write(int32_t instrument, std::vector<uint8_t>& out) const;

  // Answers true for a tag that matches no group but is skipped rather than refused. Empty:
  // every such record is refused.
  using AcceptUnknown = std::function<bool(uint32_t tag)>;

  // What a walk of a program chunk meets. Stopped: a record matched no group and was not
  // accepted; the records before it were (or would be) read. Incomplete: the walk ended before
  // the record of every group came in group order (or the chunk is larger than its bound).
  struct Outcome {
    bool malformed = false;
    bool stopped = false;
    bool incomplete = false;
    Record stoppedAt;
    bool refused() const { return malformed || incomplete; }
  };
  // The one walk of a chunk, reading nothing: what it meets and the records a load reads.
  ProgramParse parse(const uint8_t* data, size_t size, const AcceptUnknown& acceptUnknown) const;
  // Resets every group's set of the instrument to its defaults, then reads each parsed record
  // into the groups whose tag and order it carries. Only for a parse that was not refused; the
  // bytes it was made from must still be there.
  void read(int32_t instrument, const ProgramParse& parse) const;

 private:
  const ModuleRegistry& registry_;
};

// A program chunk walked once: what the walk met, and the records before where a load stops
// (those a group takes or that are accepted), in chunk order, pointing into the walked bytes.
struct ProgramParse {
  Programs::Outcome outcome;
  std::vector<Record> records;
};

// The parts of a bank chunk. The program chunks are those of the chunk buffers, in slot order.
struct BankParts {
  const ParamTable* global = nullptr;
  const ParamTable* instrument = nullptr;
  int32_t instrumentCount = 0;
  const ParamTable* tuning = nullptr;
  const ChunkBuffer* programs = nullptr;
  int32_t programCount = 0;
};

// Writes the bank into `area` of `capacity` bytes and returns its size; 0 when a table is
// missing, a program chunk is empty, or the bank would reach kBankAreaSize or the capacity.
int32_t writeBank(const BankParts& parts, uint8_t* area, size_t capacity);

// A bank chunk walked once, as the bank load walks it: the records up to where the load ends (an
// unknown tag, the last record then), pointing into the walked bytes, and the parse of the
// program chunk in each 'PROG' record, in record order.
struct BankParse {
  bool accepted = false;
  // When refused: the header words of the record at fault, or of the one where the walk ended.
  Record offending;
  std::vector<Record> records;
  std::vector<ProgramParse> programs;
  int32_t size = 0;  // bytes of the chunk
};

// The one walk of a bank chunk for a plug-in of `instrumentCount` instruments and
// `programCount` chunk buffers: refused (see above; the program chunk of each 'PROG' record is
// parsed as a program chunk) or ready to load.
BankParse parseBank(const Programs& programs, const uint8_t* data, size_t size,
                    const Programs::AcceptUnknown& acceptUnknown, int32_t instrumentCount,
                    int32_t programCount);

// "format mismatch %c%c%c%c Order %ld" (withSize false) or "... Size %ld": the tag's
// characters first to last, anything unprintable shown as '?'.
void formatMismatch(const Record& record, bool withSize, char* out, size_t capacity);

}  // namespace ProgramChunks
