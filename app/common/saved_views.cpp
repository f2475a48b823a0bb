/*
 * Saves the views and moves the names and errors into `outcome`, replacing those it held; `run`
 * stays untouched.
 */
#include "app/common/saved_views.h"

#include <utility>

namespace norvo {

void SaveViews(Views& views, const std::filesystem::path& folder, StartOutcome& outcome) {
  Views::SavedBitmaps saved = views.SaveBitmaps(folder);
  outcome.bitmaps = std::move(saved.written);
  outcome.saveErrors = std::move(saved.errors);
}

}  // namespace norvo
