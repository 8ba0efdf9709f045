// Watches script folders, subfolders included, for saved files: one change is
// reported per burst of saves, once the files have been written completely.
// Editors that save by writing a new file and renaming it over the old one are
// seen like those that write in place. Polled; it never blocks.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct inotify_event;

class ScriptWatch {
 public:
  // A burst ends when nothing changed for this long.
  static constexpr int kQuietMs = 150;
  // A file opened for writing and never closed holds a burst back no longer.
  static constexpr int kStalledWriteMs = 2000;

  ScriptWatch() = default;
  ~ScriptWatch();
  ScriptWatch(const ScriptWatch&) = delete;
  ScriptWatch& operator=(const ScriptWatch&) = delete;

  // Watches every one of `folders` that exists; false when none could be watched.
  [[nodiscard]] bool Watch(const std::vector<std::string>& folders);
  // True once for each burst of changes, on the first poll `kQuietMs` after its
  // last change and after every file written in it was closed. `now_ms` is
  // any millisecond clock that does not go back.
  bool TakeSettledChange(int now_ms);

 private:
  using Entry = std::pair<int, std::string>;  // folder watch and name in it

  void WatchTree(const std::string& path);
  void ReadEvents(int now_ms);
  void OnEvent(const inotify_event& event, int now_ms);

  int fd_ = -1;
  std::map<int, std::string> folders_;
  std::set<Entry> writing_;
  bool changed_ = false;
  int last_change_ms_ = 0;
};
