#pragma once
// The host parameters as the plug-in holds them: the table (a module parameter behind each host
// index) with the link lists of entries that show the same module parameter and so refresh
// together; resolving an entry, the write behind every normalized set and the notifications
// that flow back to the editor; and the controller intake's assignments, whose positions for a
// settings entry wait here until the idle side applies them. The table is made at open for the
// product's table size (below kMaxSize) and dropped at close.
//
// Entries and links: written by open, read by every thread after it. Deferred positions: the
// audio thread (the controller intake) leaves them, the idle side takes them; one per entry,
// `pending` while its message is queued.
//
// The parameter lock. A write into a sound module holds its instrument's parameter lock, which a
// rendering segment holds whenever it can get it: so a knob turn does not land half-way through
// the coefficients one segment derives from a module's values. The segment never waits for it;
// the writer waits (long sleeps, SpinLock's bound) on the user-interface side and tries once on
// the audio thread, and writes either way: every value it changes is atomic, so the worst a
// missed lock costs is one segment rendered from a mix of old and new values.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "plugin/HostParamEntry.h"
#include "plugin/MessageHub.h"
#include "plugin/ModuleRegistry.h"
#include "plugin/ParameterEditor.h"
#include "settings/ControllerAssignment.h"
#include "settings/GlobalSettings.h"

class EngineClock;
class InstrumentEngine;

class HostParameterStore {
 public:
  static constexpr int32_t kMaxSize = 1023;  // exclusive
  // The command code (idle side) by which a controller reaches a settings entry: those react
  // with file, registry and program work that the audio thread may not do.
  static constexpr int32_t kApplyControllerCommand = 200;

  // What the parameters need of the plug-in object around them.
  class Owner {
   public:
    virtual bool parametersOpen() const = 0;
    // The instrument an entry without its own addresses (clamped).
    virtual int32_t editedInstrument() const = 0;
    // The framework's settings modules: they hold nothing the render derives, and their
    // reactions (program and bank loads) take the plug-in's own locks, so they are written
    // without the parameter lock; a controller's position for them waits for the idle side.
    virtual bool isSettingsModule(const ModuleBase* module) const = 0;
    // The instrument's engine, whose parameter lock a write takes; null when there is none.
    virtual InstrumentEngine* lockingEngine(int32_t instrument) = 0;
    // The clock the parameter lock's waits sleep on.
    virtual EngineClock& lockClock() = 0;
    // True on the host's audio thread: a write there never waits.
    virtual bool writerOnAudioThread() const = 0;
    // The plug-in's reactions to a changed parameter (parameterChanged).
    virtual void reactToChange(int32_t instrument, ModuleBase* module, int32_t parameter) = 0;

   protected:
    ~Owner() = default;
  };

  struct Resolved {
    ModuleBase* module = nullptr;  // null: the entry addresses nothing
    int32_t parameter = -1;
    int32_t instrument = -1;  // the entry's fixed instrument, or the current one
  };

  HostParameterStore(Owner& owner, int32_t instrumentCount, const ModuleRegistry& registry,
                     GlobalSettings& global, ControllerAssignment& controllers,
                     MessageHub& messages);

  // Empty entries and links for `size` entries (0 .. kMaxSize - 1); false when they cannot be
  // had. User-interface thread.
  bool make(int32_t size);
  void drop();
  bool made() const { return entries_ && links_; }
  int32_t size() const { return size_; }

  // The product's table: `count` entries (at most the size), then the link lists of entries
  // that share a module, instrument and parameter. Pending deferred positions are dropped.
  void install(const HostParamEntry* entries, int32_t count);
  // `linked` refreshes with `entry` (dropped when the list is full or already has it).
  void addLink(int32_t entry, int32_t linked);

  // Null outside the table or before make.
  const HostParamEntry* entry(int32_t index) const;
  const HostParamLinks* links(int32_t index) const;
  // Index already checked against the table.
  const HostParamEntry& at(int32_t index) const { return entries_[index]; }

  // Audio thread: leaves the position; true when the entry's message must be posted (none was
  // pending). cancelDeferred undoes that when the message could not be posted.
  bool deferPosition(int32_t index, float position);
  void cancelDeferred(int32_t index) { pending_[index].store(false); }
  // The waiting position, when there is one (its message is still queued).
  bool waitingPosition(int32_t index, float& position) const;
  // Idle side: takes the waiting position; false when there was none.
  bool takeDeferred(int32_t index, float& position);

  // ---- Resolving, writing, notifying ----
  // Module, parameter and instrument of the entry; nothing before open, outside the table or
  // for an entry whose index is not its position.
  Resolved resolve(int32_t entry) const;
  // Reads and the editor's helpers; an entry that does not resolve reads 0 (info: false, an
  // empty text) and ignores writes.
  float position(int32_t entry) const;  // normalized 0..1
  int32_t value(int32_t entry) const;
  void setValue(int32_t entry, int32_t value);
  float normalizedDefault(int32_t entry) const;
  bool info(int32_t entry, ParamInfo& info) const;
  void text(int32_t entry, char* text, size_t capacity) const;
  // The write behind every normalized set: module value, playing voice copies, the plug-in's
  // reactions, editor refresh, edit flag. Waits for the parameter lock unless on the audio
  // thread. Texts and float arrays have no position and are left alone.
  void setModuleParameter(int32_t entry, ModuleBase* module, int32_t instrument, int32_t parameter,
                          float value);
  // parameterChanged on the copies of the module's group that play for the instrument (the
  // module itself too when `includeModule`).
  void notifyPlayingCopies(ModuleBase* module, int32_t instrument, int32_t parameter,
                           bool includeModule);
  // Refreshes every entry showing that module parameter of the instrument.
  void moduleParameterChanged(ModuleBase* module, int32_t parameter, int32_t instrument);
  // The editor hears of the entry and of its linked entries.
  void hostParameterChanged(int32_t entry);
  void setSynthEdited(bool edited);
  // The editor announces itself (null when it goes). Any thread may read it.
  void setEditor(ParameterEditor* editor) { editor_.store(editor); }
  ParameterEditor* editor() const { return editor_.load(); }
  void refreshEditor();

  // ---- Controller assignments (ControllerIntake.cpp) ----
  // Audio thread: a controller message moves the host parameter assigned to it; nothing while
  // the assignment switch has no entry (`switchEntry` < 0).
  void applyController(int32_t switchEntry, int32_t channel, uint8_t controller, uint8_t value);
  // Idle side (command kApplyControllerCommand): the latest position the intake left.
  void applyDeferred(int32_t instrument, int32_t entry);

 private:
  int32_t clampInstrument(int32_t instrument) const;
  void write(int32_t entry, ModuleBase* module, int32_t instrument, int32_t parameter, float value,
             bool mayWait);

  Owner& owner_;
  const int32_t instrumentCount_;
  const ModuleRegistry& registry_;
  GlobalSettings& global_;
  ControllerAssignment& controllers_;
  MessageHub& messages_;
  std::atomic<ParameterEditor*> editor_{nullptr};

  int32_t size_ = 0;
  std::unique_ptr<HostParamEntry[]> entries_;
  std::unique_ptr<HostParamLinks[]> links_;
  std::atomic<float> positions_[kMaxSize] = {};
  std::atomic<bool> pending_[kMaxSize] = {};
};
