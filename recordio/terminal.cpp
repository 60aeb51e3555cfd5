// Terminals (see terminal.h).
#include "recordio/terminal.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <unistd.h>
#endif

namespace recordio {

bool is_terminal(int fd) {
#if defined(__EMSCRIPTEN__)
  // On the main thread, where node's modules are; a browser has no terminal.
  return MAIN_THREAD_EM_ASM_INT(
             {
               if (typeof process !== 'object' || typeof require !== 'function') return 0;
               return require('tty').isatty($0) ? 1 : 0;
             },
             fd) != 0;
#else
  return ::isatty(fd) == 1;
#endif
}

}  // namespace recordio
