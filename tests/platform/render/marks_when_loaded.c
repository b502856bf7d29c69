/* Says so in the environment when it is loaded: a library that must never be opened. */
#include <stdlib.h>

__attribute__((constructor)) static void mark(void) { setenv("IH_MARKED_WHEN_LOADED", "1", 1); }
