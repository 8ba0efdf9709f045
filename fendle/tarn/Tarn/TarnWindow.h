// The program's one top-level window: the platform window and its OpenGL
// context, the root of the frame tree, the input manager, the focus layers
// and the queue of pings. System::Think runs one frame of it per frame.
#pragma once

#include <string>
#include <vector>

#include "Tarn/List.h"
#include "Tarn/TarnFrameBase.h"

class FocusFrame;
class Image;
class Input;
class KeyEvent;
class TableauFrame;
struct OsWindowData;

struct TarnWindowSettings {
  int stencil_bits = 0;
  bool hint_flag = true;
  int min_width = 128;
  int min_height = 128;
  float min_aspect_ratio = 0.4f;
  float min_inverse_aspect_ratio = 0.225f;

  bool operator==(const TarnWindowSettings& other) const;
  bool operator!=(const TarnWindowSettings& other) const { return !(*this == other); }
};

class TarnWindow {
 public:
  TarnWindow();
  ~TarnWindow();
  TarnWindow(const TarnWindow&) = delete;
  TarnWindow& operator=(const TarnWindow&) = delete;

  // Opens the platform window, or re-opens it with new parameters. On failure
  // a window that existed before is re-opened as it was, and false is returned.
  [[nodiscard]] bool Create(int width, int height, bool full_screen,
                            const TarnWindowSettings& settings);
  void Destroy();
  void SetTitle(const std::string& title);
  void SetIcon(const Image* icon);
  void SetVSync(bool enabled);

  // The nearest size to the requested one that the settings allow.
  void ChooseValidSize(int width, int height, int* new_width, int* new_height) const;
  static void ChooseValidSize(const TarnWindowSettings& settings, int width, int height,
                              int* new_width, int* new_height);

  bool IsCreated() const { return is_created_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  bool IsFullScreen() const { return is_full_screen_; }
  bool IsInFocus() const { return is_in_focus_; }
  bool IsMinimized() const { return is_minimized_; }
  int GetX() const { return window_x_; }
  int GetY() const { return window_y_; }
  const std::string& GetTitle() const { return title_; }
  const TarnWindowSettings& GetSettings() const { return settings_; }
  bool IsVSyncRequested() const { return is_vsync_requested_; }
  Input* GetInput() const { return input_; }
  OsWindowData* GetOsData() const { return os_data_; }

  // One frame; returns the milliseconds spent in the buffer swap, 0 when
  // nothing was drawn.
  int Think(int dt);

  // Frame layers: the children of the root tableau.
  ListId AddFrame(TarnFrame* frame, float rel_x, float rel_y, float horz_justify,
                  float vert_justify, int depth);
  void RemoveFrame(ListId id);
  TarnFrame* RemoveFrameNoDelete(ListId id);
  void ClearFrames();
  void MoveFrame(ListId id, int depth);
  void MoveFrame(ListId id, float rel_x, float rel_y);
  void MoveFrame(ListId id, float rel_x, float rel_y, int depth);
  void SetFrameJustify(ListId id, float horz_justify, float vert_justify);
  TarnFrame* GetFrame(ListId id) const;
  float GetFrameRelX(ListId id) const;
  float GetFrameRelY(ListId id) const;
  int GetFrameDepth(ListId id) const;
  float GetFrameHorzJustify(ListId id) const;
  float GetFrameVertJustify(ListId id) const;
  MultiParentFrame::ChildIterator frame_begin() const;
  MultiParentFrame::ChildIterator frame_end() const;
  TableauFrame* GetRootFrame() const { return root_frame_; }
  // A dump of the whole frame tree.
  std::string GetFrameContextString() const;

  // Focus layers, used by focus frames and modal dialogs.
  int RegisterFocusFrame(FocusFrame* frame);
  void UnregisterFocusFrame(FocusFrame* frame);
  void DemandFocus(FocusFrame* frame, bool ping);
  void PushFocus();
  void PopFocus();
  FocusFrame* GetFocus() const { return focus_stack_.back(); }
  int GetNumFocusLayers() const { return (int)focus_stack_.size(); }
  void SetFocusSuccessor(FocusFrame* base, FocusFrame* successor);
  void SetFocusPredecessor(FocusFrame* base, FocusFrame* predecessor);
  FocusFrame* GetNextPossibleFocusFrame(FocusFrame* frame) const;
  FocusFrame* GetPrevPossibleFocusFrame(FocusFrame* frame) const;
  FocusFrame* ChooseFocus(FocusFrame* current, const std::vector<FocusFrame*>& candidates) const;
  // Offers the event to the frame, then outwards to its enclosing focus frames
  // while they are in focus, until one handles it. A frame that leaves the
  // window during its call (a dialog that closes itself) ends the walk.
  bool SendKeyEventToFrame(FocusFrame* frame, const KeyEvent& event, bool gained_focus);
  // Called by the input manager for every key event.
  void OnKeyEvent(const KeyEvent& event);

  static void RegisterPing(TarnFrame::Ping* ping);
  static void UnregisterAllPings(const TarnFrame* frame);

 private:
  class FocusWatch;

  void SetFixedGlState(int width, int height);
  void UpdateFocusedFrames(FocusFrame* old_focus, FocusFrame* new_focus, bool ping);
  void SetFocusChainState(bool in_focus);
  void ResolvePings();
  void Render();
  bool IsInside(const FocusFrame* frame, const FocusFrame* outer) const;
  static void LinkFocusFrameBefore(FocusFrame* base, FocusFrame* frame);
  static void UnlinkFocusFrame(FocusFrame* frame);

  OsWindowData* os_data_;
  bool is_created_;
  int width_, height_;
  bool is_full_screen_;
  TarnWindowSettings settings_;
  std::string title_;
  const Image* icon_;
  bool is_vsync_requested_;
  bool is_vsync_setting_current_;
  bool is_in_focus_;
  bool is_minimized_;
  bool recreated_this_frame_;
  int window_x_, window_y_;
  bool is_resolving_pings_;
  std::vector<FocusFrame*> focus_stack_;
  // Focus frames whose key handlers are running; a frame that unregisters is
  // cleared here (FocusWatch).
  std::vector<FocusFrame*> watched_focus_frames_;
  TableauFrame* root_frame_;
  Input* input_;

  // Pings queued for the next frame pass, shared by all windows.
  static List<TarnFrame::Ping*>& ping_list();
};
