// The check-up's browser program: the family's browser entry runs it in its page.
#include "page_bridge/web_entry.h"
#include "checkup/web_game.h"

int main(int, char**) {
  dual_task::run_web(checkup::web_game());
  return 0;
}
