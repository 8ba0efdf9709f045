// Script bindings of the containers: a scrolling view of a widget, a framed
// window with a title, and one column or one row of widgets. A widget put into
// a container goes where the container goes from then on.
//
// A container's frames are made and its handle pushed before any widget is
// moved into it, so that nothing can fail once a widget has changed hands.
#include "Tarn/FrameStyle.h"
#include "Tarn/RowColFrames.h"
#include "Tarn/ScrollingFrame.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/WindowFrame.h"
#include "fendle/bind/Bindings.h"
#include "fendle/bind/w_widget.h"

namespace {

using namespace widget_binding;
using CellSize = TableFrame::CellSize;

// The place in a container's frames that the content will take.
EditableSingleParentFrame* newSlot() {
  return new EditableSingleParentFrame();
}

int w_Scroll_new(lua_State* L) {
  ScriptWidget* content = freeWidgetArg(L, 1);
  float width = fractionArg(L, 2, "width"), height = fractionArg(L, 3, "height");
  EditableSingleParentFrame* slot = newSlot();
  auto* scrolling = new ScriptFocus<ScrollingFrame>(false, slot, gSliderView);
  auto* widget = new ScriptWidget(new RecSizeFrame(scrolling, width, height), scrolling);
  push(L, "Scroll_Make", widget);
  slot->SetChild(content->MoveInto(widget));
  return 1;
}

int w_Window_new(lua_State* L) {
  ScriptWidget* client = freeWidgetArg(L, 2);
  EditableSingleParentFrame* slot = newSlot();
  auto* widget = new ScriptWidget(new WindowFrame(slot, bind::String(L, 1), gWindowView), nullptr);
  push(L, "Window_Make", widget);
  slot->SetChild(client->MoveInto(widget));
  return 1;
}

// The widgets given to a column or a row: each one free and given once.
void checkCells(lua_State* L) {
  for (int i = 1; i <= lua_gettop(L); ++i) {
    freeWidgetArg(L, i);
    for (int j = 1; j < i; ++j)
      if (lua_rawequal(L, i, j)) luaL_error(L, "argument %d is argument %d again", i, j);
  }
}

// table(i) is the table's cell i.
template <class Frame>
int newLine(lua_State* L, const char* class_name, float horz_padding, float vert_padding,
            void (*set)(TableFrame* table, int i, TarnFrame* frame)) {
  int count = lua_gettop(L);
  auto* line = new Frame(count, 0.5f, 0.5f);
  line->GetTable()->SetPadding(horz_padding, vert_padding);
  auto* widget = new ScriptWidget(line, nullptr);
  push(L, class_name, widget);
  for (int i = 0; i < count; ++i)
    set(line->GetTable(), i, bind::Object<ScriptWidget>(L, i + 1)->MoveInto(widget));
  return 1;
}

int w_Column_new(lua_State* L) {
  checkCells(L);
  return newLine<ColFrame>(L, "Column_Make", 0, gDialogView->GetInnerVertPadding(),
                           [](TableFrame* table, int i, TarnFrame* frame) {
                             table->SetCell(0, i, frame, CellSize::EqualShare(),
                                            CellSize::EqualShare());
                           });
}

int w_Row_new(lua_State* L) {
  checkCells(L);
  return newLine<RowFrame>(L, "Row_Make", gDialogView->GetInnerHorzPadding(), 0,
                           [](TableFrame* table, int i, TarnFrame* frame) {
                             table->SetCell(i, 0, frame, CellSize::EqualShare(),
                                            CellSize::EqualShare());
                           });
}

const bind::Entry kScrollConstructors[] = {{"Scroll_Make", w_Scroll_new, "widget, number, number"},
                                           {nullptr, nullptr}};
const bind::Entry kWindowConstructors[] = {{"Window_Make", w_Window_new, "string, widget"},
                                           {nullptr, nullptr}};
const bind::Entry kMethods[] = {WIDGET_METHODS, {nullptr, nullptr}};

const bind::Entry kColumnConstructors[] = {{"Column_Make", w_Column_new, "widget..."},
                                           {nullptr, nullptr}};
const bind::Entry kRowConstructors[] = {{"Row_Make", w_Row_new, "widget..."}, {nullptr, nullptr}};

}  // namespace

void fendle_bind_layout(lua_State* L) {
  bind::RegisterClass(L, {"Scroll_Make", kScrollConstructors, kMethods});
  bind::RegisterClass(L, {"Window_Make", kWindowConstructors, kMethods});
  bind::RegisterClass(L, {"Column_Make", kColumnConstructors, kMethods});
  bind::RegisterClass(L, {"Row_Make", kRowConstructors, kMethods});
}
