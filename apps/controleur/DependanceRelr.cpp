// The program's relative relocations are packed (DT_RELR, apps/CMakeLists.txt). The loader
// refuses such a program unless it depends on the C library's version GLIBC_ABI_DT_RELR, which
// older loaders lack: they then refuse the program with a clear message rather than start it
// with its pointers unrelocated. Naming that version's one symbol makes the dependency.

extern "C" const char GLIBC_ABI_DT_RELR[];

extern "C" __attribute__((used)) const void* const orv_dependance_relr = GLIBC_ABI_DT_RELR;
