/*
 * Rewrites a name that holds control characters as one printable word a shell can read back, and
 * returns other names unchanged.
 */
#include "app/common/quoted_name.h"

#include <algorithm>
#include <cstdio>

namespace norvo {
namespace {

bool IsControl(char c) {
  // char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative and pass as
  // below 0x20.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

}  // namespace

bool HasControlCharacter(const std::string& name) { return std::any_of(name.begin(), name.end(), IsControl); }

std::string QuotedName(const std::string& name) {
  if (!HasControlCharacter(name)) return name;
  std::string quoted = "$'";
  for (const char c : name) {
    switch (c) {
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      // Backslash and single quote are no control characters, but are special inside $'...' and
      // would change or end the word.
      case '\\':
        quoted += "\\\\";
        break;
      case '\'':
        quoted += "\\'";
        break;
      default:
        if (IsControl(c)) {
          // Three octal digits, which no following digit can lengthen.
          char octal[5];
          // A backslash, three digits and the closing null fill the five bytes: 0x1b becomes \033.
          std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(static_cast<unsigned char>(c)));
          quoted += octal;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "'";
}

}  // namespace norvo
