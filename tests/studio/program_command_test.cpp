#include "studio/program_command.h"

#include <gtest/gtest.h>

namespace tintora::studio {
namespace {

// Each word stands for its bytes exactly in bash: a byte that is not part of
// well-formed UTF-8 goes as $'\xHH', so the page, which shows only UTF-8,
// never replaces it with U+FFFD and the pasted command names the same file.
TEST(ShellQuoted, StandsForTheWordsBytesExactly) {
  struct Case {
    std::string word;
    std::string quoted;
  };
  const Case cases[] = {
      {"/shots/010/plate.%04d.exr", "/shots/010/plate.%04d.exr"},
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "'it'\\''s'"},
      {"caf\xc3\xa9.png", "'caf\xc3\xa9.png'"},
      {"\xff", "$'\\xff'"},
      {"/in/a\xffz.png", "'/in/a'$'\\xff''z.png'"},
      {"\xc3.png", "$'\\xc3''.png'"},                // a cut sequence
      {"\xed\xa0\x80", "$'\\xed'$'\\xa0'$'\\x80'"},  // a surrogate
      {"x\xc0\xafy", "'x'$'\\xc0'$'\\xaf''y'"},      // an overlong '/'
      {"'\xfe'", "''\\'''$'\\xfe'''\\'''"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuoted(c.word), c.quoted) << c.word;
}

}  // namespace
}  // namespace tintora::studio
