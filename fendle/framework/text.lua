-- Text on the host's text frames. Positions are canvas units (see draw);
-- sizes are fractions of the window height, as the frames take them.
--
--   local score = text.label("Score 0", 0.04, {1, 1, 1})
--   score:set("Score 10") score:draw(20, 20)
--   local title = text.block(text.tags{size = 3, color = "ffe9a8"} .. "Mist Vale")
--   title:draw(512, 200, 0.5)          -- centred on x = 512
local text = {base_size = 0.025}  -- the default style's size, which blocks start from

local label_class = {}
label_class.__index = label_class

-- Runs fn with a projection in window pixels, the units frames draw in.
local function inWindowPixels(fn)
  local _, _, width, height = gl.Get("VIEWPORT")
  gl.MatrixMode("PROJECTION")
  gl.PushMatrix()
  gl.LoadIdentity()
  gl.Ortho(0, width, height, 0, -1, 1)
  gl.MatrixMode("MODELVIEW")
  gl.PushMatrix()
  gl.LoadIdentity()
  local ok, problem = pcall(fn, width, height)
  gl.MatrixMode("PROJECTION")
  gl.PopMatrix()
  gl.MatrixMode("MODELVIEW")
  gl.PopMatrix()
  if not ok then error(problem, 0) end
end

local function scale()
  local _, _, _, height = gl.Get("VIEWPORT")
  return height / GetScreenY()
end

-- A single line in one style (a TextFrame_Make).
function text.label(str, size, color)
  local self = setmetatable({frame = TextFrame_Make(str or "")}, label_class)
  if size then self.frame:SetTextSize(size) end
  if color then self:color(color[1], color[2], color[3], color[4]) end
  return self
end

function label_class:set(str)
  self.frame:SetText(str)
  return self
end

function label_class:color(r, g, b, a)
  Text_SetColor(self.frame, r, g, b, a or 1)
  return self
end

function label_class:size(size)
  self.frame:SetTextSize(size)
  return self
end

-- Width and height in canvas units.
function label_class:measure()
  self.frame:UpdateSize(100000, 100000)
  local s = scale()
  return self.frame:GetWidth() / s, self.frame:GetHeight() / s
end

-- Draws with the point (jx, jy) of the text's box at (x, y): (0, 0) puts the
-- top-left there, (0.5, 0.5) the centre.
function label_class:draw(x, y, jx, jy)
  local frame = self.frame
  inWindowPixels(function(width, height)
    local s = height / GetScreenY()
    frame:UpdateSize(width, height)
    local left = math.floor(x * s - frame:GetWidth() * (jx or 0))
    local top = math.floor(y * s - frame:GetHeight() * (jy or 0))
    frame:SetPosition(left, top, 0, 0, width - 1, height - 1)
    frame:Render()
  end)
  SetNoTexture()
end

-- Markup --------------------------------------------------------------------

-- One tag group. Fields: color ("rrggbb" or "rrggbbaa"), size (times the
-- base size), justify (0 left .. 1 right), bold, italic, underline (true or false).
function text.tags(t)
  local out = {}
  if t.bold ~= nil then out[#out + 1] = t.bold and "B" or "/B" end
  if t.italic ~= nil then out[#out + 1] = t.italic and "I" or "/I" end
  if t.underline ~= nil then out[#out + 1] = t.underline and "U" or "/U" end
  if t.color then
    local hex = t.color:lower()
    assert(hex:match("^%x+$") and (#hex == 6 or #hex == 8), "colour wants 6 or 8 hex digits")
    out[#out + 1] = "C" .. hex
  end
  if t.size then out[#out + 1] = "S" .. string.format("%g", t.size) end
  if t.justify then out[#out + 1] = "J" .. string.format("%g", t.justify) end
  return "\1" .. table.concat(out) .. "\1"
end

-- The text without its tag groups.
function text.strip(markup)
  return (markup:gsub("\1[^\1]*\1", ""))
end

-- Width of each line and of the widest, in window pixels, measured with
-- plain frames at each run's size. Bold runs come out a little narrow.
local measurer
function text.measure(markup)
  measurer = measurer or TextFrame_Make("")
  local widths, widest, factor = {}, 0, 1
  for line in (markup .. "\n"):gmatch("([^\n]*)\n") do
    local width, position = 0, 1
    while position <= #line do
      local open = line:find("\1", position, true)
      local run = line:sub(position, (open or #line + 1) - 1)
      if run ~= "" then
        measurer:SetText(run)
        measurer:SetTextSize(text.base_size * factor)
        measurer:UpdateSize(100000, 100000)
        width = width + measurer:GetWidth()
      end
      if not open then break end
      local close = line:find("\1", open + 1, true) or #line
      for number in line:sub(open + 1, close - 1):gmatch("S([%d%.]+)") do
        factor = tonumber(number) or factor
      end
      position = close + 1
    end
    widths[#widths + 1] = width
    widest = math.max(widest, width)
  end
  return widest, widths
end

local block_class = {}
block_class.__index = block_class

-- Marked-up text in a FancyTextFrame_Make; lines wrap at the width given to draw.
function text.block(markup)
  local self = setmetatable({frame = FancyTextFrame_Make(markup or "")}, block_class)
  self.markup = markup or ""
  return self
end

function block_class:set(markup)
  if markup ~= self.markup then
    self.markup = markup
    self.frame:SetText(markup)
    self.width_for = nil
  end
  return self
end

-- Draws the block with its top at y and the point jx of its width at x
-- (0.5: centred). Returns the block's height in canvas units.
function block_class:draw(x, y, jx, wrap_width)
  local frame, height_px = self.frame, 0
  inWindowPixels(function(width, height)
    local s = height / GetScreenY()
    local limit = math.floor((wrap_width or GetScreenX()) * s)
    frame:UpdateSize(limit, height)
    if self.width_for ~= height then
      self.width, self.width_for = math.min(text.measure(self.markup), limit), height
    end
    local left = math.floor(x * s - self.width * (jx or 0))
    frame:SetPosition(left, math.floor(y * s), 0, 0, width - 1, height - 1)
    frame:Render()
    height_px = frame:GetHeight() / s
  end)
  SetNoTexture()
  return height_px
end

return text
