#version 440

// One primary ray per pixel through the map's bounding-volume hierarchy and
// the car's ellipsoids: sun light with a hard shadow, the sky panorama and
// one reflection bounce, written as linear colour.

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

struct BvhNode {
    vec4 boundsMin;
    vec4 boundsMax;
    uvec4 metadata;
};

struct Triangle {
    uvec4 data;
};

struct Vertex {
    vec4 position;
    vec4 normal;
    vec4 uv;
    vec4 color;
};

struct Material {
    vec4 parameters;
};

layout(std140, binding = 0) uniform CameraData {
    vec4 cameraOrigin;
    vec4 cameraForward;
    vec4 cameraRight;
    vec4 cameraUp;
    vec4 sunDirection;
    vec4 viewportFrame;
    vec4 renderInfo;
    vec4 carColor;
    vec4 ellipsoidCenter[16];
    vec4 ellipsoidRadii[16];
    vec4 ellipsoidInverseRotation[16];
} camera;

layout(std430, binding = 1) readonly buffer BvhNodes { BvhNode nodes[]; };
layout(std430, binding = 2) readonly buffer Triangles { Triangle triangles[]; };
layout(std430, binding = 3) readonly buffer Vertices { Vertex vertices[]; };
layout(std430, binding = 4) readonly buffer Materials { Material materials[]; };
layout(binding = 5) uniform sampler2DArray materialTextures;
layout(binding = 6) uniform sampler2D environmentTexture;
layout(binding = 7, rgba32f) uniform writeonly image2D outputImage;

const float kFar = 1e30;
const float kMissDistance = 5e29;
const float kEpsilon = 0.002;
const float kPi = 3.14159265358979;
const int kStackSize = 64;

struct Hit {
    float distance;
    int triangle;
    vec2 barycentric;
    int ellipsoid;
};

struct Surface {
    vec3 normal;
    vec3 base;
    vec4 parameters;
};

vec3 rotateByQuaternion(vec4 q, vec3 v)
{
    return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v);
}

vec3 inverseDirection(vec3 direction)
{
    vec3 safe = direction;
    if (abs(safe.x) < 1e-8) safe.x = 1e-8;
    if (abs(safe.y) < 1e-8) safe.y = 1e-8;
    if (abs(safe.z) < 1e-8) safe.z = 1e-8;
    return 1.0 / safe;
}

float boxDistance(uint index, vec3 origin, vec3 inverse, float maximum)
{
    vec3 t0 = (nodes[index].boundsMin.xyz - origin) * inverse;
    vec3 t1 = (nodes[index].boundsMax.xyz - origin) * inverse;
    vec3 lower = min(t0, t1);
    vec3 upper = max(t0, t1);
    float near = max(max(lower.x, lower.y), lower.z);
    float far = min(min(upper.x, upper.y), upper.z);
    if (far >= max(near, 0.0) && near < maximum)
        return max(near, 0.0);
    return kFar;
}

bool intersectTriangle(uint index, vec3 origin, vec3 direction, float maximum, out float t, out vec2 uv)
{
    uvec4 data = triangles[index].data;
    vec3 a = vertices[data.x].position.xyz;
    vec3 edge1 = vertices[data.y].position.xyz - a;
    vec3 edge2 = vertices[data.z].position.xyz - a;
    vec3 p = cross(direction, edge2);
    float determinant = dot(edge1, p);
    t = 0.0;
    uv = vec2(0.0);
    if (abs(determinant) < 1e-8)
        return false;
    float inverse = 1.0 / determinant;
    vec3 s = origin - a;
    float u = dot(s, p) * inverse;
    if (u < 0.0 || u > 1.0)
        return false;
    vec3 q = cross(s, edge1);
    float v = dot(direction, q) * inverse;
    if (v < 0.0 || u + v > 1.0)
        return false;
    t = dot(edge2, q) * inverse;
    uv = vec2(u, v);
    return t > kEpsilon && t < maximum;
}

bool intersectEllipsoid(int index, vec3 origin, vec3 direction, float maximum, out float t)
{
    vec3 radii = max(camera.ellipsoidRadii[index].xyz, vec3(0.001));
    vec4 inverseRotation = camera.ellipsoidInverseRotation[index];
    vec3 o = rotateByQuaternion(inverseRotation, origin - camera.ellipsoidCenter[index].xyz) / radii;
    vec3 d = rotateByQuaternion(inverseRotation, direction) / radii;
    float a = dot(d, d);
    float b = dot(o, d);
    float c = dot(o, o) - 1.0;
    float discriminant = b * b - a * c;
    t = 0.0;
    if (discriminant < 0.0)
        return false;
    float root = sqrt(discriminant);
    t = (-b - root) / a;
    if (t <= kEpsilon)
        t = (-b + root) / a;
    return t > kEpsilon && t < maximum;
}

