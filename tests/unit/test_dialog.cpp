// Modal dialogs in a real window on a display of the test's own, so that the
// window keeps the keyboard focus while other tests run. A dialog runs the
// program's frames itself; the answers are typed as the keyboard would type
// them, by a frame that pushes key events to the platform once a dialog is
// shown. Also: a window closed while a dialog waits, and a dialog opened from
// a key handler, which must leave input, focus and frames as they were.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Tarn/Font.h"
#include "Tarn/Input.h"
#include "Tarn/InputStream.h"
#include "Tarn/System.h"
#include "Tarn/TarnFrameWidgets.h"
#include "Tarn/TarnWindow.h"
#include "support/Process.h"

// Keys by name in failure messages.
void PrintTo(const TarnKey& key, std::ostream* os) {
  *os << key.GetName();
}

namespace {

using namespace std::chrono_literals;

Font* gFont = nullptr;

// Opens the window and waits until it has the keyboard focus, as a window
// alone on its display gets it.
bool openWindow() {
  if (!window()->Create(1024, 768, false, TarnWindowSettings())) return false;
  Os::SetMousePosition(100, 100);
  return testing_support::waitUntil(
      [] {
        system()->Think();
        return window()->IsInFocus();
      },
      10s);
}

class DialogEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    display_ = std::make_unique<testing_support::VirtualDisplay>();
    setenv("DISPLAY", display_->name().c_str(), 1);
    System::Init();
    ASSERT_TRUE(openWindow());
    gFont = Font::Load(InputStream(testing_support::sourceDir() + "/data/Chunkfive.otf"));
    ASSERT_NE(gFont, nullptr);
    InitDefaultFrameStyle(gFont);
  }
  void TearDown() override {
    window()->ClearFrames();
    delete gFont;
    System::ShutDown();
    display_.reset();
  }

 private:
  std::unique_ptr<testing_support::VirtualDisplay> display_;
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new DialogEnvironment);

