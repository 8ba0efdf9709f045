function love.conf(t)
  t.window.title = "rects"
  t.window.width, t.window.height = 1024, 768
  t.window.vsync = 0
  t.modules.physics, t.modules.video, t.modules.touch = false, false, false
end
