-- The framework's start script. The host loads it when the game has no
-- data/wrap.lua of its own, and calls the scripts only through the globals
-- defined here: generic_wrap, wrap_init, de_fuckshit, UI_Loop, gcstep,
-- render, UI_Key and fuckshit. The game itself lives in data/main.lua and is
-- written on the framework's modules in fendle/framework/.

-- Every call from the host comes through here. An error gets the annotated
-- stack appended, so the crash log shows where the script failed.
function generic_wrap(fn, ...)
  if type(fn) ~= "function" then return end
  local args, n = {...}, select("#", ...)
  local results = {xpcall(function() return fn(unpack(args, 1, n)) end,
                          function(message)
                            return tostring(message) .. "\n" .. debugstack_annotated()
                          end)}
  if not results[1] then error(results[2], 0) end
  return unpack(results, 2)
end

fendle = {platform = nil, args = {}, words = {}}

-- Loads a framework module once; modules return their table.
function fendle.module(name)
  local loaded = fendle[name]
  if loaded == nil then
    loaded = dofile("fendle/framework/" .. name .. ".lua")
    fendle[name] = loaded
  end
  return loaded
end

for _, name in ipairs({"clock", "handover", "screens", "draw", "text", "input"}) do
  fendle.module(name)
end

-- Words after the program path: "autoplay" becomes words.autoplay = true,
-- "frames=300" becomes words.frames = "300". Flags ("--...") were taken by the host.
local function readWords(args)
  local words = {}
  for i = 2, #args do
    local key, value = args[i]:match("^([%w_]+)=(.*)$")
    if key then words[key] = value else words[args[i]] = true end
  end
  return words
end

-- A screenshot asked for during a frame is taken at the end of the next
-- drawing, when the picture is complete.
local pending_shots = {}
function fendle.screenshot(path, done)
  pending_shots[#pending_shots + 1] = {path = path, done = done}
end

function wrap_init(platform, ...)
  fendle.platform = platform
  fendle.args = {...}
  fendle.words = readWords(fendle.args)
  if fendle.start then fendle.start() end
end

function de_fuckshit(token)
  local state = fendle.handover.decode(token)
  if state and fendle.restore then fendle.restore(state) end
end

function UI_Loop(ms)
  local dt = fendle.clock.tick(ms)
  if fendle.update then fendle.update(dt) end
  fendle.screens.update(dt)
  if fendle.late_update then fendle.late_update(dt) end
  fendle.input.endFrame()
end

function gcstep() collectgarbage("step") end

function render()
  fendle.screens.draw()
  if fendle.draw_over then fendle.draw_over() end
  local shots = pending_shots
  pending_shots = {}
  for _, shot in ipairs(shots) do
    local ok = ScreenshotTo(shot.path)
    if shot.done then shot.done(ok, shot.path) end
  end
end

-- A key that a widget or a dialog took goes no further than the input module.
-- `pad` is the number of the pad that a pad key came from.
function UI_Key(name, char, kind, handled, pad)
  fendle.input.event(name, char, kind, handled)
  if handled then return end
  if fendle.key and fendle.key(name, char, kind, pad) then return end
  fendle.screens.key(name, char, kind, pad)
end

function fuckshit()
  if not fendle.save then return nil end
  return fendle.handover.encode(fendle.save())
end

-- The game lives in data/main.lua; a game that is there but does not load is
-- an error, not an empty game.
local game, problem = loadfile("data/main.lua")
if game then
  game()
elseif not problem:find("cannot open", 1, true) then
  error(problem, 0)
end
