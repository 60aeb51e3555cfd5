// Run before a WebAssembly program starts under node: the process's
// environment becomes the program's (MONTE_CARLO_THREADS and the rest), as a
// native program's would be; emscripten otherwise offers a fixed one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof process === 'object' && process.env) Object.assign(ENV, process.env);
});
