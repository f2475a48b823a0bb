// How names appear in messages.
#include "app/common/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace norvo {
namespace {

TEST(QuotedName, LeavesPlainNamesAndQuotesControlCharactersAsGnuToolsDo) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"runs/a", "runs/a"},
      {"with space and 'quote'", "with space and 'quote'"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 is text, not control
      {"a\nb", "$'a\\nb'"},
      {"tab\there", "$'tab\\there'"},
      {"cr\r", "$'cr\\r'"},
      {"esc\x1b[31m", "$'esc\\033[31m'"},
      {"del\x7f", "$'del\\177'"},
      {"one\x01" "2", "$'one\\0012'"},  // three octal digits: the 2 stays a 2
      {"it's\n\\", "$'it\\'s\\n\\\\'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedName(c.name), c.shown) << c.name;
    EXPECT_EQ(HasControlCharacter(c.name), c.shown != c.name) << c.name;
  }
}

}  // namespace
}  // namespace norvo
