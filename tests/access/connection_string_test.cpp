#include "access/core/connection_string.h"

#include <gtest/gtest.h>

#include "access/ascii.h"
#include "access/core/provider_table.h"
#include "access/mariadb/mariadb_keys.h"
#include "access/postgres/pg_keys.h"

namespace ql {

namespace {

// The pairs as "key=value;" with the keys as written, then the first piece without '=' in brackets.
std::string Text(const access::ConnectionString& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs.Pairs()) out += key + "=" + value + ";";
  if (pairs.PieceWithoutValue()) out += " [" + *pairs.PieceWithoutValue() + "]";
  return out;
}

std::string Pairs(std::string_view text) { return Text(access::ConnectionString::Parse(text)); }

TEST(ConnectionString, ParsesPairsQuotesAndBraces) {
  struct Case {
    std::string_view text;
    std::string pairs;
  };
  const Case cases[] = {
      {"", ""},
      {"Data Source=a.db", "Data Source=a.db;"},
      {"  Provider = SQLite ;  Data Source =  my file.db  ", "Provider=SQLite;Data Source=my file.db;"},
      {"Data Source='a;b.db';Mode=Read", "Data Source=a;b.db;Mode=Read;"},
      {"Password=\"say \"\"hi\"\"\";User ID=me", "Password=say \"hi\";User ID=me;"},
      {"Password='it''s'", "Password=it's;"},
      {"Password='unterminated;Mode=Read", "Password=unterminated;Mode=Read;"},
      {"Password='quoted' trailing;x=1", "Password=quoted;x=1;"},
      {"Driver={SQLite3};Database=x", "Driver={SQLite3};Database=x;"},
      {"Driver={odd;name}}x};DSN=y", "Driver={odd;name}}x};DSN=y;"},
      {";;Mode;;", "Mode=; [Mode]"},
      {" sample.db ", "sample.db=; [sample.db]"},
      {"Data Source=a.db;extra;more", "Data Source=a.db;extra=;more=; [extra]"},
      {"=value;Mode=Read", "Mode=Read;"},
      {"mode=Read;MODE=ReadWrite", "mode=ReadWrite;"},
      {"Data Source=a=b", "Data Source=a=b;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pairs(c.text), c.pairs) << c.text;
}

// How a value was written decides how it reaches a driver: quoted and plain values are data,
// braces pass as typed only when they close where the value ends.
TEST(ConnectionString, TellsHowEachValueWasWritten) {
  using access::ValueForm;
  struct Case {
    std::string_view text;
    ValueForm form;
  };
  const Case cases[] = {
      {"K=plain", ValueForm::kData},
      {"K='{quoted};X={}'", ValueForm::kData},
      {"K=\"{x}\"", ValueForm::kData},
      {"K={braced;x}}y}", ValueForm::kBraced},
      {"K= {braced}  ", ValueForm::kBraced},
      {"K={a}x}", ValueForm::kBadBraces},
      {"K={never closed;J=1", ValueForm::kBadBraces},
      {"K={a}}", ValueForm::kBadBraces},
      {"K={a} b", ValueForm::kBadBraces},
      {"K=a{b}", ValueForm::kData},
  };
  for (const Case& c : cases) EXPECT_EQ(access::ConnectionString::Parse(c.text).Form("k"), c.form) << c.text;
  EXPECT_EQ(access::ConnectionString::BracedText("{a}}b;c}"), "a}b;c");
}

TEST(ConnectionString, FindsKeysWithoutRegardToCase) {
  const auto pairs = access::ConnectionString::Parse("Data Source=x.db;MODE=Read");
  EXPECT_EQ(pairs.Find("data source").value_or("?"), "x.db");
  EXPECT_EQ(pairs.Find("Mode").value_or("?"), "Read");
  EXPECT_FALSE(pairs.Find("Provider").has_value());
  EXPECT_FALSE(pairs.Has("Data"));
}

// Where each connection string goes, and what its provider is handed.
TEST(ProviderTable, ChoosesTheProviderAndTranslatesItsKeys) {
  struct Case {
    std::string_view text;
    access::SessionOpener open;
    std::string pairs;
  };
  const access::SessionOpener sqlite = access::kSqliteProvider.open;
  const access::SessionOpener odbc = access::kOdbcProvider.open;
  const access::SessionOpener pg = access::kPostgresProvider.open;
  const access::SessionOpener pgUri = access::kPostgresProvider.openClaimed;
  const access::SessionOpener maria = access::kMariadbProvider.open;
  const access::SessionOpener mariaUri = access::kMariadbProvider.openClaimed;
  const Case cases[] = {
      {"Provider=MariaDB;Server=db,3307", maria, "Server=db,3307;"},
      {"provider=mysql;Bogus=1", maria, "Bogus=1;"},
      {"mariadb://ann:s;e=c@db/shop", mariaUri, "URI=mariadb://ann:s;e=c@db/shop;"},
      {" MySQL://db", mariaUri, "URI= MySQL://db;"},
      {"Provider=PostgreSQL;Data Source=db,5433;Initial Catalog=shop", pg, "Data Source=db,5433;Initial Catalog=shop;"},
      {"provider=postgresql;Bogus=1", pg, "Bogus=1;"},  // libpq's keys are known once it is loaded
      // A URI is one piece, whatever '=' and ';' it holds.
      {"postgresql://ann:s;e=c@db:5432/shop?sslmode=require", pgUri,
       "URI=postgresql://ann:s;e=c@db:5432/shop?sslmode=require;"},
      {"  postgres://db", pgUri, "URI=  postgres://db;"},
      {"Data Source=postgresql://db", sqlite, "Data Source=postgresql://db;"},
      {"Driver={PostgreSQL Unicode};Server=postgresql://x", odbc, "Driver={PostgreSQL Unicode};Server=postgresql://x;"},
      {"", sqlite, ""},
      {"Data Source=a.db", sqlite, "Data Source=a.db;"},
      {"Provider=SQLite;Data Source=a.db", sqlite, "Data Source=a.db;"},
      {"provider=sqlite", sqlite, ""},
      {"DSN=sales", odbc, "DSN=sales;"},
      {"Driver={PostgreSQL Unicode};Server=localhost", odbc, "Driver={PostgreSQL Unicode};Server=localhost;"},
      {"FileDSN=/etc/x.dsn", odbc, "FileDSN=/etc/x.dsn;"},
      {"Provider=MSDASQL;Data Source=sales;User ID=ann;Password=pw;Extra=1", odbc, "DSN=sales;UID=ann;PWD=pw;Extra=1;"},
      {"Provider=msdasql.1;Data Source=sales", odbc, "DSN=sales;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    access::ErrorList errors;
    const access::ResolvedProvider resolved = access::ResolveProvider(c.text, "", "", errors);
    EXPECT_EQ(resolved.open, c.open);
    EXPECT_EQ(Text(resolved.pairs), c.pairs);
  }
}

// The table's entries: each listed once, each Provider name answering to one entry only, and a
// claim on a string always with the opener that takes it.
TEST(ProviderTable, EachEntryIsListedOnceWithNamesOfItsOwn) {
  const auto providers = access::Providers();
  for (std::size_t i = 0; i < providers.size(); ++i) {
    const access::ProviderEntry& entry = *providers[i];
    SCOPED_TRACE(entry.names[0]);
    EXPECT_FALSE(entry.names[0].empty());
    EXPECT_NE(entry.open, nullptr);
    EXPECT_EQ(entry.claims == nullptr, entry.openClaimed == nullptr);
    for (std::size_t j = i + 1; j < providers.size(); ++j) {
      EXPECT_NE(providers[j], &entry);
      for (std::string_view name : entry.names) {
        if (name.empty()) continue;
        EXPECT_FALSE(access::IsOneOfIgnoringCase(name, providers[j]->names)) << name;
      }
    }
  }
}

TEST(ProviderTable, AUserAndPasswordGivenApartFillInOnlyWhatTheStringLacks) {
  access::ErrorList errors;
  auto resolve = [&](std::string_view text) {
    return Text(access::ResolveProvider(access::ConnectionString::Parse(text), "bob", "secret", errors).pairs);
  };
  EXPECT_EQ(resolve("Provider=MSDASQL;DSN=x"), "DSN=x;UID=bob;PWD=secret;");
  EXPECT_EQ(resolve("Provider=MSDASQL;DSN=x;User ID=ann"), "DSN=x;UID=ann;PWD=secret;");
  EXPECT_EQ(Text(access::ResolveProvider(std::string_view("postgres://db/x"), "bob", "secret", errors).pairs),
            "URI=postgres://db/x;User ID=bob;Password=secret;");
}

// What libpq is handed for a PostgreSQL string: keyword and value pairs, one per key, whatever the
// values hold; libpq's own keywords pass under its spelling.
TEST(PostgresKeys, BecomeLibpqKeywordsOrAreRefused) {
  const std::vector<std::string> libpq{"host",
                                       "port",
                                       "dbname",
                                       "user",
                                       "password",
                                       "connect_timeout",
                                       "client_encoding",
                                       "sslmode",
                                       "application_name",
                                       "options"};
  const std::string defaults = "connect_timeout=15;client_encoding=UTF8;";
  struct Case {
    std::string_view text;
    std::string params;  // "keyword=value;" in order, or "refused"
  };
  const Case cases[] = {
      {"Data Source=db.example,5433;Initial Catalog=shop;User ID=ann;Password=pw",
       defaults + "host=db.example;port=5433;dbname=shop;user=ann;password=pw;"},
      {"Server=db:5433;UID=ann;PWD=pw", defaults + "host=db;port=5433;user=ann;password=pw;"},
      {"Host=::1", defaults + "host=::1;"},
      {"Host=[::1]:5433", defaults + "host=::1;port=5433;"},
      {"Host=/run/postgresql;Port=5433", defaults + "host=/run/postgresql;port=5433;"},
      // Host lists, as libpq takes them: a number after a single comma is still a port.
      {"Server=db1,db2", defaults + "host=db1,db2;"},
      {"Server=h1,h2;Port=5433,5434", defaults + "host=h1,h2;port=5433,5434;"},
      {"Server=h1:5433, h2:5434", defaults + "host=h1,h2;port=5433,5434;"},
      {"Server=h1,h2:5434,h3", defaults + "host=h1,h2,h3;port=,5434,;"},
      {"Host=[::1]:5433,::2", defaults + "host=::1,::2;port=5433,;"},
      {"Database='shop host=evil.example'", defaults + "dbname=shop host=evil.example;"},
      {"SSLMode=require;Application_Name=ql;Options=-c search_path=x",
       defaults + "sslmode=require;application_name=ql;options=-c search_path=x;"},
      {"Connect Timeout=3;Client_Encoding=LATIN1", "connect_timeout=3;client_encoding=LATIN1;"},
      {"User=ann;Persist Security Info=False", defaults + "user=ann;"},
      {"Bogus=1", "refused"},
      {"Integrated Security=SSPI", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    access::ErrorList errors;
    std::string params;
    try {
      const access::LibpqParams given = access::PostgresKeys(access::ConnectionString::Parse(c.text), libpq, errors);
      EXPECT_FALSE(given.expandDbname);
      for (std::size_t i = 0; i < given.keywords.size(); ++i) params += given.keywords[i] + "=" + given.values[i] + ";";
    } catch (const access::DataAccessError& error) {
      EXPECT_EQ(error.Code(), access::kProviderFailed);
      params = "refused";
    }
    EXPECT_EQ(params, c.params);
  }
}

TEST(PostgresKeys, AUriGoesWholeAndItsPasswordsStayOutOfReports) {
  const access::LibpqParams uri = access::PostgresUri("postgresql://ann:t0p@db/shop", "bob", "pw2");
  EXPECT_TRUE(uri.expandDbname);
  EXPECT_EQ(uri.keywords.back(), "dbname");
  EXPECT_EQ(uri.values.back(), "postgresql://ann:t0p@db/shop");
  EXPECT_EQ(access::WithoutSecrets("ann:t0p pw2 pw2x", uri.secrets), "ann:*** *** ***x");
  // Every piece of a password libpq may quote back: one holding '@' (libpq ends the user part at
  // the first), a password parameter, percent-escaped or not.
  const struct {
    std::string_view uri;
    std::string_view report;
  } masked[] = {
      {"postgresql://u:Zq7@Secret@127.0.0.1/db", "host \"Secret@127.0.0.1\", password Zq7@Secret"},
      {"postgresql://u@h/db?sslmode=x&password=Zq7%zz", "invalid percent-encoded token: \"Zq7%zz\""},
      {"postgres://u@h/db?password=Zq7%41xq", "password Zq7Axq or Zq7%41xq"},
  };
  for (const auto& row : masked) {
    const std::string shown =
        access::WithoutSecrets(std::string(row.report), access::PostgresUri(row.uri, "", "").secrets);
    EXPECT_EQ(shown.find("Secret"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Zq7"), std::string::npos) << shown;
  }
  EXPECT_TRUE(access::IsPostgresUri(" postgres://x"));
  EXPECT_FALSE(access::IsPostgresUri("Provider=PostgreSQL"));
  EXPECT_FALSE(access::IsPostgresUri("POSTGRESQL://x"));  // libpq knows the scheme in lower case only
}

TEST(ProviderTable, APieceWithoutValueIsRefusedAndNeverShownWhenItFollowsAPassword) {
  const struct {
    std::string_view text;
    bool shown;
  } cases[] = {
      {"sample.db", true},
      {"Data Source=a.db;junk", true},
      {"Password=Zq7;Secret", false},
      {"Driver={x};pwd='a';Secret;Server=h", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    access::ErrorList errors;
    EXPECT_THROW(access::ResolveProvider(c.text, "", "", errors), access::DataAccessError);
    ASSERT_EQ(errors.Records().size(), 1u);
    const std::string& description = errors.Records()[0].description;
    EXPECT_EQ(description.find("Secret") == std::string::npos && description.find("Zq7") == std::string::npos,
              !c.shown || c.text.find("Secret") == std::string_view::npos)
        << description;
    EXPECT_EQ(description.find("junk") != std::string::npos || description.find("sample.db") != std::string::npos,
              c.shown)
        << description;
  }
}

// What MariaDB Connector/C is handed for a MariaDB string or URI: the login's parts, then each
// option by its documented name; a key or value it cannot take is refused without being repeated.
TEST(MariadbKeys, BecomeTheLoginAndTheLibrarysOptionsOrAreRefused) {
  const std::string defaults = " default-character-set=utf8mb4 local-infile=0";
  struct Case {
    std::string_view text;
    std::string login;  // "host:port socket user/password@database timeout options", or "refused"
  };
  const Case cases[] = {
      {"Data Source=db.example,3307;Initial Catalog=shop;User ID=ann;Password=pw",
       "db.example:3307 - ann/pw@shop 15" + defaults},
      {"Server=db:3307;UID=ann;PWD=pw", "db:3307 - ann/pw@ 15" + defaults},
      {"Host=[::1]:3307", "::1:3307 - /@ 15" + defaults},
      {"Host=[::1],3307", "::1:3307 - /@ 15" + defaults},
      {"Host=::1", "::1:0 - /@ 15" + defaults},
      {"Host=/run/mysqld/mysqld.sock", ":0 /run/mysqld/mysqld.sock /@ 15" + defaults},
      {"Server=db;Port=3308;socket=/tmp/s;Connect Timeout=3", "db:3308 /tmp/s /@ 3" + defaults},
      {"Database='shop;host=evil.example'", ":0 - /@shop;host=evil.example 15" + defaults},
      {"ssl_ca=/etc/ca.pem;SSL-Verify-Server-Cert=true;tls_version=TLSv1.3;charset=latin1;compress=yes",
       ":0 - /@ 15 charset=latin1 local-infile=0 ssl-ca=/etc/ca.pem ssl-verify-server-cert=1 "
       "tls-version=TLSv1.3 compress=1"},
      {"local-infile=1;read_timeout=30;max-allowed-packet=1048576;Persist Security Info=False",
       ":0 - /@ 15 default-character-set=utf8mb4 local-infile=1 read-timeout=30 max-allowed-packet=1048576"},
      // Lists of hosts, read as the PostgreSQL provider reads them; a later Port replaces a list's ports,
      // and a list that gives ports replaces an earlier Port's.
      {"Server=db1, db2:3307 ,[::1]:3308;Port=3309", "db1:3309,db2:3309,::1:3309 - /@ 15" + defaults},
      {"Port=3309;Data Source=db1:3307,db2", "db1:3307,db2:0 - /@ 15" + defaults},
      {"Port=3309;Host=db1,db2", "db1:3309,db2:3309 - /@ 15" + defaults},
      {"Server=db,3o6", "db:0,3o6:0 - /@ 15" + defaults},
      {"Server=db1,[::1],3307", "db1:0,::1:0,3307:0 - /@ 15" + defaults},
      {"Server=db1,/tmp/s", "refused"},
      {"Server=db1,db2:3o6", "refused"},
      {"Bogus=1", "refused"},
      {"Server=db:3o6", "refused"},
      {"Port=70000", "refused"},
      {"Connect Timeout=soon", "refused"},
      {"ssl-verify-server-cert=maybe", "refused"},
      {"read-timeout=-1", "refused"},
      {"mariadb://ann:p%40ss%3Bw@db.example:3307/sh%20op?ssl-ca=/etc/ca.pem&Connect Timeout=5",
       "db.example:3307 - ann/p@ss;w@sh op 5" + defaults + " ssl-ca=/etc/ca.pem"},
      {"mysql://[::1]/shop", "::1:0 - /@shop 15" + defaults},
      {"MariaDB://db", "db:0 - /@ 15" + defaults},
      {"mariadb://ann:100%@db", "refused"},
      {"mariadb://db:x/shop", "refused"},
      {"mariadb://db?bogus=1", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    access::ErrorList errors;
    std::string login;
    try {
      const access::MariadbLogin given = access::IsMariadbUri(c.text)
                                             ? access::MariadbUri(c.text, "", "", errors)
                                             : access::MariadbKeys(access::ConnectionString::Parse(c.text), errors);
      // Each host as host:port, its own port or the login's.
      std::string hosts;
      for (const access::MariadbHost& host : given.hosts) {
        hosts += (hosts.empty() ? "" : ",") + host.name + ":" + std::to_string(host.port != 0 ? host.port : given.port);
      }
      if (given.hosts.empty()) hosts = ":" + std::to_string(given.port);
      login = hosts + " " + (given.unixSocket.empty() ? "-" : given.unixSocket) + " " + given.user + "/" +
              given.password + "@" + given.database + " " + std::to_string(given.connectTimeout);
      for (const access::MariadbOption& option : given.options) login += " " + option.name + "=" + option.value;
    } catch (const access::DataAccessError& error) {
      EXPECT_EQ(error.Code(), access::kProviderFailed);
      ASSERT_EQ(errors.Records().size(), 1u);
      const std::string& said = errors.Records()[0].description;
      EXPECT_EQ(said.find("100%"), std::string::npos) << said;
      EXPECT_EQ(said.find("3o6"), std::string::npos) << said;
      login = "refused";
    }
    EXPECT_EQ(login, c.login);
  }
}

TEST(MariadbKeys, ALoginGivenApartFillsInWhatTheUriLacksAndPasswordsStayOutOfReports) {
  access::ErrorList errors;
  const access::MariadbLogin uri = access::MariadbUri("mariadb://ann:t%30p@db/shop", "bob", "pw2", errors);
  EXPECT_EQ(uri.user, "ann");
  EXPECT_EQ(uri.password, "t0p");
  EXPECT_EQ(access::WithoutSecrets("t%30p t0p", uri.secrets), "*** ***");
  const access::MariadbLogin bare = access::MariadbUri("mariadb://db/shop", "bob", "pw2", errors);
  EXPECT_EQ(bare.user + "/" + bare.password, "bob/pw2");
  EXPECT_EQ(access::WithoutSecrets("pw2", bare.secrets), "***");
  const access::MariadbLogin keys =
      access::MariadbKeys(access::ConnectionString::Parse("Password=pw3;ssl-passphrase=pp4"), errors);
  EXPECT_EQ(access::WithoutSecrets("pw3 pp4", keys.secrets), "*** ***");
  EXPECT_TRUE(access::IsMariadbUri("  mysql://x"));
  EXPECT_FALSE(access::IsMariadbUri("Provider=MariaDB"));
}

TEST(ProviderTable, AnUnknownProviderIsRaisedThroughTheErrorList) {
  access::ErrorList errors;
  try {
    access::ResolveProvider(access::ConnectionString::Parse("Provider=Nope"), "", "", errors);
    FAIL() << "no error";
  } catch (const access::DataAccessError& error) {
    EXPECT_EQ(error.Code(), access::kProviderNotFound);
  }
  ASSERT_EQ(errors.Records().size(), 1u);
  EXPECT_NE(errors.Records()[0].description.find("Nope"), std::string::npos);
}

}  // namespace

}  // namespace ql
