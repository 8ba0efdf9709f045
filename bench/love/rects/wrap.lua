-- mistvale side of the rectangle comparison: a start script of its own that
-- draws 10,000 filled rectangles per frame through the gl table and reports
-- the process's CPU time and the wall time over MEASURED frames after WARMUP.
local WARMUP, MEASURED = 30, 200
local Begin, End, Color, Vertex = gl.Begin, gl.End, gl.Color, gl.Vertex
local floor = math.floor
local frame, cpu_start, wall_ms = 0, 0, 0

function generic_wrap(fn, ...)
  if type(fn) == "function" then return fn(...) end
end
function wrap_init() end
function de_fuckshit() end
function UI_Key() end
function fuckshit() end
function gcstep() collectgarbage("step") end

function UI_Loop(ms)
  frame = frame + 1
  if frame == WARMUP then
    cpu_start = os.clock()
  elseif frame > WARMUP then
    wall_ms = wall_ms + ms
  end
  if frame == WARMUP + MEASURED then
    print(string.format("rects: frames %d cpu %.6f s wall %.6f s", MEASURED,
                        os.clock() - cpu_start, wall_ms / 1000))
    io.stdout:flush()
    TriggerExit()
  end
end

function render()
  Begin("QUADS")
  for i = 0, 9999 do
    local x, y = (i % 100) * 10, floor(i / 100) * 7
    Color((i % 7) / 7, (i % 5) / 5, (i % 3) / 3)
    Vertex(x, y) Vertex(x + 9, y) Vertex(x + 9, y + 6) Vertex(x, y + 6)
  end
  End()
end
