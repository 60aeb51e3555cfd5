// Whether a descriptor is a terminal: the console echoes what it reads from
// anything else, and progress lines go to terminals only.
#pragma once

namespace recordio {

// Under node, a WebAssembly program's own isatty() calls its standard
// streams terminals whatever they are; there the question goes to node.
bool is_terminal(int fd);

}  // namespace recordio
