// Platform services that need no window system: sleeping, folder listings,
// threads and mutexes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "Tarn/Os.h"

// Holds a std::mutex behind a pointer type that callers only pass around; NewMutex creates it and
// DeleteMutex frees it.
struct OsMutex {
  std::mutex mutex;
};

namespace {

// Names in the folder whose entries pass the test, sorted by name.
template <typename Test>
std::vector<std::string> ListEntries(const std::string& directory, Test test) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads keep a missing or unreadable folder from throwing: iteration stops at
  // the first error and returns the names gathered so far, possibly none.
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (test(*it)) names.push_back(it->path().filename().string());
  }
  // Sorted because directory_iterator yields entries in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void Os::Sleep(int milliseconds) {
  // Zero or negative durations return at once; 250 becomes 250000 microseconds.
  if (milliseconds > 0) usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

std::vector<std::string> Os::ListFiles(const std::string& directory) {
  return ListEntries(directory, [](const std::filesystem::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error);
  });
}

std::vector<std::string> Os::ListSubdirectories(const std::string& directory) {
  return ListEntries(directory, [](const std::filesystem::directory_entry& entry) {
    std::error_code error;
    return entry.is_directory(error);
  });
}

void Os::StartThread(void (*function)(void*), void* data) {
  try {
    // Detached, so nothing can join it: data must stay valid until function finishes with it.
    std::thread(function, data).detach();
  } catch (const std::system_error&) {
    // On failure the function never runs; only this message reports it.
    printf("Error forking thread\n");
  }
}

OsMutex* Os::NewMutex() {
  return new OsMutex;
}
void Os::DeleteMutex(OsMutex* mutex) {
  delete mutex;
}
void Os::AcquireMutex(OsMutex* mutex) {
  // std::mutex is not recursive, so a thread must release before acquiring again.
  mutex->mutex.lock();
}
void Os::ReleaseMutex(OsMutex* mutex) {
  mutex->mutex.unlock();
}
