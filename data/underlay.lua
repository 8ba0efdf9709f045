-- Widgets drawn under the scripts' own drawing. Widgets normally draw after
-- the scripts' layer, but screenshots are taken while that layer draws, so a
-- screen that wants its widgets in screenshots puts them beneath the layer
-- (at Underlay.depth) and keeps them visible itself: `keep` copies their
-- rectangles of the window aside before the screen draws its background over
-- them, and `put` draws the copies back. What the screen draws after `put`
-- lies over them. Widgets kept this way should be opaque, such as windows.
local Underlay = {}
Underlay.__index = Underlay

Underlay.depth = -1

function Underlay.new()
  return setmetatable({copies = {}}, Underlay)
end

local function powerOfTwo(n)
  local size = 64
  while size < n do size = size * 2 end
  return size
end

-- Copies the widget's rectangle (window pixels, from its last layout) into
-- `copy`; the framebuffer counts rows from the bottom.
local function copyWidget(copy, widget, window_height)
  local x, y, w, h = widget:GetX(), widget:GetY(), widget:GetWidth(), widget:GetHeight()
  copy.rect = nil
  if w <= 0 or h <= 0 then return end
  copy.texture = copy.texture or GlTexture()
  gl.BindTexture("TEXTURE_2D", copy.texture:get())
  local size = powerOfTwo(math.max(w, h))
  if size > (copy.size or 0) then
    gl.TexImage2D("TEXTURE_2D", 0, "RGBA", size, size, 0, "RGBA", "UNSIGNED_BYTE")
    gl.TexParameter("TEXTURE_2D", "TEXTURE_MIN_FILTER", "NEAREST")
    gl.TexParameter("TEXTURE_2D", "TEXTURE_MAG_FILTER", "NEAREST")
    copy.size = size
  end
  gl.CopyTexSubImage(0, x, window_height - y - h, 0, w, 0, h)
  copy.rect = {x = x, y = y, w = w, h = h}
end

function Underlay:keep(widgets)
  local _, _, _, height = gl.Get("VIEWPORT")
  gl.ReadBuffer("BACK")  -- the picture being drawn
  for i, widget in ipairs(widgets) do
    self.copies[i] = self.copies[i] or {}
    copyWidget(self.copies[i], widget, height)
  end
  for i = #widgets + 1, #self.copies do self.copies[i].rect = nil end
  gl.BindTexture("TEXTURE_2D", 0)
end

local function drawCopy(copy)
  local r = copy.rect
  gl.BindTexture("TEXTURE_2D", copy.texture:get())
  local u, v = r.w / copy.size, r.h / copy.size
  gl.Begin("QUADS")
  gl.TexCoord(0, v) gl.Vertex(r.x, r.y)
  gl.TexCoord(u, v) gl.Vertex(r.x + r.w, r.y)
  gl.TexCoord(u, 0) gl.Vertex(r.x + r.w, r.y + r.h)
  gl.TexCoord(0, 0) gl.Vertex(r.x, r.y + r.h)
  gl.End()
end

-- Draws the copies back where they were, opaque.
function Underlay:put()
  local _, _, width, height = gl.Get("VIEWPORT")
  gl.MatrixMode("PROJECTION")
  gl.PushMatrix()
  gl.LoadIdentity()
  gl.Ortho(0, width, height, 0, -1, 1)
  gl.MatrixMode("MODELVIEW")
  gl.PushMatrix()
  gl.LoadIdentity()
  local blending = gl.IsEnabled("BLEND")
  gl.Disable("BLEND")
  gl.Enable("TEXTURE_2D")
  gl.Color(1, 1, 1, 1)
  for _, copy in ipairs(self.copies) do
    if copy.rect then drawCopy(copy) end
  end
  if blending then gl.Enable("BLEND") end
  SetNoTexture()
  gl.MatrixMode("PROJECTION")
  gl.PopMatrix()
  gl.MatrixMode("MODELVIEW")
  gl.PopMatrix()
end

return Underlay
