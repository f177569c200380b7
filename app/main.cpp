#include <cstdio>
#include <cstdlib>

#include "app/window/shell.hpp"

int main() {
  const int code = dm::window::run_window();
  // A copy, a save or another job may still be running on its own thread when the window
  // closes. Running static destructors and freeing the dispatcher under it would pull its
  // state away mid-write; ending the process at once leaves files as the job last wrote them
  // (a copy's mapfile as last saved, a save's ".partial" name).
  std::fflush(nullptr);
  std::_Exit(code);
}
