/*
 * Shows a script error as styled text over a filled rectangle. ShowError builds markup for the
 * FancyTextFrame child, made of a heading group, the error as plain text and a closing hint, and
 * then shows the frame; Clear hides and empties it. RecomputeSize and SetPosition inset the child
 * by a margin of one 32nd of the height, and Render fills the background before drawing the child.
 */
#include "fendle/error_screen.h"

#include <algorithm>

#include "Tarn/FancyTextFrame.h"
#include "Tarn/OpenGl.h"

namespace {

const Color kBackground(0.08f, 0.06f, 0.1f, 1);
const Color kText(0.88f, 0.86f, 0.82f, 1);
// More would not fit a screen, and laying it out would cost frames.
constexpr size_t kMaxErrorBytes = 6000;

// The error as plain text for the markup: no group marks, tabs as spaces.
std::string asPlainText(const std::string& error) {
  std::string text;
  // The cut is made before conversion, so each tab in the first 6000 bytes adds three more bytes
  // to the result.
  for (char c : error.substr(0, kMaxErrorBytes)) {
    if (c == '\t')
      text += "    ";
    else
      text += c == '\x01' ? '?' : c;
  }
  if (error.size() > kMaxErrorBytes) text += "\n...";
  return text;
}

// A markup group: its commands between two bytes 1.
std::string group(const char* commands) {
  return std::string("\x01") + commands + "\x01";
}

}  // namespace

ErrorScreen::ErrorScreen() : text_(new FancyTextFrame("", true, 0, GuiTextStyle(kText, 0.024f))) {
  SetChild(text_);
  Hide();
}

void ErrorScreen::ShowError(const std::string& error) {
  text_->SetText(group("S1.3Cff7a6aB") + "Script error" + group("S1Cd8d4ccff/B") + "\n" +
                 asPlainText(error) + "\n\n" + group("C8a8896") +
                 "Save a script to start again; F12 reloads.");
  Show();
}

void ErrorScreen::Clear() {
  Hide();
  text_->SetText("");
}

void ErrorScreen::RecomputeSize(int rec_width, int rec_height) {
  width_ = rec_width;
  height_ = rec_height;
  const int inner = 2 * Margin();
  // Clamped at zero so that a frame narrower or shorter than two margins gives the child no
  // negative size.
  text_->UpdateSize(std::max(0, rec_width - inner), std::max(0, rec_height - inner));
}

void ErrorScreen::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                              int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  const int margin = Margin();
  // The child's clip is the parent's clip narrowed to the inset box: in a frame 768 high the
  // margin is 24, so with screen_x 0 the left clip is at least 24.
  text_->SetPosition(screen_x + margin, screen_y + margin, std::max(clip_x1, screen_x + margin),
                     std::max(clip_y1, screen_y + margin),
                     std::min(clip_x2, screen_x + width_ - 1 - margin),
                     std::min(clip_y2, screen_y + height_ - 1 - margin));
}

void ErrorScreen::Render() const {
  // Texturing is switched off so that the fill is the flat background colour.
  glDisable(GL_TEXTURE_2D);
  glColor4f(kBackground.r, kBackground.g, kBackground.b, kBackground.a);
  GlUtils2d::FillRectangle(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
  SingleParentFrame::Render();
}
