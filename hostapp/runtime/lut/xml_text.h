// Text placed in an XML document as character data or an attribute value.
#pragma once

#include <string>
#include <string_view>

namespace tintora::host {

// `text` with the five markup characters as entities, and every byte an XML
// 1.0 reader would refuse (control characters other than tab, line feed and
// carriage return; bytes that are not well-formed UTF-8) as '?', so any
// user's text, a file name among them, keeps the document readable.
std::string XmlEscaped(std::string_view text);

}  // namespace tintora::host
