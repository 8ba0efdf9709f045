// The host objects that talk to the scripts from the engine side: the script
// drawing layer, the key listener, the performance-bar frame and scopes, and
// the opening of everything the scripts reach.
#pragma once

#include <string>
#include <vector>

#include "Tarn/Input.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnFrameBase.h"
#include "fendle/core.h"
#include "fendle/perfbar.h"

struct lua_State;

// A frame that takes itself out of `world` when it is deleted.
template <class Base>
class Destroyable : public Base {
 public:
  Destroyable() : id_(world->AddChild(this, 0.5, 0.5, 0.5, 0.5, 0)) {}
  ~Destroyable() override { world->RemoveChildNoDelete(id_); }

 private:
  ListId id_;
};

// The scripts' drawing: every render of the layer calls the scripts' render.
class Layer : public Destroyable<TarnFrame> {
 public:
  void Render() const override;
};

// Forwards key events with a script name or a character to UI_Key, saying
// whether a frame in focus took the key.
class KeyList : public KeyListener {
 public:
  void OnKeyEvent(const KeyEvent& event) override;

 private:
  // Taken: handled by a script widget in focus or one that the key moved the
  // focus to, or any key while a dialog holds the keyboard. The release of a
  // key whose press was taken is taken too.
  bool IsTaken(const TarnKey& key, const KeyEvent& event);

  std::vector<TarnKey> taken_down_;
};

// Draws the performance bar over everything when it is switched on.
class Perfbar : public TarnFrame {
 public:
  void Render() const override;
};

// A performance-bar scope that the scripts open and close.
class PerfBarManager {
 public:
  PerfBarManager(float r, float g, float b) : scope_(new PerfStack(r, g, b)) {}
  // Closes the scope; later calls do nothing.
  void Destroy();

 private:
  PerfStack* scope_;
};

void set_perfbar(bool on);

// The key a script names for IsKeyDownFrame and WasKeyPressed_Frame.
TarnKey scriptKeyByName(const std::string& id);
// The script name of a key for UI_Key, or empty.
std::string scriptNameOfKey(const TarnKey& key);
// The key that UI_Key calls `name`, or kNoKey when UI_Key has no such name.
TarnKey uiKeyByName(const std::string& name);

// Opens everything the host offers scripts in a new state: the gl table, the
// replaced standard functions, the script interface and the GL handle classes.
void fendle_open_script_api(lua_State* L);
