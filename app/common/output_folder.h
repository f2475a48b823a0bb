#pragma once

#include <filesystem>
#include <optional>

#include "sim/error.h"
#include "sim/folder_lock.h"

namespace norvo {

// The folder a run writes data.txt, the bitmaps and the data set files
// into: the scenario folder, or the one --out (or the window's Output
// folder) names, made with its parents when missing.

// Creates `folder` with its parents if it is missing; the error (kWrite,
// the file DIR as QuotedName shows it, "cannot create folder DIR:
// reason"), or none.
std::optional<Error> CreateFolder(const std::filesystem::path& folder);

// --out's folder, made if missing and then held in `lock` for as long as
// the lock lives: the error (CreateFolder's, or FolderLock::Take's kLocked
// naming the process that writes into it), or none.
std::optional<Error> TakeOutputFolder(const std::filesystem::path& out, FolderLock& lock);

// Why a run could not write its files into `folder`, told before it
// starts, in the words the run would use (kWrite): a folder that cannot be
// made (under a file, or in a folder that cannot be written), one that
// cannot be written ("cannot write into folder DIR: Permission denied"),
// or a data.txt that cannot be replaced. None when the run can write
// there, a missing folder that can be made too. It asks the permissions
// (access(2)): a read-only file system counts, and root may write
// anywhere else. Nothing is created or opened for it.
std::optional<Error> OutputFolderProblem(const std::filesystem::path& folder);

}  // namespace norvo
