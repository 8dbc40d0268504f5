// Tests with a real server; each test has its own.
#include "NorvikCore/postgresql/DDPostgreSQLLogger.h"

#include "NorvikCore/platform/dispatch/Queue.h"
#include "NorvikCore/platform/kernel/Clock.h"
#include "NorvikCore/platform/kernel/Thread.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/QuietFork.h"
#include "tests/support/RecordingLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace norvik {
namespace {

using test::consoleOf;
using test::PostgresServer;
using test::say;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class DDPostgreSQLLoggerTest : public test::CleanDDLog {
 protected:
  void SetUp() override {
    CleanDDLog::SetUp();
    server_.start();
    add(server_.connection());
  }
  void TearDown() override {
    CleanDDLog::TearDown();
    logger_ = nullptr;
  }
  void add(const std::string& connection) {
    clean();
    logger_ = DDPostgreSQLLogger::initWithConnectionString(NSString(connection));
    DDLog::addLogger(logger_);
    settle();
  }
  static void save(const std::string& text) {
    say(NSString(text));
    DDLog::flushLog();
  }
  std::string texts() { return server_.query("SELECT text || '|' FROM norvik_log ORDER BY id"); }

  PostgresServer server_;
  Ref<DDPostgreSQLLogger> logger_;
};

class DDPostgreSQLLoggerTlsTest : public DDPostgreSQLLoggerTest {
 protected:
  void SetUp() override {
    server_.useTls();
    DDPostgreSQLLoggerTest::SetUp();
  }
};

TEST_F(DDPostgreSQLLoggerTest, AnEntryHasWhatTheCallGaveAndWhereItCameFrom) {
  const auto queue = dispatch_queue_create("payroll.import");
  dispatch_sync(queue, [] {
    DDLog::log(false, LOG_LEVEL_VERBOSE, LOG_FLAG_DEBUG, 7, "/src/Payslip.cpp", "pay:", 42, Value(), "%d of %@", 3,
               NSString("Zoë"));
  });
  DDLog::flushLog();
  EXPECT_EQ(server_.query("SELECT level || ',' || context || ',' || queue || ',' || file || ',' || function || ',' || "
                          "line || ',' || text FROM norvik_log"),
            "8,7,payroll.import,/src/Payslip.cpp,pay:,42,3 of Zoë");
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(server_.query("SELECT machine || ',' || program || ',' || process || ',' || thread FROM norvik_log"),
            std::string(host) + ",postgresql_thread_tests," + std::to_string(getpid()) + "," +
                std::to_string(kernel::currentThreadId()));
  EXPECT_EQ(server_.query("SELECT abs(extract(epoch FROM now() - time)) < 60 FROM norvik_log"), "t");
}

TEST_F(DDPostgreSQLLoggerTest, WhatTheCallDoesNotGiveIsNull) {
  DDLog::log(true, LOG_LEVEL_VERBOSE, LOG_FLAG_ERROR, -1, nullptr, nullptr, 0, Value(), "text");
  DDLog::flushLog();
  EXPECT_EQ(server_.query("SELECT file IS NULL AND function IS NULL AND context = -1 FROM norvik_log"), "t");
}

TEST_F(DDPostgreSQLLoggerTest, AwkwardTextsAreKept) {
  const std::string awkward[] = {"", "'; DROP TABLE norvik_log; --", "two\nlines\ttab\\N \\.", "\U0001F4B7 \u00A3"};
  for (const std::string& text : awkward) say(NSString(text));
  say(NSString(std::string("a\0b", 3)));
  say(NSString::fromUtf16(std::u16string(u"half \xD83D")));
  DDLog::flushLog();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(server_.query("SELECT text FROM norvik_log ORDER BY id OFFSET " + std::to_string(i) + " LIMIT 1"),
              awkward[i]);
  }
  EXPECT_EQ(server_.query("SELECT text FROM norvik_log ORDER BY id OFFSET 4 LIMIT 1"), "a\uFFFDb");
  EXPECT_EQ(server_.query("SELECT text FROM norvik_log ORDER BY id OFFSET 5 LIMIT 1"), "half \uFFFD");
}

