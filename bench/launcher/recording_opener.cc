// Stands in for xdg-open in the launcher benchmark: the first thing it does is note the
// monotonic clock (shared by every process on Linux) in the file VEXLO_BENCH_RECORD names.
#include <stdio.h>
#include <time.h>

#include <cstdlib>
#include <string>

int main() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* record = std::getenv("VEXLO_BENCH_RECORD");
  if (record == nullptr) return 1;
  // Renamed into place so that the benchmark never reads half a number.
  const std::string partial = std::string(record) + ".tmp";
  FILE* file = fopen(partial.c_str(), "w");
  if (file == nullptr) return 1;
  fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  fclose(file);
  return rename(partial.c_str(), record) == 0 ? 0 : 1;
}
