/*
 * Runs a function with an index on a system thread and lets threads wait for one another, over SRW
 * locks and condition variables on Windows and pthreads elsewhere. StartWorker hands a heap block
 * to ThreadMain, whose RunStart frees it and makes the call. A waiter must hold the lock when it
 * calls WaitForSignal and test its condition again afterwards, since a wake can be spurious. A
 * started thread is to be joined exactly once.
 */
#include "world/worker_threads.h"

#include <cstdlib>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace
{

// What a new thread runs; allocated by StartWorker, freed by the thread.
struct WorkerStart {
    void (*entry)(int);
    int index;
};

void RunStart(void *arg)
{
    // Copied out first, so that the block is already freed while entry runs, however long that
    // takes.
    const WorkerStart start = *static_cast<WorkerStart *>(arg);
    free(arg);
    start.entry(start.index);
}

#if defined(_WIN32)
DWORD WINAPI ThreadMain(LPVOID arg)
{
    RunStart(arg);
    return 0;
}
#else
void *ThreadMain(void *arg)
{
    RunStart(arg);
    return nullptr;
}
#endif

} // namespace

#if defined(_WIN32)

void LockWorkers(WorkerLock *lock)
{
    AcquireSRWLockExclusive(&lock->lock);
}

void UnlockWorkers(WorkerLock *lock)
{
    ReleaseSRWLockExclusive(&lock->lock);
}

void WaitForSignal(WorkerSignal *signal, WorkerLock *lock)
{
    // Flags of 0 say the lock is held exclusively, as LockWorkers takes it.
    SleepConditionVariableSRW(&signal->signal, &lock->lock, INFINITE, 0);
}

void RaiseSignal(WorkerSignal *signal)
{
    WakeConditionVariable(&signal->signal);
}

void RaiseSignalToAll(WorkerSignal *signal)
{
    WakeAllConditionVariable(&signal->signal);
}

int StartWorker(WorkerThread *thread, void (*entry)(int), int index)
{
    // On the heap because StartWorker may return before the new thread reads it; a local would be
    // gone by then.
    WorkerStart *start = static_cast<WorkerStart *>(malloc(sizeof(WorkerStart)));
    if (!start)
        return 0;
    *start = {entry, index};
    thread->handle = CreateThread(nullptr, 0, ThreadMain, start, 0, nullptr);
    if (!thread->handle) {
        free(start);
        return 0;
    }
    return 1;
}

void JoinWorker(WorkerThread *thread)
{
    WaitForSingleObject(thread->handle, INFINITE);
    // The system keeps the ended thread's object until its handle is closed.
    CloseHandle(thread->handle);
}

int ProcessorCount()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? int(info.dwNumberOfProcessors) : 1;
}

#else

void LockWorkers(WorkerLock *lock)
{
    pthread_mutex_lock(&lock->lock);
}

void UnlockWorkers(WorkerLock *lock)
{
    pthread_mutex_unlock(&lock->lock);
}

void WaitForSignal(WorkerSignal *signal, WorkerLock *lock)
{
    pthread_cond_wait(&signal->signal, &lock->lock);
}

void RaiseSignal(WorkerSignal *signal)
{
    pthread_cond_signal(&signal->signal);
}

void RaiseSignalToAll(WorkerSignal *signal)
{
    pthread_cond_broadcast(&signal->signal);
}

int StartWorker(WorkerThread *thread, void (*entry)(int), int index)
{
    WorkerStart *start = static_cast<WorkerStart *>(malloc(sizeof(WorkerStart)));
    if (!start)
        return 0;
    *start = {entry, index};
    // The result is an error number, 0 for success; on failure no thread exists to free start.
    if (pthread_create(&thread->handle, nullptr, ThreadMain, start) != 0) {
        free(start);
        return 0;
    }
    return 1;
}

void JoinWorker(WorkerThread *thread)
{
    pthread_join(thread->handle, nullptr);
}

int ProcessorCount()
{
    // sysconf gives -1 when it cannot tell, which becomes 1 below.
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

#endif