TEST_F(DDPostgreSQLLoggerTest, TheTableHasIndexesOnTimeAndLevel) {
  save("text");
  EXPECT_EQ(server_.query("SELECT indexname || ' ' FROM pg_indexes WHERE tablename = 'norvik_log' ORDER BY 1"),
            "norvik_log_level norvik_log_pkey norvik_log_time ");
}

TEST_F(DDPostgreSQLLoggerTest, OfAHundredThousandEntriesNoneIsLostAndNoneIsThereTwice) {
  for (int i = 0; i < 100'000; ++i) {
    DDLog::log(true, LOG_LEVEL_VERBOSE, LOG_FLAG_INFO, 0, "Payslip.cpp", "pay:", 42, Value(), "payslip %d", i);
  }
  DDLog::flushLog();
  EXPECT_EQ(server_.query("SELECT count(*) FROM norvik_log"), "100000");
  EXPECT_EQ(server_.query("SELECT count(DISTINCT text) FROM norvik_log"), "100000");
  EXPECT_EQ(
      server_.query("SELECT count(*) FROM (SELECT text, row_number() OVER (ORDER BY id) AS place FROM norvik_log) "
                    "AS rows WHERE text <> 'payslip ' || (place - 1)"),
      "0")
      << "in order";
  EXPECT_EQ(logger_->lostEntryCount(), 0U);
}

TEST_F(DDPostgreSQLLoggerTest, MessagesDoNotWaitForAServerThatIsSlow) {
  save("first");
  server_.suspend();
  for (int i = 0; i < 2'000; ++i) say("m", LOG_FLAG_ERROR, false);  // four saves
  server_.resume();
  DDLog::flushLog();
  EXPECT_EQ(server_.query("SELECT count(*) FROM norvik_log"), "2001");
}

// Servers that fail

TEST_F(DDPostgreSQLLoggerTest, EntriesAreKeptWhileTheServerRestarts) {
  save("a");
  server_.stop();
  const std::vector<std::string> lines = consoleOf([] {
    save("b");
    save("c");
  });
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_THAT(lines[0], HasSubstr("DDPostgreSQLLogger: entries cannot be saved to PostgreSQL database postgres on "));
  server_.start();
  save("d");
  EXPECT_EQ(texts(), "a|b|c|d|");
  EXPECT_EQ(logger_->lostEntryCount(), 0U);
}

TEST_F(DDPostgreSQLLoggerTest, EntriesSurviveAKilledServerOnceEach) {
  save("a");
  server_.stop(SIGKILL);
  (void)consoleOf([] { save("b"); });
  server_.start();
  save("c");
  EXPECT_EQ(texts(), "a|b|c|");
}

TEST_F(DDPostgreSQLLoggerTest, AServerThatComesLaterGetsAllWithoutAFlush) {
  server_.stop();
  (void)consoleOf([] { save("a"); });
  server_.start();
  for (const auto deadline = kernel::monotonicNanoseconds() + 60 * NSEC_PER_SEC;
       server_.query("SELECT count(*) FROM norvik_log") != "1" && kernel::monotonicNanoseconds() < deadline;) {
    continue;  // the logger saves after some seconds without being asked
  }
  EXPECT_EQ(texts(), "a|");
}

TEST_F(DDPostgreSQLLoggerTest, AServerThatHangsHoldsUpAFlushNoLongerThanTheTimeout) {
  save("a");
  logger_->setTimeout(0.3);
  EXPECT_EQ(logger_->timeout(), 0.3);
  logger_->setTimeout(std::chrono::milliseconds(300));
  EXPECT_EQ(logger_->timeout(), 0.3);
  server_.suspend();
  const auto begin = kernel::monotonicNanoseconds();
  const std::vector<std::string> lines = consoleOf([] {
    save("b");
    DDLog::flushLog();
  });
  EXPECT_LT(kernel::monotonicNanoseconds() - begin, 10 * NSEC_PER_SEC);
  server_.resume();
  logger_->setTimeout(10);
  save("c");
  EXPECT_EQ(texts(), "a|b|c|");
  EXPECT_LE(lines.size(), 1U);
}

TEST_F(DDPostgreSQLLoggerTest, ATimeoutIsBetweenAMillisecondAndAMillionSecondsAndTheUsualOneWhereItIsNone) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double set, expected;
  } rows[] = {{0, 10},          {-0.0, 10},   {-1, 10},       {-infinity, 10}, {std::nan(""), 10}, {1e-300, 1e-3},
              {9e-4, 1e-3},     {1e-3, 1e-3}, {2e-3, 2e-3},   {0.3, 0.3},      {999'999, 999'999}, {1e6, 1e6},
              {1'000'001, 1e6}, {1e300, 1e6}, {infinity, 1e6}};
  EXPECT_EQ(logger_->timeout(), 10);
  for (const auto& row : rows) {
    logger_->setTimeout(5);
    logger_->setTimeout(row.set);
    EXPECT_EQ(logger_->timeout(), row.expected) << row.set;
  }
  save("a");
  logger_->setTimeout(0);
  save("b");
  EXPECT_EQ(texts(), "a|b|");
}

