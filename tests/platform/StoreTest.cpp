// The persistent store: the semantics both stores share, the SQLite file's
// behaviour across reopen, broken files, and durability under SIGKILL.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/store.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
struct TempDir : test::TempDir {
  TempDir() : test::TempDir("pindora-store") {}
};

struct LoggedLine {
  LogLevel level;
  std::string text;
};

// Collects log lines instead of printing them.
class LogCapture {
 public:
  LogCapture() {
    setLogLevel(LogLevel::Debug);
    setLogSink([this](LogLevel level, const std::string& text) {
      lines_.push_back({level, text});
    });
  }
  ~LogCapture() {
    setLogSink({});
    setLogLevel(LogLevel::Info);
  }
  // Warnings and errors only: debug lines are not the player's business.
  std::vector<LoggedLine> problems() const {
    std::vector<LoggedLine> out;
    for (const auto& l : lines_) {
      if (l.level >= LogLevel::Warning) out.push_back(l);
    }
    return out;
  }
  void clear() { lines_.clear(); }

 private:
  std::vector<LoggedLine> lines_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

// Files in dir whose name starts with prefix.
std::vector<std::string> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Runs SQL on a file with plain SQLite, outside the store.
void rawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

std::string rawQueryText(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  std::string out = "<error>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(stmt, 0);
    out = t ? reinterpret_cast<const char*>(t) : "<null>";
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// ------------------------------------------------------------------ shared semantics

// Each store kind behind the Store interface, over one set of tests.
struct MemoryKind {
  std::unique_ptr<Store> make(TempDir&) { return std::make_unique<MemoryStore>(); }
};
struct SqliteKind {
  std::unique_ptr<Store> make(TempDir& dir) { return SqliteStore::open(dir.file("store.db")); }
};

template <typename Kind>
class StoreSemantics : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = Kind().make(dir_);
    ASSERT_NE(store_, nullptr);
  }
  TempDir dir_;
  std::unique_ptr<Store> store_;
};

using StoreKinds = ::testing::Types<MemoryKind, SqliteKind>;
TYPED_TEST_SUITE(StoreSemantics, StoreKinds);

TYPED_TEST(StoreSemantics, MissingKeysReadAsTheirDefaults) {
  Store& s = *this->store_;
  EXPECT_EQ(s.getInt("Money"), 0);
  EXPECT_EQ(s.getInt("Money", 42), 42);
  EXPECT_EQ(s.getText("pictureCode0"), "");
  EXPECT_EQ(s.getText("pictureCode0", "none"), "none");
  EXPECT_FALSE(s.has("Money"));
}

TYPED_TEST(StoreSemantics, AValueOfTheOtherKindReadsAsTheDefault) {
  Store& s = *this->store_;
  s.setInt("level", 5);
  s.setText("digits", "12");
  EXPECT_EQ(s.getText("level"), "");
  EXPECT_EQ(s.getText("level", "fallback"), "fallback");
  EXPECT_EQ(s.getInt("digits"), 0);
  EXPECT_EQ(s.getInt("digits", -3), -3);
  EXPECT_TRUE(s.has("level"));
  EXPECT_TRUE(s.has("digits"));
}

TYPED_TEST(StoreSemantics, WritingTheOtherKindReplacesTheValue) {
  Store& s = *this->store_;
  s.setInt("k", 7);
  s.setText("k", "seven");
  EXPECT_EQ(s.getInt("k", -1), -1);
  EXPECT_EQ(s.getText("k"), "seven");
  s.setInt("k", 8);
  EXPECT_EQ(s.getText("k", "x"), "x");
  EXPECT_EQ(s.getInt("k"), 8);
}

TYPED_TEST(StoreSemantics, RemoveDeletesOneKeyOnly) {
  Store& s = *this->store_;
  s.setInt("a", 1);
  s.setInt("b", 2);
  s.remove("a");
  s.remove("never-written");
  EXPECT_FALSE(s.has("a"));
  EXPECT_EQ(s.getInt("a", 9), 9);
  EXPECT_EQ(s.getInt("b"), 2);
}

