-- The mist over the valley. Where the GL has shaders and framebuffer objects,
-- a fragment shader paints drifting fractal mist into a small offscreen
-- texture, which is then stretched over the screen. Elsewhere (or when the
-- plain mist is asked for) soft cloud pictures drift across instead.
local draw = fendle.draw

local Mist = {}
Mist.__index = Mist

local kSize = 256

local vertex_source = [[
varying vec2 uv;
void main() {
  uv = gl_MultiTexCoord0.xy;
  gl_Position = ftransform();
}
]]

local fragment_source = [[
uniform float time;
uniform float offset;
varying vec2 uv;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x),
             mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
float fbm(vec2 p) {
  float sum = 0.0, amplitude = 0.5;
  for (int i = 0; i < 5; i++) { sum += amplitude * noise(p); p *= 2.0; amplitude *= 0.5; }
  return sum;
}
void main() {
  vec2 p = vec2(uv.x * 4.0 + offset, uv.y * 3.0);
  float n = fbm(p + vec2(time * 0.06, time * 0.01));
  float low = smoothstep(0.8, 0.35, uv.y) * (0.5 + 0.5 * smoothstep(0.0, 0.3, uv.y));
  gl_FragColor = vec4(0.84, 0.88, 0.94, clamp((n - 0.2) * 1.9 * low, 0.0, 0.75));
}
]]

local function compile(kind, source)
  local shader = GlShader(kind)
  gl.ShaderSource(shader:get(), source)
  gl.CompileShader(shader:get())
  if gl.GetShader(shader:get(), "COMPILE_STATUS") ~= "TRUE" then
    return nil, gl.GetShaderInfoLog(shader:get())
  end
  return shader
end

-- Builds the shader and its render target; nil and a reason when the GL
-- cannot, in which case the plain mist is used.
local function buildShaderMist()
  if not (gl.ARB_fragment_shader() and gl.ARB_framebuffer_object()) then
    return nil, "no shaders or framebuffer objects"
  end
  local vertex, problem = compile("VERTEX_SHADER", vertex_source)
  if not vertex then return nil, problem end
  local fragment
  fragment, problem = compile("FRAGMENT_SHADER", fragment_source)
  if not fragment then return nil, problem end
  local program = GlProgram()
  gl.AttachShader(program:get(), vertex:get())
  gl.AttachShader(program:get(), fragment:get())
  gl.LinkProgram(program:get())
  if gl.GetProgram(program:get(), "LINK_STATUS") ~= "TRUE" then
    return nil, gl.GetProgramInfoLog(program:get())
  end

  local texture, framebuffer, depth = GlTexture(), GlFramebuffer(), GlRenderbuffer()
  gl.BindTexture("TEXTURE_2D", texture:get())
  gl.TexImage2D("TEXTURE_2D", 0, "RGBA", kSize, kSize, 0, "RGBA", "UNSIGNED_BYTE")
  gl.TexParameter("TEXTURE_2D", "TEXTURE_MIN_FILTER", "LINEAR")
  gl.TexParameter("TEXTURE_2D", "TEXTURE_MAG_FILTER", "LINEAR")
  gl.BindTexture("TEXTURE_2D", 0)
  gl.BindRenderbuffer("RENDERBUFFER", depth:get())
  gl.RenderbufferStorage("RENDERBUFFER", "DEPTH_COMPONENT16", kSize, kSize)
  gl.BindRenderbuffer("RENDERBUFFER", 0)
  gl.BindFramebuffer("FRAMEBUFFER", framebuffer:get())
  gl.FramebufferTexture2D("FRAMEBUFFER", "COLOR_ATTACHMENT0", "TEXTURE_2D", texture:get(), 0)
  gl.FramebufferRenderbuffer("FRAMEBUFFER", "DEPTH_ATTACHMENT", "RENDERBUFFER", depth:get())
  local status = gl.CheckFramebufferStatus("FRAMEBUFFER")
  gl.BindFramebuffer("FRAMEBUFFER", 0)
  if status ~= "FRAMEBUFFER_COMPLETE" then return nil, "framebuffer " .. status end
  return {program = program, shaders = {vertex, fragment}, texture = texture,
          framebuffer = framebuffer, depth = depth,
          time = gl.GetUniformLocation(program:get(), "time"),
          offset = gl.GetUniformLocation(program:get(), "offset")}
end

function Mist.new(plain)
  local self = setmetatable({plain = plain}, Mist)
  if not plain then
    local problem
    self.shader, problem = buildShaderMist()
    if not self.shader then print("mist: plain, " .. tostring(problem)) end
  end
  print("mist: " .. (self.shader and "shader" or "plain"))
  return self
end

-- Paints the mist into its texture; the canvas projection is left alone.
function Mist:paint(time, offset)
  local s = self.shader
  local x, y, width, height = gl.Get("VIEWPORT")
  gl.BindFramebuffer("FRAMEBUFFER", s.framebuffer:get())
  gl.Viewport(0, 0, kSize, kSize)
  gl.ClearColor(0, 0, 0, 0)
  gl.Clear("COLOR_BUFFER_BIT")
  gl.MatrixMode("PROJECTION")
  gl.PushMatrix()
  gl.LoadIdentity()
  gl.Ortho(0, 1, 0, 1, -1, 1)
  gl.MatrixMode("MODELVIEW")
  gl.PushMatrix()
  gl.LoadIdentity()
  gl.Disable("BLEND")
  gl.UseProgram(s.program:get())
  gl.UniformF(s.time, time)
  gl.UniformF(s.offset, offset)
  gl.Begin("QUADS")
  gl.TexCoord(0, 0) gl.Vertex(0, 0)
  gl.TexCoord(1, 0) gl.Vertex(1, 0)
  gl.TexCoord(1, 1) gl.Vertex(1, 1)
  gl.TexCoord(0, 1) gl.Vertex(0, 1)
  gl.End()
  gl.UseProgram(0)
  gl.Enable("BLEND")
  gl.PopMatrix()
  gl.MatrixMode("PROJECTION")
  gl.PopMatrix()
  gl.MatrixMode("MODELVIEW")
  gl.BindFramebuffer("FRAMEBUFFER", 0)
  gl.Viewport(x, y, width, height)
end

-- Draws the mist over the canvas. `offset` scrolls it with the camera.
function Mist:draw(time, camera)
  local w, h = GetScreenX(), GetScreenY()
  if self.shader then
    self:paint(time, camera / 700)
    SetNoTexture()
    gl.Enable("TEXTURE_2D")
    gl.BindTexture("TEXTURE_2D", self.shader.texture:get())
    gl.Color(1, 1, 1, 1)
    gl.Begin("QUADS")  -- the texture's first row is the bottom of the screen
    gl.TexCoord(0, 1) gl.Vertex(0, 0)
    gl.TexCoord(1, 1) gl.Vertex(w, 0)
    gl.TexCoord(1, 0) gl.Vertex(w, h)
    gl.TexCoord(0, 0) gl.Vertex(0, h)
    gl.End()
    SetNoTexture()
    return
  end
  for i = 1, 7 do
    local speed, y = 12 + i * 5, 380 + i * 50
    local x = ((time * speed + i * 173 - camera * 0.5) % (w + 400)) - 200
    draw.sprite("mist", x, y, 360, 0.28)
    draw.sprite("mist", (x + (w + 400) / 2) % (w + 400) - 200, y + 20, 300, 0.2)
  end
end

return Mist
