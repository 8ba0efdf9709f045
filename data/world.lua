-- The valley: the player, the glowflies to collect, the thorns to avoid, the
-- camera that scrolls with the player, and the scenery drawn behind them.
local draw = fendle.draw

local World = {}
World.__index = World

World.top, World.bottom = 420, 730  -- the band the player moves in
World.speed = 280                   -- canvas units per second
local kStartX, kStartY = 200, 575
local kReach = 30                   -- distance at which the player touches an item

function World.new()
  local self = setmetatable({}, World)
  self.player = {x = kStartX, y = kStartY}
  self.camera = 0
  self.score, self.lives, self.hurt = 0, 3, 0
  self.time = 0
  -- The first glowfly lies straight ahead, so the first steps find it.
  self.items = {{kind = "orb", x = kStartX + 160, y = kStartY, phase = 0}}
  self.spawned_to = kStartX + 400
  return self
end

-- The state that a reload hands over: plain values only.
function World:save()
  return {player = {x = self.player.x, y = self.player.y}, camera = self.camera,
          score = self.score, lives = self.lives, hurt = self.hurt, time = self.time,
          items = self.items, spawned_to = self.spawned_to}
end

function World.restore(state)
  local self = World.new()
  for key, value in pairs(state) do self[key] = value end
  return self
end

function World:spawnAhead()
  while self.spawned_to < self.camera + GetScreenX() + 200 do
    self.spawned_to = self.spawned_to + math.random(110, 190)
    local kind = math.random() < 0.3 and "thorn" or "orb"
    local y = math.random(World.top + 20, World.bottom - 20)
    self.items[#self.items + 1] = {kind = kind, x = self.spawned_to, y = y,
                                   phase = math.random() * 6.28}
  end
end

-- Moves the player by (dx, dy) in -1..1 and plays out what it meets.
-- Returns "orb", "thorn" or nil for what happened this step.
function World:step(dt, dx, dy)
  self.time = self.time + dt
  self.hurt = math.max(0, self.hurt - dt)
  local p = self.player
  local length = math.sqrt(dx * dx + dy * dy)
  if length > 1 then dx, dy = dx / length, dy / length end
  p.x = math.max(self.camera + 20, p.x + dx * World.speed * dt)
  p.y = math.max(World.top, math.min(World.bottom, p.y + dy * World.speed * dt))
  self.camera = math.max(self.camera, p.x - 320)
  self:spawnAhead()

  local event
  for i = #self.items, 1, -1 do
    local item = self.items[i]
    local iy = self:itemY(item)
    if item.x < self.camera - 100 then
      table.remove(self.items, i)
    elseif (item.x - p.x) ^ 2 + (iy - p.y) ^ 2 < kReach * kReach then
      if item.kind == "orb" then
        table.remove(self.items, i)
        self.score = self.score + 10
        event = "orb"
      elseif self.hurt == 0 then
        self.lives = self.lives - 1
        self.hurt = 1.5
        event = "thorn"
      end
    end
  end
  return event
end

-- Thorns drift up and down; glowflies bob gently.
function World:itemY(item)
  local swing = item.kind == "thorn" and 40 or 6
  return item.y + math.sin(self.time * 1.7 + item.phase) * swing
end

-- Where a demo player wants to go: towards the nearest glowfly ahead, away
-- from thorns that come close. Returns a direction on each axis.
function World:autopilot()
  local p, target = self.player, nil
  for _, item in ipairs(self.items) do
    if item.kind == "orb" and item.x > p.x - 10 and (not target or item.x < target.x) then
      target = item
    end
  end
  local dx, dy = 1, 0
  if target then dy = (target.y - p.y) / 40 end
  for _, item in ipairs(self.items) do
    local ahead, iy = item.x - p.x, self:itemY(item)
    if item.kind == "thorn" and ahead > -20 and ahead < 110 and math.abs(iy - p.y) < 60 then
      dy = (p.y > iy or p.y < World.top + 40) and 1 or -1
      if p.y > World.bottom - 40 then dy = -1 end
    end
  end
  return dx, math.max(-1, math.min(1, dy))
end

-- Scenery --------------------------------------------------------------------

local sky_list  -- the sky gradient, compiled once into a display list

