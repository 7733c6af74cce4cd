#include "runtime/settings/reader_messages.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tintora::host {
namespace {

TEST(ReaderMessages, CutsBeforeTheCharacterThatWouldNotFit) {
  struct Case {
    std::string text;
    size_t maxBytes;
    std::string kept;
  };
  const Case cases[] = {
      {"short", 40, "short"},
      {"", 0, ""},
      {"abc", 0, ""},
      {"abcdef", 4, "abcd"},
      {"é", 1, ""},
      {"aé", 2, "a"},
      {"aéb", 3, "aé"},
      {"€€", 4, "€"},
      {"€€", 5, "€"},
      {"€€", 6, "€€"},
      {"😀😀", 4, "😀"},
      {"😀😀", 7, "😀"},
      {"😀😀", 3, ""},
      {"x😀", 4, "x"},
      // Not UTF-8: no boundary to find within a character's length, so the
      // cut stays where it was asked for.
      {"\x80\x80\x80\x80\x80\x80", 5, "\x80\x80\x80\x80\x80"},
      {"ab\xff\xfe", 3, "ab\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Prefix(c.text, c.maxBytes), c.kept) << c.text << " at " << c.maxBytes;
  }
}

TEST(ReaderMessages, ShowsTextsOnOneLineOfUtf8) {
  struct Case {
    std::string text;
    size_t maxBytes;
    std::string shown;
  };
  const Case cases[] = {
      {"reds.glow", 40, "reds.glow"},
      {std::string(40, 'x'), 40, std::string(40, 'x')},
      {std::string(41, 'x'), 40, std::string(40, 'x') + "..."},
      {"aéb", 2, "a..."},
      {"a\nb\r\tc", 40, R"(a\nb\r\tc)"},
      {std::string("\0\x1b\x7f", 3), 40, R"(\u0000\u001b\u007f)"},
      // C1 controls (a terminal may take U+009B for an escape) and the line
      // and paragraph separators are escaped too; U+00A0 is shown.
      {"a\u0085b\u009bc\u2028d\u2029e\u00a0f", 40,
       R"(a\u0085b\u009bc\u2028d\u2029e)"
       "\u00a0f"},
      {"quote \" and \\ stay", 40, "quote \" and \\ stay"},
      // Bytes that are not UTF-8 become the replacement character.
      {"ab\xff\xfe", 40, "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xc3", 40, "\xEF\xBF\xBD"},
      {"\xc0\xaf", 40, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
      {"\xed\xa0\x80", 40, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xf4\x90\x80\x80", 40, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xf4\x8f\xbf\xbf", 40, "\xf4\x8f\xbf\xbf"},  // U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text, c.maxBytes), c.shown) << c.text;
  }
}

TEST(ReaderMessages, QuotesTextsAsJsonWouldWithTheCutAfterTheQuotes) {
  struct Case {
    std::string text;
    size_t maxBytes;
    std::string quoted;
  };
  const Case cases[] = {
      {"OTHER FX", 40, R"("OTHER FX")"},
      {"", 40, R"("")"},
      {"say \"hi\" \\ bye", 40, R"("say \"hi\" \\ bye")"},
      {"€€€", 7, R"("€€"...)"},
      {"\n\x1b", 40, R"("\n\u001b")"},
      {"\xff", 40, "\"\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedText(c.text, c.maxBytes), c.quoted) << c.text;
  }
}

TEST(ReaderMessages, UnforeseenErrorsNameTheSourceAndAreCounted) {
  const size_t before = UnforeseenReadErrors();
  EXPECT_EQ(UnforeseenReadError("a.json", std::runtime_error("bad\nthing")),
            R"(a.json: unreadable content (bad\nthing))");
  EXPECT_EQ(UnforeseenReadErrors(), before + 1);
}

}  // namespace
}  // namespace tintora::host
