-- A stack of screens. A screen is a table with any of these methods:
--   enter(...)   when it becomes active through push or switch
--   leave()      when it is popped or switched away
--   update(dt)   every frame while it is on top (dt in seconds)
--   draw()       every frame; an overlay (overlay = true) draws over the
--                screens below it
--   key(name, char, kind)  key events while it is on top
-- Each screen carries its name in `__name`, which the stack traces of script
-- errors show ("in frame (title)").
local screens = {}

local stack = {}

function screens.new(name)
  return {__name = name}
end

function screens.top() return stack[#stack] end
function screens.depth() return #stack end

function screens.push(screen, ...)
  stack[#stack + 1] = screen
  if screen.enter then screen:enter(...) end
end

function screens.pop()
  local screen = table.remove(stack)
  if screen and screen.leave then screen:leave() end
  return screen
end

-- Replaces the whole stack with one screen.
function screens.switch(screen, ...)
  while #stack > 0 do screens.pop() end
  screens.push(screen, ...)
end

function screens.update(dt)
  local top = stack[#stack]
  if top and top.update then top:update(dt) end
end

function screens.draw()
  local first = #stack
  while first > 1 and stack[first].overlay do first = first - 1 end
  for i = math.max(first, 1), #stack do
    local screen = stack[i]
    if screen.draw then screen:draw() end
  end
end

function screens.key(name, char, kind, pad)
  local top = stack[#stack]
  if top and top.key then top:key(name, char, kind, pad) end
end

return screens