void pushKey(SDL_Scancode scancode, bool down) {
  SDL_Event event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushTaps(const std::vector<SDL_Scancode>& scancodes) {
  for (SDL_Scancode scancode : scancodes) {
    pushKey(scancode, true);
    pushKey(scancode, false);
  }
}

void pushQuit() {
  SDL_Event event = {};
  event.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Does something once, in the first dialog it sees, as a user would: taps
// keys, or closes the window. A dialog still shown ten seconds later is given
// up: the window is destroyed, which ends the wait.
class DialogUser : public TarnFrame {
 public:
  explicit DialogUser(std::function<void()> act) : act_(std::move(act)) {}

  void Think(int dt) override {
    const bool is_shown = window()->GetNumFocusLayers() > 1;
    const auto now = std::chrono::steady_clock::now();
    if (state_ == kWaiting && is_shown) {
      state_ = kActed;
      acted_at_ = now;
      act_();
    } else if (state_ == kActed && !is_shown) {
      state_ = kDone;
    } else if (state_ == kActed && now - acted_at_ > 10s) {
      gave_up_ = true;
      window()->Destroy();
    }
  }
  void Render() const override {}

  bool gave_up_ = false;

 private:
  enum State { kWaiting, kActed, kDone };

  std::function<void()> act_;
  State state_ = kWaiting;
  std::chrono::steady_clock::time_point acted_at_;
};

std::vector<TarnFrame*> windowFrames() {
  std::vector<TarnFrame*> frames;
  for (auto it = window()->frame_begin(); it != window()->frame_end(); ++it) frames.push_back(*it);
  return frames;
}

class Dialogs : public testing::Test {
 protected:
  // A user who acts in the next dialog.
  DialogUser* expectDialog(std::function<void()> act) {
    auto* user = new DialogUser(std::move(act));
    window()->AddFrame(user, 0, 0, 0, 0, 0);
    frames_before_ = windowFrames();
    return user;
  }
  // The dialog is gone and the window is as it was.
  void expectWindowAsBefore(const DialogUser* user) {
    EXPECT_FALSE(user->gave_up_);
    EXPECT_EQ(window()->GetNumFocusLayers(), 1);
    EXPECT_EQ(windowFrames(), frames_before_);
  }
  void TearDown() override {
    window()->ClearFrames();
    if (!window()->IsCreated()) {
      ASSERT_TRUE(openWindow());
    }
  }

  std::vector<TarnFrame*> frames_before_;
};

using TextDialog = DialogWidget::Result (*)(const std::string&, const std::string&,
                                            const DialogView*);

TEST_F(Dialogs, TextDialogsAnswerThroughTheButtonsKeys) {
  struct Case {
    const char* name;
    TextDialog dialog;
    SDL_Scancode key;
    DialogWidget::Result answer;
  };
  const Case cases[] = {
      {"yes", DialogWidget::TextYesNoCancel, SDL_SCANCODE_Y, DialogWidget::Yes},
      {"no", DialogWidget::TextYesNoCancel, SDL_SCANCODE_N, DialogWidget::No},
      {"cancel", DialogWidget::TextYesNoCancel, SDL_SCANCODE_ESCAPE, DialogWidget::Cancel},
      {"okay by the confirm key", DialogWidget::TextOkayCancel, SDL_SCANCODE_RETURN,
       DialogWidget::Okay},
      {"the focused button", DialogWidget::TextYesNo, SDL_SCANCODE_KP_ENTER, DialogWidget::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogUser* user = expectDialog([&c] { pushTaps({c.key}); });
    EXPECT_EQ(c.dialog("Question", "Well?", gDialogView), c.answer);
    expectWindowAsBefore(user);
    window()->ClearFrames();
  }
}

TEST_F(Dialogs, PromptDialogsGiveWhatWasTyped) {
  // The prompt has the focus, with its whole text selected: typing replaces it.
  DialogUser* user = expectDialog([] {
    pushTaps({SDL_SCANCODE_X, SDL_SCANCODE_Y, SDL_SCANCODE_RETURN});
  });
  std::string text;
  EXPECT_EQ(DialogWidget::StringPromptOkayCancel("Name", "Your name?", "Name:", "abc", 10, &text),
            DialogWidget::Okay);
  EXPECT_EQ(text, "xy");
  expectWindowAsBefore(user);
  window()->ClearFrames();

  // Cancelled, the prompt's text is still handed back.
  user = expectDialog([] { pushTaps({SDL_SCANCODE_Z, SDL_SCANCODE_ESCAPE}); });
  EXPECT_EQ(DialogWidget::StringPromptOkayCancel("Name", "Your name?", "Name:", "abc", 10, &text),
            DialogWidget::Cancel);
  EXPECT_EQ(text, "z");
  expectWindowAsBefore(user);
  window()->ClearFrames();

  user = expectDialog([] { pushTaps({SDL_SCANCODE_4, SDL_SCANCODE_2, SDL_SCANCODE_RETURN}); });
  EXPECT_EQ(DialogWidget::IntegerPromptOkay("Count", "How many?", "Count:", 5, 0, 100), 42);
  expectWindowAsBefore(user);
  window()->ClearFrames();

  // Held to the maximum as it is typed.
  user = expectDialog([] {
    pushTaps({SDL_SCANCODE_4, SDL_SCANCODE_2, SDL_SCANCODE_0, SDL_SCANCODE_RETURN});
  });
  int count = -1;
  EXPECT_EQ(
      DialogWidget::IntegerPromptOkayCancel("Count", "How many?", "Count:", 5, 0, 100, &count),
      DialogWidget::Okay);
  EXPECT_EQ(count, 100);
  expectWindowAsBefore(user);
}

TEST_F(Dialogs, AClosedWindowEndsTheWaitWithCancelOrTheLastButton) {
  struct Case {
    const char* name;
    std::function<DialogWidget::Result()> dialog;
    DialogWidget::Result answer;
  };
  std::string text;
  const Case cases[] = {
      {"okay", [] { return DialogWidget::TextOkay("Note", "Done."); }, DialogWidget::Okay},
      {"okay, cancel", [] { return DialogWidget::TextOkayCancel("Q", "Go?"); },
       DialogWidget::Cancel},
      {"yes, no", [] { return DialogWidget::TextYesNo("Q", "Go?"); }, DialogWidget::No},
      {"yes, no, cancel", [] { return DialogWidget::TextYesNoCancel("Q", "Go?"); },
       DialogWidget::Cancel},
      {"string prompt",
       [&text] {
         return DialogWidget::StringPromptOkayCancel("Q", "Name?", "Name:", "abc", 10, &text);
       },
       DialogWidget::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogUser* user = expectDialog(pushQuit);
    EXPECT_EQ(c.dialog(), c.answer);
    EXPECT_FALSE(window()->IsCreated());
    expectWindowAsBefore(user);
    window()->ClearFrames();
    ASSERT_TRUE(openWindow());
  }
  EXPECT_EQ(text, "abc");
}

// Asks a question when d is pressed, and remembers the events of d.
class Asker : public TarnFrame {
 public:
  void RecomputeSize(int rec_width, int rec_height) override { width_ = height_ = 10; }
  void Render() const override {}
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    if (!event.HasKey(TarnKey('d'))) return false;
    events_.push_back(event.GetType());
    const KeyEvent::Type type = event.GetType();
    if (type == KeyEvent::Press || type == KeyEvent::DoublePress)
      answer_ = DialogWidget::TextYesNo("Q", "Go?");
    return true;
  }

  int answer_ = -1;
  std::vector<KeyEvent::Type> events_;
};

TEST_F(Dialogs, ADialogOpenedFromAKeyLeavesInputFocusAndFramesAsTheyWere) {
  const TarnKey d('d'), y('y');
  Asker* asker = new Asker;
  FocusFrame* asker_focus = new FocusFrame(asker);
  window()->AddFrame(asker_focus, 0, 0, 0, 0, 0);
  DialogUser* user = expectDialog([] { pushTaps({SDL_SCANCODE_Y}); });
  ASSERT_EQ(window()->GetFocus(), asker_focus);

  // d's press and release come in one frame; the press opens the dialog.
  pushTaps({SDL_SCANCODE_D});
  ASSERT_TRUE(testing_support::waitUntil(
      [asker] {
        system()->Think();
        return asker->answer_ != -1;
      },
      20s));
  // Checked right after the frame in which the dialog ran.
  EXPECT_EQ(asker->answer_, DialogWidget::Yes);
  expectWindowAsBefore(user);
  EXPECT_EQ(window()->GetFocus(), asker_focus);
  EXPECT_TRUE(asker_focus->IsFocused());
  // The release queued behind the press reached the asker after the dialog.
  EXPECT_EQ(asker->events_, (std::vector<KeyEvent::Type>{KeyEvent::Press, KeyEvent::Release}));

  // The frame's input is its own: d pressed and released in it, nothing of
  // the dialog's y, and no key twice.
  Input* in = input();
  EXPECT_TRUE(in->IsKeyPressedFrame(d));
  EXPECT_TRUE(in->IsKeyReleasedFrame(d));
  EXPECT_FALSE(in->IsKeyDown(d));
  EXPECT_FALSE(in->IsKeyDown(y));
  EXPECT_FALSE(in->IsKeyPressedFrame(y));
  EXPECT_FALSE(in->IsKeyDownFrame(y));
  const std::vector<TarnKey>& pressed = in->GetPressedKeysFrame();
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), d), 1);
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), y), 0);
  std::vector<TarnKey> down = in->GetDownKeysFrame();
  std::sort(down.begin(), down.end(), [](const TarnKey& a, const TarnKey& b) {
    return a.device != b.device ? a.device < b.device : a.index < b.index;
  });
  std::vector<TarnKey> once = down;
  once.erase(std::unique(once.begin(), once.end()), once.end());
  EXPECT_EQ(down, once);

  // The window goes on as before: d asks again.
  asker->answer_ = -1;
  user = expectDialog([] { pushTaps({SDL_SCANCODE_N}); });
  pushTaps({SDL_SCANCODE_D});
  ASSERT_TRUE(testing_support::waitUntil(
      [asker] {
        system()->Think();
        return asker->answer_ != -1;
      },
      20s));
  EXPECT_EQ(asker->answer_, DialogWidget::No);
  expectWindowAsBefore(user);
}

}  // namespace
