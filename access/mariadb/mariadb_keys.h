#pragma once
// What MariaDB Connector/C is given to connect, from the OLE DB keys of a MariaDB or MySQL
// connection string or from a mariadb:// or mysql:// URI. Every value reaches the library as an
// argument of its own (of mysql_real_connect or mysql_optionsv), never inside a text built here.

#include <string>
#include <string_view>
#include <vector>

#include "access/core/connection_string.h"
#include "access/core/error_list.h"

namespace ql::access {

// How an option's value is handed to mysql_optionsv.
enum class MariadbOptionValue {
  kText,          // const char*
  kBool,          // my_bool, 1 or 0
  kUnsigned,      // unsigned int
  kUnsignedLong,  // unsigned long
  kUnsignedFlag,  // unsigned int, 1 or 0
  kSwitch,        // no value: the option is set (with a null argument) when the value is 1
};

struct MariadbOption {
  int option;  // the library's mysql_option
  MariadbOptionValue kind;
  std::string name;   // its documented name, for reports
  std::string value;  // checked: digits for the numbers, "1" or "0" for kBool and kSwitch
};

// One server of a login's list: a host name or address (empty: the library's default, the local
// socket) and its own port (0: the login's).
struct MariadbHost {
  std::string name;
  unsigned int port = 0;
};

struct MariadbLogin {
  // Tried in order until one takes the connection, each within connectTimeout; empty: the library's
  // default host alone.
  std::vector<MariadbHost> hosts;
  unsigned int port = 0;   // for hosts without a port of their own; 0: the library's default, 3306
  std::string unixSocket;  // empty: the library's default
  std::string user;
  std::string password;
  std::string database;                // empty: none chosen
  unsigned int connectTimeout = 15;    // seconds; 0 for the library's own, no limit
  std::vector<MariadbOption> options;  // each option once, in the order given
  // The passwords given, as written and as meant, so that no report shows them.
  std::vector<std::string> secrets;

  MariadbLogin() = default;
  MariadbLogin(const MariadbLogin&) = default;
  MariadbLogin(MariadbLogin&&) = default;
  MariadbLogin& operator=(const MariadbLogin&) = default;
  MariadbLogin& operator=(MariadbLogin&&) = default;
  // Overwrites the password and the secrets, so that they do not outlive the login in memory.
  ~MariadbLogin() { Wipe(); }
  void Wipe() noexcept;
};

// Data Source, Server or Host, Port, Initial Catalog or Database, User ID, UID or User, Password or
// PWD, Connect Timeout (15 when absent), and the library's options by their documented names
// (ssl-ca, tls_version, default-character-set, ...; '-' and '_' alike, case ignored). The server is a
// host name or address, optionally followed by ",port" or ":port" ("[v6 address]:port" for IPv6), a
// path starting with '/' (a Unix socket), or a list of hosts, "h1,h2:3307,[::1]:3308", read as the
// PostgreSQL provider reads one: "host,number" is one host and its port, and a Port key replaces the
// ports a list gives, as a list that gives ports replaces Port's. Text is exchanged as utf8mb4 unless
// a character set is named; LOAD DATA LOCAL stays off unless local-infile says otherwise. Raises
// kProviderFailed for any other key or a value that is not of its option's kind, never repeating the
// value.
MariadbLogin MariadbKeys(const ConnectionString& pairs, ErrorList& errors);

// True for a text that starts with "mariadb://" or "mysql://" (after blanks, case ignored): a URI
// before it is anything else.
bool IsMariadbUri(std::string_view text);

// mariadb://user:password@host:port/database?option=value&... , every part percent-decoded; a user
// name and password given apart fill in only what the URI lacks. The options are the keys above.
// Raises kProviderFailed for a '%' not followed by two hexadecimal digits, or a bad port.
MariadbLogin MariadbUri(std::string_view uri, std::string_view user, std::string_view password, ErrorList& errors);

}  // namespace ql::access
