#pragma once

#include <string>

namespace norvo {

// A file or folder name as a message shows it: as it is, unless it holds a
// control character (a newline would split a line that begins with it, an
// escape sequence would act on the terminal). Such a name is given in the
// $'...' form of GNU tools and of the shells that read it back:
// $'runs/a\nb'. Bytes from 0x80 up are kept: they are UTF-8 text.
std::string QuotedName(const std::string& name);

// Whether `name` holds a byte below 0x20 or DEL.
bool HasControlCharacter(const std::string& name);

}  // namespace norvo