int ellipsoidCount()
{
    return int(floor(camera.renderInfo.z + 0.5));
}

Hit traceClosest(vec3 origin, vec3 direction, float maximum)
{
    Hit hit;
    hit.distance = maximum;
    hit.triangle = -1;
    hit.barycentric = vec2(0.0);
    hit.ellipsoid = -1;
    vec3 inverse = inverseDirection(direction);
    uint stack[kStackSize];
    int size = 0;
    stack[size++] = 0u;
    while (size > 0) {
        uint index = stack[--size];
        if (boxDistance(index, origin, inverse, hit.distance) >= kFar)
            continue;
        uvec4 metadata = nodes[index].metadata;
        if (metadata.w > 0u) {
            for (uint i = metadata.z; i < metadata.z + metadata.w; ++i) {
                float t;
                vec2 uv;
                if (intersectTriangle(i, origin, direction, hit.distance, t, uv)) {
                    hit.distance = t;
                    hit.triangle = int(i);
                    hit.barycentric = uv;
                    hit.ellipsoid = -1;
                }
            }
        } else if (size <= kStackSize - 3) {
            float left = boxDistance(metadata.x, origin, inverse, hit.distance);
            float right = boxDistance(metadata.y, origin, inverse, hit.distance);
            // The nearer child goes last, so it is visited first; on a tie
            // the right one.
            if (left < right) {
                if (right < kFar) stack[size++] = metadata.y;
                if (left < kFar) stack[size++] = metadata.x;
            } else {
                if (left < kFar) stack[size++] = metadata.x;
                if (right < kFar) stack[size++] = metadata.y;
            }
        }
    }
    for (int e = 0; e < ellipsoidCount(); ++e) {
        float t;
        if (intersectEllipsoid(e, origin, direction, hit.distance, t)) {
            hit.distance = t;
            hit.triangle = -1;
            hit.ellipsoid = e;
        }
    }
    return hit;
}

bool occluded(vec3 origin, vec3 direction, float maximum)
{
    vec3 inverse = inverseDirection(direction);
    uint stack[kStackSize];
    int size = 0;
    stack[size++] = 0u;
    while (size > 0) {
        uint index = stack[--size];
        if (boxDistance(index, origin, inverse, maximum) >= kFar)
            continue;
        uvec4 metadata = nodes[index].metadata;
        if (metadata.w > 0u) {
            for (uint i = metadata.z; i < metadata.z + metadata.w; ++i) {
                float t;
                vec2 uv;
                if (intersectTriangle(i, origin, direction, maximum, t, uv))
                    return true;
            }
        } else if (size <= kStackSize - 3) {
            stack[size++] = metadata.x;
            stack[size++] = metadata.y;
        }
    }
    for (int e = 0; e < ellipsoidCount(); ++e) {
        float t;
        if (intersectEllipsoid(e, origin, direction, maximum, t))
            return true;
    }
    return false;
}

