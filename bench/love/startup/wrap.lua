-- mistvale side of the start-up comparison: a small game that loads its
-- pictures, makes its title text and starts its sounds, then reports its first
-- frame and ends.
local title, pictures

function generic_wrap(fn, ...)
  if type(fn) == "function" then return fn(...) end
end

function wrap_init()
  pictures = {}
  for _, name in ipairs({"valley", "ground", "player", "orb", "thorn"}) do
    pictures[name] = assert(Texture(name), name)
  end
  title = TextFrame_Make("Mist Vale")
  title:SetTextSize(48)
  ControlSound_Core("ambient", 0.5, true)
  PlaySound_Core("chime", 0.6)
end

function UI_Loop()
  print("first frame")
  io.stdout:flush()
  TriggerExit()
end

function de_fuckshit() end
function UI_Key() end
function fuckshit() end
function gcstep() end
function render() end
