// Platform operations: everything the library needs from the operating system
// (windows and GL contexts, events, joysticks, clocks, message boxes) behind
// one set of static functions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Tarn/Key.h"

struct OsWindowData;
struct OsMutex;
class Image;

class Os {
 public:
  // One raw input event, handed to the input logic.
  struct KeyEvent {
    KeyEvent() = default;
    KeyEvent(const TarnKey& key, float press_amount) : key(key), press_amount(press_amount) {}

    TarnKey key = kNoKey;    // kNoKey for events that carry only motion or state
    float press_amount = 0;  // 0 released, 1 pressed, 0..1 for axes, distance for wheels
    int mouse_dx = 0, mouse_dy = 0;
    int timestamp = 0;               // milliseconds on the GetTime() clock
    int cursor_x = 0, cursor_y = 0;  // screen coordinates
    bool is_num_lock_set = false;
    bool is_caps_lock_set = false;
  };

  static void Init();
  static void ShutDown();
  // Pumps the pending platform events once, then refreshes every open window.
  static void Think();

  // x = y = -1 asks for the default placement. Null on failure.
  static OsWindowData* CreateWindow(const std::string& title, int x, int y, int width, int height,
                                    bool full_screen, short stencil_bits, const Image* icon,
                                    bool hint_flag);
  static void DestroyWindow(OsWindowData* window);
  static void SetTitle(OsWindowData* window, const std::string& title);
  static void SetIcon(OsWindowData* window, const Image* icon);
  static void GetWindowPosition(const OsWindowData* window, int* x, int* y);
  static void GetWindowSize(const OsWindowData* window, int* width, int* height);
  static void SetWindowSize(OsWindowData* window, int width, int height);
  static bool IsWindowMinimized(const OsWindowData* window);
  // lost_focus reports, and clears, a loss of keyboard focus since the previous call.
  static void GetWindowFocusState(const OsWindowData* window, bool* in_focus, bool* lost_focus);
  static void WindowThink(OsWindowData* window);
  static void SwapBuffers(OsWindowData* window);
  static void EnableVSync(bool is_enabled);

  // Drains the raw events in time order; the last one is always a state event
  // (kNoKey) with the pump time, the cursor and the lock states.
  static std::vector<KeyEvent> GetInputEvents(OsWindowData* window);
  static int GetNumJoysticks(OsWindowData* window);
  static void RefreshJoysticks(OsWindowData* window);
  // Joystick slots: a slot's number is the device of its joystick's keys. A
  // slot stays empty after its joystick leaves, until another one arrives;
  // the joystick's keys are released as it leaves.
  static int GetNumJoystickSlots();
  static bool IsJoystickConnected(int slot);
  // Whether the slot's joystick is a pad, whose keys follow the pad layout (Key.h).
  static bool IsJoystickPad(int slot);
  // The device's own name; empty for an empty slot.
  static std::string GetJoystickName(int slot);

  static void ShowMouseCursor(bool is_shown);
  static void SetMousePosition(int x, int y);

  static int GetRefreshRate();
  // (width, height) ascending by width then height, without duplicates.
  static std::vector<std::pair<int, int>> GetFullScreenModes();

  static int GetTime();           // milliseconds since Init
  static int64_t GetTimeMicro();  // microseconds since Init
  static void Sleep(int milliseconds);

  static void MessageBox(const std::string& title, const std::string& message);

  static std::vector<std::string> ListFiles(const std::string& directory);
  static std::vector<std::string> ListSubdirectories(const std::string& directory);

  static void StartThread(void (*function)(void*), void* data);
  static OsMutex* NewMutex();
  static void DeleteMutex(OsMutex* mutex);
  static void AcquireMutex(OsMutex* mutex);
  static void ReleaseMutex(OsMutex* mutex);
};
