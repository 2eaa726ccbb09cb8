/* Linked into the musl build of tessera_check_forms that scripts/check-musl
 * makes, which takes Debian's static libstdc++ (built against glibc) for
 * its strings, vectors and to_chars. That library names three things of
 * glibc's that musl lacks; none of them decides anything the check looks
 * at. Tessera's own programs need none of this: they use no part of the
 * C++ library that is not in its headers. */
#include <stdint.h>
#include <sys/random.h>

/* Whether the process has one thread: 0 makes libstdc++ take the atomic
 * path for its reference counts, which is always right. */
char __libc_single_threaded = 0;

/* std::random_device's "arc4random" source, which the check does not use. */
uint32_t arc4random(void) {
  uint32_t value = 0;
  if (getrandom(&value, sizeof value, 0) != (long)sizeof value) value = 0;
  return value;
}

/* The unwinder's way to find a program's frame tables; nothing is unwound
 * (everything is built without exceptions), so none is ever found. */
struct dl_find_object;
int _dl_find_object(void* address, struct dl_find_object* result) {
  (void)address;
  (void)result;
  return -1;
}