TYPED_TEST(StoreSemantics, RemoveAllThenWritesInTheSameFrameKeepsOnlyTheNewWrites) {
  Store& s = *this->store_;
  s.setInt("Money", 100);
  s.setText("pictureCode0", "137 80");
  s.commit();
  s.setInt("MaxLevel", 3);
  s.removeAll();
  s.setInt("Sound0", 1);
  s.commit();
  EXPECT_FALSE(s.has("Money"));
  EXPECT_FALSE(s.has("pictureCode0"));
  EXPECT_FALSE(s.has("MaxLevel"));
  EXPECT_EQ(s.getInt("Sound0"), 1);
  EXPECT_EQ(s.values().size(), 1u);
}

TYPED_TEST(StoreSemantics, IntegersKeepTheirFull32BitRange) {
  Store& s = *this->store_;
  s.setInt("min", INT32_MIN);
  s.setInt("max", INT32_MAX);
  s.commit();
  EXPECT_EQ(s.getInt("min", 1), INT32_MIN);
  EXPECT_EQ(s.getInt("max", 1), INT32_MAX);
}

// A level whose folder was removed, a hand-edited store: a stored value
// outside what the game can have stored reads as the default, said once.
TEST(StoreLimits, OutOfRangeValuesReadAsTheDefaultWithOneLine) {
  LogCapture log;
  MemoryStore s;
  s.limit("actualLevel", 0, 9);
  for (int32_t stored : {-1, 10, 999, INT32_MIN}) {
    SCOPED_TRACE(stored);
    log.clear();
    s.setInt("actualLevel", stored);
    EXPECT_EQ(s.getInt("actualLevel"), 0);
    EXPECT_EQ(s.getInt("actualLevel", 4), 4);
    ASSERT_EQ(log.problems().size(), 1u);
    EXPECT_EQ(log.problems()[0].text, "store: \"actualLevel\" holds " + std::to_string(stored) +
                                          ", outside 0 to 9; read as 0");
  }
  s.setInt("actualLevel", 9);
  EXPECT_EQ(s.getInt("actualLevel"), 9);
  EXPECT_EQ(s.values().at("actualLevel"), StoreValue(9));  // never rewritten

  // A text where the game keeps a number, said once; an unlimited key may
  // hold either.
  log.clear();
  s.setText("actualLevel", "lots");
  EXPECT_EQ(s.getInt("actualLevel"), 0);
  EXPECT_EQ(s.getInt("actualLevel", 3), 3);
  ASSERT_EQ(log.problems().size(), 1u);
  EXPECT_EQ(log.problems()[0].text, "store: \"actualLevel\" holds a text, not a number; read as 0");
  EXPECT_EQ(s.values().at("actualLevel"), StoreValue(std::string("lots")));
  s.setText("name", "Ada");
  EXPECT_EQ(s.getInt("name", 2), 2);
  EXPECT_EQ(log.problems().size(), 1u);
}

TEST(StoreLimits, AddingSaturatesInsteadOfWrappingRound) {
  MemoryStore s;
  s.setInt("Money", INT32_MAX - 10);
  EXPECT_EQ(s.addInt("Money", 50, 0), INT32_MAX);
  EXPECT_EQ(s.addInt("Money", -int64_t{INT32_MAX} - 100, 0), 0);
  EXPECT_EQ(s.addInt("Fresh", 5), 5);
  EXPECT_EQ(s.getInt("Money"), 0);
}

TEST(MemoryStore, CountsCommits) {
  MemoryStore s;
  s.setInt("a", 1);
  s.commit();
  s.commit();
  EXPECT_EQ(s.commits(), 2);
  EXPECT_EQ(s.getInt("a"), 1);
}

// ------------------------------------------------------------------ the SQLite file

class SqliteStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<SqliteStore> open() {
    auto s = SqliteStore::open(path_);
    EXPECT_NE(s, nullptr) << "cannot open " << path_;
    return s;
  }
  TempDir dir_;
  std::string path_ = dir_.file("store.db");
  LogCapture log_;
};

