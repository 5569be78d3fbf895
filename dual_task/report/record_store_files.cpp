// Desktop and command-line builds: the records are files in a folder the player can open.
#include "dual_task/report/progress_report.h"

namespace dual_task {

RecordStore this_build_record_store() {
  return RecordStore::Folder;
}

}  // namespace dual_task
