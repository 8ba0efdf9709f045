// The platform operations on SDL2: start-up, the event pump, windows with their
// OpenGL contexts, input events and joysticks.
#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "OsLinuxDisplay.h"
#include "Tarn/Base.h"
#include "Tarn/Image.h"
#include "Tarn/OsLinux.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

// Per-window state handed out as an opaque pointer. full_screen makes GetWindowFocusState count
// the window as always focused.
struct OsWindowData {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string title;
  bool full_screen = false;
};

namespace {

// Position used when CreateWindow gets -1 for both x and y.
constexpr int kDefaultPlacement = 100;

// An open joystick; a pad is opened as a game controller, which owns its joystick.
struct JoystickDevice {
  SDL_Joystick* joystick = nullptr;
  SDL_GameController* pad = nullptr;

  // Closing the pad also closes its joystick, so only one of the two is closed. Resetting to
  // defaults makes a second Close do nothing.
  void Close() {
    if (pad)
      SDL_GameControllerClose(pad);
    else if (joystick)
      SDL_JoystickClose(joystick);
    *this = JoystickDevice();
  }
};

using Clock = std::chrono::steady_clock;

// All platform state lives in one function-local static. ShutDown resets it to defaults, all but
// zero_time.
struct Platform {
  // Origin of GetTime and GetTimeMicro, set again by Init.
  Clock::time_point zero_time = Clock::now();
  // False when StartVideo failed, and CreateWindow then refuses.
  bool is_video_ready = false;
  std::vector<OsWindowData*> windows;
  // Events gathered by Think's pump, taken and cleared by GetInputEvents.
  std::vector<Os::KeyEvent> raw_events;
  // Cursor in global screen coordinates, updated by each motion event.
  int cursor_x = 0, cursor_y = 0;
  // GetTime at the end of the latest pump, never decreasing. BaseEvent raises event times to at
  // least this value.
  int last_pump_time = 0;
  // Set by a focus-lost window event and cleared when GetWindowFocusState reports it.
  bool is_focus_lost = false;
  // The window system went away: its windows and contexts are gone with it.
  bool is_display_lost = false;
  // Makes Think's handling of a lost display happen once.
  bool is_display_loss_handled = false;
  bool is_vsync_failure_logged = false;
  // Maps SDL instance ids to slot numbers, and the next joystick reuses a freed slot.
  os_linux::JoystickSlots joystick_slots;
  std::vector<JoystickDevice> joysticks;  // parallel to the slots
  // SDL stamps events with its own millisecond count; one offset per pump
  // carries them to GetTime's clock, so that their order is kept.
  int ticks_offset = 0;
};

Platform& platform() {
  static Platform p;
  return p;
}

// Linear search that returns null for windows this layer did not open or has closed.
OsWindowData* FindWindow(Uint32 window_id) {
  for (OsWindowData* w : platform().windows)
    if (SDL_GetWindowID(w->window) == window_id) return w;
  return nullptr;
}

// A template event carrying the time, the stored cursor and the lock states.
Os::KeyEvent BaseEvent(Uint32 sdl_timestamp) {
  const Platform& p = platform();
  Os::KeyEvent event;
  // Events of the current pump can map to a time before the end of the previous pump. Example: the
  // last pump ended at 5000 and an event maps to 4990, so it gets 5000 and is never older than the
  // state event already delivered.
  event.timestamp = std::max(p.last_pump_time, static_cast<int>(sdl_timestamp) + p.ticks_offset);
  event.cursor_x = p.cursor_x;
  event.cursor_y = p.cursor_y;
  // The lock states are read when the event is dispatched, not at the event's own time.
  SDL_Keymod mod = SDL_GetModState();
  event.is_num_lock_set = (mod & KMOD_NUM) != 0;
  event.is_caps_lock_set = (mod & KMOD_CAPS) != 0;
  return event;
}

void Append(const Os::KeyEvent& event) {
  platform().raw_events.push_back(event);
}

void OnKey(const SDL_KeyboardEvent& e) {
  if (e.repeat) return;  // the input logic makes its own repeats
  const int scancode = e.keysym.scancode;
  const TarnKey key = os_linux::KeyFromScancode(scancode);
  const bool down = e.type == SDL_KEYDOWN;
  // A key with no mapping makes no event, only a log line when pressed.
  if (key == kNoKey) {
    if (down) LOG("unknown key pressed %d\n", scancode);
    return;
  }
  if (down) LOG("known key pressed %d\n", scancode);
  Os::KeyEvent event = BaseEvent(e.timestamp);
  event.key = key;
  event.press_amount = down ? 1 : 0;
  Append(event);
}

void OnMouseMotion(const SDL_MouseMotionEvent& e) {
  Platform& p = platform();
  if (OsWindowData* w = FindWindow(e.windowID)) {
    int wx, wy;
    SDL_GetWindowPosition(w->window, &wx, &wy);
    // Window-relative coordinates become global ones by adding the window's position. For an
    // unknown window the global mouse state is read instead.
    p.cursor_x = wx + e.x;
    p.cursor_y = wy + e.y;
  } else {
    SDL_GetGlobalMouseState(&p.cursor_x, &p.cursor_y);
  }
  Os::KeyEvent event = BaseEvent(e.timestamp);
  // A motion event carries no key, only the relative motion.
  event.mouse_dx = e.xrel;
  event.mouse_dy = e.yrel;
  Append(event);
}

void OnMouseButton(const SDL_MouseButtonEvent& e) {
  TarnKey key;
  switch (e.button) {
    case SDL_BUTTON_LEFT:
      key = kMouseLButton;
      break;
    case SDL_BUTTON_RIGHT:
      key = kMouseRButton;
      break;
    case SDL_BUTTON_MIDDLE:
      key = kMouseMButton;
      break;
    // Other buttons, such as side buttons, make no event.
    default:
      return;
  }
  Os::KeyEvent event = BaseEvent(e.timestamp);
  event.key = key;
  event.press_amount = e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
  Append(event);
}

void OnMouseWheel(const SDL_MouseWheelEvent& e) {
  float delta = e.preciseY;
  if (delta == 0) return;  // horizontal scrolling has no key
  // The flip is undone, so a positive delta always means wheel up.
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  os_linux::AppendWheelEvents(delta, BaseEvent(e.timestamp), &platform().raw_events);
}

// Joysticks that SDL knows a pad mapping for are opened as pads.
JoystickDevice OpenJoystick(int device_index) {
  JoystickDevice device;
  if (SDL_IsGameController(device_index)) {
    device.pad = SDL_GameControllerOpen(device_index);
    // This joystick belongs to the pad, and closing the pad closes it.
    if (device.pad) device.joystick = SDL_GameControllerGetJoystick(device.pad);
  } else {
    device.joystick = SDL_JoystickOpen(device_index);
  }
  return device;
}

void AttachJoystick(int device_index) {
  Platform& p = platform();
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  // A negative id means the index is invalid. A joystick already in a slot is skipped, which lets
  // RefreshJoysticks offer every device each time.
  if (id < 0 || p.joystick_slots.Find(id) >= 0) return;
  JoystickDevice device = OpenJoystick(device_index);
  if (!device.joystick) {
    LOG("Could not open joystick %d: %s\n", device_index, SDL_GetError());
    // Releases a pad that opened without a joystick.
    device.Close();
    return;
  }
  // The slot is keyed by the opened joystick's instance id, which Detach and the event handlers
  // look up.
  const int slot = p.joystick_slots.Attach(SDL_JoystickInstanceID(device.joystick));
  // joysticks grows with the slots so that its index stays parallel to them.
  if (slot >= static_cast<int>(p.joysticks.size())) p.joysticks.resize(slot + 1);
  p.joysticks[slot] = device;
  LOG("%s #%d connected: %s\n", device.pad ? "Pad" : "Joystick", slot + 1,
      Os::GetJoystickName(slot).c_str());
}

void DetachJoystick(SDL_JoystickID id, Uint32 timestamp) {
  Platform& p = platform();
  const int slot = p.joystick_slots.Detach(id);
  if (slot < 0) return;
  // Every key of the slot is released before the device is closed, so no button or axis stays down
  // after unplugging.
  os_linux::AppendSlotReleaseEvents(slot, BaseEvent(timestamp), &p.raw_events);
  LOG("%s #%d disconnected\n", p.joysticks[slot].pad ? "Pad" : "Joystick", slot + 1);
  p.joysticks[slot].Close();
}

// The slot of a joystick that reports as a plain joystick, or -1: a pad's
// elements come through its pad events.
int PlainJoystickSlot(SDL_JoystickID id) {
  const int slot = platform().joystick_slots.Find(id);
  return slot >= 0 && !platform().joysticks[slot].pad ? slot : -1;
}

// The counterpart of PlainJoystickSlot: only slots opened as pads.
int PadSlot(SDL_JoystickID id) {
  const int slot = platform().joystick_slots.Find(id);
  return slot >= 0 && platform().joysticks[slot].pad ? slot : -1;
}

void OnJoystickAxis(const SDL_JoyAxisEvent& e) {
  const int slot = PlainJoystickSlot(e.which);
  // Axes from kNumJoystickAxes on have no keys.
  if (slot < 0 || e.axis >= kNumJoystickAxes) return;
  os_linux::AppendAxisEvents(slot, e.axis, os_linux::ScaleAxis(e.value), BaseEvent(e.timestamp),
                             &platform().raw_events);
}

void OnJoystickHat(const SDL_JoyHatEvent& e) {
  const int slot = PlainJoystickSlot(e.which);
  // Only the first hat is mapped.
  if (slot < 0 || e.hat != 0) return;
  os_linux::AppendHatEvents(slot, e.value, BaseEvent(e.timestamp), &platform().raw_events);
}

void OnJoystickButton(const SDL_JoyButtonEvent& e) {
  const int slot = PlainJoystickSlot(e.which);
  // The key is built before the slot is checked, and a slot of -1 is then dropped by the test
  // below.
  const TarnKey key = os_linux::JoystickButtonKey(slot, e.button);
  if (slot < 0 || key == kNoKey) return;
  Os::KeyEvent event = BaseEvent(e.timestamp);
  event.key = key;
  event.press_amount = e.state == SDL_PRESSED ? 1 : 0;
  Append(event);
}

void OnPadAxis(const SDL_ControllerAxisEvent& e) {
  const int slot = PadSlot(e.which);
  if (slot < 0) return;
  os_linux::AppendPadAxisEvents(slot, e.axis, e.value, BaseEvent(e.timestamp),
                                &platform().raw_events);
}

void OnPadButton(const SDL_ControllerButtonEvent& e) {
  const int slot = PadSlot(e.which);
  const TarnKey key = os_linux::PadButtonKey(slot, e.button);
  if (slot < 0 || key == kNoKey) return;
  Os::KeyEvent event = BaseEvent(e.timestamp);
  event.key = key;
  event.press_amount = e.state == SDL_PRESSED ? 1 : 0;
  Append(event);
}

// The close button and the quit request end the program through its window.
void DestroyProgramWindow() {
  // Acts only when both system() and window() are non-null.
  if (system() && window()) window()->Destroy();
}

void OnWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Read and cleared by GetWindowFocusState.
      platform().is_focus_lost = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // Only windows of this layer end the program.
      if (FindWindow(e.windowID)) DestroyProgramWindow();
      break;
    default:
      break;
  }
}