local function drawSky(w)
  if not sky_list then
    sky_list = GlListID()
    gl.NewList(sky_list:get(), "COMPILE")
    draw.gradient(0, 0, w, 300, {0.10, 0.12, 0.26}, {0.45, 0.50, 0.62})
    gl.EndList()
  end
  gl.CallList(sky_list:get())
end

-- The valley floor, a textured plane seen in perspective in the bottom part
-- of the window; it scrolls with the camera.
local function drawFloor(camera)
  local x, y, width, height = gl.Get("VIEWPORT")
  local band = math.floor(height * 0.42)
  gl.Viewport(x, y, width, band)
  gl.MatrixMode("PROJECTION")
  gl.PushMatrix()
  gl.LoadIdentity()
  gluPerspective(40, width / band, 0.5, 90)
  gl.MatrixMode("MODELVIEW")
  gl.PushMatrix()
  gl.LoadIdentity()
  gl.Rotate(14, 1, 0, 0)
  gl.Translate(0, -1.6, 0)
  local culling = gl.IsEnabled("CULL_FACE")
  gl.Disable("CULL_FACE")
  draw.texture("ground"):SetTexture()
  gl.TexParameter("TEXTURE_2D", "TEXTURE_WRAP_S", "REPEAT")
  gl.TexParameter("TEXTURE_2D", "TEXTURE_WRAP_T", "REPEAT")
  gl.Color(0.85, 0.95, 0.9, 1)
  local u = camera / 160
  gl.Begin("QUADS")
  gl.TexCoord(u - 30, 0) gl.Vertex(-60, 0, 2)
  gl.TexCoord(u + 30, 0) gl.Vertex(60, 0, 2)
  gl.TexCoord(u + 30, 40) gl.Vertex(60, 0, -90)
  gl.TexCoord(u - 30, 40) gl.Vertex(-60, 0, -90)
  gl.End()
  if culling then gl.Enable("CULL_FACE") end
  gl.PopMatrix()
  gl.MatrixMode("PROJECTION")
  gl.PopMatrix()
  gl.MatrixMode("MODELVIEW")
  gl.Viewport(x, y, width, height)
  SetNoTexture()
end

-- Lights along the near ridge, placed by reading the hills picture's alpha.
local ridge_lights
local function ridgeLights()
  if ridge_lights then return ridge_lights end
  local hills = draw.texture("hills")
  ridge_lights = {}
  for column = 24, hills:GetWidth() - 1, 64 do
    for row = 0, hills:GetHeight() - 1 do
      local alpha = math.floor(hills:GetPixel(column, row) / 16777216)
      if alpha > 128 then
        ridge_lights[#ridge_lights + 1] = {u = column / hills:GetWidth(), v = row / hills:GetHeight()}
        break
      end
    end
  end
  return ridge_lights
end

function World:drawScenery()
  local w, h = GetScreenX(), GetScreenY()
  drawSky(w)
  local far = self.camera * 0.08 / w
  draw.image("valley", 0, 0, w, 560, {repeats = 1, scroll = far})
  drawFloor(self.camera)
  local near_scroll = self.camera * 0.3 / w
  local hills_y, hills_h = 330, 220
  draw.image("hills", 0, hills_y, w, hills_h, {repeats = 1, scroll = near_scroll})
  local glow = 0.6 + 0.4 * math.sin(self.time * 2)
  for _, light in ipairs(ridgeLights()) do
    local x = ((light.u - near_scroll) % 1) * w
    draw.sprite("orb", x, hills_y + light.v * hills_h + 4, 14, glow, {1, 0.85, 0.6})
  end
end

function World:drawActors()
  for _, item in ipairs(self.items) do
    local x = item.x - self.camera
    if x > -40 and x < GetScreenX() + 40 then
      local size = item.kind == "orb" and 34 + 4 * math.sin(self.time * 5 + item.phase) or 40
      draw.sprite(item.kind, x, self:itemY(item), size)
    end
  end
  local blink = self.hurt > 0 and math.floor(self.time * 10) % 2 == 0
  draw.sprite("player", self.player.x - self.camera, self.player.y, 48, blink and 0.3 or 1)
end

return World
