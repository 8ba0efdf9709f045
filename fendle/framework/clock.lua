-- The frame clock: frame count, game time, a smoothed frame rate and timers.
-- One step is clamped, so a stall (loading, a reload, a dragged window)
-- does not throw the game forward.
local clock = {frame = 0, time = 0, fps = 0, max_step = 100}

local timers = {}

-- Advances by the host's elapsed milliseconds; returns the step in seconds.
function clock.tick(ms)
  local step = math.max(0, math.min(ms or 0, clock.max_step))
  clock.frame = clock.frame + 1
  clock.time = clock.time + step
  if ms and ms > 0 then
    local rate = 1000 / ms
    clock.fps = clock.fps == 0 and rate or clock.fps * 0.95 + rate * 0.05
  end
  local due = {}
  for i = #timers, 1, -1 do
    if timers[i].at <= clock.time then
      due[#due + 1] = table.remove(timers, i)
    end
  end
  for i = #due, 1, -1 do due[i].fn() end
  return step / 1000
end

-- Calls fn once, ms milliseconds of game time from now.
function clock.after(ms, fn)
  timers[#timers + 1] = {at = clock.time + ms, fn = fn}
end

-- Seconds of game time, for animation.
function clock.seconds() return clock.time / 1000 end

return clock