void Dispatch(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      DestroyProgramWindow();
      break;
    case SDL_WINDOWEVENT:
      OnWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      OnKey(e.key);
      break;
    case SDL_MOUSEMOTION:
      OnMouseMotion(e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      OnMouseButton(e.button);
      break;
    case SDL_MOUSEWHEEL:
      OnMouseWheel(e.wheel);
      break;
    case SDL_JOYDEVICEADDED:
      // On addition, which is a device index. On removal it is an instance id, as DetachJoystick
      // expects.
      AttachJoystick(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      DetachJoystick(e.jdevice.which, e.jdevice.timestamp);
      break;
    case SDL_JOYAXISMOTION:
      OnJoystickAxis(e.jaxis);
      break;
    case SDL_JOYHATMOTION:
      OnJoystickHat(e.jhat);
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      OnJoystickButton(e.jbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      OnPadAxis(e.caxis);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      OnPadButton(e.cbutton);
      break;
    default:
      break;
  }
}

void SetContextAttributes(int depth_bits, short stencil_bits) {
  // Reset first, so settings from an earlier attempt do not carry over.
  SDL_GL_ResetAttributes();
  // The compatibility profile keeps the fixed-function calls, such as glEnable(GL_TEXTURE_2D) in
  // Texture.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil_bits);
}

// Opens the native window and its context, trying a 32-bit depth buffer first.
bool OpenWindowWithContext(OsWindowData* data, int x, int y, int width, int height, Uint32 flags,
                           short stencil_bits) {
  for (int depth_bits : {32, 24}) {
    SetContextAttributes(depth_bits, stencil_bits);
    data->window = SDL_CreateWindow(data->title.c_str(), x, y, width, height, flags);
    if (!data->window) continue;
    data->context = SDL_GL_CreateContext(data->window);
    if (data->context) return true;
    // The window is made again on each try, because the GL attributes apply when a window is
    // created.
    SDL_DestroyWindow(data->window);
    data->window = nullptr;
  }
  LOG("Could not create a window with an OpenGL context: %s\n", SDL_GetError());
  return false;
}

// Switches the display to the mode of exactly the requested size.
bool SetFullScreenMode(OsWindowData* data, int width, int height) {
  SDL_DisplayMode wanted = {SDL_PIXELFORMAT_RGB888, width, height, 65, nullptr}, closest;
  // The closest mode may be of another size, and only an exact match is accepted.
  if (!SDL_GetClosestDisplayMode(0, &wanted, &closest) || closest.w != width ||
      closest.h != height) {
    LOG("No full-screen mode of %dx%d\n", width, height);
    return false;
  }
  if (SDL_SetWindowDisplayMode(data->window, &closest) != 0 ||
      SDL_SetWindowFullscreen(data->window, SDL_WINDOW_FULLSCREEN) != 0) {
    LOG("Could not enter full screen: %s\n", SDL_GetError());
    return false;
  }
  printf("Entering fullscreen with dimensions %d,%d\n", width, height);
  return true;
}

void CloseWindow(OsWindowData* data) {
  // Handles on a lost display are left alone, and only the record is freed.
  if (!platform().is_display_lost) {
    if (data->context) SDL_GL_DeleteContext(data->context);
    if (data->window) SDL_DestroyWindow(data->window);
  }
  delete data;
}

// SDL falls back to drivers that show nothing when no window system answers;
// those count only when asked for by name.
bool IsVisibleVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool is_headless =
      driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                 SDL_strcmp(driver, "evdev") == 0);
  // An explicit SDL_VIDEODRIVER setting accepts even a headless driver.
  return !is_headless || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

// An X display that is named but does not answer at once (a busy server) gets
// a few more tries before the program settles for none.
bool RetryTheNamedDisplay() {
  const char* display = SDL_getenv("DISPLAY");
  // There is no retry without a named display, or when the environment chose the driver.
  if (!display || !*display || SDL_getenv("SDL_VIDEODRIVER")) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  bool started = false;
  // Up to five tries 200 ms apart: at most four waits, 0.8 s in all.
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) SDL_Delay(200);
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!started) LOG("The display %s does not answer: %s\n", display, SDL_GetError());
  }
  // The hint is cleared so that later starts use SDL's own choice of driver.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return started;
}

