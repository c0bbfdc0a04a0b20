#pragma once
// The throw-away database servers of the ODBC tests, as tests/servers/test-servers set them up for
// this build tree, and the ODBC connection strings that reach them.

#include <string>

namespace ql {

struct TestServer {
  std::string name;    // "pg" or "mariadb", as the server script calls it
  std::string driver;  // the ODBC driver's name in odbcinst.ini
  std::string host;
  std::string port;
  std::string database;
  std::string user;
  std::string password;
  // A second user whose password holds ';', braces, '+', '%', '=', quotes and blanks.
  std::string oddUser;
  std::string oddPassword;
  // A third whose password may be written unquoted but holds '+', '%', '=' and a blank inside.
  std::string bareUser;
  std::string barePassword;

  // The connection string of ConnectionString() as another user, the password written as given.
  std::string ConnectionStringAs(const std::string& user, const std::string& writtenPassword) const;

  // "Driver={...};Server=...;Port=...;Database=...;UID=...;PWD=..." with `extra` pairs appended.
  std::string ConnectionString(const std::string& extra = "") const;
  std::string ConnectionStringWithPassword(const std::string& password, const std::string& extra = "") const;
  // PostgreSQL through libpq, MariaDB through MariaDB Connector/C:
  // "Provider=PostgreSQL;Data Source=host,port;..." (Provider=MariaDB) and
  // "postgresql://user:password@host:port/database" (mariadb://).
  std::string NativeConnectionString(const std::string& password, const std::string& extra = "") const;
  // The same as another user, the password written as given.
  std::string NativeConnectionStringAs(const std::string& user, const std::string& writtenPassword) const;
  std::string Uri() const;
};

// The server named "pg" or "mariadb". When it is not running, records a skip that says why (a
// failure under CI=true, where every server must be there) and returns nullptr; called from a
// test's body or SetUp, the test then ends without running further.
const TestServer* RequireServer(const std::string& name);

// Runs the server script's "stop", "start", "pause" or "resume" for one server; false when the
// script failed.
bool ControlServer(const std::string& action, const std::string& name);

// Stops a server for the length of a test and starts it again when the test ends, whatever its
// outcome, so later tests find it running.
class StoppedServer {
 public:
  explicit StoppedServer(std::string name);
  ~StoppedServer();
  StoppedServer(const StoppedServer&) = delete;
  StoppedServer& operator=(const StoppedServer&) = delete;

  bool Stopped() const { return stopped_; }
  // Starts it again before the test ends; true when it runs.
  bool Start();

 private:
  std::string name_;
  bool stopped_ = false;
};

// Pauses a server for as long as it lives (its processes stopped with SIGSTOP: the kernel still
// takes connections, nothing answers them), and lets it run again when it goes, whatever the test's
// outcome.
class PausedServer {
 public:
  explicit PausedServer(std::string name);
  ~PausedServer();
  PausedServer(const PausedServer&) = delete;
  PausedServer& operator=(const PausedServer&) = delete;

  bool Paused() const { return paused_; }
  // Lets it run again before the test ends; true when it runs.
  bool Resume();

 private:
  std::string name_;
  bool paused_ = false;
};

// A connection string for the SQLite ODBC driver on the database file `file`.
std::string SqliteOdbcConnectionString(const std::string& file);

}  // namespace ql
