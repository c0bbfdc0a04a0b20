// The history file never holds a connection string's password.

#include "app/history_privacy.h"

#include "access/ascii.h"

namespace ql::app {
namespace {

constexpr std::string_view kPasswordKeys[] = {"password", "pwd"};

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// A key of `kPasswordKeys` followed by "=": the key may end a longer word ("DbPassword=") and is
// still taken for one, as it may well be.
bool HoldsPasswordKey(std::string_view entry) {
  for (std::size_t at = 0; at < entry.size(); ++at) {
    for (const std::string_view key : kPasswordKeys) {
      if (!access::StartsWithIgnoringCase(entry.substr(at), key)) continue;
      std::size_t next = at + key.size();
      while (next < entry.size() && IsBlank(entry[next])) ++next;
      if (next < entry.size() && entry[next] == '=') return true;
    }
  }
  return false;
}

// "scheme://user:password@host...": a ':' before an '@' after "//". The URI is taken to reach to the
// next blank or quotation mark, not to the next '/', since a password may hold one.
bool HoldsUriPassword(std::string_view entry) {
  for (std::size_t at = entry.find("://"); at != std::string_view::npos; at = entry.find("://", at + 1)) {
    const std::string_view rest = entry.substr(at + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of(" \t\r\n\"'"));
    const std::size_t userEnd = authority.rfind('@');
    if (userEnd != std::string_view::npos && authority.substr(0, userEnd).find(':') != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool MayKeepInHistoryFile(std::string_view entry) {
  std::size_t first = 0;
  while (first < entry.size() && IsBlank(entry[first])) ++first;
  if (access::StartsWithIgnoringCase(entry.substr(first), "open")) return false;
  return !HoldsPasswordKey(entry) && !HoldsUriPassword(entry);
}

}  // namespace ql::app
