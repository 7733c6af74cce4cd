/*
 * Holds the built-in texts as key=text entries, the descriptor that presents them to the host, and
 * a lookup that works without the host. A text is addressed by its position in the array; the
 * number in its key only repeats that position, so the two must be kept in step.
 */
#include "plugin_base/string_table.h"

#include <cstring>

// Relies on the joining of adjacent literals, so both arguments must be string literals: "0001"
// and "Master Hue" become "$$$/Osk/Tintora/LStr/0001=Master Hue".
#define TINTORA_STRING(number, text) \
  { "$$$/Osk/Tintora/LStr/" number "=" text, 0, 0, 0 }

// The extra slot is the end marker with a null text. The array size is fixed, so adding a text
// without raising StringTableTextCount fails to compile.
HostStringEntry StringTableEntries[StringTableTextCount + 1] = {
    TINTORA_STRING("0000",
                   "Tintora, version %ld.%ld\n"
                   "Shifts hue, saturation and lightness of a whole layer or of six colour "
                   "ranges, or colourises it with one hue."),
    TINTORA_STRING("0001", "Master Hue"),
    TINTORA_STRING("0002", "Master Saturation"),
    TINTORA_STRING("0003", "Master Lightness"),
    TINTORA_STRING("0004", "Red Hue"),
    TINTORA_STRING("0005", "Red Saturation"),
    TINTORA_STRING("0006", "Red Lightness"),
    TINTORA_STRING("0007", "Yellow Hue"),
    TINTORA_STRING("0008", "Yellow Saturation"),
    TINTORA_STRING("0009", "Yellow Lightness"),
    TINTORA_STRING("0010", "Green Hue"),
    TINTORA_STRING("0011", "Green Saturation"),
    TINTORA_STRING("0012", "Green Lightness"),
    TINTORA_STRING("0013", "Cyan Hue"),
    TINTORA_STRING("0014", "Cyan Saturation"),
    TINTORA_STRING("0015", "Cyan Lightness"),
    TINTORA_STRING("0016", "Blue Hue"),
    TINTORA_STRING("0017", "Blue Saturation"),
    TINTORA_STRING("0018", "Blue Lightness"),
    TINTORA_STRING("0019", "Magenta Hue"),
    TINTORA_STRING("0020", "Magenta Saturation"),
    TINTORA_STRING("0021", "Magenta Lightness"),
    TINTORA_STRING("0022", "Colorize"),
    TINTORA_STRING("0023", "Colorize Hue"),
    TINTORA_STRING("0024", "Colorize Saturation"),
    TINTORA_STRING("0025", "Colorize Lightness"),
    TINTORA_STRING("0026", "Channel Control"),
    TINTORA_STRING("0027", "Master|Reds|Yellows|Greens|Cyans|Blues|Magentas"),
    TINTORA_STRING("0028", "Channel Range"),
    TINTORA_STRING("0029", "Master"),
    TINTORA_STRING("0030", "Reds"),
    TINTORA_STRING("0031", "Yellows"),
    TINTORA_STRING("0032", "Greens"),
    TINTORA_STRING("0033", "Cyans"),
    TINTORA_STRING("0034", "Blues"),
    TINTORA_STRING("0035", "Magentas"),
    TINTORA_STRING("0036", "Bad parameter value"),
    TINTORA_STRING("0037", "Out of Memory"),
    {nullptr, -1, -1, 0},
};

#undef TINTORA_STRING

// The count includes the end marker: 38 texts are announced as 39 entries.
HostStringTableDescriptor StringTableDescriptor = {
    "ZOVA_TINTORA",
    StringTableTextCount + 1,
    StringTableEntries,
    0,
};

HostStringTableDescriptor* const StringTableAddress = &StringTableDescriptor;

const char* DefaultTableText(int32_t index) {
  // Index 38, the end marker, is refused too, since its null text must not reach strchr.
  if (index < 0 || index >= StringTableTextCount) return "";
  // The first "=" ends the key, so a text may itself contain that sign.
  const char* separator = std::strchr(StringTableEntries[index].text, '=');
  return separator != nullptr ? separator + 1 : "";
}
