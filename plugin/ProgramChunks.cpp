/*
 * Builds and reads back chains of state records, for one instrument's program and for a whole
 * bank. Writing asks the tables for their sizes first, then fills the buffer record by record.
 * Loading has two phases: a parse that walks the bytes once and changes no table, then a read that
 * applies the records the parse kept. The bank parse runs the program parse on the content of each
 * program record, so one broken program refuses the whole bank.
 */
#include "plugin/ProgramChunks.h"

#include <cstdio>
#include <cstring>

#include "modules/ParamTable.h"
#include "modules/StateRecord.h"

namespace ProgramChunks {

namespace {
constexpr size_t kWord = 4;
constexpr size_t kHeader = StateRecord::kHeaderSize;
static_assert(kRecordHeaderSize == StateRecord::kHeaderSize, "records of chunks are state records");

// A group whose table is missing or invalid counts as having none. Writer and parser both ask
// here, so a group the writer skips is never waited for by the parser.
ParamTable* tableOf(const ModuleGroup* group) {
  return group && group->table && group->table->isValid() ? group->table : nullptr;
}

// Bytes a record takes in a chunk: its size in whole words.
size_t stepOf(int32_t size) {
  // Rounds down, so a 30-byte record steps 28. Programs::write and the walker must round alike, or
  // the walk would miss the start of the next record.
  return static_cast<size_t>(size) & ~(kWord - 1);
}

char printable(uint32_t byte) {
  return byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
}

// One state record of `table` for `set` at `at`, its third word replaced by `order`.
int32_t writeRecord(const ParamTable& table, int32_t set, int32_t order, uint8_t* at,
                    size_t capacity) {
  const int32_t written = table.writeState(at, capacity, set);
  // The order word is replaced only when a whole header was written; a smaller result goes back to
  // the caller as it is.
  if (written >= static_cast<int32_t>(kHeader))
    StateRecord::putWord(at + StateRecord::kOrderOffset, static_cast<uint32_t>(order));
  return written;
}
}  // namespace

// ---- Walking ----

RecordWalker::RecordWalker(const uint8_t* data, size_t size)
    : data_(data), size_(data ? size : 0) {}

// The header words go into offending_ before they are judged, as far as the remaining bytes hold
// them, so a bad record can still be reported. `record` changes only on Step::Record.
RecordWalker::Step RecordWalker::next(Record& record) {
  // Cannot underflow: a record is passed only when its size is at most `left`, and the step rounds
  // that down.
  const size_t left = size_ - position_;
  if (left < kWord) return Step::End;
  const uint8_t* at = data_ + position_;
  offending_ = Record();
  offending_.bytes = at;
  offending_.tag = StateRecord::getWord(at);
  if (left >= 2 * kWord) offending_.size = static_cast<int32_t>(StateRecord::getWord(at + 4));
  if (left >= kHeader) offending_.order = static_cast<int32_t>(StateRecord::getWord(at + 8));
  // Tested before the size check below, which would otherwise call zero padding after the last
  // record malformed. With 4 to 7 bytes left there is no size word, so that case is malformed and
  // not an end.
  if (left >= 2 * kWord && offending_.size == 0) return Step::End;
  if (left < kHeader || offending_.size < static_cast<int32_t>(kHeader) ||
      static_cast<size_t>(offending_.size) > left)
    return Step::Malformed;
  record = offending_;
  position_ += stepOf(record.size);
  return Step::Record;
}

// ---- Program chunks ----

int32_t Programs::size(int32_t instrument) const {
  // Summed in 64 bits and capped on return, so adding up large tables cannot overflow the 32-bit
  // result.
  int64_t total = 0;
  for (int32_t g = kFirstProgramGroup; g < registry_.groupCount(); ++g)
    if (const ParamTable* table = tableOf(registry_.group(g)))
      total += static_cast<int64_t>(stepOf(table->stateSize(instrument)));
  return total < kBankAreaSize ? static_cast<int32_t>(total) : kBankAreaSize;
}

bool Programs::write(int32_t instrument, std::vector<uint8_t>& out) const {
  out.assign(static_cast<size_t>(size(instrument)), 0);
  size_t at = 0;
  for (int32_t g = kFirstProgramGroup; g < registry_.groupCount(); ++g) {
    const ModuleGroup* group = registry_.group(g);
    const ParamTable* table = tableOf(group);
    if (!table) continue;
    const int32_t written =
        writeRecord(*table, instrument, group->order, out.data() + at, out.size() - at);
    if (written <= 0) break;
    at += stepOf(written);
  }
  out.resize(at);
  return !out.empty();
}

ProgramParse Programs::parse(const uint8_t* data, size_t size,
                             const AcceptUnknown& acceptUnknown) const {
  ProgramParse parse;
  Outcome& outcome = parse.outcome;
  // The walk also follows the groups whose record is due next: a group without a table writes
  // none, so none is due for it.
  int32_t due = kFirstProgramGroup;
  // If groups 2 and 4 have tables and group 3 has none, the record of group 2 moves `due` from 2
  // past 3 to 4.
  const auto skipGroupsWithoutRecord = [&] {
    while (due < registry_.groupCount() && !tableOf(registry_.group(due))) ++due;
  };
  skipGroupsWithoutRecord();
  if (size > static_cast<size_t>(kMaxProgramChunkSize)) {
    outcome.incomplete = true;
    return parse;
  }
  RecordWalker walker(data, size);
  Record record;
  for (;;) {
    const RecordWalker::Step step = walker.next(record);
    if (step == RecordWalker::Step::End) break;
    if (step == RecordWalker::Step::Malformed) {
      outcome.malformed = true;
      outcome.stoppedAt = walker.offending();
      break;
    }
    bool matched = false;
    for (int32_t g = kFirstProgramGroup; g < registry_.groupCount(); ++g) {
      const ModuleGroup* group = registry_.group(g);
      if (group->tag != record.tag || group->order != record.order) continue;
      matched = true;
      // Only the record of the due group moves the sequence on. An early or repeated one still
      // matches and is kept for the load, but does not stand in for the one that is due.
      if (g == due) {
        ++due;
        skipGroupsWithoutRecord();
      }
    }
    if (!matched && !(acceptUnknown && acceptUnknown(record.tag))) {
      outcome.stopped = true;
      outcome.stoppedAt = record;
      break;
    }
    parse.records.push_back(record);
  }
  // Judged after every way out of the loop: a foreign record behind the complete set only stops
  // the walk, while one before it leaves `due` short and the chunk refused.
  outcome.incomplete = due < registry_.groupCount();
  return parse;
}

void Programs::read(int32_t instrument, const ProgramParse& parse) const {
  // Nothing of the previous sound survives a partial load.
  for (int32_t g = kFirstProgramGroup; g < registry_.groupCount(); ++g)
    if (ParamTable* table = tableOf(registry_.group(g)))
      if (instrument < table->setCount()) table->resetCopy(instrument);
  const int32_t set = instrument < 0 ? 0 : instrument;
  // Records are applied in chunk order, so a repeated one is read over the earlier one. A record
  // kept only because its unknown tag was accepted finds no group here and has no effect.
  for (const Record& record : parse.records)
    for (int32_t g = kFirstProgramGroup; g < registry_.groupCount(); ++g) {
      const ModuleGroup* group = registry_.group(g);
      if (group->tag != record.tag || group->order != record.order) continue;
      if (ParamTable* table = tableOf(group)) table->readState(record.bytes, record.size, set);
    }
}

// ---- Bank chunks ----

int32_t writeBank(const BankParts& parts, uint8_t* area, size_t capacity) {
  if (!area || !parts.global || !parts.instrument || !parts.tuning || !parts.programs) return 0;
  // The whole bank is measured before the first byte is written, so one that is too large leaves
  // `area` untouched.
  int64_t total = parts.global->stateSize(0) + parts.tuning->stateSize(0);
  for (int32_t i = 0; i < parts.instrumentCount; ++i) total += parts.instrument->stateSize(i);
  for (int32_t j = 0; j < parts.programCount; ++j) {
    if (parts.programs[j].bytes.empty()) return 0;
    total += static_cast<int64_t>(parts.programs[j].bytes.size()) + static_cast<int64_t>(kHeader);
  }
  if (total >= kBankAreaSize || total > static_cast<int64_t>(capacity)) return 0;

  size_t at = 0;
  auto put = [&](const ParamTable& table, int32_t set, int32_t order) {
    // A record that yields nothing fails the whole bank, although earlier records may already
    // stand in `area` by then.
    const int32_t written = writeRecord(table, set, order, area + at, capacity - at);
    at += written > 0 ? static_cast<size_t>(written) : 0;
    return written > 0;
  };
  if (!put(*parts.global, 0, 0)) return 0;
  for (int32_t i = 0; i < parts.instrumentCount; ++i)
    if (!put(*parts.instrument, i, i)) return 0;
  if (!put(*parts.tuning, 0, 0)) return 0;
  for (int32_t j = 0; j < parts.programCount; ++j) {
    const std::vector<uint8_t>& program = parts.programs[j].bytes;
    StateRecord::putWord(area + at, kProgramTag);
    // The size word counts the header too: a 100-byte program gives 112, and parseBank takes the
    // 12 off again before parsing the content.
    StateRecord::putWord(area + at + 4, static_cast<uint32_t>(program.size() + kHeader));
    StateRecord::putWord(area + at + 8, static_cast<uint32_t>(j));
    std::memcpy(area + at + kHeader, program.data(), program.size());
    at += program.size() + kHeader;
  }
  return static_cast<int32_t>(at);
}

namespace {
// Record k of the records every bank carries, in their order: the global settings, one
// instrument settings record per instrument, the tuning, one program record per chunk buffer.
// False past the last one.
bool dueBankRecord(int32_t k, int32_t instrumentCount, int32_t programCount, uint32_t& tag,
                   int32_t& order) {
  // With 2 instruments and 3 programs, k = 0 is the global record, 1 and 2 the instruments, 3 the
  // tuning, 4 to 6 the programs (k = 5 gives order 5 - 2 - 2 = 1), and 7 returns false.
  if (k == 0) {
    tag = kGlobalTag, order = 0;
  } else if (k <= instrumentCount) {
    tag = kInstrumentTag, order = k - 1;
  } else if (k == instrumentCount + 1) {
    tag = kTuningTag, order = 0;
  } else if (k < instrumentCount + 2 + programCount) {
    tag = kProgramTag, order = k - instrumentCount - 2;
  } else {
    return false;
  }
  return true;
}
}  // namespace

BankParse parseBank(const Programs& programs, const uint8_t* data, size_t size,
                    const Programs::AcceptUnknown& acceptUnknown, int32_t instrumentCount,
                    int32_t programCount) {
  BankParse bank;
  bank.size = static_cast<int32_t>(size);
  RecordWalker walker(data, size);
  Record record;
  if (size > static_cast<size_t>(kBankAreaSize)) {
    // One step, only to pick up the first header for the report; the oversized bank stays refused
    // with no records kept.
    walker.next(record);
    bank.offending = walker.offending();
    return bank;
  }
  int32_t due = 0;
  uint32_t dueTag = 0;
  int32_t dueOrder = 0;
  bool complete = !dueBankRecord(due, instrumentCount, programCount, dueTag, dueOrder);
  for (;;) {
    const RecordWalker::Step step = walker.next(record);
    if (step == RecordWalker::Step::Malformed) {
      bank.offending = walker.offending();
      return bank;
    }
    if (step == RecordWalker::Step::End) break;
    bank.records.push_back(record);
    switch (record.tag) {
      case kGlobalTag:
      case kInstrumentTag:
      case kTuningTag:
      case kControllerTag:
      case kMidiTag:
        break;
      case kProgramTag: {
        // What the program load would walk of it (it stops at a record no group takes).
        bank.programs.push_back(programs.parse(
            record.bytes + kHeader, static_cast<size_t>(record.size) - kHeader, acceptUnknown));
        // A program that merely stopped at a foreign record after its complete set is not refused,
        // so the bank walk goes on.
        if (bank.programs.back().outcome.refused()) {
          bank.offending = record;
          return bank;
        }
        break;
      }
      default:
        // The load stops here; what follows is never read.
        bank.offending = record;
        bank.accepted = complete;
        return bank;
    }
    // A record out of turn is kept but does not count: if instrument 1 comes before instrument 0,
    // instrument 1 becomes due only after 0 and has to come again.
    if (!complete && record.tag == dueTag && record.order == dueOrder)
      complete = !dueBankRecord(++due, instrumentCount, programCount, dueTag, dueOrder);
  }
  // After a zero size word this is the header that ended the walk; with fewer than 4 bytes left it
  // is still the last record passed.
  bank.offending = walker.offending();
  bank.accepted = complete;
  return bank;
}

void formatMismatch(const Record& record, bool withSize, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  const uint32_t tag = record.tag;
  // Shifting from the top byte down gives the same text whatever the machine's byte order.
  const char a = printable(tag >> 24 & 0xFF), b = printable(tag >> 16 & 0xFF),
             c = printable(tag >> 8 & 0xFF), d = printable(tag & 0xFF);
  if (withSize)
    std::snprintf(out, capacity, "format mismatch %c%c%c%c Order %ld Size %ld", a, b, c, d,
                  static_cast<long>(record.order), static_cast<long>(record.size));
  else
    std::snprintf(out, capacity, "format mismatch %c%c%c%c Order %ld", a, b, c, d,
                  static_cast<long>(record.order));
}

}  // namespace ProgramChunks
