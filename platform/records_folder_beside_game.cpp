// Windows, Linux and the other Unix desktops: the records lie in the shared folder beside the
// game, always. The installers put the game where its user can write.
#include "platform/records_folder.h"
#include "shared_session_logger.h"

namespace dual_task {

std::filesystem::path records_dir(const std::string&) {
  return SessionLogger::default_log_dir();
}

}  // namespace dual_task