TEST_F(SqliteStoreTest, CommittedValuesSurviveReopen) {
  const std::string picture = randomBytes(500 * 1024, 1);  // any bytes, not only digits
  {
    auto s = open();
    s->setInt("Money", 1250);
    s->setInt("negative", -17);
    s->setText("pictureCode0", picture);
    s->setText("empty", "");
    s->setInt("changesKind", 3);
    s->setInt("removed", 1);
    s->commit();
    s->setText("changesKind", "now a text");
    s->remove("removed");
    s->commit();
  }
  auto s = open();
  EXPECT_EQ(s->getInt("Money"), 1250);
  EXPECT_EQ(s->getInt("negative"), -17);
  EXPECT_EQ(s->getText("pictureCode0"), picture);
  EXPECT_TRUE(s->has("empty"));
  EXPECT_EQ(s->getText("empty", "x"), "");
  EXPECT_EQ(s->getText("changesKind"), "now a text");
  EXPECT_EQ(s->getInt("changesKind", -1), -1);
  EXPECT_FALSE(s->has("removed"));
  EXPECT_EQ(s->values().size(), 5u);
  EXPECT_TRUE(log_.problems().empty());
}

TEST_F(SqliteStoreTest, WritesWithoutACommitAreNotThereAfterReopen) {
  {
    auto s = open();
    s->setInt("Money", 10);
    s->setText("kept", "yes");
    s->commit();
    s->setInt("Money", 20);
    s->setInt("new", 1);
    s->remove("kept");
  }  // closed mid-frame, as by a crash before the end of the frame
  auto s = open();
  EXPECT_EQ(s->getInt("Money"), 10);
  EXPECT_FALSE(s->has("new"));
  EXPECT_EQ(s->getText("kept"), "yes");
}

TEST_F(SqliteStoreTest, RemoveAllIsDurableToo) {
  {
    auto s = open();
    for (int i = 0; i < 20; ++i) s->setInt("k" + std::to_string(i), i);
    s->commit();
    s->removeAll();
    s->setInt("after", 1);
    s->commit();
  }
  auto s = open();
  EXPECT_EQ(s->values().size(), 1u);
  EXPECT_EQ(s->getInt("after"), 1);
}

TEST_F(SqliteStoreTest, KeysAreDataNeverSql) {
  const std::vector<std::string> keys = {
      "x'); DROP TABLE store; --",   "\"quoted\"", "", "colorCode12", "ключ", "a b\tc\n", "%_*?",
      std::string("nul\0inside", 10)};
  {
    auto s = open();
    for (size_t i = 0; i < keys.size(); ++i) s->setInt(keys[i], static_cast<int32_t>(i + 1));
    s->setText("text", "'); DELETE FROM store; --");
    s->commit();
  }
  auto s = open();
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(s->getInt(keys[i]), static_cast<int32_t>(i + 1)) << "key #" << i;
  }
  EXPECT_EQ(s->getText("text"), "'); DELETE FROM store; --");
  EXPECT_EQ(s->values().size(), keys.size() + 1);
}

TEST_F(SqliteStoreTest, TheFileIsInWalModeWithOneTable) {
  {
    auto s = open();
    s->setInt("a", 1);
    s->commit();
  }
  EXPECT_EQ(rawQueryText(path_, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(rawQueryText(path_, "SELECT group_concat(name) FROM sqlite_master WHERE type='table'"),
            "store");
}

TEST_F(SqliteStoreTest, CreatesMissingParentFolders) {
  std::string deep = dir_.file("a/b/c/store.db");
  {
    auto s = SqliteStore::open(deep);
    ASSERT_NE(s, nullptr);
    s->setInt("a", 1);
    s->commit();
  }
  auto s = SqliteStore::open(deep);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getInt("a"), 1);
  EXPECT_EQ(s->path(), deep);
}

TEST_F(SqliteStoreTest, AnEmptyFileIsAFreshStoreNotABrokenOne) {
  writeFile(path_, "");  // as left by a crash while the store was first created
  auto s = open();
  EXPECT_TRUE(s->values().empty());
  EXPECT_TRUE(log_.problems().empty());
  EXPECT_TRUE(filesStartingWith(dir_.path(), "store.db.broken").empty());
}

// Checks the outcome that every kind of broken file must have: one warning
// naming the file, the bytes moved aside unchanged, and a working fresh store.
void expectMovedAsideAndFresh(const std::string& path, const fs::path& dir,
                              const std::string& original, const LogCapture& log,
                              SqliteStore* store) {
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->values().empty());
  auto problems = log.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].level, LogLevel::Warning);
  EXPECT_NE(problems[0].text.find(path), std::string::npos) << problems[0].text;
  auto moved = filesStartingWith(dir, "store.db.broken-");
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(readFile(moved[0]), original);
  EXPECT_NE(problems[0].text.find(moved[0]), std::string::npos) << problems[0].text;

  store->setInt("fresh", 1);
  store->flush();
  auto again = SqliteStore::open(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getInt("fresh"), 1);
  EXPECT_EQ(log.problems().size(), 1u);
}

