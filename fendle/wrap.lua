-- The framework's start script. The host loads it when the game has no
-- data/wrap.lua of its own, and calls the scripts only through the globals
-- defined here: generic_wrap, wrap_init, de_fuckshit, UI_Loop, gcstep,
-- render, UI_Key and fuckshit.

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

fendle = {platform = nil, args = {}}

-- Harmless defaults; the game replaces what it needs.
function wrap_init(platform, ...)
  fendle.platform = platform
  fendle.args = {...}
  if fendle.start then fendle.start() end
end
function de_fuckshit(token) if fendle.restore then fendle.restore(token) end end
function UI_Loop(ms) if fendle.update then fendle.update(ms) end end
function gcstep() collectgarbage("step") end
function render() if fendle.draw then return fendle.draw() end end
function UI_Key(name, char, kind) if fendle.key then fendle.key(name, char, kind) end end
function fuckshit() if fendle.save then return fendle.save() end end

-- The game lives in data/main.lua.
local game = loadfile("data/main.lua")
if game then game() end
