// The widgets of the frame library: pictures, boxes, arrows, input boxes,
// windows, rows and columns, hot keys, buttons and sliders, menus and
// dialogs, with the view interfaces that give them their looks, the default
// views and the frame style that installs them. A program that uses widgets
// includes this header.
#pragma once

#include "Tarn/ArrowFrame.h"
#include "Tarn/BoxFrames.h"
#include "Tarn/ButtonFrame.h"
#include "Tarn/DefaultFrameViews.h"
#include "Tarn/DialogWidget.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/FrameViews.h"
#include "Tarn/HotKeyTracker.h"
#include "Tarn/ImageFrame.h"
#include "Tarn/InputBoxFrame.h"
#include "Tarn/MenuFrame.h"
#include "Tarn/MenuItems.h"
#include "Tarn/RowColFrames.h"
#include "Tarn/ScrollingFrame.h"
#include "Tarn/SliderFrame.h"
#include "Tarn/TextPromptFrame.h"
#include "Tarn/WindowFrame.h"
