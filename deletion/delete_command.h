#pragma once

#include "deletion/file_view.h"
#include "deletion/trashed_files.h"
#include "platform/trash/file_operation.h"

namespace deletion {

// The Delete command (Del): the selected file goes to the trash at once,
// without a question, and the file that stood before it is shown. The entry
// the trash made joins `trashed`; a file it did not take stays listed, and
// `reportFailures` has told the user why.
void DeleteSelectedFile(FileView& view, TrashedFiles& trashed,
                        const platform::FailureReport& reportFailures);

}  // namespace deletion