bool StartVideo() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    LOG("Could not start the video subsystem: %s\n", SDL_GetError());
    return false;
  }
  if (IsVisibleVideoDriver()) return true;
  // The headless driver is shut down before the named display is tried in its place.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (RetryTheNamedDisplay()) return true;
  LOG("Could not start the video subsystem: no display\n");
  return false;
}

}  // namespace

void Os::Init() {
  platform().zero_time = Clock::now();
  // Failed video is recorded, not fatal, and Init goes on to joysticks and the cursor.
  platform().is_video_ready = StartVideo();
  // Pads come with the joysticks: SDL's mapping database names their elements.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    LOG("Pads are not available: %s\n", SDL_GetError());
    // Without pad support, plain joysticks are still tried.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
      LOG("Joysticks are not available: %s\n", SDL_GetError());
  }
  SDL_GetGlobalMouseState(&platform().cursor_x, &platform().cursor_y);
  // Seeds last_pump_time so that the first events are not stamped before Init.
  platform().last_pump_time = GetTime();
}

void Os::ShutDown() {
  Platform& p = platform();
  for (OsWindowData* w : p.windows) CloseWindow(w);
  p.windows.clear();
  for (JoystickDevice& device : p.joysticks) device.Close();
  const bool is_display_lost = p.is_display_lost;
  const Clock::time_point zero_time = p.zero_time;  // the clock runs on
  // Resetting the static lets Init run again after ShutDown.
  p = Platform();
  p.zero_time = zero_time;
  // Closing the video of a lost display waits for replies that never come.
  if (is_display_lost)
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
  else
    SDL_Quit();
}

