/*
 * Checks the table of texts the plug-in hands to the host: its descriptor, the key in front of
 * each text, and the lookups that return the part after the key. One index ties them together,
 * since the number in the key, the position in the entries and the argument of DefaultTableText
 * must agree. No host is needed, because the lookups fall back to the defaults built into the
 * table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "plugin_base/plugin_services.h"
#include "plugin_base/string_table.h"

namespace {

TEST(StringTable, DescriptorNamesThirtyEightTextsAndTheEndMarker) {
  EXPECT_STREQ(StringTableDescriptor.name, "ZOVA_TINTORA");
  EXPECT_EQ(StringTableDescriptor.count, 39);
  EXPECT_EQ(StringTableDescriptor.entries, StringTableEntries);
  EXPECT_EQ(StringTableDescriptor.reserved, 0);
  EXPECT_EQ(StringTableAddress, &StringTableDescriptor);
  const HostStringEntry& end = StringTableEntries[38];
  EXPECT_EQ(end.text, nullptr);
  EXPECT_EQ(end.host0, -1);
  EXPECT_EQ(end.host1, -1);
  EXPECT_EQ(end.host2, 0);
}

TEST(StringTable, EveryKeyCarriesItsOwnIndex) {
  for (int32_t i = 0; i < StringTableTextCount; ++i) {
    char key[32];
    // For i = 7 this gives $$$/Osk/Tintora/LStr/0007=, which is 26 characters, so the default text
    // begins at offset 26 of the entry.
    std::snprintf(key, sizeof(key), "$$$/Osk/Tintora/LStr/%04d=", i);
    const HostStringEntry& entry = StringTableEntries[i];
    ASSERT_NE(entry.text, nullptr);
    EXPECT_EQ(std::strncmp(entry.text, key, std::strlen(key)), 0) << entry.text;
    EXPECT_STREQ(DefaultTableText(i), entry.text + std::strlen(key));
    EXPECT_EQ(entry.host0, 0);
  }
  EXPECT_STREQ(DefaultTableText(7), "Yellow Hue");
  EXPECT_STREQ(DefaultTableText(36), "Bad parameter value");
  // Index 38 is the end marker, whose own text is null, and -1 lies before the table. Both must
  // give an empty string, so callers can print the result without a null check.
  EXPECT_STREQ(DefaultTableText(38), "");
  EXPECT_STREQ(DefaultTableText(-1), "");
}

TEST(StringTable, NamesFitAParameterNameAndThePopupHasSevenItems) {
  for (int32_t i = 1; i <= 28; ++i) {
    // Text 27 is the list of popup items, not a name, and is checked below.
    if (i == 27) continue;
    EXPECT_LT(std::strlen(DefaultTableText(i)), ParamNameCapacity) << i;
  }
  EXPECT_EQ(std::strlen(DefaultTableText(24)), 19u);
  std::string items = DefaultTableText(27);
  EXPECT_EQ(items, "Master|Reds|Yellows|Greens|Cyans|Blues|Magentas");
  // Each popup item is also a text of its own, in the same order.
  size_t start = 0;
  for (int32_t item = 0; item < 7; ++item) {
    size_t bar = items.find('|', start);
    EXPECT_EQ(items.substr(start, bar - start), DefaultTableText(29 + item));
    // For the last item no bar is found: the length then runs to the end of the string, and start
    // stays at npos, which proves there is no eighth item.
    start = bar == std::string::npos ? bar : bar + 1;
  }
  EXPECT_EQ(start, std::string::npos);
}

TEST(StringTable, AboutTextTakesTheVersionAsTwoLongs) {
  std::string about = DefaultTableText(0);
  EXPECT_NE(about.find("%ld.%ld"), std::string::npos);
  char shown[256];
  std::snprintf(shown, sizeof(shown), about.c_str(), 3L, 0L);
  EXPECT_NE(std::string(shown).find("3.0"), std::string::npos);
}

TEST(TableStrings, WithoutGlobalDataFallBackToTheDefaults) {
  HostInput in{};
  EXPECT_STREQ(GetTableString(&in, 36), "Bad parameter value");
  EXPECT_STREQ(GetTableString(nullptr, 1), "Master Hue");
}

}  // namespace
