function love.conf(t)
  t.window.title = "Mist Vale"
  t.window.width, t.window.height = 1024, 768
  t.modules.physics, t.modules.video, t.modules.touch = false, false, false
end
