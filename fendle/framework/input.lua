-- Key bindings: actions bound to any number of key names, read alike whether
-- a key is polled or arrives as an event.
--
--   input.bind("left", {"arrow_left", "a"})
--   if input.down("left") then ... end
--   if input.pressed("pause") then ... end
--
-- Key names are the host's script names ("arrow_left", "enter", "escape",
-- "shift", "space", "mouse_left", "a".."z", "0".."9", "pad_a", "pad_start",
-- "pad_dpad_left", ...; a pad key without a number is the key on any pad).
-- "delete" and "f2" are known only from key events, so their state is kept
-- here from those events. input.stick() reads a pad's stick as it leans.
-- A controller (for instance a demo that plays itself) can hold actions down
-- with input.hold, as if a key were down. A key that a widget or a dialog
-- took (UI_Key's fifth argument) counts as up until it is released.
local input = {}

local bindings = {}
local held = {}          -- action -> true while a controller holds it
local held_before = {}   -- the same, last frame
local event_down = {}    -- event-only key name -> true while down
local event_pressed = {} -- event-only key name -> true when pressed this frame
local event_only = {delete = true, f2 = true}
local taken_down = {}    -- key name -> true while a key that a widget took is down
local taken_frame = {}   -- key name -> true when a widget took the key in this frame

function input.bind(action, names)
  bindings[action] = names
end

function input.bindings(action) return bindings[action] end

local function anyKey(action, test)
  for _, name in ipairs(bindings[action] or {}) do
    if taken_down[name] or taken_frame[name] then
      -- a widget has it
    elseif event_only[name] then
      if (test == IsKeyDownFrame and event_down[name]) or event_pressed[name] then return true end
    elseif test(name) then
      return true
    end
  end
  return false
end

-- True while a key of the action is down this frame, or a controller holds it.
function input.down(action)
  return held[action] == true or anyKey(action, IsKeyDownFrame)
end

-- True in the frame in which a key of the action went down (repeats aside),
-- or a controller started holding it.
function input.pressed(action)
  return (held[action] and not held_before[action]) or anyKey(action, WasKeyPressed_Frame)
end

function input.hold(action, down)
  held[action] = down or nil
end

function input.releaseAll()
  held = {}
end

-- A direction from four actions: -1, 0 or 1 on each axis.
function input.axis(left, right, up, down)
  local dx = (input.down(right) and 1 or 0) - (input.down(left) and 1 or 0)
  local dy = (input.down(down) and 1 or 0) - (input.down(up) and 1 or 0)
  return dx, dy
end

-- The left stick of the pads, each axis in -1..1 (y grows downwards), 0 in
-- the middle: how far it leans, for movement finer than input.axis gives.
function input.stick()
  return GetPadAxis("left_x"), GetPadAxis("left_y")
end

-- The action a key event belongs to, if any.
function input.actionOf(name)
  if not name then return nil end
  for action, names in pairs(bindings) do
    for _, bound in ipairs(names) do
      if bound == name then return action end
    end
  end
end

-- Called by the framework with every key event.
function input.event(name, char, kind, handled)
  if not name then return end
  if handled then taken_frame[name] = true end
  if kind == "release" then
    taken_down[name] = nil
  elseif handled then
    taken_down[name] = true
  end
  if not event_only[name] then return end
  if (kind == "press" or kind == "press_double") and not handled then
    event_down[name], event_pressed[name] = true, true
  elseif kind == "release" then
    event_down[name] = nil
  end
end

-- Called by the framework at the end of every frame.
function input.endFrame()
  event_pressed = {}
  taken_frame = {}
  held_before = {}
  for action in pairs(held) do held_before[action] = true end
end

-- The mouse in canvas units.
function input.mouse()
  local _, _, _, height = gl.Get("VIEWPORT")
  local s = height / GetScreenY()
  return GetMouseX() / s, GetMouseY() / s
end

return input