TEST_F(SqliteStoreTest, RandomBytesAreMovedAsideWithTheirWalAndReported) {
  const std::string garbage = randomBytes(64 * 1024, 7);
  const std::string wal = randomBytes(8 * 1024, 8);
  writeFile(path_, garbage);
  writeFile(path_ + "-wal", wal);
  auto s = SqliteStore::open(path_);
  expectMovedAsideAndFresh(path_, dir_.path(), garbage, log_, s.get());
  auto moved = filesStartingWith(dir_.path(), "store.db.broken-");
  ASSERT_EQ(moved.size(), 2u);  // the file and its WAL, never deleted
  EXPECT_EQ(moved[1], moved[0] + "-wal");
  EXPECT_EQ(readFile(moved[1]), wal);
}

TEST_F(SqliteStoreTest, ADatabaseOfAnotherProgramIsMovedAsideUntouched) {
  rawSql(path_,
         "CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT);"
         "INSERT INTO users (name) VALUES ('ada');");
  const std::string original = readFile(path_);
  auto s = SqliteStore::open(path_);
  expectMovedAsideAndFresh(path_, dir_.path(), original, log_, s.get());
  auto moved = filesStartingWith(dir_.path(), "store.db.broken-");
  EXPECT_EQ(rawQueryText(moved[0], "SELECT name FROM users"), "ada");
}

// Files that are not a store of ours, each made by the case: moved aside
// whole, reported once, and a fresh store in their place.
TEST_F(SqliteStoreTest, WhatIsNotAStoreIsMovedAside) {
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"text that is not a database", [this] { writeFile(path_, "Money=100\nMaxLevel=3\n"); }},
      // Right program id, wrong shape: what a damaged or hand-edited store looks like.
      {"a store table with other columns",
       [this] {
         rawSql(path_,
                "PRAGMA application_id = 1349412978; PRAGMA user_version = 1;"
                "CREATE TABLE store (k TEXT, v);");
       }},
      {"a truncated store",
       [this] {
         {
           auto s = open();
           for (int i = 0; i < 8; ++i)
             s->setText("pictureCode" + std::to_string(i), randomBytes(200000, i));
           s->commit();
         }
         std::string bytes = readFile(path_);
         ASSERT_GT(bytes.size(), 1000000u);
         bytes.resize(bytes.size() / 2);
         writeFile(path_, bytes);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    log_.clear();
    c.make();
    const std::string original = readFile(path_);
    auto s = SqliteStore::open(path_);
    expectMovedAsideAndFresh(path_, dir_.path(), original, log_, s.get());
  }
}

TEST_F(SqliteStoreTest, AFileThatCannotBeOpenedIsReportedAndLeftAlone) {
  fs::create_directories(path_);  // a folder where the file should be
  auto s = SqliteStore::open(path_);
  EXPECT_EQ(s, nullptr);
  auto problems = log_.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].level, LogLevel::Error);
  EXPECT_NE(problems[0].text.find(path_), std::string::npos);
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(filesStartingWith(dir_.path(), "store.db.broken").empty());
}

// SQLite's "unable to open database file" says nothing of what is wrong.
TEST_F(SqliteStoreTest, PathsThatCannotHoldAStoreSayWhy) {
  writeFile(dir_.file("plain"), "x");
  fs::create_directories(dir_.file("folder"));
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {"", "cannot open the store '': no store file was given"},
      {dir_.file("folder"),
       "cannot open the store " + dir_.file("folder") + ": it is a folder, not a file"},
      {"/dev/null",
       "cannot open the store /dev/null: it is not a regular file (a device, a "
       "pipe or a socket)"},
      {dir_.file("plain") + "/store.db", "cannot open the store " + dir_.file("plain") +
                                             "/store.db: " + dir_.file("plain") +
                                             " is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    log_.clear();
    EXPECT_EQ(SqliteStore::open(c.path), nullptr);
    auto problems = log_.problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text, c.says);
  }
}

