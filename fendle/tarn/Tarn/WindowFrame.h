// A framed window around a client frame, with an optional title line above
// it. The view gives the padding around the title and around the client and
// draws the window, the title and the client.
#pragma once

#include <string>

#include "Tarn/FrameStyle.h"
#include "Tarn/FrameViews.h"
#include "Tarn/TarnFrameBase.h"

class PaddedFrame;

class WindowFrame : public SingleParentFrame {
 public:
  // Without a title.
  WindowFrame(TarnFrame* client, const WindowView* view = gWindowView);
  // With a title line in the view's title style.
  WindowFrame(TarnFrame* client, const std::string& title, const WindowView* view = gWindowView);

  std::string GetType() const override { return "WindowFrame"; }
  // The padded title text, null without a title.
  const PaddedFrame* GetTitleFrame() const { return title_frame_; }
  // The padded client.
  const PaddedFrame* GetInnerFrame() const { return inner_frame_; }
  TarnFrame* GetClient() const;
  const WindowView* GetView() const { return view_; }

  void Render() const override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  PaddedFrame* title_frame_;
  PaddedFrame* inner_frame_;
  const WindowView* view_;
};
