// The destinations of the pay run's log.
#include "Arguments.h"
#include "LogChoice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/examples/payrun/PayrunProgram.h"

namespace payrun_test {
namespace {

using payrun::LogChoice;
using payrun::parseLogChoice;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

std::vector<std::string> run(const std::vector<std::string>& more) {
  std::vector<std::string> arguments = {"--input", exampleEmployer().string(), "--month", "1"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

/// The entries with this text that the reader of logs finds in a log.
std::string foundIn(const std::string& log, const std::string& text) {
  std::FILE* const reader = ::popen((NORVIK_LOG_PROGRAM " -t '" + text + "' '" + log + "' 2>&1").c_str(), "r");
  std::string found;
  char bytes[4096];
  for (std::size_t count = 0; (count = std::fread(bytes, 1, sizeof bytes, reader)) > 0;) found.append(bytes, count);
  ::pclose(reader);
  return found;
}

TEST(PayrunLog, AListNamesEachPlaceOnce) {
  const LogChoice all = parseLogChoice("console,file,sqlite=/var/pay.db,postgres=host=db dbname=pay,syslog");
  EXPECT_TRUE(all.console);
  EXPECT_TRUE(all.file);
  EXPECT_EQ(all.sqlite, "/var/pay.db");
  EXPECT_EQ(all.postgres, "host=db dbname=pay");
  EXPECT_TRUE(all.syslog);
  const LogChoice one = parseLogChoice("syslog");
  EXPECT_FALSE(one.console || one.file || one.sqlite || one.postgres);
}

TEST(PayrunLog, ACommaBeforeAnythingElseBelongsToTheValue) {
  const LogChoice choice = parseLogChoice("postgres=postgresql://a,b:5433/pay,sqlite=/var/a,b,files/pay.db,console");
  EXPECT_EQ(choice.postgres, "postgresql://a,b:5433/pay");
  EXPECT_EQ(choice.sqlite, "/var/a,b,files/pay.db");
  EXPECT_TRUE(choice.console);
}

TEST(PayrunLog, AListThatCannotBeFollowedIsRefused) {
  for (const char* list : {"", "consoles", "Console", "console,", ",console", "console,console", "sqlite",
                           "sqlite=", "sqlite=,console", "sqlite=a,sqlite=b", "postgres=", "file=x", "console file"}) {
    EXPECT_THROW(parseLogChoice(list), payrun::UsageError) << list;
  }
}

TEST(PayrunLog, TheFilesAreLeftOutWhereTheListDoesNotNameThem) {
  const TemporaryFolder folder;
  const Result result = runPayrun(folder, run({"--log", "console"}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr(" employees, "));
  EXPECT_THAT(result.err, Not(HasSubstr("\x1B")));
  EXPECT_FALSE(std::filesystem::exists(folder.path(".local/share/Logs")));
}

TEST(PayrunLog, ADatabaseHasWhatTheFilesHave) {
  const TemporaryFolder folder;
  const std::string database = folder.path("pay log.db");
  const Result result = runPayrun(folder, run({"--log", "file,sqlite=" + database, "--logs", folder.path("logs")}));
  EXPECT_EQ(result.status, 0) << result.err;
  for (const std::string& log : {database, folder.path("logs")}) {
    EXPECT_THAT(foundIn(log, "begun by process"), HasSubstr(", run ")) << log;
    EXPECT_THAT(foundIn(log, "employees"), HasSubstr(" employees, ")) << log;
  }
}

TEST(PayrunLog, ItsDatabaseIsNotWrittenOver) {
  const TemporaryFolder folder;
  const std::string database = folder.path("pay.db");
  std::filesystem::create_symlink(database, folder.path("link"));
  for (const bool isThere : {false, true}) {
    if (isThere) {
      ASSERT_EQ(runPayrun(folder, run({"--log", "sqlite=" + database})).status, 0);
    }
    for (const std::string name : {"pay.db", "link", "./pay.db", "pay.db-wal", "pay.db-shm", "pay.db-journal"}) {
      const Result result = runPayrun(folder, run({"--log", "sqlite=" + database, "--output", folder.path(name)}));
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err,
                "payrun: --output \"" + folder.path(name) + "\" is a file of the log's database; see payrun --help\n");
      EXPECT_EQ(std::filesystem::exists(database), isThere);
    }
  }
  EXPECT_THAT(foundIn(database, "begun by process"), HasSubstr(", run "));
}

TEST(PayrunLog, AFolderWhoseNameIsATildeIsNamedByItsPath) {
  const TemporaryFolder folder;
  const Result result = runPayrun(folder, run({"--logs", folder.path("~")}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("~")));
}

TEST(PayrunLog, WhatADatabaseDoesNotTakeIsSaidOnStandardError) {
  const TemporaryFolder folder;
  writeFile(folder.path("pay.db"), "this is no database, and long enough for one that it might be: 123456789");
  const Result result = runPayrun(folder, run({"--log", "sqlite=" + folder.path("pay.db")}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr(folder.path("pay.db")));
  EXPECT_THAT(readFile(folder.path("pay.db")), HasSubstr("this is no database"));
}

TEST(PayrunLog, APathOfADatabaseMayHaveAnyBytes) {
  const TemporaryFolder folder;
  const std::string database = folder.path("p\xE9y.db");
  const Result result = runPayrun(folder, run({"--log", "sqlite=" + database}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(std::filesystem::exists(database));
}

TEST(PayrunLog, AFolderInThePlaceOfADatabaseIsSaidOnStandardError) {
  const TemporaryFolder folder;
  const Result result = runPayrun(folder, run({"--log", "sqlite=" + folder.path()}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr("entries cannot be saved to " + folder.path() + ": a folder is in its place"));
}

TEST(PayrunLog, APasswordOfAServerThatIsNotThereIsInNoMessageAndNoFile) {
  for (const char* server :
       {"postgresql://clerk:hunter2@127.0.0.1:1/pay", "postgresql://clerk:hunter2/x@127.0.0.1:1/pay",
        "host=127.0.0.1 port=1 password=hunter2", "host=127.0.0.1 password=hunter2 x",
        "postgresql://clerk@127.0.0.1:1/pay?password=hunter2&passwort=hunter2", "hunter2"}) {
    const TemporaryFolder folder;
    const Result result = runPayrun(
        folder, run({"--log", std::string("file,console,postgres=") + server, "--logs", folder.path("logs")}));
    EXPECT_THAT(result.err + result.out, Not(HasSubstr("hunter2"))) << server;
    if (!std::filesystem::exists(folder.path("logs"))) continue;  // a payrun without PostgreSQL refuses this choice
    EXPECT_THAT(readLogs(folder.path("logs")), Not(HasSubstr("hunter2"))) << server;
  }
}

TEST(PayrunLog, AFolderForFilesThatAreNotWrittenIsRefused) {
  const TemporaryFolder folder;
  const Result result = runPayrun(folder, run({"--log", "console", "--logs", folder.path("logs")}));
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("--logs needs log files; add file to --log"));
}

}  // namespace
}  // namespace payrun_test
