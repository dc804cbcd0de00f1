// The few thread primitives the loading threads need, over the platform's own API: a
// lock, a signal to wait on under it, and joinable threads. Failures are results, never
// exceptions: a thread that cannot be started is reported as such.
#ifndef GELVANE_WORKER_THREADS_H
#define GELVANE_WORKER_THREADS_H

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
struct WorkerLock {
    SRWLOCK lock;
};
struct WorkerSignal {
    CONDITION_VARIABLE signal;
};
struct WorkerThread {
    HANDLE handle;
};
#define WORKER_LOCK_INIT                                                                           \
    {                                                                                              \
        SRWLOCK_INIT                                                                               \
    }
#define WORKER_SIGNAL_INIT                                                                         \
    {                                                                                              \
        CONDITION_VARIABLE_INIT                                                                    \
    }
#else
#include <pthread.h>
struct WorkerLock {
    pthread_mutex_t lock;
};
struct WorkerSignal {
    pthread_cond_t signal;
};
struct WorkerThread {
    pthread_t handle;
};
#define WORKER_LOCK_INIT                                                                           \
    {                                                                                              \
        PTHREAD_MUTEX_INITIALIZER                                                                  \
    }
#define WORKER_SIGNAL_INIT                                                                         \
    {                                                                                              \
        PTHREAD_COND_INITIALIZER                                                                   \
    }
#endif

void LockWorkers(WorkerLock *lock);
void UnlockWorkers(WorkerLock *lock);
// Releases lock, waits until signal is raised (or spuriously) and takes lock again.
void WaitForSignal(WorkerSignal *signal, WorkerLock *lock);
// Wakes one waiter, or every waiter.
void RaiseSignal(WorkerSignal *signal);
void RaiseSignalToAll(WorkerSignal *signal);

// Starts a thread running entry(index); 0 when the system could not start one.
int StartWorker(WorkerThread *thread, void (*entry)(int), int index);
// Waits for a started thread to end and releases it.
void JoinWorker(WorkerThread *thread);

// The number of processors the system reports, at least 1.
int ProcessorCount();

#endif
