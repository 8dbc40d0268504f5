// tests/programs/norvik-log/DatabaseSource_test.cpp - logs in databases, in end-to-end runs and through the classes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "PostgresSource.h"
#include "SqliteSource.h"
#include "tests/programs/norvik-log/ReaderProgram.h"
#include "tests/support/AnotherUser.h"
#include "tests/support/TemporaryFolder.h"

namespace norvik_log {
namespace {

using norvik::test::TemporaryFolder;
using norvik_log_test::FollowingReader;
using norvik_log_test::Result;
using norvik_log_test::runReader;
using testing::HasSubstr;
using testing::Not;

/// A log in the format of DDSQLiteLogger, written by SQL statements.
class Database {
 public:
  explicit Database(const std::string& path, const std::string& first = "") {
    EXPECT_EQ(sqlite3_open(path.c_str(), &handle_), SQLITE_OK);
    if (!first.empty()) run(first);
    run("PRAGMA journal_mode = WAL");
    run("CREATE TABLE IF NOT EXISTS entry(id INTEGER PRIMARY KEY, time REAL NOT NULL, level INTEGER NOT NULL, context "
        "INTEGER NOT "
        "NULL, "
        "thread INTEGER NOT NULL, queue TEXT NOT NULL, file TEXT, function TEXT, line INTEGER NOT NULL, text TEXT NOT "
        "NULL)");
    run("CREATE INDEX IF NOT EXISTS entry_time ON entry(time)");
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { sqlite3_close(handle_); }

  void run(const std::string& statement) {
    EXPECT_EQ(sqlite3_exec(handle_, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(handle_);
  }
  void add(const char* time, int level, const char* text) {
    run(std::string("INSERT INTO entry(time, level, context, thread, queue, file, function, line, text) VALUES(") +
        time + ", " + std::to_string(level) + ", 0, 4711, 'com.norvik.main-thread', '/src/Pay Run.cpp', 'pay', 42, " +
        text + ")");
  }

 private:
  sqlite3* handle_ = nullptr;
};

TEST(SqliteSource, ReadsWhileAnotherWrites) {
  const TemporaryFolder folder;
  const std::string path = folder.path("log");
  Database database(path);
  database.add("1620653412.045", 2, "'Zo\xc3\xab' || char(10) || 'Smith'");
  database.add("1620653412.999999", 4, "'paid'");
  database.run("BEGIN IMMEDIATE");
  database.add("1620653413.0", 1, "'not saved yet'");
  EXPECT_EQ(runReader({path}).out,
            "2021-05-10T13:30:12.045Z WARN    [com.norvik.main-thread:4711] Pay\\x20Run.cpp:42  Zo\xc3\xab\\nSmith\n"
            "2021-05-10T13:30:12.999Z INFO    [com.norvik.main-thread:4711] Pay\\x20Run.cpp:42  paid\n");
  EXPECT_EQ(
      runReader({path, "--json", "-l", "warn"}).out,
      "{\"time\":\"2021-05-10T13:30:12.045Z\",\"level\":\"WARN\",\"queue\":\"com.norvik.main-thread\",\"thread\":4711,"
      "\"file\":\"Pay Run.cpp\",\"line\":42,\"text\":\"Zo\xc3\xab\\nSmith\",\"source\":\"" +
          path + "\"}\n");
  database.run("COMMIT");
  EXPECT_THAT(runReader({path, "-l", "error"}).out, HasSubstr("  not saved yet\n"));
}

TEST(SqliteSource, TimesAreBoundsAsInFiles) {
  const TemporaryFolder folder;
  Database database(folder.path("log"));
  for (const char* const time : {"1620653412.044", "1620653412.045", "1620653412.046", "1620653412.0469"})
    database.add(time, 4, "'x'");
  const auto count = [&](const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {folder.path("log")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const std::string out = runReader(arguments).out;
    return std::count(out.begin(), out.end(), '\n');
  };
  EXPECT_EQ(count({"--since", "2021-05-10T13:30:12.045Z"}), 3);
  EXPECT_EQ(count({"--since", "2021-05-10T13:30:12.046Z"}), 2);
  EXPECT_EQ(count({"--until", "2021-05-10T13:30:12.045Z"}), 1);
  EXPECT_EQ(count({"--until", "2021-05-10T13:30:12.046Z"}), 2);
}

TEST(SqliteSource, IsMergedWithFiles) {
  const TemporaryFolder folder;
  Database database(folder.path("log"));
  database.add("1620653412.5", 4, "'from the database'");
  const std::string file = folder.write("a.log", "2021-05-10T13:30:12Z before\n2021-05-10T13:30:13Z after\n");
  EXPECT_EQ(
      runReader({file, folder.path("log")}).out,
      "2021-05-10T13:30:12Z before\n2021-05-10T13:30:12.500Z INFO    [com.norvik.main-thread:4711] Pay\\x20Run.cpp:42  "
      "from the database\n2021-05-10T13:30:13Z after\n");
}

TEST(SqliteSource, IsFollowed) {
  const TemporaryFolder folder;
  Database database(folder.path("log"));
  database.add("1620653412", 4, "'one'");
  FollowingReader reader({"-f", folder.path("log"), "-t", "e"});
  EXPECT_THAT(reader.readUntil("one"), HasSubstr("  one\n"));
  database.add("1620653411", 4, "'earlier'");
  database.add("1620653413", 4, "'last'");
  database.add("1620653414", 4, "'three'");
  const std::string rest = reader.readUntil("three");
  EXPECT_THAT(rest, HasSubstr("  earlier\n"));
  EXPECT_THAT(rest, Not(HasSubstr("  one\n")));
  EXPECT_THAT(rest, Not(HasSubstr("  last\n")));
}

TEST(SqliteSource, OneThatCannotBeReadForAMomentIsReadAgainWhileItIsFollowed) {
  const TemporaryFolder folder;
  Database database(folder.path("log"));
  database.add("1620653412", 4, "'one'");
  FollowingReader reader({"-f", folder.path("log")});
  EXPECT_THAT(reader.readUntil("one"), HasSubstr("  one\n"));
  database.run("ALTER TABLE entry RENAME TO other");
  EXPECT_THAT(reader.readErrorUntil("cannot"), HasSubstr("cannot be read: no such table: entry\n"));
  database.run("ALTER TABLE other RENAME TO entry");
  database.add("1620653413", 4, "'two'");
  const std::string rest = reader.readUntil("two");
  EXPECT_THAT(rest, HasSubstr("  two\n"));
  EXPECT_THAT(rest, Not(HasSubstr("  one\n")));
}

TEST(SqliteSource, OneThatIsMadeLaterIsRecognized) {
  for (const bool isEmptyBefore : {false, true}) {
    const TemporaryFolder folder;
    if (isEmptyBefore) folder.write("log");
    const std::string other = folder.write("other", "2021-05-10T13:30:12Z other\n");
    FollowingReader reader({"-f", folder.path("log"), other});
    reader.readUntil("other");
    Database database(folder.path("log"));
    database.add("1620653412", 4, "'one'");
    EXPECT_THAT(reader.readUntil("one"), HasSubstr("  one\n"));
  }
}

TEST(SqliteSource, OneThatIsRemovedAndMadeAgainIsReadFromItsStart) {
  const TemporaryFolder folder;
  FollowingReader reader({"-f", folder.path("log")});
  reader.readErrorUntil("cannot be opened");
  for (const char* const text : {"'one'", "'two'", "'three'"}) {
    {
      Database database(folder.path("log"));
      database.add("1620653412", 4, text);
    }
    const std::string word(text + 1, std::char_traits<char>::length(text) - 2);
    EXPECT_THAT(reader.readUntil(word),
                testing::AllOf(testing::EndsWith("  " + word + "\n"), Not(HasSubstr("\n2021"))));
    std::filesystem::remove(folder.path("log"));
  }
}

TEST(SqliteSource, NumbersThatBeginAgainAreNoticedAndOldEntriesThatAreDeletedRepeatNothing) {
  const TemporaryFolder folder;
  Database database(folder.path("log"));
  for (const char* const text : {"'a1'", "'a2'", "'a3'"}) database.add("1620653412", 4, text);
  FollowingReader reader({"-f", folder.path("log")});
  reader.readUntil("a3");
  const auto added = [&](const std::string& text) {
    const std::string lines = reader.readUntil(text);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  };
  database.run("DELETE FROM entry WHERE id < 3");
  database.add("1620653413", 4, "'b4'");
  added("b4");
  database.run(
      "DELETE FROM entry WHERE id <= 3; INSERT INTO entry SELECT 5, 1620653414, level, context, thread, queue, "
      "file, function, line, 'b5' FROM entry; DELETE FROM entry WHERE id = 4");
  added("b5");
  database.run("BEGIN; DELETE FROM entry");
  database.add("1620653415", 4, "'c1'");
  database.run("COMMIT");
  added("c1");
  // The table gets the same number of entries with the same numbers.
  database.run("BEGIN; DELETE FROM entry");
  database.add("1620653416", 4, "'d1'");
  database.run("COMMIT");
  added("d1");
  // The table gets more entries.
  database.run("BEGIN; DELETE FROM entry");
  database.add("1620653417", 4, "'e1'");
  database.add("1620653418", 4, "'e2'");
  database.run("COMMIT");
  EXPECT_THAT(reader.readUntil("e2"), HasSubstr("  e1\n"));
}

TEST(SqliteSource, WhatIsWrittenBetweenTheLookAndTheReadingIsReadNextTime) {
  const TemporaryFolder folder;
  const std::string path = folder.path("log");
  Database database(path);
  database.add("1620653412", 4, "'d1'");
  const Filter filter;
  const WallClock clock(norvik::NSTimeZone::timeZoneWithName("Europe/London"));
  Troubles troubles;
  const Reading reading{filter, clock, troubles};
  SqliteSource source(path, reading);
  const auto countNow = [&source] {
    Batch batch;
    while (source.next(batch)) {
    }
    return batch.size();
  };
  EXPECT_EQ(countNow(), 1U);
  source.lookAgain();
  database.run("BEGIN; DELETE FROM entry");
  database.add("1620653413", 4, "'e1'");
  database.add("1620653414", 4, "'e2'");
  database.run("COMMIT");
  EXPECT_EQ(countNow(), 0U);
  source.lookAgain();
  EXPECT_EQ(countNow(), 2U);
}

TEST(SqliteSource, TimesThatAreNoneAreTheFirstOrTheLast) {
  const TemporaryFolder folder;
  Database database(folder.path("log"));
  database.add("9e999", 4, "'later'");
  database.add("-9e999", 4, "'earlier'");
  const std::string out = runReader({folder.path("log"), "--json"}).out;
  EXPECT_THAT(out, HasSubstr("\"time\":\"9999-12-31T23:59:59.999Z\""));
  EXPECT_THAT(out, HasSubstr("\"time\":\"0001-01-01T00:00:00.000Z\""));
}

TEST(SqliteSource, AMessageOnWhichThePatternTakesTooLongIsSaid) {
  const TemporaryFolder folder;
  Database database(folder.path("log"));
  database.add("1620653412", 4, ("'" + std::string(40, 'a') + "b'").c_str());
  EXPECT_EQ(runReader({"-e", "^(a+)+$", folder.path("log")}).err,
            "norvik-log: " + folder.path("log") +
                ": the pattern takes too long on at least one message, which is left out\n");
}

TEST(SqliteSource, TextsOfAnotherEncodingAreRead) {
  const TemporaryFolder folder;
  Database database(folder.path("log"), "PRAGMA encoding = 'UTF-16'");
  database.add("1620653412", 4, "'Zo\xc3\xab'");
  EXPECT_EQ(runReader({folder.path("log")}).out,
            "2021-05-10T13:30:12.000Z INFO    [com.norvik.main-thread:4711] Pay\\x20Run.cpp:42  Zo\xc3\xab\n");
}

TEST(SqliteSource, NamesThatTheDatabaseWouldTakeForSomethingElseAreThoseOfFiles) {
  for (const std::string name : {":memory:", "file:log", "file:log?mode=memory"}) {
    const TemporaryFolder folder;
    Database database(folder.path(name));
    database.add("1620653412", 4, "'one'");
    const Result result =
        norvik_log_test::runReaderPrepared({name}, [&] { std::filesystem::current_path(folder.path()); });
    EXPECT_EQ(result.err, "") << name;
    EXPECT_THAT(result.out, HasSubstr("  one\n")) << name;
  }
}

/// Other users may read the files of the folder but not write to it.
void letOthersRead(const TemporaryFolder& folder) {
  ::chmod(folder.path().c_str(), 0755);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) ::chmod(entry.path().c_str(), 0644);
}

void becomeAnother() { norvik::test::becomeUserWithoutRights(TemporaryFolder().path()); }

TEST(SqliteSource, OneInAFolderThatMayNotBeWrittenToIsReadWhateverItsName) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  for (const std::string name : {"log", "100% #1?"}) {
    const TemporaryFolder folder;
    {
      Database database(folder.path(name));
      database.add("1620653412", 4, "'one'");
    }
    letOthersRead(folder);
    for (const std::string& path : {folder.path(name), "/" + folder.path(name)}) {
      const Result result = norvik_log_test::runReaderPrepared({path}, becomeAnother);
      EXPECT_EQ(result.err, "");
      EXPECT_THAT(result.out, HasSubstr("  one\n")) << path;
    }
  }
}

TEST(SqliteSource, OneInAFolderThatMayNotBeWrittenToIsFollowedWhenItsLoggerIsStarted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  const TemporaryFolder folder;
  {
    Database database(folder.path("log"));
    database.add("1620653412", 4, "'one'");
  }
  letOthersRead(folder);
  FollowingReader reader({"-f", folder.path("log")}, becomeAnother);
  EXPECT_THAT(reader.readUntil("one"), HasSubstr("  one\n"));
  {
    Database database(folder.path("log"), "PRAGMA user_version = 1");
    letOthersRead(folder);
    database.add("1620653413", 4, "'two'");
    const std::string shown = reader.readUntil("two");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
  }
  // The writer has ended, and is started again.
  {
    Database database(folder.path("log"), "PRAGMA user_version = 1");
    letOthersRead(folder);
    database.add("1620653414", 4, "'three'");
    const std::string shown = reader.readUntil("three");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
  }
}

TEST(SqliteSource, SaysWhatIsNoLog) {
  const TemporaryFolder folder;
  {
    sqlite3* other = nullptr;
    sqlite3_open(folder.path("other").c_str(), &other);
    sqlite3_exec(other, "CREATE TABLE employee(name TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  const Result result = runReader({folder.path("other")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "norvik-log: " + folder.path("other") + ": cannot be read: no such table: entry\n");
  folder.write("broken", std::string("SQLite format 3\0 and then nothing of the kind", 45) + std::string(4096, 'x'));
  EXPECT_THAT(runReader({folder.path("broken")}).err, HasSubstr("cannot be read: "));
}

TEST(PostgresSource, ItsNameHasNoPassword) {
  const struct {
    const char *address, *shown;
  } rows[] = {
      {"postgresql://db.office/payroll", "postgresql://db.office/payroll"},
      {"postgresql://pat:secret@db.office:5433/payroll?sslmode=require&password=secret",
       "postgresql://db.office:5433/payroll"},
      {"postgres://pat:s%40/cr@et@db.office/payroll", "postgres://db.office/payroll"},
      {"postgresql://", "postgresql://"},
      {"postgresql://pat:se?cret@db.office/payroll?sslmode=require", "postgresql://db.office/payroll"},
      {"postgresql://pat:se/c?ret@db.office/payroll", "postgresql://db.office/payroll"},
      {"postgresql://db.office:5433/payroll?user=pat@office", "postgresql://db.office:5433/payroll"},
  };
  for (const auto& row : rows) EXPECT_EQ(shownAddress(row.address), row.shown);
}

TEST(PostgresSource, AServerThatIsNotThereIsSaidWithoutThePassword) {
  for (const std::string address :
       {"postgresql://pat:secret@127.0.0.1:1/payroll", "postgresql://pat:secret%@127.0.0.1:1/payroll",
        "postgresql://pat:secret/x@127.0.0.1:1/payroll", "postgresql://pat:x@secret@127.0.0.1:1/payroll",
        "postgresql://pat:secret?x@127.0.0.1:1/payroll"}) {
    const Result result = runReader({address});
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, testing::StartsWith("norvik-log: postgresql://127.0.0.1:1/payroll: "));
    EXPECT_THAT(result.err, Not(HasSubstr("secret")));
  }
}

}  // namespace
}  // namespace norvik_log
