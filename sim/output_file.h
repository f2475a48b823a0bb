#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace norvo {

// Creates or truncates `file` for writing, as every file a run writes is
// made: a symbolic link is followed, a fifo or a device is refused without
// being opened, and the open itself cannot block. Null on failure, with
// `error` set to "cannot create NAME: <reason>" (NAME without its folder;
// "not a regular file" for what is refused).
std::FILE* CreateOutputFile(const std::filesystem::path& file, std::string& error);

// Writes `text` as the whole of `file`, created as CreateOutputFile makes
// it; the error ("cannot create NAME: ...", "cannot write NAME: ..."), or
// none.
std::optional<std::string> WriteWholeFile(const std::filesystem::path& file, const std::string& text);

}  // namespace norvo
