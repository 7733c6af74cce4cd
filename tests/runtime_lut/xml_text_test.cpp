// Text in the CLF file's XML stays readable whatever bytes it started as.

#include "runtime/lut/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
  const char* name;
  // A std::string, not a C string, so that a zero byte can sit inside the input: refused_controls
  // gives the length 5 to keep a, NUL, b, 0x01 and 0x1f, then appends 0x7f.
  std::string text;
  std::string escaped;
};

class XmlEscapedTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscapedTest, GivesTextAnXmlReaderTakes) {
  EXPECT_EQ(tintora::host::XmlEscaped(GetParam().text), GetParam().escaped);
}

// Refused input costs one question mark per byte, not per sequence: the cut sequence 0xe2 0x82
// gives two and the encoded surrogate gives three. The first field becomes part of the test's
// name, so it must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlEscapedTest,
    ::testing::Values(
        EscapeCase{"plain", "Tintora look, --set master.hue=45",
                   "Tintora look, --set master.hue=45"},
        EscapeCase{"markup", "<a href=\"x\">R&D's</a>",
                   "&lt;a href=&quot;x&quot;&gt;R&amp;D&apos;s&lt;/a&gt;"},
        EscapeCase{"entity_kept_literal", "&amp;", "&amp;amp;"},
        EscapeCase{"allowed_controls", "a\tb\nc\rd", "a\tb\nc\rd"},
        EscapeCase{"refused_controls", std::string("a\0b\x01\x1f", 5) + "\x7f", "a?b??\x7f"},
        EscapeCase{"utf8_kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8",
                   "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8"},
        EscapeCase{"stray_continuation", "a\x80z", "a?z"},
        EscapeCase{"cut_sequence", "a\xe2\x82", "a??"},
        EscapeCase{"overlong", "\xc0\xaf \xe0\x80\xaf", "?? ???"},
        EscapeCase{"surrogate", "\xed\xa0\x80", "???"},
        EscapeCase{"beyond_unicode", "\xf4\x90\x80\x80 \xf5\x80\x80\x80", "???? ????"},
        EscapeCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

}  // namespace
