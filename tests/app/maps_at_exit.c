// Preloaded into the game by cli_test: as the process ends, copies its
// /proc/self/maps to the file IH_MAPS_AT_EXIT names, so a test can see which
// libraries a whole run mapped.
#include <stdio.h>
#include <stdlib.h>

__attribute__((destructor)) static void copyMaps(void) {
  const char* to = getenv("IH_MAPS_AT_EXIT");
  if (!to) return;
  FILE* in = fopen("/proc/self/maps", "r");
  FILE* out = fopen(to, "w");
  if (in && out) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
  }
  if (in) fclose(in);
  if (out) fclose(out);
}
