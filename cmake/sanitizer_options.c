/* Built into every program and test program of the sanitizer build.
 *
 * The leak checker's __tls_get_addr hook (GCC up to 13) takes a thread-local block of a
 * dlopen'd library for one with an old glibc header whenever the block happens to start 16
 * bytes into a page, reads the two words before it as a range, and the leak check at exit then
 * dies on it ("Tracer caught signal 11"): now and then, after a run that passed, in a program
 * that loaded the drawing or a printer module. Without the hook the blocks are still found,
 * as the heap memory they are, from the thread's own table of them. */
const char* __lsan_default_options(void);
const char* __lsan_default_options(void) { return "intercept_tls_get_addr=0"; }
