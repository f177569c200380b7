#include <cstdio>

// The program reads no command line. Until the window exists there is nothing to show.
int main() {
  std::puts("Dunmarrow 0.1.1 is built. Its window is not part of this build yet; the engine is exercised by its tests and by build/dm-inspect.");
  return 0;
}
