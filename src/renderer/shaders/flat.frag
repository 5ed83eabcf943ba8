#version 330 core
// One colour: the interior of a plain rectangle, where the shape shader's
// coverage is exactly 1 and its colour the fill.
out vec4 FragColor;

uniform vec4 uColor;

void main() {
    FragColor = uColor;
}