// One value the file cannot take once failed the whole frame, and every
// frame after it: it fails alone now, said once, and the rest is saved.
TEST_F(SqliteStoreTest, AValueThatCannotBeWrittenFailsAlone) {
  {
    auto s = open();
    s->limitValueBytes(1000);
    s->setInt("Money", 50);
    s->setText("pictureCode0", std::string(2000, '7'));
    s->commit();
    s->setInt("MaxLevel", 3);
    s->flush();
    EXPECT_TRUE(s->unsaved());
    auto problems = log_.problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].level, LogLevel::Warning);
    EXPECT_NE(problems[0].text.find("cannot save \"pictureCode0\" to the store"),
              std::string::npos);
    log_.clear();
  }
  // Closing with it still unsaved is an error, naming the key.
  auto problems = log_.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].level, LogLevel::Error);
  EXPECT_NE(problems[0].text.find("could not save \"pictureCode0\""), std::string::npos);
  auto s = open();
  EXPECT_EQ(s->getInt("Money"), 50);
  EXPECT_EQ(s->getInt("MaxLevel"), 3);
  EXPECT_FALSE(s->has("pictureCode0"));
}

// Another program holding the file: the writes wait in memory, the failure is
// said once at warning level, and they are saved soon after it lets go.
TEST_F(SqliteStoreTest, AStoreLockedByAnotherProgramIsRetriedAndSaidOnce) {
  auto s = open();
  s->setInt("Money", 1);
  s->flush();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  log_.clear();
  s->setInt("Money", 2);
  s->commit();
  s->setInt("MaxLevel", 1);
  s->flush();
  EXPECT_TRUE(s->unsaved());
  auto problems = log_.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].level, LogLevel::Warning);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // With no new write to wake it, the store's thread tries again by itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (s->unsaved() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(s->unsaved());
  s.reset();
  auto again = open();
  EXPECT_EQ(again->getInt("Money"), 2);
  EXPECT_EQ(again->getInt("MaxLevel"), 1);
}

// Frames of writes, removals and wipes pile up for the store's thread while
// another program takes the file on and off: what the file holds at the end
// is what the frames wrote, in their order.
TEST_F(SqliteStoreTest, WritesHandedOverWhileTheFileIsHeldOnAndOffGoInInOrder) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto s = open();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    std::atomic<bool> stop{false};
    std::thread holder([&] {
      while (!stop) {
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(700));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    });
    for (int i = 0; i < 300; ++i) {
      s->setInt("colorCode" + std::to_string(i % 7), i);
      if (i % 50 == 13) s->removeAll();
      if (i % 3 == 0) s->remove("colorCode" + std::to_string((i + 1) % 7));
      s->setText("pictureCode0", std::to_string(i));
      s->commit();
    }
    stop = true;
    holder.join();
    sqlite3_close(other);
    s->flush();
    ASSERT_FALSE(s->unsaved());
    const auto wrote = s->values();
    s.reset();
    EXPECT_EQ(open()->values(), wrote);
  }
  log_.clear();  // the holder's lock is said once a round
}

// The first commit after a large write used to cut the grown WAL back on the
// frame thread; the store's own thread does it now, with no commit needed.
TEST_F(SqliteStoreTest, AGrownWalIsCutBackWithoutAFrameCommit) {
  auto s = open();
  s->setText("pictureCode0", std::string(20 << 20, 'p'));
  s->flush();
  const std::string wal = path_ + "-wal";
  ASSERT_GT(fs::file_size(wal), 16u << 20);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fs::file_size(wal) > (8u << 20) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_LE(fs::file_size(wal), 8u << 20);
  s->setInt("Money", 3);
  s->commit();
  s.reset();
  EXPECT_EQ(open()->getText("pictureCode0").size(), 20u << 20);
}

