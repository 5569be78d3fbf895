// Browser build: the records live in the browser's own storage, out of the player's sight.
#include "dual_task/report/progress_report.h"

namespace dual_task {

RecordStore this_build_record_store() {
  return RecordStore::Browser;
}

}  // namespace dual_task
