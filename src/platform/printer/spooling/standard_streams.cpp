// cairo's archive was compiled for programs, not for a shared object: it names stdout and
// stderr as variables of the program it is linked into, which a module cannot reach that way.
// The module has its own two, hidden, set to the process's streams as soon as it is loaded
// (before any other initialiser of the module runs), and where the release build links cairo's
// archive in, the archive is linked to them; every other use of the two in the module is too.
// <cstdio> is not included here: it declares the two as libc's.
#include <dlfcn.h>

struct _IO_FILE;

extern "C" {
__attribute__((visibility("hidden"))) _IO_FILE* stdout = nullptr;
__attribute__((visibility("hidden"))) _IO_FILE* stderr = nullptr;
}

namespace {

_IO_FILE* ProcessStream(const char* name) {
  auto* const stream = static_cast<_IO_FILE**>(::dlsym(RTLD_DEFAULT, name));
  return stream != nullptr ? *stream : nullptr;
}

__attribute__((constructor(101))) void TakeProcessStreams() {
  stdout = ProcessStream("stdout");
  stderr = ProcessStream("stderr");
}

}  // namespace