void Os::Think() {
  Platform& p = platform();
  // The offset is taken once before the pump, so every event of this pump is shifted alike and
  // keeps its order. Example: GetTime 10000 with SDL ticks 9990 gives 10, so an event stamped 9985
  // becomes 9995.
  p.ticks_offset = GetTime() - static_cast<int>(SDL_GetTicks());
  SDL_Event e;
  while (SDL_PollEvent(&e)) Dispatch(e);
  // max keeps last_pump_time from going back if the offset moved between pumps.
  p.last_pump_time = std::max(p.last_pump_time, static_cast<int>(SDL_GetTicks()) + p.ticks_offset);
  if (p.is_display_lost) {
    // Without a display the program ends as when its window is closed.
    if (!p.is_display_loss_handled) {
      p.is_display_loss_handled = true;
      LOG("Lost the connection to the display\n");
      DestroyProgramWindow();
    }
    return;
  }
  // A copy of the list is walked, so changes to windows during the loop do not disturb it.
  for (OsWindowData* w : std::vector<OsWindowData*>(p.windows)) WindowThink(w);
}

OsWindowData* Os::CreateWindow(const std::string& title, int x, int y, int width, int height,
                               bool full_screen, short stencil_bits, const Image* icon,
                               bool hint_flag) {
  if (!platform().is_video_ready) {
    LOG("Could not create a window: no video subsystem\n");
    return nullptr;
  }
  // Only both -1 together select the default placement; a single -1 goes to SDL as it is.
  if (x == -1 && y == -1) x = y = kDefaultPlacement;
  auto* data = new OsWindowData;
  data->title = title;
  data->full_screen = full_screen;
  // Created hidden, and shown only once GLEW and the icon are set up.
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  // Full-screen windows open at 0,0. If the mode switch cannot find the exact size, the window is
  // closed and null returned.
  if (!OpenWindowWithContext(data, full_screen ? 0 : x, full_screen ? 0 : y, width, height, flags,
                             stencil_bits) ||
      (full_screen && !SetFullScreenMode(data, width, height))) {
    CloseWindow(data);
    return nullptr;
  }
  SDL_GL_MakeCurrent(data->window, data->context);
  glewExperimental = GL_TRUE;
  GLenum glew_status = glewInit();
  // Setting glewExperimental before glewInit makes GLEW load entry points even when the driver
  // does not list them as extensions. GLEW_ERROR_NO_GLX_DISPLAY is not logged.
  if (glew_status != GLEW_OK && glew_status != GLEW_ERROR_NO_GLX_DISPLAY)
    LOG("GLEW: %s\n", reinterpret_cast<const char*>(glewGetErrorString(glew_status)));
  platform().windows.push_back(data);
  // Only X11 windows are watched. A broken connection then sets is_display_lost, which Think acts
  // on.
  os_linux::WatchDisplayOf(data->window, &platform().is_display_lost);
  SetIcon(data, icon);
  SDL_ShowWindow(data->window);
  SDL_RaiseWindow(data->window);
  return data;
}

