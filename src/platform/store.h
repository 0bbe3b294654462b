#pragma once
// The persistent key-value store: 32-bit integers and texts under string keys.
// Reads come from memory. Writes are collected and committed together by
// commit(), which the scene calls once at the end of every frame, so a write
// is durable a moment after the end of its frame and a crash never leaves
// half of it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace pindora {

using StoreValue = std::variant<int32_t, std::string>;

class Store {
 public:
  virtual ~Store() = default;

  // A missing key, or one holding a text, reads as the default.
  int32_t getInt(const std::string& key, int32_t fallback = 0) const;
  // A missing key, or one holding an integer, reads as the default.
  std::string getText(const std::string& key, const std::string& fallback = "") const;
  bool has(const std::string& key) const;
  void setInt(const std::string& key, int32_t value);
  // Adds delta to an integer key (missing: 0), saturating at lo and hi, and
  // returns what was stored: a balance can neither wrap round nor go below lo.
  int32_t addInt(const std::string& key, int64_t delta, int32_t lo = INT32_MIN,
                 int32_t hi = INT32_MAX);
  void setText(const std::string& key, std::string value);
  void remove(const std::string& key);
  void removeAll();
  const std::map<std::string, StoreValue>& values() const { return values_; }

  // Declares the values an integer key may hold. A stored value outside
  // [lo, hi] (a level whose folder was removed, a hand-edited store) reads as
  // the default, with one log line per key and value; it is not rewritten.
  // So does a text stored there, with one line per key.
  void limit(const std::string& key, int32_t lo, int32_t hi);

  // Makes every write since the last commit durable, all or nothing.
  virtual void commit() = 0;
  // Commits and waits until the writes are saved or have failed.
  virtual void flush() { commit(); }
  // True while some write is not yet saved: it is kept in memory and retried.
  virtual bool unsaved() const { return false; }

 protected:
  std::map<std::string, StoreValue> values_;
  std::map<std::string, std::pair<int32_t, int32_t>> limits_;
  mutable std::set<std::pair<std::string, int32_t>> reportedOutOfRange_;
  mutable std::set<std::string> reportedText_;
  // Writes not yet saved: each key's last value (nullopt: removed), after a
  // wipe of every key when clear is set.
  struct Writes {
    std::map<std::string, std::optional<StoreValue>> values;
    bool clear = false;

    bool empty() const { return values.empty() && !clear; }
    // Takes later's writes as coming after these: a key of later wins, and a
    // wipe in later drops everything before it.
    void merge(Writes&& later);
  };
  // Since the last commit.
  Writes pending_;
};

// For tests and the headless runner without a file.
class MemoryStore : public Store {
 public:
  void commit() override;
  int commits() const { return commits_; }

 private:
  int commits_ = 0;
};

// SQLite in WAL mode with synchronous=NORMAL: a commit survives a crash or
// kill of the game; a power loss may roll back the last few commits but never
// corrupts the file. The writing itself is done by a thread of the store's
// own, which takes each frame's writes a moment after the frame hands them
// over: an append to the WAL can wait on the disk for milliseconds, and the
// frame must not.
class SqliteStore : public Store {
 public:
  // Opens or creates the store at path, creating parent folders. A file that
  // is corrupt or not a store is moved aside to "<path>.broken-<time>" with
  // one line on stderr, and a fresh store is started.
  static std::unique_ptr<SqliteStore> open(const std::string& path);
  // Waits for what was committed to be written, then says once, at error
  // level, what could not be saved.
  ~SqliteStore() override;
  // Hands the frame's writes to the store's thread. A failure to write is
  // said once at warning level and the writes are kept and tried again; a
  // value that cannot be written at all (too large) fails alone and does not
  // hold back the others.
  void commit() override;
  // Commits, and waits until the store's thread has tried to write all of
  // it: afterwards unsaved() says whether everything is in the file.
  void flush() override;
  // True while some write is not yet in the file: not handed over, being
  // written, or kept after a failure.
  bool unsaved() const override;
  const std::string& path() const { return path_; }
  // The largest value in bytes that SQLite takes (for tests; default 1e9).
  void limitValueBytes(int bytes);

 private:
  SqliteStore() = default;
  bool openFile(const std::string& path, std::string* error);
  // The file went bad under a write: moved aside, everything written afresh.
  void recover();
  // Until the writer has tried everything handed to it; true when it found
  // the file corrupt.
  bool waitForWriter();
  struct Db;
  std::unique_ptr<Db> db_;
  std::string path_;
};

// $PINDORA_STORE, else $XDG_DATA_HOME/pindora/store.db, else
// ~/.local/share/pindora/store.db.
std::string defaultStorePath();

}  // namespace pindora
