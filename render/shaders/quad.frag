#version 450
layout(set = 0, binding = 0) uniform sampler2D image;
layout(location = 0) in vec2 tex;
layout(location = 1) in float alpha;
layout(location = 2) in vec3 tint;
layout(location = 0) out vec4 color;
void main() {
  color = texture(image, tex) * vec4(tint, 1.0) * alpha;
}