void Os::DestroyWindow(OsWindowData* window) {
  auto& windows = platform().windows;
  // Removed from the list before closing, so no later loop reaches the freed record.
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
  printf("Destroying window %s\n", window->title.c_str());
  fflush(stdout);
  CloseWindow(window);
}

void Os::SetTitle(OsWindowData* window, const std::string& title) {
  window->title = title;
  SDL_SetWindowTitle(window->window, title.c_str());
}

void Os::SetIcon(OsWindowData* window, const Image* icon) {
  if (!icon) return;
  // Converted to 32 bits to match the RGBA32 surface. The row pitch is the internal width times 4
  // bytes.
  Image* rgba = Image::AdjustedImage(icon, icon->GetWidth(), icon->GetHeight(), 32);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(rgba->GetData(), rgba->GetWidth(), rgba->GetHeight(), 32,
                                         rgba->GetInternalWidth() * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface) {
    SDL_SetWindowIcon(window->window, surface);
    SDL_FreeSurface(surface);
  }
  delete rgba;
}

void Os::GetWindowPosition(const OsWindowData* window, int* x, int* y) {
  SDL_GetWindowPosition(window->window, x, y);
}

void Os::GetWindowSize(const OsWindowData* window, int* width, int* height) {
  // The drawable size in pixels, which can differ from the window size on high-density displays.
  SDL_GL_GetDrawableSize(window->window, width, height);
}

