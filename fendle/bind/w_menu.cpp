// Script bindings of menus: one column of items of four kinds (a choice among
// options, a text, a number and a key), whose values the scripts read back.
// Items are numbered from 1 in the order they were added.
#include <algorithm>
#include <string>
#include <vector>

#include "Tarn/MenuFrame.h"
#include "Tarn/MenuItems.h"
#include "fendle/bind/Bindings.h"
#include "fendle/bind/w_widget.h"
#include "fendle/core_script.h"

namespace {

using namespace widget_binding;

// Keys that have a script name, so that the script can read them back.
class ScriptKeyItem : public KeyPromptMenuItem {
 public:
  using KeyPromptMenuItem::KeyPromptMenuItem;
  // Only keys for which scriptNameOfKey has a name are accepted, so a key the user binds can be
  // read back by name through GetValue.
  bool IsValidKey(const TarnKey& key) const override { return !scriptNameOfKey(key).empty(); }
};

// The handle of a menu keeps items_ in step with the MenuFrame's items: entry i describes menu
// item i. Items must therefore enter only through Add, or the two lists drift apart.
class ScriptMenu : public ScriptWidget {
 public:
  // The kind recorded at Add tells GetValue which item class to cast to and what to push.
  enum Kind { kChoice, kText, kNumber, kKey };

  // The focus frame that wraps the menu is given as both of the handle's frames; menu_ keeps
  // direct access to the items.
  ScriptMenu(FocusFrame* frame, MenuFrame* menu) : ScriptWidget(frame, frame), menu_(menu) {}

  MenuFrame* GetMenu() const { return menu_; }
  int GetNumItems() const { return (int)items_.size(); }
  // item counts from 0 and is not checked here; callers pass the result of itemArg.
  Kind GetKind(int item) const { return items_[item].kind; }
  // Typing can leave a number below a positive minimum or above a negative
  // maximum; what scripts read is always within them.
  int GetNumber(int item) const {
    const Item& info = items_[item];
    // The cast holds because GetValue calls this only for items of kind kNumber.
    int value = static_cast<IntegerPromptMenuItem*>(menu_->GetItem(item))->GetValue();
    // For example, with min 5 and max 9, a typed 2 is read as 5.
    return std::clamp(value, info.min, info.max);
  }
  // The item's number for scripts.
  int Add(GuiMenuItem* item, Kind kind, int min = 0, int max = 0) {
    // The kind is recorded before the item is handed to the menu; the number returned is the
    // menu's index plus one, e.g. 0 becomes 1.
    items_.push_back({kind, min, max});
    return menu_->AddItem(item) + 1;
  }

 private:
  struct Item {
    Kind kind;
    // Set only for kNumber items; the other kinds keep the defaults of 0.
    int min, max;  // of a number
  };
  MenuFrame* menu_;
  std::vector<Item> items_;
};

ScriptMenu* menu(lua_State* L) {
  return self<ScriptMenu>(L);
}

int w_Menu_new(lua_State* L) {
  // One column, with the mouse hover moving the selection; the menu sits inside a ScriptFocus
  // frame.
  auto* menu = new MenuFrame(1, true, MenuFrame::kMouseHoverSelects, gMenuView);
  auto* frame = new ScriptFocus<FocusFrame>(false, menu);
  push(L, "Menu_Make", new ScriptMenu(frame, menu));
  return 1;
}

// The options at index, a list of strings without holes; their number.
int checkOptions(lua_State* L, int index) {
  // Every index from 1 to the table's length must hold a string: {"a", 3} raises "option 2 is not
  // a string", and {} raises because a choice needs an option.
  int count = (int)lua_objlen(L, index);
  if (count == 0) luaL_error(L, "a choice needs at least one option");
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, index, i);
    if (lua_type(L, -1) != LUA_TSTRING) luaL_error(L, "option %d is not a string", i);
    lua_pop(L, 1);
  }
  return count;
}

int w_AddChoice(lua_State* L) {
  int count = checkOptions(L, 3);
  // The starting option counts from 1 and must lie in 1..count; it is passed to the item counted
  // from 0.
  int index = intArg(L, 4, 1, count, "index");
  std::vector<std::string> options;
  // The options were all checked as strings above, so copying them raises nothing.
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, 3, i);
    options.push_back(bind::String(L, -1));
    lua_pop(L, 1);
  }
  auto* item = new StringSelectMenuItem(bind::String(L, 2), options, index - 1, nullptr, gMenuView);
  lua_pushinteger(L, menu(L)->Add(item, ScriptMenu::kChoice));
  return 1;
}

int w_AddText(lua_State* L) {
  // For example, with max_length 4 the starting value "hello" is cut to "hell" before the item is
  // made.
  int max_length = intArg(L, 4, 0, kMaxTextLength, "max_length");
  size_t length = 0;
  const char* value = lua_tolstring(L, 3, &length);
  auto* item = new StringPromptMenuItem(bind::String(L, 2),
                                        std::string(value, std::min(length, size_t(max_length))),
                                        max_length, nullptr, gMenuView);
  lua_pushinteger(L, menu(L)->Add(item, ScriptMenu::kText));
  return 1;
}

