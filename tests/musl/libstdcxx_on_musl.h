// Force-included (-include) into every unit of the musl build that
// scripts/check-musl makes. Debian's libstdc++ headers are configured for
// glibc and name a few of its functions that musl lacks; <atomic> reaches
// them through the wait functions, which Tessera never calls. They are
// declared here over musl's own, ignoring the clock.
#pragma once

#include <pthread.h>
#include <time.h>

static inline int pthread_cond_clockwait(pthread_cond_t* cond,
                                         pthread_mutex_t* mutex,
                                         clockid_t clock,
                                         const struct timespec* until) {
  (void)clock;
  return pthread_cond_timedwait(cond, mutex, until);
}

static inline int pthread_mutex_clocklock(pthread_mutex_t* mutex,
                                          clockid_t clock,
                                          const struct timespec* until) {
  (void)clock;
  return pthread_mutex_timedlock(mutex, until);
}

static inline int pthread_rwlock_clockrdlock(pthread_rwlock_t* lock,
                                             clockid_t clock,
                                             const struct timespec* until) {
  (void)clock;
  return pthread_rwlock_timedrdlock(lock, until);
}

static inline int pthread_rwlock_clockwrlock(pthread_rwlock_t* lock,
                                             clockid_t clock,
                                             const struct timespec* until) {
  (void)clock;
  return pthread_rwlock_timedwrlock(lock, until);
}
