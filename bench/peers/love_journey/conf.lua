-- The LÖVE journey peer's window: the size of the others', no vsync (Xvfb has none anyway), no
-- audio modules.
function love.conf(t)
  t.window.title = "peer"
  t.window.width = 768
  t.window.height = 1024
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end