TEST_F(DDPostgreSQLLoggerTest, WhatComesWhenTheBufferIsFullIsLostCountedAndReportedOnce) {
  save("first");
  server_.stop();
  logger_->setMaximumBufferSize(4'000);
  const std::vector<std::string> lines = consoleOf([] {
    save("second");  // from now on the logger knows that the server is unreachable
    for (int i = 0; i < 10; ++i) say(NSString(std::string(1'500, 'x')), LOG_FLAG_ERROR, false);
    DDLog::flushLog();
  });
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_THAT(lines[0], HasSubstr("entries cannot be saved"));
  EXPECT_THAT(lines[1], HasSubstr("is full; entries are lost until they can be saved"));
  const std::uint64_t lost = logger_->lostEntryCount();
  EXPECT_EQ(lost, 7U) << "three fill it";
  server_.start();
  EXPECT_THAT(consoleOf([] { DDLog::flushLog(); }), ElementsAre(HasSubstr("had no room; entries lost: 7")));
  save("last");
  EXPECT_EQ(server_.query("SELECT count(*) FROM norvik_log"), "6");
}

TEST_F(DDPostgreSQLLoggerTest, WhereTheBufferIsFullMessagesWaitForAServerThatWrites) {
  logger_->setMaximumBufferSize(20'000);  // some dozens of entries
  for (int i = 0; i < 5'000; ++i) say(NSString(std::string(500, 'x')));
  DDLog::flushLog();
  EXPECT_EQ(server_.query("SELECT count(*) FROM norvik_log"), "5000");
  EXPECT_EQ(logger_->lostEntryCount(), 0U);
}

TEST_F(DDPostgreSQLLoggerTest, WhereTheServerHangsOnlyTheFirstMessageWaitsForRoom) {
  save("first");
  logger_->setMaximumBufferSize(4'000);
  logger_->setTimeout(0.5);
  (void)logger_->timeout();  // returns after the change
  server_.suspend();
  const auto begin = kernel::monotonicNanoseconds();
  const std::vector<std::string> lines = consoleOf([] {
    for (int i = 0; i < 100; ++i) say(NSString(std::string(1'500, 'x')), LOG_FLAG_ERROR, false);
  });
  EXPECT_GE(kernel::monotonicNanoseconds() - begin, NSEC_PER_SEC / 2);
  EXPECT_LT(kernel::monotonicNanoseconds() - begin, 10 * NSEC_PER_SEC);
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("is full; entries are lost until they can be saved")));
  server_.resume();
  logger_->setTimeout(10);
  save("last");
  const std::uint64_t lost = logger_->lostEntryCount();
  EXPECT_GT(lost, 0U);
  EXPECT_EQ(server_.query("SELECT count(*) FROM norvik_log"), std::to_string(102 - lost)) << "each once";
}

TEST_F(DDPostgreSQLLoggerTest, ACommitWhoseAnswerWasLostIsNotWrittenTwice) {
  save("first");
  // Each commit of a batch takes two seconds, which is longer than the logger waits.
  server_.query(
      "CREATE FUNCTION rest() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(2); RETURN NULL; "
      "END $$");
  server_.query(
      "CREATE CONSTRAINT TRIGGER rest AFTER UPDATE ON norvik_log_run DEFERRABLE INITIALLY DEFERRED FOR EACH "
      "ROW EXECUTE FUNCTION rest()");
  logger_->setTimeout(0.5);
  const std::vector<std::string> lines = consoleOf([] { save("second"); });
  EXPECT_THAT(lines, ::testing::Each(HasSubstr("does not answer in time")));
  server_.query("DROP TRIGGER rest ON norvik_log_run");  // waits for the running commit
  EXPECT_EQ(texts(), "first|second|") << "the server has it, which the logger does not know";
  logger_->setTimeout(10);
  save("third");
  EXPECT_EQ(texts(), "first|second|third|");
}

TEST_F(DDPostgreSQLLoggerTest, ACommitThatWasCutOffIsWrittenAgain) {
  save("first");
  server_.query(
      "CREATE FUNCTION rest() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(600); RETURN NULL;"
      " END $$");
  server_.query(
      "CREATE CONSTRAINT TRIGGER rest AFTER UPDATE ON norvik_log_run DEFERRABLE INITIALLY DEFERRED FOR EACH "
      "ROW EXECUTE FUNCTION rest()");
  logger_->setTimeout(0.5);
  (void)consoleOf([] { save("second"); });
  server_.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'NorvikCore'");
  server_.query("DROP TRIGGER rest ON norvik_log_run");
  EXPECT_EQ(texts(), "first|");
  logger_->setTimeout(10);
  save("third");
  EXPECT_EQ(texts(), "first|second|third|");
}

TEST_F(DDPostgreSQLLoggerTest, AnEntryThatTheDatabaseCannotStoreIsLeftOutAlone) {
  server_.query("CREATE DATABASE latin ENCODING LATIN1 TEMPLATE template0 LOCALE 'C'");
  add(server_.connection("payroll", "latin"));
  for (const char* text : {"a", "b", "no \u20AC there", "\u00A3", "c"}) say(text);
  const std::vector<std::string> lines = consoleOf([] { DDLog::flushLog(); });
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_THAT(lines[0], HasSubstr("DDPostgreSQLLogger: PostgreSQL database latin on "));
  EXPECT_THAT(lines[0], HasSubstr(" refuses some entries: character "));
  EXPECT_TRUE(lines[0].ends_with("; entries lost: 1")) << lines[0];
  EXPECT_EQ(server_.query("SELECT octet_length(text) || '|' FROM norvik_log ORDER BY id", "latin"), "1|1|1|1|");
  EXPECT_EQ(logger_->lostEntryCount(), 1U);
}

// Roles

TEST_F(DDPostgreSQLLoggerTest, APasswordIsNeverSaid) {
  server_.query("CREATE ROLE clerk LOGIN PASSWORD 'right'");
  const std::string strings[] = {
      server_.connection("clerk") + " password=secret",
      server_.connection("clerk") + " password secret",
      "postgresql://clerk:secret@%2Fnowhere%2Fat%2Fall/postgres",
      "postgresql://clerk:pass@secret@localhost/postgres",
      "postgresql://clerk:secret",
  };
  for (const std::string& string : strings) {
    const std::vector<std::string> lines = consoleOf([&] {
      add(string);
      save("text");
      clean();
      logger_ = nullptr;
    });
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("entries cannot be saved to PostgreSQL"))) << string;
    for (const std::string& line : lines) EXPECT_THAT(line, Not(HasSubstr("secret"))) << string;
  }
}

TEST_F(DDPostgreSQLLoggerTest, ARoleWithAPasswordAndFewRightsWritesToTablesThatAreThere) {
  save("admins");
  server_.query("CREATE ROLE clerk LOGIN PASSWORD 'right'");
  server_.query("REVOKE CREATE ON SCHEMA public FROM PUBLIC");
  server_.query(
      "GRANT INSERT ON norvik_log TO clerk; GRANT SELECT, INSERT, UPDATE ON norvik_log_run TO clerk; "
      "GRANT USAGE ON SEQUENCE norvik_log_id_seq TO clerk");
  add(server_.connection("clerk") + " password=right");
  EXPECT_THAT(consoleOf([] { save("clerks"); }), IsEmpty());
  EXPECT_EQ(texts(), "admins|clerks|");
  const std::vector<std::string> lines = consoleOf([this] {
    for (int i = 0; i < 2; ++i) {
      logger_->deleteOldLogEntries();
      save("more");
    }
  });
  EXPECT_THAT(lines, ElementsAre(HasSubstr("old entries cannot be deleted from PostgreSQL database postgres on ")));
  EXPECT_EQ(texts(), "admins|clerks|more|more|");
}

TEST_F(DDPostgreSQLLoggerTest, LoggersThatBeginAtOnceMakeTheTablesOnce) {
  std::vector<Ref<DDPostgreSQLLogger>> loggers;
  for (int i = 0; i < 5; ++i) {
    loggers.push_back(DDPostgreSQLLogger::initWithConnectionString(NSString(server_.connection())));
    DDLog::addLogger(loggers.back());
  }
  EXPECT_THAT(consoleOf([] { save("text"); }), IsEmpty());
  EXPECT_EQ(server_.query("SELECT count(*) FROM norvik_log"), "6");
}

TEST_F(DDPostgreSQLLoggerTlsTest, ARequiredConnectionIsByTls) {
  add(server_.tlsConnection());
  EXPECT_THAT(consoleOf([] { save("text"); }), IsEmpty());
  EXPECT_EQ(texts(), "text|");
  EXPECT_EQ(server_.query("SELECT ssl FROM pg_stat_ssl JOIN pg_stat_activity USING (pid) WHERE application_name = "
                          "'NorvikCore'"),
            "t");
}

TEST_F(DDPostgreSQLLoggerTlsTest, AServerWithAnUnknownCertificateGetsNothingUntilItHasTheKnownOne) {
  server_.makeCertificate();  // the server uses it after a restart
  add(server_.tlsConnection("payroll", "verify-full") + " sslrootcert=" + server_.certificate());
  const std::vector<std::string> lines = consoleOf([] {
    save("a");
    save("b");
  });
  EXPECT_THAT(lines,
              ElementsAre(::testing::AllOf(HasSubstr("entries cannot be saved to PostgreSQL database postgres on "),
                                           HasSubstr("certificate verify failed"))));
  EXPECT_THAT(texts(), HasSubstr("does not exist"));
  server_.stop();
  server_.start();
  EXPECT_THAT(consoleOf([] { save("c"); }), IsEmpty());
  EXPECT_EQ(texts(), "a|b|c|");
  EXPECT_EQ(logger_->lostEntryCount(), 0U);
}

TEST_F(DDPostgreSQLLoggerTlsTest, APasswordByTlsIsNeverSaid) {
  server_.query("CREATE ROLE clerk LOGIN SUPERUSER PASSWORD 'right'");
  add(server_.tlsConnection("clerk") + " password=secret");
  const std::vector<std::string> lines = consoleOf([this] {
    save("text");
    clean();
    logger_ = nullptr;
  });
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("password authentication failed for user \"clerk\"")));
  EXPECT_THAT(lines, ::testing::Each(Not(HasSubstr("secret"))));
  add(server_.tlsConnection("clerk") + " password=right");
  EXPECT_THAT(consoleOf([] { save("text"); }), ::testing::Each(Not(HasSubstr("right"))));
  EXPECT_EQ(texts(), "text|");
}

// Deleting

TEST_F(DDPostgreSQLLoggerTest, OldEntriesOfThisMachineAloneAreDeleted) {
  save("old");
  server_.query("UPDATE norvik_log SET time = time - interval '2 hours'");
  server_.query(
      "INSERT INTO norvik_log(time, machine, program, process, level, context, thread, queue, line, text) "
      "VALUES(now() - interval '1 year', 'another', 'payroll', 1, 1, 0, 1, '', 0, 'anothers')");
  save("young");
  logger_->setMaxAge(3 * 3600);
  save("a");
  EXPECT_EQ(texts(), "old|anothers|young|a|");
  logger_->setMaxAge(3600);
  settle();
  logger_->setDeleteOnEverySave(true);
  save("b");  // after the deletion, which the same thread carries out
  EXPECT_EQ(texts(), "anothers|young|a|b|");
}

TEST_F(DDPostgreSQLLoggerTest, ADeletionThatFailsIsReportedAgainOnceOneHasWorked) {
  server_.query("CREATE ROLE clerk LOGIN PASSWORD 'right'");
  save("admins");
  server_.query(
      "GRANT SELECT, INSERT, DELETE ON norvik_log TO clerk; GRANT SELECT, INSERT, UPDATE ON norvik_log_run TO clerk; "
      "GRANT USAGE ON SEQUENCE norvik_log_id_seq TO clerk");
  add(server_.connection("clerk") + " password=right");
  const auto deleteTwice = [this] {
    return consoleOf([this] {
      for (int i = 0; i < 2; ++i) {
        logger_->deleteOldLogEntries();
        save("more");
      }
    });
  };
  const auto oneReport = ElementsAre(HasSubstr("permission denied for table norvik_log_run"));
  EXPECT_THAT(deleteTwice(), oneReport);
  EXPECT_THAT(consoleOf([] { save("a save that works is no deletion"); }), IsEmpty());
  EXPECT_THAT(deleteTwice(), IsEmpty()) << "it was never gone";
  server_.query("GRANT DELETE ON norvik_log_run TO clerk");
  EXPECT_THAT(deleteTwice(), IsEmpty());
  server_.query("REVOKE DELETE ON norvik_log_run FROM clerk");
  EXPECT_THAT(deleteTwice(), oneReport);
}

// Each machine deletes the rows of processes that have saved nothing for 30 days, also those of other machines.
TEST_F(DDPostgreSQLLoggerTest, AProcessWhoseRowWasDeletedContinuesAndWritesEachEntryOnce) {
  const auto another = DDPostgreSQLLogger::initWithConnectionString(NSString(server_.connection()));
  const auto deletesRowsAfter = [&](const char* age) {
    server_.query("UPDATE norvik_log_run SET time = now() - interval '" + std::string(age) + "'");
    dispatch_sync(another->loggerQueue(), [&] {
      another->deleteOldLogEntries();
      another->flush();
    });
  };
  const auto batches = [this] { return server_.query("SELECT batch || '|' FROM norvik_log_run ORDER BY batch"); };
  save("first");
  deletesRowsAfter("29 days 23 hours");
  EXPECT_EQ(batches(), "0|1|");
  deletesRowsAfter("31 days");
  EXPECT_EQ(batches(), "0|");
  save("connected");
  EXPECT_EQ(batches(), "0|2|");
  deletesRowsAfter("31 days");
  clean();  // ends the connection
  DDLog::addLogger(logger_);
  save("connected again");
  EXPECT_EQ(batches(), "0|3|");
  EXPECT_EQ(texts(), "first|connected|connected again|");
}

// Lifetime

TEST_F(DDPostgreSQLLoggerTest, RemovalSavesAndEndsTheConnection) {
  say("text");
  clean();
  dispatch_sync(logger_->loggerQueue(), [] {});
  EXPECT_EQ(texts(), "text|");
  for (const auto deadline = kernel::monotonicNanoseconds() + 60 * NSEC_PER_SEC;
       kernel::monotonicNanoseconds() < deadline &&
       server_.query("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'NorvikCore'") != "0";) {
    continue;  // the server's process takes a moment to end
  }
  EXPECT_EQ(server_.query("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'NorvikCore'"), "0");
}

TEST_F(DDPostgreSQLLoggerTest, ParentAndForkedChildWriteEachTheirOwn) {
#ifdef NK_TEST_THREAD_SANITIZER
  GTEST_SKIP() << "the thread sanitizer starts no threads in a forked child";
#endif
  save("before");
  say("parents", LOG_FLAG_ERROR, false);
  test::quietBeforeFork();
  const pid_t child = fork();
  if (child == 0) {
    save("childs");
    _exit(0);
  }
  int status = 1;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(texts(), "before|childs|");
  save("after");
  EXPECT_EQ(texts(), "before|childs|parents|after|");
}

}  // namespace
}  // namespace norvik
