#include "platform/store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/threads.h"

namespace pindora {

// ---------------------------------------------------------------- Store

int32_t Store::getInt(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<int32_t>(&it->second);
  const auto l = limits_.find(key);
  if (!v) {
    // A key held to a range is one of the game's numbers: a text there is a
    // damaged or hand-edited store.
    if (l != limits_.end() && reportedText_.insert(key).second) {
      logWarning("store: \"" + key + "\" holds a text, not a number; read as " +
                 std::to_string(fallback));
    }
    return fallback;
  }
  if (l != limits_.end()) {
    const auto [lo, hi] = l->second;
    if (*v < lo || *v > hi) {
      if (reportedOutOfRange_.insert({key, *v}).second) {
        logWarning("store: \"" + key + "\" holds " + std::to_string(*v) + ", outside " +
                   std::to_string(lo) + " to " + std::to_string(hi) + "; read as " +
                   std::to_string(fallback));
      }
      return fallback;
    }
  }
  return *v;
}

void Store::limit(const std::string& key, int32_t lo, int32_t hi) {
  limits_[key] = {lo, hi};
}

std::string Store::getText(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

bool Store::has(const std::string& key) const {
  return values_.count(key) != 0;
}

void Store::setInt(const std::string& key, int32_t value) {
  values_[key] = value;
  pending_.values[key] = StoreValue(value);
}

int32_t Store::addInt(const std::string& key, int64_t delta, int32_t lo, int32_t hi) {
  const int64_t sum = std::clamp<int64_t>(int64_t{getInt(key)} + delta, lo, hi);
  setInt(key, static_cast<int32_t>(sum));
  return static_cast<int32_t>(sum);
}

void Store::setText(const std::string& key, std::string value) {
  pending_.values[key] = StoreValue(value);
  values_[key] = std::move(value);
}

void Store::remove(const std::string& key) {
  values_.erase(key);
  pending_.values[key] = std::nullopt;
}

void Store::removeAll() {
  values_.clear();
  pending_.merge(Writes{.values = {}, .clear = true});
}

void Store::Writes::merge(Writes&& later) {
  if (later.clear) {
    values.clear();
    clear = true;
  }
  for (auto& [key, value] : later.values) values.insert_or_assign(key, std::move(value));
  later = Writes{};
}

// ---------------------------------------------------------------- MemoryStore

void MemoryStore::commit() {
  pending_ = Writes{};
  ++commits_;
}

// ---------------------------------------------------------------- SqliteStore

namespace {

namespace fs = std::filesystem;

// Marks a database as ours in its header ("Pndr"), so that some other
// program's SQLite file given as --store is recognised and never written.
constexpr int32_t kApplicationId = 0x506E6472;
constexpr int kSchemaVersion = 1;
// When the WAL starts over after a checkpoint, its file is cut back to this
// size instead of staying as large as it ever grew.
constexpr uintmax_t kWalSizeLimit = 8 << 20;
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit = 8388608";
// WAL length, in pages, that starts a checkpoint: SQLite's default.
constexpr int kCheckpointPages = 1000;
constexpr std::chrono::milliseconds kCheckpointSpacing{100};
// How often writes that failed (the file locked by another program, a full
// disk) are tried again when no new write comes to wake the writer.
constexpr std::chrono::milliseconds kRetrySpacing{100};

bool isBrokenCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Moves the store file and its SQLite companions aside, never deleting: the
// player's progress may still be recoverable by hand.
bool moveAside(const std::string& path, std::string* movedTo, std::string* error) {
  if (!moveAsideBroken(path, std::chrono::system_clock::now(), movedTo, error)) return false;
  // A stale WAL left beside a fresh database would be replayed into it.
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::string from = path + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, *movedTo + suffix, ec);
    if (ec) {
      *error = "moved it to " + *movedTo + " but cannot move " + from + ": " + ec.message();
      return false;
    }
  }
  return true;
}

enum class Shape { Fresh, Store, Foreign };

const char* columnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Looks at the first bytes before SQLite does: SQLite, closing a file that is
// not a database, still deletes the -wal beside it, and that WAL must be moved
// aside with the file, not lost. True when SQLite may open the file.
bool looksLikeSqlite(const std::string& path, std::string* why) {
  std::error_code ec;
  const std::string walPath = path + "-wal";
  if (!fs::exists(path, ec) || fs::file_size(path, ec) == 0 || ec) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // let SQLite say why it cannot be opened
  char header[16] = {};
  in.read(header, sizeof header);
  static const char kMagic[16] = "SQLite format 3";  // with its terminating NUL
  if (in.gcount() == sizeof header && std::memcmp(header, kMagic, sizeof header) == 0) return true;
  // A first page still all zeros beside a WAL: a checkpoint that a power loss
  // cut short; SQLite rewrites that page from the WAL.
  bool zeros = std::all_of(header, header + in.gcount(), [](char c) { return c == 0; });
  if (zeros && in.gcount() == sizeof header && fs::exists(walPath, ec)) return true;
  *why = "file is not a database";
  return false;
}

}  // namespace

