#version 450
layout(location = 0) in vec2 p;
layout(location = 1) in vec2 uv;
layout(location = 2) in float a;
layout(location = 3) in vec3 rgb;
layout(location = 0) out vec2 tex;
layout(location = 1) out float alpha;
layout(location = 2) out vec3 tint;
void main() {
  gl_Position = vec4(p.x, p.y, 0.0, 1.0);
  tex = uv;
  alpha = a;
  tint = rgb;
}
