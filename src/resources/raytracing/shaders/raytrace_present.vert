#version 440

// One triangle that covers the view.
layout(location = 0) out vec2 textureCoordinate;

void main()
{
    vec2 position = vec2((gl_VertexIndex * 2) & 2, gl_VertexIndex & 2);
    textureCoordinate = position;
    gl_Position = vec4(position * 2.0 - 1.0, 0.0, 1.0);
}