// The source images hold sRGB colours; they are decoded here rather than
// by an sRGB texture format, which not every backend of Qt 6.4 honours.
vec3 decodeSrgb(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

vec3 environment(vec3 direction)
{
    float longitude = atan(direction.z, direction.x);
    float latitude = acos(clamp(direction.y, -1.0, 1.0));
    vec2 coordinate = vec2(longitude / (2.0 * kPi) + 0.5, latitude / kPi);
    return decodeSrgb(textureLod(environmentTexture, coordinate, 0.0).rgb);
}

Surface surfaceAt(Hit hit, vec3 origin, vec3 direction)
{
    Surface surface;
    vec3 point = origin + direction * hit.distance;
    if (hit.ellipsoid >= 0) {
        vec4 inverseRotation = camera.ellipsoidInverseRotation[hit.ellipsoid];
        vec3 radii = max(camera.ellipsoidRadii[hit.ellipsoid].xyz, vec3(0.001));
        vec3 local = rotateByQuaternion(inverseRotation, point - camera.ellipsoidCenter[hit.ellipsoid].xyz);
        vec3 localNormal = normalize(local / (radii * radii));
        vec4 rotation = vec4(-inverseRotation.xyz, inverseRotation.w);
        surface.normal = normalize(rotateByQuaternion(rotation, localNormal));
        if (dot(surface.normal, direction) > 0.0)
            surface.normal = -surface.normal;
        surface.base = camera.carColor.rgb;
        surface.parameters = vec4(camera.carColor.w, 0.62, 1.0, 0.0);
        return surface;
    }
    uvec4 data = triangles[hit.triangle].data;
    vec3 weights = vec3(1.0 - hit.barycentric.x - hit.barycentric.y, hit.barycentric.x, hit.barycentric.y);
    Vertex a = vertices[data.x];
    Vertex b = vertices[data.y];
    Vertex c = vertices[data.z];
    surface.normal = normalize(a.normal.xyz * weights.x + b.normal.xyz * weights.y + c.normal.xyz * weights.z);
    if (dot(surface.normal, direction) > 0.0)
        surface.normal = -surface.normal;
    vec4 uv = a.uv * weights.x + b.uv * weights.y + c.uv * weights.z;
    vec4 color = a.color * weights.x + b.color * weights.y + c.color * weights.z;
    uint material = min(data.w, 16u);
    float level = clamp(log2(max(hit.distance, 1.0)) * 0.55 - 1.0, 0.0, 8.0);
    vec4 texel = textureLod(materialTextures, vec3(fract(uv.xy), float(material)), level);
    surface.parameters = materials[material].parameters;
    surface.base = decodeSrgb(texel.rgb) * (surface.parameters.w > 0.5 ? color.rgb : vec3(1.0));
    return surface;
}

vec3 shade(vec3 origin, vec3 direction)
{
    Hit hit = traceClosest(origin, direction, kFar);
    if (hit.distance >= kMissDistance)
        return environment(direction);
    Surface surface = surfaceAt(hit, origin, direction);
    vec3 point = origin + direction * hit.distance;
    vec3 normal = surface.normal;
    vec3 base = surface.base;
    float roughness = clamp(surface.parameters.x, 0.04, 1.0);
    float metalness = clamp(surface.parameters.y, 0.0, 1.0);
    vec3 radiance = base * (0.11 + environment(normal) * 0.3) + base * max(surface.parameters.z, 0.0) * 2.0;

    vec3 sun = camera.sunDirection.xyz;
    vec3 f0 = mix(vec3(0.04), base, metalness);
    float facing = max(dot(normal, sun), 0.0);
    vec3 lifted = point + normal * 0.004;
    if (facing > 0.0 && !occluded(lifted, sun, kFar)) {
        vec3 diffuse = base * (1.0 - metalness);
        float specular = pow(max(dot(reflect(direction, normal), sun), 0.0), mix(160.0, 3.0, roughness));
        radiance += diffuse * facing * 2.8 + f0 * specular * 3.8;
    }

    vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(-dot(direction, normal), 0.0), 5.0);
    float strength = clamp(max(metalness, (1.0 - roughness) * 0.45), 0.0, 0.92);
    if (strength > 0.04) {
        vec3 reflected = reflect(direction, normal);
        Hit bounce = traceClosest(lifted, reflected, kFar);
        vec3 reflection;
        if (bounce.distance >= kMissDistance) {
            reflection = environment(reflected);
        } else {
            Surface other = surfaceAt(bounce, lifted, reflected);
            reflection = other.base * (0.12 + environment(other.normal) * 0.32)
                         + other.base * max(other.parameters.z, 0.0) * 2.0;
        }
        radiance = mix(radiance, reflection * fresnel + radiance * (1.0 - fresnel), strength);
    }
    return radiance;
}

void main()
{
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    vec2 frame = camera.viewportFrame.xy;
    if (pixel.x >= int(frame.x) || pixel.y >= int(frame.y))
        return;
    // Row 0 is the bottom of the picture, unless the present pass's clip
    // space points down (viewportFrame.z set): then it is the top.
    vec2 row = vec2(pixel);
    if (camera.viewportFrame.z > 0.5)
        row.y = frame.y - 1.0 - row.y;
    vec2 screen = (row + 0.5) / frame * 2.0 - 1.0;
    vec3 direction = normalize(camera.cameraForward.xyz
                               + camera.cameraRight.xyz * screen.x * camera.renderInfo.x * camera.renderInfo.w
                               + camera.cameraUp.xyz * screen.y * camera.renderInfo.x);
    imageStore(outputImage, pixel, vec4(shade(camera.cameraOrigin.xyz, direction), 1.0));
}
