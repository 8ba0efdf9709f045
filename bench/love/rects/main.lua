-- LÖVE side of the rectangle comparison: the same 10,000 filled rectangles per
-- frame, measured over the same frames in the same way.
local WARMUP, MEASURED = 30, 200
local setColor, rectangle = love.graphics.setColor, love.graphics.rectangle
local floor = math.floor
local frame, cpu_start, wall_start = 0, 0, 0

function love.update()
  frame = frame + 1
  if frame == WARMUP then
    cpu_start, wall_start = os.clock(), love.timer.getTime()
  end
  if frame == WARMUP + MEASURED then
    print(string.format("rects: frames %d cpu %.6f s wall %.6f s", MEASURED,
                        os.clock() - cpu_start, love.timer.getTime() - wall_start))
    io.stdout:flush()
    love.event.quit()
  end
end

function love.draw()
  for i = 0, 9999 do
    local x, y = (i % 100) * 10, floor(i / 100) * 7
    setColor((i % 7) / 7, (i % 5) / 5, (i % 3) / 3)
    rectangle("fill", x, y, 9, 6)
  end
end
