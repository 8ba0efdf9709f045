/*
 * Watches folder trees through one non-blocking inotify descriptor. Watch opens it, and WatchTree
 * adds a watch on each folder and, recursively, on its subfolders, keeping the watch descriptors
 * in folders_. TakeSettledChange drains pending events through ReadEvents and OnEvent. Those mark
 * a change, note its time, and keep in writing_ the files opened for writing and not yet closed,
 * deleted or moved away. A change is reported once no event has come for kQuietMs and writing_ is
 * empty, or after kStalledWriteMs even with writing_ non-empty.
 */
#include "fendle/script_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fendle/debug.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
// These events end a write to a name: closing after writing, deletion, or moving the name away, as
// happens to the old name in a rename save.
constexpr uint32_t kWriteEnds = IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM;

// Editors' swap, backup and lock files, and hidden folders such as ".git".
bool isIgnoredName(const char* name) {
  size_t length = std::strlen(name);
  return length == 0 || name[0] == '.' || name[0] == '#' || name[length - 1] == '~';
}

}  // namespace

ScriptWatch::~ScriptWatch() {
  if (fd_ >= 0) close(fd_);
}

bool ScriptWatch::Watch(const std::vector<std::string>& folders) {
  // The descriptor is made once and kept, so a later call to Watch adds folders to the same
  // descriptor.
  if (fd_ < 0) fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    LOG("Cannot watch the script folders: %s\n", std::strerror(errno));
    return false;
  }
  std::error_code error;
  for (const std::string& folder : folders)
    if (fs::is_directory(folder, error)) WatchTree(folder);
  // True when at least one watch is held, whether from this call or an earlier one.
  return !folders_.empty();
}

void ScriptWatch::WatchTree(const std::string& path) {
  int watch = inotify_add_watch(fd_, path.c_str(), kFolderEvents);
  if (watch < 0) {
    LOG("Cannot watch %s: %s\n", path.c_str(), std::strerror(errno));
    return;
  }
  folders_[watch] = path;
  std::error_code error;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    std::error_code type_error;
    // Symlinked folders are not followed, so a link pointing back up the tree cannot make the
    // recursion endless.
    if (entry.is_directory(type_error) && !entry.is_symlink(type_error) &&
        !isIgnoredName(entry.path().filename().c_str()))
      WatchTree(entry.path().string());
  }
}

bool ScriptWatch::TakeSettledChange(int now_ms) {
  ReadEvents(now_ms);
  if (!changed_) return false;
  const int quiet = now_ms - last_change_ms_;
  // With the last change at 1000 ms, a poll at 1100 gives false. A poll at 1150 gives true if no
  // file is still being written; if one is, true comes no earlier than 3000.
  if (quiet < kQuietMs || (!writing_.empty() && quiet < kStalledWriteMs)) return false;
  changed_ = false;
  writing_.clear();
  return true;
}

void ScriptWatch::ReadEvents(int now_ms) {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    ssize_t length = read(fd_, buffer, sizeof(buffer));
    if (length <= 0) return;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      OnEvent(*event, now_ms);
      // Each record is the fixed header followed by len bytes of padded name.
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
}

void ScriptWatch::OnEvent(const inotify_event& event, int now_ms) {
  // An overflow means events were lost, so it counts as a change even though no file is known.
  if (event.mask & IN_Q_OVERFLOW) {
    changed_ = true;
    last_change_ms_ = now_ms;
    return;
  }
  if (event.mask & IN_IGNORED) {
    // The kernel has dropped this watch, so its folder entry is removed too.
    folders_.erase(event.wd);
    return;
  }
  auto folder = folders_.find(event.wd);
  if (folder == folders_.end() || event.len == 0 || isIgnoredName(event.name)) return;
  last_change_ms_ = now_ms;
  changed_ = true;
  if (event.mask & IN_ISDIR) {
    // A folder that is created or moved in gets watched along with its whole subtree.
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) WatchTree(folder->second + "/" + event.name);
    return;
  }
  Entry file{event.wd, event.name};
  if (event.mask & (IN_CREATE | IN_MODIFY)) writing_.insert(file);
  // A file stays in writing_ from its creation or modification until it is closed after writing,
  // deleted or moved away, and holds the burst back in the meantime.
  if (event.mask & kWriteEnds) writing_.erase(file);
}