// A run on a read-only store (SQLite makes its -wal and -shm with the store's
// permissions) left a read-only -shm that kept the store read-only after the
// store was writable again. Run as an ordinary user: root writes anything.
TEST_F(SqliteStoreTest, AReadOnlyRunLeavesNothingThatKeepsTheStoreReadOnly) {
  const uid_t nobody = 65534;
  fs::permissions(dir_.path(), fs::perms::all);
  fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(10);
    setLogSink([](LogLevel, const std::string&) {});
    const std::string path = path_ + ".user";
    {
      auto s = SqliteStore::open(path);
      if (!s) _exit(11);
      s->setInt("Money", 1);
      s->commit();
    }
    chmod(path.c_str(), 0444);
    {
      auto s = SqliteStore::open(path);
      if (!s) _exit(12);
      s->setInt("Money", 2);
      s->flush();
      if (!s->unsaved()) _exit(13);  // a read-only store cannot have saved it
    }
    chmod(path.c_str(), 0644);
    {
      auto s = SqliteStore::open(path);
      if (!s) _exit(14);
      s->setInt("Money", 3);
      s->flush();
      if (s->unsaved()) _exit(15);
    }
    auto s = SqliteStore::open(path);
    _exit(s && s->getInt("Money") == 3 ? 0 : 16);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child stopped at its check " << WEXITSTATUS(status);
}

TEST_F(SqliteStoreTest, CorruptionFoundByACommitMovesTheFileAsideAndRewritesEverything) {
  {
    auto s = open();
    for (int i = 0; i < 300; ++i) s->setInt("colorCode" + std::to_string(i), i);
    s->setText("pictureCode0", "137 80 78 71");
    s->commit();
  }
  // Damage the key index only: the start-up read walks the table and succeeds,
  // the first write looks its key up in the index and finds the damage.
  std::string root = rawQueryText(path_, "SELECT rootpage FROM sqlite_master WHERE type='index'");
  std::string pageSize = rawQueryText(path_, "PRAGMA page_size");
  ASSERT_EQ(rawQueryText(path_, "PRAGMA journal_mode = DELETE"), "delete");  // all in the file
  std::string bytes = readFile(path_);
  size_t offset = (std::stoul(root) - 1) * std::stoul(pageSize);
  ASSERT_LT(offset + 64, bytes.size());
  for (size_t i = 0; i < 64; ++i) bytes[offset + i] = static_cast<char>(0xA5);
  writeFile(path_, bytes);

  auto s = open();
  ASSERT_TRUE(log_.problems().empty());
  ASSERT_EQ(s->getInt("colorCode299"), 299);
  s->setInt("Money", 450);
  s->flush();
  auto problems = log_.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].text.find(path_), std::string::npos) << problems[0].text;
  EXPECT_EQ(filesStartingWith(dir_.path(), "store.db.broken-").size(), 1u);
  s.reset();

  auto again = open();
  EXPECT_EQ(again->getInt("Money"), 450);
  EXPECT_EQ(again->getInt("colorCode299"), 299);
  EXPECT_EQ(again->getText("pictureCode0"), "137 80 78 71");
  EXPECT_EQ(again->values().size(), 302u);
  EXPECT_EQ(log_.problems().size(), 1u);
}

// ------------------------------------------------------------------ location

class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& n : names_) {
      const char* v = std::getenv(n.c_str());
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvGuard() {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i]) {
        setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      } else {
        unsetenv(names_[i].c_str());
      }
    }
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

TEST(DefaultStorePath, FollowsPindoraStoreThenXdgThenHome) {
  EnvGuard guard({"PINDORA_STORE", "XDG_DATA_HOME", "HOME"});
  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/data", 1);
  setenv("PINDORA_STORE", "/tmp/other.db", 1);
  EXPECT_EQ(defaultStorePath(), "/tmp/other.db");
  unsetenv("PINDORA_STORE");
  EXPECT_EQ(defaultStorePath(), "/data/pindora/store.db");
  setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute, so not a data home: ignored
  EXPECT_EQ(defaultStorePath(), "/home/player/.local/share/pindora/store.db");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(defaultStorePath(), "/home/player/.local/share/pindora/store.db");
  setenv("PINDORA_STORE", "", 1);  // empty counts as unset
  EXPECT_EQ(defaultStorePath(), "/home/player/.local/share/pindora/store.db");
}

// ------------------------------------------------------------------ durability

// What frame g writes. Keys are written at different rates, so after a kill
// each key must hold the value of its own last committed write.
std::string pictureText(uint64_t g) {
  size_t size = 100000 + static_cast<size_t>((g * 2654435761u) % 400000);
  std::string s = "g=" + std::to_string(g) + ";";
  s.resize(size);
  uint64_t x = g * 0x9E3779B97F4A7C15ull + 1;
  for (size_t i = 16; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    s[i] = static_cast<char>('0' + x % 10);
  }
  return s;
}