void Os::SetWindowSize(OsWindowData* window, int width, int height) {
  SDL_SetWindowSize(window->window, width, height);
}

bool Os::IsWindowMinimized(const OsWindowData* window) {
  return (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void Os::GetWindowFocusState(const OsWindowData* window, bool* in_focus, bool* lost_focus) {
  *in_focus =
      window->full_screen || (SDL_GetWindowFlags(window->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  *lost_focus = platform().is_focus_lost;
  if (*lost_focus) LOG("Lost focus\n");
  // A focus loss is reported to one caller, then cleared.
  platform().is_focus_lost = false;
}

void Os::WindowThink(OsWindowData* window) {
  // Makes this window's context current for the GL calls that follow.
  if (SDL_GL_MakeCurrent(window->window, window->context) != 0) LOG("Error! %s\n", SDL_GetError());
}

void Os::SwapBuffers(OsWindowData* window) {
  SDL_GL_SwapWindow(window->window);
}

void Os::EnableVSync(bool is_enabled) {
  Platform& p = platform();
  for (OsWindowData* w : p.windows) {
    SDL_GL_MakeCurrent(w->window, w->context);
    // Each window's context gets the interval. A failure is logged once until ShutDown resets the
    // flag.
    if (SDL_GL_SetSwapInterval(is_enabled ? 1 : 0) != 0 && !p.is_vsync_failure_logged) {
      LOG("Vertical sync is not available: %s\n", SDL_GetError());
      p.is_vsync_failure_logged = true;
    }
  }
}

std::vector<Os::KeyEvent> Os::GetInputEvents(OsWindowData* window) {
  Platform& p = platform();
  std::vector<KeyEvent> events;
  // Swapping takes all pending events and leaves the queue empty for the next pump.
  events.swap(p.raw_events);
  // The sort is stable, so events of equal time keep arrival order, and a wheel press stays before
  // its release.
  os_linux::SortByTime(&events);
  KeyEvent state;
  state.timestamp = p.last_pump_time;
  state.cursor_x = p.cursor_x;
  state.cursor_y = p.cursor_y;
  SDL_Keymod mod = SDL_GetModState();
  state.is_num_lock_set = (mod & KMOD_NUM) != 0;
  state.is_caps_lock_set = (mod & KMOD_CAPS) != 0;
  // A closing event that carries only the pump time, the cursor and the lock states.
  events.push_back(state);
  return events;
}

int Os::GetNumJoysticks(OsWindowData* window) {
  return platform().joystick_slots.GetNumOccupied();
}

void Os::RefreshJoysticks(OsWindowData* window) {
  Platform& p = platform();
  // Refreshes the attachment state before the checks below.
  SDL_JoystickUpdate();
  for (int slot = 0; slot < p.joystick_slots.GetNumSlots(); slot++) {
    SDL_Joystick* joystick = p.joysticks[slot].joystick;
    // An unplugged device is detached with release events at the current SDL time. Then every
    // listed device is offered, and those already in a slot are skipped.
    if (joystick && !SDL_JoystickGetAttached(joystick))
      DetachJoystick(p.joystick_slots.GetInstanceId(slot), SDL_GetTicks());
  }
  for (int i = 0; i < SDL_NumJoysticks(); i++) AttachJoystick(i);
}

int Os::GetNumJoystickSlots() {
  return platform().joystick_slots.GetNumSlots();
}

bool Os::IsJoystickConnected(int slot) {
  const Platform& p = platform();
  // The slot range is checked before joysticks is indexed.
  return slot >= 0 && slot < p.joystick_slots.GetNumSlots() && p.joysticks[slot].joystick;
}

bool Os::IsJoystickPad(int slot) {
  return IsJoystickConnected(slot) && platform().joysticks[slot].pad;
}

std::string Os::GetJoystickName(int slot) {
  if (!IsJoystickConnected(slot)) return "";
  const JoystickDevice& device = platform().joysticks[slot];
  const char* name =
      device.pad ? SDL_GameControllerName(device.pad) : SDL_JoystickName(device.joystick);
  return name ? name : "";
}

void Os::ShowMouseCursor(bool is_shown) {
  SDL_ShowCursor(is_shown ? SDL_ENABLE : SDL_DISABLE);
}

void Os::SetMousePosition(int x, int y) {
  SDL_WarpMouseGlobal(x, y);
}

int Os::GetRefreshRate() {
  SDL_DisplayMode mode;
  // 60 is used when the mode or its rate is unknown.
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

std::vector<std::pair<int, int>> Os::GetFullScreenModes() {
  std::vector<std::pair<int, int>> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; i++) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.emplace_back(mode.w, mode.h);
  }
  // Sorted and deduplicated, since several modes share one size and differ in rate or format.
  std::sort(modes.begin(), modes.end());
  modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
  return modes;
}

void Os::MessageBox(const std::string& title, const std::string& message) {
  // The first window, if any, is the parent. If the box cannot be shown, the text goes to stderr.
  SDL_Window* parent = platform().windows.empty() ? nullptr : platform().windows.front()->window;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(),
                               parent) != 0)
    fprintf(stderr, "%s\n%s\n", title.c_str(), message.c_str());
}

int Os::GetTime() {
  // Milliseconds since Init, truncated. An int holds about 24.8 days of them.
  return static_cast<int>(GetTimeMicro() / 1000.0);
}

int64_t Os::GetTimeMicro() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - platform().zero_time)
      .count();
}
