#include "NorvikCore/postgresql/internal/ServerConnection.h"

#include "NorvikCore/platform/kernel/FileDescriptor.h"
#include "NorvikCore/platform/kernel/Fork.h"
#include "NorvikCore/platform/kernel/SystemError.h"
#include "NorvikCore/platform/kernel/internal/DescriptorWait.h"

#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace norvik::detail {
namespace {

using kernel::ForkHold;
using kernel::Readiness;

struct Free {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
  void operator()(PGresult* result) const { PQclear(result); }
};
using Options = std::unique_ptr<PQconninfoOption, Free>;
using Result = std::unique_ptr<PGresult, Free>;

/// A text of libpq, on one line.
std::string oneLine(const char* text) {
  std::string line;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at != '\n') {
      line += *at == '\t' ? ' ' : *at;
    } else if (at[1] != '\0') {
      line += "; ";
    }
  }
  return line;
}

/// Discards libpq's own error message, because that quotes the part that it cannot read.
Options read(const std::string& parameters) {
  char* problem = nullptr;
  Options options(PQconninfoParse(parameters.c_str(), &problem));
  PQfreemem(problem);
  return options;
}

std::string valueOf(const Options& options, std::string_view keyword) {
  for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option) {
    if (option->keyword == keyword && option->val) return option->val;
  }
  return {};
}

void ignoreNotice(void*, const PGresult*) {}

bool isDone(ExecStatusType status) {
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

ServerFailure failureOf(const PGresult* result) {
  const char* const state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const char* const text = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  return {oneLine(text ? text : PQresultErrorMessage(result)), state ? state : ""};
}

/// A connection that is not freed, because freeing it would send an end message to the server. It is linked so that
/// leak checkers find it.
struct Abandoned {
  PGconn* connection;
  Abandoned* next;
};
constinit std::atomic<Abandoned*> allAbandoned{nullptr};

void keepAbandoned(PGconn* connection) noexcept {
  auto* const abandoned = new (std::nothrow) Abandoned{connection, allAbandoned.load()};
  while (abandoned && !allAbandoned.compare_exchange_weak(abandoned->next, abandoned)) {
  }
}

}  // namespace

ServerConnection::ServerConnection(std::string parameters) : parameters_(std::move(parameters)) {}

ServerConnection::~ServerConnection() { close(); }

std::string ServerConnection::nameOf(const std::string& parameters) {
  const Options options = read(parameters);
  const std::string host = valueOf(options, "host"), database = valueOf(options, "dbname");
  std::string name = "PostgreSQL";
  if (!database.empty() && database.find_first_of("=@:") == std::string::npos) name += " database " + database;
  if (!host.empty() && host.find('@') == std::string::npos) name += " on " + host;
  return name;
}

void ServerConnection::close() noexcept {
  if (!connection_) return;
  const bool isWithinVisit = visit_.isOn();
  if (!beginVisit()) return abandon();
  {
    const ForkHold hold;
    PQfinish(std::exchange(connection_, nullptr));
  }
  if (!isWithinVisit) visit_.end();
}

void ServerConnection::abandon() noexcept {
  if (PGconn* const left = std::exchange(connection_, nullptr)) {
    (void)kernel::FileDescriptor(PQsocket(left)).close();
    keepAbandoned(left);
  }
}

bool ServerConnection::lost(ServerFailure& failure) {
  failure = {oneLine(PQerrorMessage(connection_)), ""};
  close();
  return false;
}

bool ServerConnection::timedOut(ServerFailure& failure) {
  failure = {"the server does not answer in time", ""};
  close();
  return false;
}

bool ServerConnection::tooLate(ServerFailure& failure) {
  abandon();
  failure = {"the libraries that libpq needs were shut down", ""};
  return false;
}

template <class Work>
bool ServerConnection::visit(ServerFailure& failure, Work work) {
  struct End {
    LibpqVisit& visit;
    ~End() { visit.end(); }
  } const end{visit_};
  return beginVisit() ? work() : tooLate(failure);
}

/// Returns true if libpq can continue; libpq then also detects errors.
bool ServerConnection::wait(Readiness wanted, std::int64_t deadline, ServerFailure& failure) {
  const int socket = PQsocket(connection_);
  visit_.end();
  const int error = kernel::waitUntilReady(socket, wanted, deadline);
  if (!beginVisit()) return tooLate(failure);
  return error == ETIMEDOUT ? timedOut(failure) : true;
}

bool ServerConnection::open(std::int64_t deadline, ServerFailure& failure) {
  return visit(failure, [&] { return connect(deadline, failure); });
}

bool ServerConnection::connect(std::int64_t deadline, ServerFailure& failure) {
  if (connection_ && PQstatus(connection_) == CONNECTION_OK) return true;
  close();
  const Options options = read(parameters_);
  if (!options) {
    failure = {"the connection string cannot be read", ""};
    return false;
  }
  // If a password contains an "@" that is not encoded, libpq takes the rest of it for the host, which messages name.
  if (valueOf(options, "host").find('@') != std::string::npos) {
    failure = {"the host contains \"@\"; in a URL, write an @ of a password as %40", ""};
    return false;
  }
  const char* const keywords[] = {"dbname", "fallback_application_name", "client_encoding", nullptr};
  const char* const values[] = {parameters_.c_str(), "NorvikCore", "UTF8", nullptr};
  if (valueOf(options, "port").find_first_not_of("0123456789,") != std::string::npos) {
    failure = {"the port is not a number; a URL is postgresql://user:password@host:port/database", ""};
    return false;
  }
  use_ = LibpqVisit::Use::ofOpenSSL;
  // Without a ForkHold, so that no fork is delayed: the call may look up a host's name, which may take any time.
  connection_ = PQconnectStartParams(keywords, values, 1);
  if (!connection_) {
    failure = {kernel::errorText(ENOMEM), ""};
    return false;
  }
  return start(deadline, failure);
}

