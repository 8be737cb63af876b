// Which window system opens the window: the one named on the command line, else those whose
// server the environment names, then the long-standing one.
#include "window_system_choice.h"

#include "backend.h"
#include "command_line.h"

namespace {

std::string& Chosen() {
  static std::string chosen;
  return chosen;
}

}  // namespace

const std::string& ChosenWindowSystem() { return Chosen(); }

void ChooseWindowSystem(const std::string& name) { Chosen() = name; }

std::vector<std::string> WindowSystemNames() {
  std::vector<std::string> names;
  for (const WindowSystem& system : WindowSystems()) names.emplace_back(system.name);
  return names;
}

std::vector<std::size_t> WindowSystemsToTry(
    std::span<const WindowSystem> systems, const std::string& chosen,
    const std::function<const char*(const char*)>& variable) {
  std::vector<std::size_t> tried;
  for (std::size_t i = 0; i < systems.size(); ++i) {
    if (!chosen.empty()) {
      if (chosen == systems[i].name) tried.push_back(i);
      continue;
    }
    const char* server = variable(systems[i].serverVariable);
    const bool named = server != nullptr && *server != '\0';
    if (named || i + 1 == systems.size()) tried.push_back(i);
  }
  return tried;
}
