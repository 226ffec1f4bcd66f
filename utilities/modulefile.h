// Library files checked before the dynamic loader maps them: a path that is
// no regular file (a FIFO blocks the loader's open for ever) or an ELF file
// whose headers or loadable segments reach past its end (the loader maps
// the missing pages and the process dies of SIGBUS on the first touch) is
// refused, so that loading it fails like a missing library.
#pragma once

#include <string>

// Whether `path` is a regular file holding a whole ELF object of this build:
// its header, program headers and loadable segments inside the file.
bool modulefile_loadable(const char *path);

// The file the dynamic loader takes for `name` when the library (or
// program) this code is linked into loads it: `name` itself when it holds a
// '/', otherwise the first folder of that object's search path (its run
// path, the library path of the environment, the system folders) holding an
// entry of that name. Empty when no such folder holds it (the loader's cache
// then decides, which lists only libraries it has read).
std::string modulefile_resolve(const char *name);

// dlopen(name, flags) once the file it names has been checked: nullptr,
// as for a missing library, when the file is refused.
void *modulefile_dlopen(const char *name, int flags);