struct SqliteStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* end = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* clear = nullptr;
  // Set when opening failed because the file is corrupt or not a store, as
  // opposed to a file that cannot be opened at all.
  bool broken = false;
  // A commit failed and was logged; later failures stay quiet until one works.
  bool failing = false;
  std::string lastFailure;
  // Keys whose value failed on its own, said once each.
  std::set<std::string> refused;

  std::string path;

  // The writer: the only thread that writes through handle once the store is
  // open. The frame hands its writes over in inbox; batch is what is being
  // written, or was kept after a failure. Everything here is guarded by
  // queueMutex, except batch while writing is set, which is the writer's.
  std::thread writer;
  std::mutex queueMutex;
  std::condition_variable queued;   // wakes the writer
  std::condition_variable written;  // wakes those waiting for an attempt
  Writes inbox;
  Writes batch;
  bool writing = false;
  bool stopWriter = false;
  // The commits handed over, and how many of them the writer has tried.
  uint64_t handed = 0, tried = 0;
  // A write found the file corrupt; the frame thread moves it aside.
  bool brokenFound = false;
  std::string brokenWhy;

  // Checkpoints copy the WAL back into the file and sync both: milliseconds,
  // at times a hundred. SQLite would run them inside the commit that crosses
  // the threshold, on the frame thread; a second connection on a thread of
  // its own runs them instead, and the frame's commit only appends.
  sqlite3* checkpointer = nullptr;
  std::thread thread;
  // Held by the writer, and by the checkpointer while it trims the WAL.
  std::mutex commitMutex;
  std::mutex mutex;
  std::condition_variable wake;
  bool checkpointWanted = false;
  bool stopping = false;
  std::string walPath;

  ~Db() {
    stopWriting();
    if (thread.joinable()) {
      {
        std::lock_guard lock(mutex);
        stopping = true;
      }
      wake.notify_one();
      thread.join();
    }
    sqlite3_close_v2(checkpointer);
    for (sqlite3_stmt* s : {begin, end, rollback, upsert, erase, clear}) sqlite3_finalize(s);
    sqlite3_close_v2(handle);  // the last connection: checkpoints and removes the WAL
  }

  // Called by SQLite after each commit with the WAL's length in pages.
  static int walHook(void* self, sqlite3*, const char*, int pages) {
    if (pages >= kCheckpointPages) {
      auto* db = static_cast<Db*>(self);
      {
        std::lock_guard lock(db->mutex);
        db->checkpointWanted = true;
      }
      db->wake.notify_one();
    }
    return SQLITE_OK;
  }

  void checkpointLoop() {
    std::unique_lock lock(mutex);
    int lastCopied = -1;
    for (;;) {
      wake.wait(lock, [this] { return checkpointWanted || stopping; });
      if (stopping) return;
      checkpointWanted = false;
      lock.unlock();
      // PASSIVE never blocks the frame's commits: it copies what was
      // committed when it began. Failures surface in the commits themselves.
      int walFrames = 0, copied = 0;
      int rc = sqlite3_wal_checkpoint_v2(checkpointer, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                         &walFrames, &copied);
      if (rc != SQLITE_OK) logDebug("store checkpoint: ", sqlite3_errstr(rc));
      if (rc == SQLITE_OK && walFrames > 0 && copied == walFrames) restartWal();
      lock.lock();
      // Each checkpoint syncs twice, so under a stream of commits they are
      // spaced out. The WAL starts over only once it has been copied whole,
      // so a checkpoint that fell behind is repeated even without a new
      // commit, as long as it gets somewhere.
      if (wake.wait_for(lock, kCheckpointSpacing, [this] { return stopping; })) return;
      if (rc == SQLITE_OK && copied < walFrames && copied != lastCopied) checkpointWanted = true;
      lastCopied = rc == SQLITE_OK && copied < walFrames ? copied : -1;
    }
  }

  // Once every frame of the WAL is in the file, the WAL starts over from its
  // beginning, and the commit that starts it syncs its new header; a WAL that
  // a large write grew is also cut back, which SQLite would do inside a
  // commit too. Both would cost the frame thread milliseconds, tens of them
  // for a large WAL, so they are done here: a write of our own starts the
  // WAL over. Meanwhile the frame's commits wait for the next frame.
  void restartWal() {
    std::lock_guard hold(commitMutex);
    std::error_code ec;
    const auto size = fs::file_size(walPath, ec);
    if (!ec && size > kWalSizeLimit) {
      int rc = sqlite3_wal_checkpoint_v2(checkpointer, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                         nullptr);
      if (rc != SQLITE_OK) logDebug("store WAL trim: ", sqlite3_errstr(rc));
    }
    const std::string restart =
        "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT;";
    int rc = sqlite3_exec(checkpointer, restart.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(checkpointer, "ROLLBACK", nullptr, nullptr, nullptr);
      logDebug("store WAL restart: ", sqlite3_errstr(rc));
    }
  }

  void writeLoop() {
    std::unique_lock lock(queueMutex);
    for (;;) {
      // Woken by writes, or by flush() asking for a try of what was kept.
      auto woken = [this] { return stopWriter || tried < handed; };
      if (batch.empty()) {
        queued.wait(lock, woken);
      } else {
        queued.wait_for(lock, kRetrySpacing, woken);
      }
      if (stopWriter) return;
      batch.merge(std::move(inbox));
      const uint64_t upTo = handed;
      writing = true;
      lock.unlock();
      if (!batch.empty()) writeBatch();
      lock.lock();
      writing = false;
      tried = upTo;
      written.notify_all();
      if (brokenFound) {
        // Nothing goes in until the frame thread has replaced the file.
        queued.wait(lock, [this] { return stopWriter; });
        return;
      }
    }
  }

  void stopWriting() {
    if (!writer.joinable()) return;
    {
      std::lock_guard lock(queueMutex);
      stopWriter = true;
    }
    queued.notify_one();
    writer.join();
  }

  // Without a thread of its own the store writes on the frame thread.
  void startWriter() {
    try {
      writer = std::thread([this] {
        lowerThisThreadsPriority();
        writeLoop();
      });
    } catch (const std::system_error&) {
    }
  }

  // Writes batch, keeping what could not be written. Runs on the writer (or,
  // without one, on the frame thread).
  void writeBatch();

  // Falls back to SQLite's own checkpoints in the commit when no thread can run.
  void startCheckpointer(const std::string& path) {
    walPath = path + "-wal";
    bool started = false;
    if (sqlite3_threadsafe() &&
        sqlite3_open_v2(path.c_str(), &checkpointer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(checkpointer, 1000);
      // A connection learns that the file is in WAL mode on its first read;
      // until then a checkpoint through it silently does nothing.
      sqlite3_exec(checkpointer, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
      try {
        thread = std::thread([this] {
          lowerThisThreadsPriority();
          checkpointLoop();
        });
        started = true;
      } catch (const std::system_error&) {
      }
    }
    if (started) {
      sqlite3_wal_hook(handle, walHook, this);  // replaces the automatic checkpoint
      exec("PRAGMA journal_size_limit = -1");   // restartWal cuts the WAL back instead
    } else {
      sqlite3_close_v2(checkpointer);
      checkpointer = nullptr;
      sqlite3_wal_autocheckpoint(handle, kCheckpointPages);
    }
  }

  std::string message(int rc) const {
    std::string text = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
    return text;
  }

  // Runs a statement without outside input; returns the SQLite code.
  int exec(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr); }

  int prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  }

  // Steps a statement to its end and resets it.
  int run(sqlite3_stmt* stmt) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // A one-row integer pragma, such as application_id.
  int pragmaInt(const char* sql, int64_t* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        *out = sqlite3_column_int64(stmt, 0);
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    return rc;
  }

  // Tells an empty file, one of our stores and anything else apart, reading
  // only: a foreign database is moved aside untouched.
  int inspect(Shape* shape, std::string* why);
  // The journal: WAL where the file system allows it; mode is what SQLite chose.
  int setJournal(const std::string& path, std::string* mode);
  // The table and the marks that make a fresh file one of our stores.
  int createTable(std::string* why);
  // Every value of the file into values; what is neither a 32-bit integer
  // nor a text is counted in ignored.
  int readValues(std::map<std::string, StoreValue>& values, int* ignored);
  // The statements every commit reuses.
  int prepareStatements();
  // Writes the changes in one transaction; returns the SQLite code.
  int write(const Writes& writes, std::string* why);
};

