// A page object for tests of the browser bridge: records what the game hands over and hands
// out queued actions, with switches for a missing or failing page.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform_utils.h"

class FakePage : public dual_task::WebPage {
 public:
  bool present = true;   // the UI object is installed
  bool failing = false;  // every UI call throws
  std::vector<std::string> states;
  std::deque<std::string> actions;
  int focus_calls = 0;
  std::optional<dual_task::CanvasMetrics> metrics;

  std::optional<dual_task::CanvasMetrics> canvas_metrics() override { return metrics; }
  bool has_game_ui() override { return present; }
  void set_state(const std::string& json) override {
    if (failing) throw std::runtime_error("page failed");
    states.push_back(json);
  }
  std::string consume_action() override {
    if (failing) throw std::runtime_error("page failed");
    if (actions.empty()) return {};
    std::string a = actions.front();
    actions.pop_front();
    return a;
  }
  void focus_canvas() override {
    if (failing) throw std::runtime_error("page failed");
    ++focus_calls;
  }
};