bool ServerConnection::start(std::int64_t deadline, ServerFailure& failure) {
  PQsetNoticeReceiver(connection_, &ignoreNotice, nullptr);
  if (PQstatus(connection_) == CONNECTION_BAD) return lost(failure);
  for (PostgresPollingStatusType status = PGRES_POLLING_WRITING; status != PGRES_POLLING_OK;) {
    const Readiness wanted = status == PGRES_POLLING_READING ? Readiness::read : Readiness::write;
    if (!wait(wanted, deadline, failure)) return false;
    status = PQconnectPoll(connection_);
    if (status == PGRES_POLLING_FAILED) return lost(failure);
  }
  PQsetnonblocking(connection_, 1);
  if (PQsslInUse(connection_) == 0) use_ = LibpqVisit::Use::ofLibpqAlone;
  return true;
}

bool ServerConnection::flush(std::int64_t deadline, ServerFailure& failure) {
  for (;;) {
    {
      const ForkHold hold;
      const int left = PQflush(connection_);
      if (left == 0) return true;
      // The server may have sent the reason.
      if (left < 0) return lost(failure);
    }
    if (!wait(Readiness::readOrWrite, deadline, failure)) return false;
    const ForkHold hold;
    if (PQconsumeInput(connection_) == 0) return lost(failure);
  }
}

/// Sets `result` to null after the last result.
bool ServerConnection::awaitResult(std::int64_t deadline, ServerFailure& failure, pg_result*& result) {
  for (;;) {
    {
      const ForkHold hold;
      if (PQisBusy(connection_) == 0) {
        result = PQgetResult(connection_);
        return true;
      }
    }
    if (!wait(Readiness::read, deadline, failure)) return false;
    const ForkHold hold;
    if (PQconsumeInput(connection_) == 0) return lost(failure);
  }
}

bool ServerConnection::run(const char* sql, std::initializer_list<std::string> arguments, std::int64_t deadline,
                           ServerFailure& failure, std::string* answer) {
  return visit(failure, [&] { return perform(sql, arguments, deadline, failure, answer); });
}

bool ServerConnection::perform(const char* sql, std::initializer_list<std::string> arguments, std::int64_t deadline,
                               ServerFailure& failure, std::string* answer) {
  std::vector<const char*> values;
  for (const std::string& argument : arguments) values.push_back(argument.c_str());
  {
    const ForkHold hold;
    const int isSent = values.empty() ? PQsendQuery(connection_, sql)
                                      : PQsendQueryParams(connection_, sql, static_cast<int>(values.size()), nullptr,
                                                          values.data(), nullptr, nullptr, 0);
    if (isSent == 0) return lost(failure);
  }
  if (!flush(deadline, failure)) return false;
  bool isGood = true;
  for (;;) {
    PGresult* next = nullptr;
    if (!awaitResult(deadline, failure, next)) return false;
    const Result result(next);
    if (!result) break;
    if (!isDone(PQresultStatus(next))) {
      if (isGood) failure = failureOf(next);
      isGood = false;
    } else if (answer && PQntuples(next) > 0) {
      *answer = PQgetvalue(next, 0, 0);
    }
  }
  if (PQstatus(connection_) == CONNECTION_OK) return isGood;
  close();
  return false;
}

bool ServerConnection::put(std::string_view data, std::int64_t deadline, ServerFailure& failure) {
  constexpr std::size_t atOnce = 64 * 1024;
  while (!data.empty()) {
    const std::string_view piece = data.substr(0, atOnce);
    int taken = 0;
    {
      const ForkHold hold;
      taken = PQputCopyData(connection_, piece.data(), static_cast<int>(piece.size()));
    }
    if (taken < 0) return lost(failure);
    if (!flush(deadline, failure)) return false;
    if (taken > 0) data.remove_prefix(piece.size());
  }
  return true;
}

bool ServerConnection::copy(const std::string& sql, std::string_view data, std::int64_t deadline,
                            ServerFailure& failure, bool& isUncertain) {
  isUncertain = false;
  return visit(failure, [&] { return performCopy(sql, data, deadline, failure, isUncertain); });
}

bool ServerConnection::performCopy(const std::string& sql, std::string_view data, std::int64_t deadline,
                                   ServerFailure& failure, bool& isUncertain) {
  {
    const ForkHold hold;
    if (PQsendQuery(connection_, sql.c_str()) == 0) return lost(failure);
  }
  if (!flush(deadline, failure)) return false;
  bool isGood = true;
  for (;;) {
    PGresult* next = nullptr;
    if (!awaitResult(deadline, failure, next)) return false;
    const Result result(next);
    if (!result) break;
    const ExecStatusType status = PQresultStatus(next);
    if (status == PGRES_COPY_IN) {
      if (!put(data, deadline, failure)) return false;
      isUncertain = true;
      {
        const ForkHold hold;
        if (PQputCopyEnd(connection_, nullptr) < 0) return lost(failure);
      }
      if (!flush(deadline, failure)) return false;
    } else if (!isDone(status)) {
      if (isGood) failure = failureOf(next);
      isGood = false;
    }
  }
  if (PQstatus(connection_) != CONNECTION_OK) {
    close();
    return false;
  }
  isUncertain = false;  // the server has reported the result
  return isGood;
}

}  // namespace norvik::detail
