-- Drawing helpers on the gl table: coloured and textured rectangles on a
-- canvas of the program's screen size (GetScreenX by GetScreenY), whatever
-- size the window has.
local draw = {}

local textures = {}

-- The canvas size and how many window pixels one canvas unit is.
function draw.canvas()
  local _, _, width, height = gl.Get("VIEWPORT")
  return GetScreenX(), GetScreenY(), height / GetScreenY(), width, height
end

-- Sets a canvas projection for the drawing in fn, with alpha blending, and
-- puts the matrices back afterwards (also when fn raises an error).
function draw.onCanvas(fn)
  local w, h = GetScreenX(), GetScreenY()
  gl.MatrixMode("PROJECTION")
  gl.PushMatrix()
  gl.LoadIdentity()
  gl.Ortho(0, w, h, 0, -1, 1)
  gl.MatrixMode("MODELVIEW")
  gl.PushMatrix()
  gl.LoadIdentity()
  gl.Enable("BLEND")
  gl.BlendFunc("SRC_ALPHA", "ONE_MINUS_SRC_ALPHA")
  local ok, problem = pcall(fn)
  gl.MatrixMode("PROJECTION")
  gl.PopMatrix()
  gl.MatrixMode("MODELVIEW")
  gl.PopMatrix()
  SetNoTexture()
  if not ok then error(problem, 0) end
end

-- A picture from data/ by name (PNG first, then JPEG), loaded once per script
-- state. A missing picture is an error in the game, so it raises one.
function draw.texture(name)
  local texture = textures[name]
  if not texture then
    texture = Texture(name)
    if not texture then error("no picture named '" .. name .. "' in data/", 2) end
    textures[name] = texture
  end
  return texture
end

local function quad(x, y, w, h, u0, v0, u1, v1)
  gl.Begin("QUADS")
  gl.TexCoord(u0, v0) gl.Vertex(x, y)
  gl.TexCoord(u1, v0) gl.Vertex(x + w, y)
  gl.TexCoord(u1, v1) gl.Vertex(x + w, y + h)
  gl.TexCoord(u0, v1) gl.Vertex(x, y + h)
  gl.End()
end

function draw.rect(x, y, w, h, r, g, b, a)
  SetNoTexture()
  gl.Color(r, g, b, a or 1)
  gl.Rect(x, y, x + w, y + h)
end

-- A rectangle whose colour runs from `top` to `bottom` ({r, g, b, a} each).
function draw.gradient(x, y, w, h, top, bottom)
  SetNoTexture()
  gl.Begin("QUADS")
  gl.Color(top[1], top[2], top[3], top[4] or 1)
  gl.Vertex(x, y) gl.Vertex(x + w, y)
  gl.Color(bottom[1], bottom[2], bottom[3], bottom[4] or 1)
  gl.Vertex(x + w, y + h) gl.Vertex(x, y + h)
  gl.End()
end

-- Draws a texture (a name or a Texture object) into a rectangle.
-- Options: alpha, tint = {r, g, b}, and for strips that tile sideways
-- repeats (how many copies fit the width) and scroll (offset in copies).
function draw.image(texture, x, y, w, h, options)
  if type(texture) == "string" then texture = draw.texture(texture) end
  options = options or {}
  local tint = options.tint or {1, 1, 1}
  texture:SetTexture()
  gl.Color(tint[1], tint[2], tint[3], options.alpha or 1)
  local us = texture:GetWidth() / texture:GetInternalWidth()
  local vs = texture:GetHeight() / texture:GetInternalHeight()
  local repeats, scroll = options.repeats or 1, options.scroll or 0
  -- Edges fade into the transparent border rather than wrap to the other side.
  gl.TexParameter("TEXTURE_2D", "TEXTURE_WRAP_T", "CLAMP")
  gl.TexParameter("TEXTURE_2D", "TEXTURE_WRAP_S",
                  (repeats ~= 1 or scroll ~= 0) and "REPEAT" or "CLAMP")
  quad(x, y, w, h, scroll * us, 0, (scroll + repeats) * us, vs)
end

-- A texture centred on (cx, cy), `size` canvas units wide, scaled in height.
function draw.sprite(texture, cx, cy, size, alpha, tint)
  if type(texture) == "string" then texture = draw.texture(texture) end
  local h = size * texture:GetHeight() / texture:GetWidth()
  draw.image(texture, cx - size / 2, cy - h / 2, size, h, {alpha = alpha, tint = tint})
end

return draw