SqliteStore::~SqliteStore() {
  // What was committed goes into the file before it closes.
  if (waitForWriter()) recover();
  if (!db_) return;
  db_->stopWriting();
  const Writes& left = db_->batch;
  if (left.empty()) {
    // Writes of a frame that never ended are dropped, as a crash would drop
    // them; only writes that were tried and could not be saved are news.
    if (!pending_.empty()) {
      logDebug("store ", path_, ": closed with uncommitted writes, which are dropped");
    }
    return;
  }
  std::string keys;
  int n = 0;
  for (const auto& [key, value] : left.values) {
    if (n++ < 5) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
  }
  if (n > 5) keys += " and " + std::to_string(n - 5) + " more";
  std::string why = !db_->lastFailure.empty() ? ": " + db_->lastFailure : "";
  logError("the store " + path_ + " could not save " +
           (left.clear ? std::string("the wipe of every key") + (n ? " and " : "") : "") +
           (n ? keys : "") + why);
}

namespace {

// Why path cannot hold a store, in our words, before SQLite says "unable to
// open database file"; empty when nothing is known to be wrong.
std::string unusablePath(const std::string& path) {
  if (path.empty()) return "no store file was given";
  std::error_code ec;
  const fs::path p(path);
  const fs::file_status st = fs::status(p, ec);
  if (fs::is_directory(st)) return "it is a folder, not a file";
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    return "it is not a regular file (a device, a pipe or a socket)";
  }
  fs::path parent = p.parent_path();
  if (parent.empty()) parent = ".";
  if (!fs::exists(st)) {
    const fs::file_status ps = fs::status(parent, ec);
    if (fs::exists(ps) && !fs::is_directory(ps)) return parent.string() + " is not a folder";
    if (!fs::exists(ps)) {
      fs::create_directories(parent, ec);
      if (ec) return "cannot create its folder " + parent.string() + ": " + ec.message();
    }
    if (::access(parent.c_str(), W_OK | X_OK) != 0) {
      return "its folder " + parent.string() + " is not writable: " + std::strerror(errno);
    }
  }
  return "";
}