int w_AddNumber(lua_State* L) {
  int min = intArg(L, 4, -kMaxInteger, kMaxInteger, "min");
  int max = intArg(L, 5, -kMaxInteger, kMaxInteger, "max");
  // min and max are checked against each other before value is read between them.
  if (min > max) return luaL_error(L, "min is greater than max");
  int value = clampedIntArg(L, 3, min, max, "value");
  auto* item = new IntegerPromptMenuItem(bind::String(L, 2), value, min, max, nullptr, gMenuView);
  // min and max are also kept in the ScriptMenu so that GetNumber can hold reads within them.
  lua_pushinteger(L, menu(L)->Add(item, ScriptMenu::kNumber, min, max));
  return 1;
}

// Escape leaves the binding as it was, Delete clears it.
int w_AddKey(lua_State* L) {
  // An absent or nil third argument starts the item with no key; a name that is given but unknown
  // raises instead.
  TarnKey key = lua_isnoneornil(L, 3) ? kNoKey : uiKeyByName(bind::String(L, 3));
  if (key == kNoKey && !lua_isnoneornil(L, 3))
    return luaL_error(L, "no key is named '%s'", lua_tostring(L, 3));
  auto* item =
      new ScriptKeyItem(bind::String(L, 2), key, kKeyEscape, kKeyDelete, nullptr, gMenuView);
  lua_pushinteger(L, menu(L)->Add(item, ScriptMenu::kKey));
  return 1;
}

// The item numbered at index, counted from 0.
int itemArg(lua_State* L, int index) {
  // An empty menu gets its own message, since the range 1..0 holds no item; otherwise script item
  // 3 becomes index 2.
  int count = menu(L)->GetNumItems();
  if (count == 0) luaL_error(L, "the menu has no items");
  return intArg(L, index, 1, count, "item") - 1;
}

// Returns 1 so that callers can return its result directly.
int pushString(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int w_GetValue(lua_State* L) {
  int item = itemArg(L, 2);
  GuiMenuItem* menu_item = menu(L)->GetMenu()->GetItem(item);
  switch (menu(L)->GetKind(item)) {
    case ScriptMenu::kChoice: {
      auto* choice = static_cast<StringSelectMenuItem*>(menu_item);
      // A choice gives two results: its option number counted from 1, then the option's text.
      lua_pushinteger(L, choice->GetIndex() + 1);
      pushString(L, choice->GetOption());
      return 2;
    }
    case ScriptMenu::kText:
      return pushString(L, static_cast<StringPromptMenuItem*>(menu_item)->GetValue());
    case ScriptMenu::kNumber:
      lua_pushinteger(L, menu(L)->GetNumber(item));
      return 1;
    case ScriptMenu::kKey: {
      // A key that scriptNameOfKey cannot name gives nil rather than an empty string.
      std::string name = scriptNameOfKey(static_cast<ScriptKeyItem*>(menu_item)->GetKey());
      if (name.empty()) {
        lua_pushnil(L);
        return 1;
      }
      return pushString(L, name);
    }
  }
  // Reached only for a kind outside the enum; the script then gets no result.
  return 0;
}

int w_GetSelection(lua_State* L) {
  // With no items there is no selection to report, so nil is pushed; otherwise the selection
  // counts from 1.
  if (menu(L)->GetNumItems() == 0) {
    lua_pushnil(L);
  } else {
    lua_pushinteger(L, menu(L)->GetMenu()->GetSelection() + 1);
  }
  return 1;
}

// The selection stays while an item is being edited.
int w_SetSelection(lua_State* L) {
  int item = itemArg(L, 2);
  MenuFrame* frame = menu(L)->GetMenu();
  // While an item is being edited the selection stays, and false tells the script that it did not
  // move.
  bool can_move = !frame->IsConfirmed();
  if (can_move) frame->SetSelectionAndPing(item, false);
  lua_pushboolean(L, can_move);
  return 1;
}

int w_IsEditing(lua_State* L) {
  // This is the same IsConfirmed condition under which SetSelection refuses to move.
  lua_pushboolean(L, menu(L)->GetMenu()->IsConfirmed());
  return 1;
}

const bind::Entry kConstructors[] = {{"Menu_Make", w_Menu_new}, {nullptr, nullptr}};
// GetValue is typed "any" because what it returns depends on the kind of item.
const bind::Entry kMethods[] = {WIDGET_METHODS,
                                {"AddChoice", w_AddChoice, "string, table, int", "int"},
                                {"AddText", w_AddText, "string, string, int", "int"},
                                {"AddNumber", w_AddNumber, "string, int, int, int", "int"},
                                {"AddKey", w_AddKey, "string, string?", "int"},
                                {"GetValue", w_GetValue, "int", "any"},
                                {"GetSelection", w_GetSelection, "", "int"},
                                {"SetSelection", w_SetSelection, "int", "bool"},
                                {"IsEditing", w_IsEditing, "", "bool"},
                                {nullptr, nullptr}};

}  // namespace

void fendle_bind_menus(lua_State* L) {
  bind::RegisterClass(L, {"Menu_Make", kConstructors, kMethods});
}
