#version 440

// Smooths high-contrast edges along their steeper direction, then tone maps
// and gamma encodes the traced linear colour.

layout(location = 0) in vec2 textureCoordinate;
layout(location = 0) out vec4 fragColor;
layout(binding = 0) uniform sampler2D rayTracingTexture;

float luminance(vec3 colour)
{
    return dot(colour, vec3(0.2126, 0.7152, 0.0722));
}

vec3 toneMap(vec3 c)
{
    return clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(rayTracingTexture, 0));
    vec3 centre = texture(rayTracingTexture, textureCoordinate).rgb;
    vec3 left = texture(rayTracingTexture, textureCoordinate - vec2(texel.x, 0.0)).rgb;
    vec3 right = texture(rayTracingTexture, textureCoordinate + vec2(texel.x, 0.0)).rgb;
    vec3 top = texture(rayTracingTexture, textureCoordinate - vec2(0.0, texel.y)).rgb;
    vec3 bottom = texture(rayTracingTexture, textureCoordinate + vec2(0.0, texel.y)).rgb;
    float lc = luminance(centre);
    float ll = luminance(left);
    float lr = luminance(right);
    float lt = luminance(top);
    float lb = luminance(bottom);
    float largest = max(lc, max(max(ll, lr), max(lt, lb)));
    float smallest = min(lc, min(min(ll, lr), min(lt, lb)));
    vec3 colour = centre;
    if (largest - smallest >= max(0.035, largest * 0.1)) {
        vec3 average = abs(ll - lr) > abs(lt - lb) ? (left + right) * 0.5 : (top + bottom) * 0.5;
        colour = mix(centre, average, 0.42);
    }
    fragColor = vec4(pow(toneMap(colour), vec3(0.45454547)), 1.0);
}
