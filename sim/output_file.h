#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/error.h"

namespace norvo {

// Creates or truncates `file` for writing, as the streamed log is made: a
// symbolic link is followed, a fifo or a device is refused without being
// opened, and the open itself cannot block. Null on failure, with `error`
// set to kWrite and "cannot create NAME: <reason>" (NAME without its
// folder, the Error's file; "not a regular file" for what is refused).
std::FILE* CreateOutputFile(const std::filesystem::path& file, Error& error);

// A file published whole: written to a temporary file in the target's
// folder and renamed over the target by Commit, so that the name holds the
// old file or the new one, never a part. A failure at any point leaves the
// old file as it was and removes the temporary one; so does destruction
// without a Commit. A symbolic link at the target is followed (the
// temporary goes beside the file it names); a folder, a fifo or a device
// there is refused without being opened, and so is a file that may not be
// written (Permission denied). The new file keeps the old one's
// permissions. No sync is made: the rename protects against the end of the
// program, not against a power cut.
//
// Errors are kWrite and name the file without its folder, as their file
// and in their message: "<openAction> NAME: reason"
// when the temporary cannot be made or the target is refused ("not a
// regular file"), "cannot write NAME: reason" when writing or the rename
// fails.
class PublishedFile {
 public:
  explicit PublishedFile(const std::filesystem::path& target, const char* openAction = "cannot create");
  ~PublishedFile();
  PublishedFile(const PublishedFile&) = delete;
  PublishedFile& operator=(const PublishedFile&) = delete;

  // Appends to the temporary file; after a failure, does nothing.
  void Write(std::string_view text);
  // Closes the temporary file and renames it over the target; the error,
  // or none. Once failed (or committed), later calls give the same.
  std::optional<Error> Commit();
  // Closes the temporary file and keeps the target's name for a later
  // Rename; the error, or none. For files that must be published together.
  std::optional<Error> Close();
  // Renames a closed temporary file over the target; the error, or none.
  std::optional<Error> Rename();
  // Drops the temporary file; the target stays as it was.
  void Abandon();

  const std::optional<Error>& error() const { return error_; }
  // The temporary file, for a library that can only write a file by its
  // name: Close, let it write there, then Rename (or Abandon).
  const std::filesystem::path& temporary() const { return temporary_; }
  // The file's name without its folder, as errors give it.
  const std::string& name() const { return name_; }

 private:
  void Fail(const char* action, int errorNumber);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::string name_;
  std::FILE* stream_ = nullptr;
  bool temporaryExists_ = false;
  std::optional<Error> error_;
};

// Publishes `text` as the whole of `file`, as PublishedFile does; the error
// or none.
std::optional<Error> WriteWholeFile(const std::filesystem::path& file, std::string_view text);

// Publishes files that belong together (a picture and its description):
// every one is written whole first, and only when all are does any replace
// its old file. When one fails, none is published, and each has its error
// in the order given ("cannot write map.yaml: map.pgm could not be
// written" for those that were whole, each with its own file); empty when
// all were published.
std::vector<Error> WriteWholeFiles(const std::vector<std::pair<std::filesystem::path, std::string>>& files);

}  // namespace norvo