struct Expected {
  enum Kind { Int, Picture, Small } kind;
  uint64_t g;
};

// Applies frame g's writes to a store, or records them in the expected state.
template <typename Sink>
void frameWrites(uint64_t g, Sink&& sink) {
  sink.set("gen", Expected{Expected::Int, g});
  sink.set("n" + std::to_string(g % 7), Expected{Expected::Int, g});
  if (g % 5 == 0) sink.erase("n" + std::to_string((g / 5 + 3) % 7));
  sink.set("pic" + std::to_string(g % 4), Expected{Expected::Picture, g});
  if (g % 3 == 0) sink.set("small" + std::to_string(g % 2), Expected{Expected::Small, g});
}

struct StoreSink {
  Store& store;
  void set(const std::string& key, Expected e) {
    switch (e.kind) {
      case Expected::Int:
        store.setInt(key, static_cast<int32_t>(e.g));
        break;
      case Expected::Picture:
        store.setText(key, pictureText(e.g));
        break;
      case Expected::Small:
        store.setText(key, "s" + std::to_string(e.g));
        break;
    }
  }
  void erase(const std::string& key) { store.remove(key); }
};

struct ModelSink {
  std::map<std::string, Expected>& model;
  void set(const std::string& key, Expected e) { model.insert_or_assign(key, e); }
  void erase(const std::string& key) { model.erase(key); }
};

// The writer: loops forever, one commit per frame, and reports each committed
// generation through the pipe.
[[noreturn]] void writerChild(const std::string& path, int reportFd) {
  setLogSink({});
  auto store = SqliteStore::open(path);
  if (!store) _exit(3);
  uint64_t g = static_cast<uint64_t>(store->getInt("gen"));
  for (;;) {
    ++g;
    StoreSink sink{*store};
    frameWrites(g, sink);
    store->commit();
    // The store's own thread writes the frame a moment later; the writer
    // waits for it, so that each report names a frame that is saved.
    while (store->unsaved()) {
      usleep(1000);
      store->commit();
    }
    if (write(reportFd, &g, sizeof g) != sizeof g) _exit(4);
  }
}

// Reads generation reports until the deadline, until `until` reports have
// come in, or, without a deadline, to the end of the pipe.
void readReports(int fd, uint64_t* last, int* count,
                 std::optional<std::chrono::steady_clock::time_point> deadline,
                 int until = INT32_MAX) {
  while (*count < until) {
    int timeout = -1;
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      timeout = static_cast<int>(left.count());
    }
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, timeout);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    uint64_t g = 0;
    ssize_t n = read(fd, &g, sizeof g);
    if (n <= 0) return;  // the writer is gone
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof g)) << "torn report";
    *last = std::max(*last, g);
    ++*count;
  }
}

// Everything in the file, read by plain SQLite from a copy of the file and
// its WAL: an ordinary connection can recover a WAL that a kill cut short,
// which a read-only one cannot, and the copy leaves the original as the kill
// left it. A writer killed while it created the store leaves no file, or one
// without the table: both read as empty, as SqliteStore::open takes them for
// fresh.
std::map<std::string, StoreValue> readAllFromACopy(const std::string& path) {
  std::map<std::string, StoreValue> out;
  if (!fs::exists(path)) return out;
  const fs::path copyDir = fs::path(path).parent_path() / "verify";
  fs::remove_all(copyDir);
  fs::create_directories(copyDir);
  const std::string copy = (copyDir / "store.db").string();
  fs::copy_file(path, copy);
  // The -shm is only an index of the WAL, rebuilt from it when missing.
  if (fs::exists(path + "-wal")) fs::copy_file(path + "-wal", copy + "-wal");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM store", -1, &stmt, nullptr);
  if (rc != SQLITE_OK && sqlite3_errmsg(db) == std::string("no such table: store")) {
    sqlite3_close(db);
    return out;
  }
  EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER) {
      out[key] = static_cast<int32_t>(sqlite3_column_int64(stmt, 1));
    } else {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      out[key] = std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
    }
    rc = SQLITE_OK;
  }
  EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

