#include <cstdio>

int main() {
  std::puts("orvane: the engine driver is not built yet.");
  return 0;
}