// SQLite makes the -wal and -shm files with the permissions of the store. A
// run on a read-only store leaves them read-only, and a read-only -shm keeps
// the store read-only after the store itself is writable again.
void repairCompanions(const std::string& path) {
  struct stat main {};
  if (::stat(path.c_str(), &main) != 0 || ::access(path.c_str(), W_OK) != 0) return;
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string companion = path + suffix;
    struct stat st {};
    if (::lstat(companion.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_uid != ::geteuid()) continue;  // not ours to change
    const mode_t wanted = st.st_mode | (main.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
    if ((st.st_mode & 07777) != (wanted & 07777)) ::chmod(companion.c_str(), wanted & 07777);
  }
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path) {
  if (std::string why = unusablePath(path); !why.empty()) {
    logError("cannot open the store " + (path.empty() ? std::string("''") : path) + ": " + why);
    return nullptr;
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore);
  store->path_ = path;
  repairCompanions(path);

  std::string why;
  if (store->openFile(path, &why)) return store;
  if (!store->db_ || !store->db_->broken) {
    logError("cannot open the store " + path + ": " + why);
    return nullptr;
  }
  store->db_.reset();  // closed before its file is moved
  store->values_.clear();
  std::string movedTo, moveError;
  if (!moveAside(path, &movedTo, &moveError)) {
    logError("the store " + path + " is unreadable (" + why + ") and " + moveError);
    return nullptr;
  }
  logWarning("the store " + path + " is corrupt or not a Pindora store (" + why +
             "); moved it to " + movedTo + " and started a fresh store");
  if (store->openFile(path, &why)) return store;
  logError("cannot create a fresh store at " + path + ": " + why);
  return nullptr;
}

bool SqliteStore::openFile(const std::string& path, std::string* error) {
  db_ = std::make_unique<Db>();
  Db& db = *db_;
  auto fail = [&](int rc, const std::string& what) {
    db.broken = isBrokenCode(rc);
    *error = what.empty() ? db.message(rc) : what;
    return false;
  };
  if (!looksLikeSqlite(path, error)) {
    db.broken = true;
    return false;
  }
  int rc =
      sqlite3_open_v2(path.c_str(), &db.handle,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "");
  sqlite3_busy_timeout(db.handle, 1000);

  Shape shape = Shape::Fresh;
  std::string why;
  rc = db.inspect(&shape, &why);
  if (rc != SQLITE_OK) return fail(rc, "");
  if (shape == Shape::Foreign) {
    db.broken = true;
    *error = why;
    return false;
  }
  std::string mode;
  if ((rc = db.setJournal(path, &mode)) != SQLITE_OK) return fail(rc, "");
  if (shape == Shape::Fresh && (rc = db.createTable(&why)) != SQLITE_OK) return fail(rc, why);

  // Everything is read once, here; every later read comes from values_.
  int ignored = 0;
  if ((rc = db.readValues(values_, &ignored)) != SQLITE_OK) {
    values_.clear();
    return fail(rc, "");
  }
  if (ignored > 0) {
    logWarning("store " + path + ": ignored " + std::to_string(ignored) +
               " values that are neither a 32-bit integer nor a text");
  }
  if ((rc = db.prepareStatements()) != SQLITE_OK) return fail(rc, "");
  if (mode == "wal") db.startCheckpointer(path);
  // When another program holds the file, give up soon and try again: an
  // exit waits for one try.
  sqlite3_busy_timeout(db.handle, 50);
  db.path = path;
  db.startWriter();
  return true;
}

int SqliteStore::Db::setJournal(const std::string& path, std::string* mode) {
  // WAL + NORMAL: a commit is one append to the WAL with no fsync; the file
  // stays consistent through any crash, kill or power loss.
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(handle, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    *mode = columnText(stmt, 0);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) return rc;
  if (*mode == "wal") {
    rc = exec("PRAGMA synchronous = NORMAL");
  } else {
    // Some file systems cannot share WAL memory; a rollback journal needs
    // FULL to stay safe against a power loss.
    logWarning("store " + path + ": WAL mode unavailable (journal mode " + *mode +
               "); every commit will sync to disk");
    rc = exec("PRAGMA synchronous = FULL");
  }
  if (rc == SQLITE_OK) rc = exec(kJournalSizeLimit);
  return rc;
}

int SqliteStore::Db::createTable(std::string* why) {
  // value has no declared type and so no affinity: a text "12" stays a
  // text and 12 an integer, which is what getInt / getText tell apart.
  const std::string create = std::string("BEGIN IMMEDIATE;") +
                             "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);" +
                             "PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
                             "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";" +
                             "COMMIT;";
  int rc = exec(create.c_str());
  if (rc != SQLITE_OK) {
    *why = "cannot create the table: " + message(rc);
    exec("ROLLBACK");
  }
  return rc;
}

int SqliteStore::Db::readValues(std::map<std::string, StoreValue>& values, int* ignored) {
  values.clear();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(handle, "SELECT key, value FROM store", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      // Text pointer first, then its length: that order is what SQLite defines.
      std::string key(columnText(stmt, 0), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      switch (sqlite3_column_type(stmt, 1)) {
        case SQLITE_INTEGER: {
          int64_t v = sqlite3_column_int64(stmt, 1);
          if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            ++*ignored;
          } else {
            values[std::move(key)] = static_cast<int32_t>(v);
          }
          break;
        }
        case SQLITE_TEXT: {
          const char* text = columnText(stmt, 1);
          values[std::move(key)] =
              std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
          break;
        }
        default:
          ++*ignored;
      }
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

int SqliteStore::Db::prepareStatements() {
  // Keys and values are outside input: always bound, never spliced into SQL.
  const struct {
    const char* sql;
    sqlite3_stmt** stmt;
  } statements[] = {
      {"BEGIN IMMEDIATE", &begin},
      {"COMMIT", &end},
      {"ROLLBACK", &rollback},
      {"INSERT INTO store (key, value) VALUES (?1, ?2) "
       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
       &upsert},
      {"DELETE FROM store WHERE key = ?1", &erase},
      {"DELETE FROM store", &clear},
  };
  for (const auto& st : statements) {
    int rc = prepare(st.sql, st.stmt);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

int SqliteStore::Db::inspect(Shape* shape, std::string* why) {
  Db& db = *this;
  int64_t appId = 0, version = 0;
  int rc = db.pragmaInt("PRAGMA application_id", &appId);
  if (rc == SQLITE_OK) rc = db.pragmaInt("PRAGMA user_version", &version);
  if (rc != SQLITE_OK) return rc;

  std::vector<std::string> tables;
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v2(db.handle, "SELECT name FROM sqlite_master WHERE type = 'table'", -1,
                          &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      tables.emplace_back(columnText(stmt, 0));
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) return rc;

  int64_t objects = 0;
  rc = db.pragmaInt("SELECT count(*) FROM sqlite_master", &objects);
  if (rc != SQLITE_OK) return rc;
  if (appId == 0 && objects == 0) {
    *shape = Shape::Fresh;  // a new or empty file, also one left empty by a crash at creation
    return SQLITE_OK;
  }
  *shape = Shape::Foreign;
  if (appId != kApplicationId) {
    std::string list;
    for (const auto& t : tables) list += (list.empty() ? "" : ", ") + t;
    *why = "an SQLite database of another program (tables: " + (list.empty() ? "none" : list) + ")";
    return SQLITE_OK;
  }
  if (version != kSchemaVersion) {
    *why = "store schema version " + std::to_string(version) + ", this game reads version " +
           std::to_string(kSchemaVersion);
    return SQLITE_OK;
  }
  std::vector<std::pair<std::string, int>> columns;  // name, primary-key position
  rc = sqlite3_prepare_v2(db.handle, "PRAGMA table_info(store)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      columns.emplace_back(columnText(stmt, 1), sqlite3_column_int(stmt, 5));
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) return rc;
  const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"value", 0}};
  if (columns != expected) {
    *why = "a Pindora store whose table \"store\" is missing or has other columns";
    return SQLITE_OK;
  }
  *shape = Shape::Store;
  return SQLITE_OK;
}

int SqliteStore::Db::write(const Writes& writes, std::string* why) {
  int rc = run(begin);
  if (rc == SQLITE_OK && writes.clear) rc = run(clear);
  for (auto it = writes.values.begin(); rc == SQLITE_OK && it != writes.values.end(); ++it) {
    const std::string& key = it->first;
    const std::optional<StoreValue>& value = it->second;
    sqlite3_stmt* stmt = value ? upsert : erase;
    // SQLITE_STATIC: the strings outlive the step, so no 500 KB copy is made.
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value) {
      if (const auto* i = std::get_if<int32_t>(&*value)) {
        sqlite3_bind_int(stmt, 2, *i);
      } else {
        const auto& text = std::get<std::string>(*value);
        sqlite3_bind_text64(stmt, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
    }
    rc = run(stmt);
  }
  if (rc == SQLITE_OK) rc = run(end);
  if (rc != SQLITE_OK) {
    *why = message(rc);  // before the rollback, which replaces the message
    if (!sqlite3_get_autocommit(handle)) run(rollback);
  }
  return rc;
}

void SqliteStore::limitValueBytes(int bytes) {
  if (!db_ || !db_->handle) return;
  std::lock_guard hold(db_->commitMutex);  // not while the writer writes
  sqlite3_limit(db_->handle, SQLITE_LIMIT_LENGTH, bytes);
}

namespace {

// Errors that belong to one value rather than to the file: the other writes
// of the frame can still go in.
bool isValueError(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_TOOBIG || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH ||
         primary == SQLITE_RANGE;
}

}  // namespace

void SqliteStore::Db::writeBatch() {
  std::lock_guard hold(commitMutex);
  // A failure of the file rather than of one value: the writes are kept.
  auto fileFailed = [this](int rc, const std::string& why) {
    if (isBrokenCode(rc)) {
      std::lock_guard lock(queueMutex);
      brokenFound = true;
      brokenWhy = why;
      return;
    }
    // Disk full, I/O error, read-only, locked by another program: try again
    // soon, saying so once.
    if (!failing) {
      logWarning("cannot save to the store " + path + ": " + why + "; will keep trying");
    }
    failing = true;
    lastFailure = why;
  };
  std::string why;
  int rc = write(batch, &why);
  if (rc == SQLITE_OK) {
    batch = Writes{};
    if (failing) logInfo("store " + path + ": saving works again");
    failing = false;
    return;
  }
  if (!isValueError(rc)) return fileFailed(rc, why);
  // One value the file cannot take: write the others one by one and keep
  // only what fails on its own. A wipe goes in first or nothing does: keys
  // written ahead of a wipe still to come would be deleted by it.
  if (batch.clear) {
    if (int wiped = write(Writes{.values = {}, .clear = true}, &why); wiped != SQLITE_OK) {
      return fileFailed(wiped, why);
    }
    batch.clear = false;
  }
  for (auto it = batch.values.begin(); it != batch.values.end();) {
    std::string alone;
    int one = write(Writes{.values = {*it}, .clear = false}, &alone);
    if (one == SQLITE_OK) {
      it = batch.values.erase(it);
      continue;
    }
    if (!isValueError(one)) return fileFailed(one, alone);
    if (!refused.count(it->first)) {
      refused.insert(it->first);
      logWarning("cannot save \"" + it->first + "\" to the store " + path + ": " + alone +
                 "; it is kept in memory only");
    }
    ++it;
  }
}

void SqliteStore::commit() {
  if (!db_ || !db_->handle) return;  // no file to write to: the writes stay pending
  Db& db = *db_;
  std::unique_lock lock(db.queueMutex);
  if (db.brokenFound) {
    lock.unlock();
    recover();
    return;
  }
  // Without a writer, writes kept after a failure are tried again at every
  // commit, as the writer would try them.
  const bool retry = !db.writer.joinable() && !db.batch.empty();
  if (pending_.empty() && !retry) return;
  db.inbox.merge(std::move(pending_));
  ++db.handed;
  if (db.writer.joinable()) {
    lock.unlock();
    db.queued.notify_one();
    return;
  }
  db.batch.merge(std::move(db.inbox));
  lock.unlock();
  db.writeBatch();
  db.tried = db.handed;  // a corrupt file found is handled at the next commit
}

void SqliteStore::flush() {
  commit();
  if (db_ && db_->handle && db_->writer.joinable()) {
    // Writes kept after a failure are tried again now, not at the next retry.
    {
      std::lock_guard lock(db_->queueMutex);
      ++db_->handed;
    }
    db_->queued.notify_one();
  }
  if (waitForWriter()) recover();
}

bool SqliteStore::waitForWriter() {
  if (!db_ || !db_->handle) return false;
  Db& db = *db_;
  std::unique_lock lock(db.queueMutex);
  const uint64_t wanted = db.handed;
  db.written.wait(lock, [&] { return db.tried >= wanted || db.brokenFound; });
  return db.brokenFound;
}

bool SqliteStore::unsaved() const {
  if (!pending_.empty()) return true;
  if (!db_) return false;
  std::lock_guard lock(db_->queueMutex);
  return db_->writing || !db_->inbox.empty() || !db_->batch.empty();
}

void SqliteStore::recover() {
  const std::string why = db_->brokenWhy;
  // The file went bad under us. Everything is still in memory: move the
  // file aside and write it all into a fresh store. Opening that reads its
  // values, none, so ours are kept apart meanwhile.
  auto keep = std::move(values_);
  db_.reset();
  std::string movedTo, error;
  const bool moved = moveAside(path_, &movedTo, &error);
  const bool reopened = moved && openFile(path_, &error);
  values_ = std::move(keep);
  // Every value is a write still to make.
  auto pendEverything = [this] {
    pending_ = Writes{};
    for (const auto& [k, v] : values_) pending_.values[k] = v;
  };
  pendEverything();
  if (!moved) {
    logError("the store " + path_ + " became unreadable (" + why + ") and " + error +
             "; progress is kept in memory only");
    return;
  }
  if (reopened) {
    commit();
    // A fresh file found broken too is not moved aside again.
    if (!waitForWriter() && !unsaved()) {
      logWarning("the store " + path_ + " became corrupt (" + why + "); moved it to " + movedTo +
                 " and wrote everything into a fresh store");
      return;
    }
    db_->stopWriting();
    error = db_->brokenFound ? db_->brokenWhy : db_->lastFailure;
    if (error.empty()) error = "a value could not be written to it";
    pendEverything();
  }
  db_.reset();
  logError("the store " + path_ + " became corrupt (" + why + "); moved it to " + movedTo +
           " but cannot start a fresh one: " + error + "; progress is kept in memory only");
}

// ---------------------------------------------------------------- location

std::string defaultStorePath() {
  if (const char* p = std::getenv("PINDORA_STORE"); p && *p) return p;
  // A relative XDG_DATA_HOME is not a data home at all: the XDG base
  // directories must be absolute, so it is ignored.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') {
    return std::string(x) + "/pindora/store.db";
  }
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return "store.db";
  return home + "/.local/share/pindora/store.db";
}

}  // namespace pindora