TEST(StoreDurability, SurvivesAHundredSigkillsMidWrite) {
  TempDir dir;
  const std::string path = dir.file("store.db");
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("PINDORA_TEST_SEED")) seed = static_cast<unsigned>(std::atoi(s));
  std::cout << "seed " << seed << " (rerun with PINDORA_TEST_SEED)" << std::endl;
  std::mt19937 rng(seed);

  std::map<std::string, Expected> model;  // expected contents after modelGen frames
  uint64_t modelGen = 0;
  uint64_t committed = 0;  // the highest generation known to be committed
  int totalReports = 0;
  uintmax_t maxWal = 0;
  const auto started = std::chrono::steady_clock::now();

  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writerChild(path, fds[1]);
    }
    close(fds[1]);

    // Half the kills land anywhere (also while the writer opens the store),
    // half just after a commit, where the next frame's commit is under way.
    uint64_t reported = committed;
    int reports = 0;
    auto now = std::chrono::steady_clock::now();
    if (rng() % 2 == 0) {
      readReports(fds[0], &reported, &reports, now + std::chrono::milliseconds(rng() % 60));
    } else {
      int wanted = 1 + static_cast<int>(rng() % 4);
      readReports(fds[0], &reported, &reports, now + std::chrono::seconds(5), wanted);
      usleep(static_cast<useconds_t>(rng() % 3000));
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    readReports(fds[0], &reported, &reports, std::nullopt);  // whatever came before the kill
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, status " << status;
    totalReports += reports;

    std::error_code ec;
    maxWal = std::max<uintmax_t>(maxWal,
                                 fs::exists(path + "-wal") ? fs::file_size(path + "-wal", ec) : 0);

    // Most rounds read a copy of the files with plain SQLite: that leaves the
    // WAL as the kill left it, so the next writer starts on it and the WAL
    // grows past the checkpoint threshold, and kills land in checkpoints too.
    // Every eighth round opens it as the game does, which on closing
    // checkpoints and removes the WAL.
    std::map<std::string, StoreValue> contents;
    if (round % 8 == 7) {
      LogCapture log;
      auto store = SqliteStore::open(path);
      ASSERT_NE(store, nullptr) << "the store no longer opens";
      ASSERT_TRUE(log.problems().empty()) << log.problems()[0].text;
      contents = store->values();
    } else {
      ASSERT_NO_FATAL_FAILURE(contents = readAllFromACopy(path));
    }
    const uint64_t gen =
        contents.count("gen") ? static_cast<uint64_t>(std::get<int32_t>(contents["gen"])) : 0;
    // Every reported commit is there; at most the one frame after it, whose
    // commit finished but whose report did not go out, is there too.
    ASSERT_GE(gen, reported) << "a committed frame was lost";
    ASSERT_LE(gen, reported + 1);
    committed = gen;

    ModelSink modelSink{model};
    for (; modelGen < gen; ++modelGen) frameWrites(modelGen + 1, modelSink);
    ASSERT_EQ(contents.size(), model.size());
    for (const auto& [key, e] : model) {
      SCOPED_TRACE("key " + key);
      ASSERT_TRUE(contents.count(key));
      const StoreValue& v = contents[key];
      switch (e.kind) {
        case Expected::Int:
          ASSERT_EQ(v, StoreValue(static_cast<int32_t>(e.g)));
          break;
        case Expected::Picture: {
          const auto* text = std::get_if<std::string>(&v);
          ASSERT_NE(text, nullptr);
          // Compared whole but reported by its head: the generation that wrote it.
          ASSERT_TRUE(*text == pictureText(e.g))
              << "holds \"" << text->substr(0, 12) << "...\", expected g=" << e.g;
          break;
        }
        case Expected::Small:
          ASSERT_EQ(v, StoreValue("s" + std::to_string(e.g)));
          break;
      }
    }
  }
  EXPECT_TRUE(filesStartingWith(dir.path(), "store.db.broken").empty());
  fs::remove_all(fs::path(dir.path()) / "verify");
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "100 kills, " << committed << " frames committed, " << totalReports
            << " reports, largest WAL at a kill " << maxWal / 1024 << " KB, file "
            << fs::file_size(path) / 1024 << " KB, " << seconds << " s" << std::endl;
  // The writer must have run into checkpoints (every 1000 pages, 4 MB of WAL).
  EXPECT_GT(maxWal, 4u << 20);
  EXPECT_GT(committed, 100u) << "the writer hardly ever got to write";
}

}  // namespace
}  // namespace pindora
