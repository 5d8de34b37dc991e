/*
 * Steps one rigid body through time. Tick copies the state, derives a substep count from the
 * speeds and calls Substep that many times; Substep writes force and torque from the speeds of the
 * moment, then Integrate advances pose and speeds. The order of operands and parentheses is part
 * of the result, since binary32 addition is not associative: regrouping a sum can change the last
 * bit.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

// A body falling under gravity, integrated tick by tick from the rules of the
// physics step written out again with plain binary32 arithmetic: nothing of
// the engine is used, so the engine can be checked against it bit for bit.
namespace falling_body_reference {

struct Vec {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Three columns.
struct Mat {
    Vec c0;
    Vec c1;
    Vec c2;
};

struct Quat {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Force and torque are rewritten in each substep, but inertia is read before it is first
// recomputed, so a starting state must already hold the inverse inertia turned into world axes by
// r.
struct State {
    Quat q;
    Mat r{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    Vec p;
    Vec v;
    Vec w;
    Vec force;
    Vec torque;
    Mat inertia;
};

// The mass and maxStepDistance are divisors and must not be zero. An empty angularLimit means no
// clamp.
struct Body {
    float mass = 1.0f;
    Mat bodyInverseInertia;
    float linearDampingScale = 0.0f;
    float angularDampingScale = 0.0f;
    float maxStepDistance = 1.0f;
    float forceScale = 1.0f;
    Vec centerOfMass;
    std::optional<float> angularLimit;
};

// Row r of m times v, the Z term added last.
inline Vec Apply(const Mat& m, const Vec& v)
{
    return {(m.c0.x * v.x + m.c1.x * v.y) + m.c2.x * v.z, (m.c0.y * v.x + m.c1.y * v.y) + m.c2.y * v.z,
            (m.c0.z * v.x + m.c1.z * v.y) + m.c2.z * v.z};
}

// Matrix product second times first: each column of first is carried through second.
inline Mat ThenApply(const Mat& first, const Mat& second)
{
    return {Apply(second, first.c0), Apply(second, first.c1), Apply(second, first.c2)};
}

inline Mat Transposed(const Mat& m)
{
    return {{m.c0.x, m.c1.x, m.c2.x}, {m.c0.y, m.c1.y, m.c2.y}, {m.c0.z, m.c1.z, m.c2.z}};
}

// Expects a unit quaternion. With w = z = 0.7071, zz and zw are both about 1, so c0 becomes (0, 1,
// 0): a quarter turn taking x to y.
inline Mat FromQuat(const Quat& q)
{
    const float tx = q.x * 2.0f, ty = q.y * 2.0f, tz = q.z * 2.0f;
    const float xw = q.w * tx, yw = q.w * ty, zw = q.w * tz;
    const float xx = q.x * tx, xy = q.x * ty, xz = q.x * tz;
    const float yy = q.y * ty, yz = q.y * tz, zz = q.z * tz;
    return {{(1.0f - yy) - zz, xy + zw, xz - yw}, {xy - zw, (1.0f - xx) - zz, yz + xw}, {xz + yw, yz - xw, (1.0f - xx) - yy}};
}

class Simulation {
public:
    Simulation(const Body& body, const State& start, Vec gravity, float zoneLinearDamping, float zoneAngularDamping)
        : body_(body), current_(start), gravity_(gravity), linearDamping_(zoneLinearDamping),
          angularDamping_(zoneAngularDamping)
    {
    }

    // One tick of periodMs; returns the number of substeps.
    std::uint32_t Tick(std::uint32_t periodMs)
    {
        const float dt = static_cast<float>(static_cast<std::int32_t>(periodMs)) * 0.001f;
        const State before = current_;
        const float linear = std::sqrt((current_.v.y * current_.v.y + current_.v.x * current_.v.x) + current_.v.z * current_.v.z);
        const float angular = std::sqrt((current_.w.x * current_.w.x + current_.w.y * current_.w.y) + current_.w.z * current_.w.z);
        const float scaled = ((linear + angular) * dt) / body_.maxStepDistance;
        // Truncation plus one gives at least one substep. Speeds of 3.74 and 1.16 over 0.01 s with
        // a step distance of 0.02 give 2.45, hence 3.
        std::uint32_t count = static_cast<std::uint32_t>(std::trunc(scaled)) + 1u;
        count = count > 1000u ? 1000u : count;
        float remaining = dt;
        if (count > 1) {
            const float split = dt / static_cast<float>(count);
            for (std::uint32_t i = 1; i < count; ++i) {
                Substep(split);
                // The last substep gets whatever these subtractions leave, rounding included, not
                // another split.
                remaining = remaining - split;
            }
        }
        Substep(remaining);
        written_ = before;
        return count;
    }

    const State& Current() const { return current_; }
    // The state the corpus reports as its location: from before the tick.
    const State& Written() const { return written_; }

private:
    void Substep(float h)
    {
        // Forces: the field scaled by mass, then linear damping; torque from
        // angular damping.
        const float k = body_.forceScale * body_.mass;
        Vec f;
        // Adding the zero in f is not idle: it turns a product of -0 into +0.
        f = {gravity_.x * k + f.x, gravity_.y * k + f.y, gravity_.z * k + f.z};
        const float kd = (-linearDamping_) * body_.linearDampingScale;
        f = {current_.v.x * kd + f.x, current_.v.y * kd + f.y, current_.v.z * kd + f.z};
        current_.force = f;
        const float ka = (-angularDamping_) * body_.angularDampingScale;
        current_.torque = {current_.w.x * ka, current_.w.y * ka, current_.w.z * ka};
        Integrate(h);
        // No contacts: the merged replacement is zero.
        current_.p = {current_.p.x + 0.0f, current_.p.y + 0.0f, current_.p.z + 0.0f};
    }

    void Integrate(float h)
    {
        // Reads go to this copy and writes to d, so that no formula below picks up a half-updated
        // state.
        const State s = current_;
        State& d = current_;
        const float inv = 1.0f / body_.mass;
        const Vec a{s.force.x * inv, s.force.y * inv, s.force.z * inv};
        // The position advances with the speed from before the substep: a body starting at rest
        // does not move until the next one.
        d.p = {s.p.x + s.v.x * h, s.p.y + s.v.y * h, s.p.z + s.v.z * h};
        // The correction speed, always zero here, is still added.
        d.p = {d.p.x + 0.0f * h, d.p.y + 0.0f * h, d.p.z + 0.0f * h};
        d.v = {s.v.x + a.x * h, s.v.y + a.y * h, s.v.z + a.z * h};
        const Vec alpha = Apply(s.inertia, s.torque);
        const Vec& w = s.w;
        // Compares the squared speed, so the pose stops turning at about 1e-5.
        if (1.0e-10f < (w.y * w.y + w.x * w.x) + w.z * w.z) {
            const Quat& q = s.q;
            // Half the product of (0, w) and q, with w in world axes.
            const float dw = ((-w.x * q.x - w.y * q.y) - q.z * w.z) * 0.5f;
            const float dx = ((q.w * w.x + w.y * q.z) - q.y * w.z) * 0.5f;
            const float dy = ((w.y * q.w - q.z * w.x) + w.z * q.x) * 0.5f;
            const float dz = ((q.y * w.x - w.y * q.x) + q.w * w.z) * 0.5f;
            Quat n{q.w + dw * h, q.x + dx * h, q.y + dy * h, q.z + dz * h};
            const float norm = 1.0f / std::sqrt(((n.x * n.x + n.w * n.w) + n.y * n.y) + n.z * n.z);
            n = {n.w * norm, n.x * norm, n.y * norm, n.z * norm};
            d.q = n;
            d.r = FromQuat(n);
            const Vec oldCom = Apply(s.r, body_.centerOfMass);
            const Vec newCom = Apply(d.r, body_.centerOfMass);
            const Vec shift{newCom.x - oldCom.x, newCom.y - oldCom.y, newCom.z - oldCom.z};
            // The turn is about the centre of mass, so the origin moves back by the centre's
            // shift.
            d.p = {d.p.x - shift.x, d.p.y - shift.y, d.p.z - shift.z};
        }
        d.w = {w.x + alpha.x * h, w.y + alpha.y * h, w.z + alpha.z * h};
        if (body_.angularLimit) {
            const float m = *body_.angularLimit;
            const float l2 = (d.w.y * d.w.y + d.w.x * d.w.x) + d.w.z * d.w.z;
            if (m * m < l2) {
                // A squared speed of 1.34 against a limit of 1.1 (1.21 squared) scales by about
                // 0.95.
                const float k = m / std::sqrt(l2);
                d.w = {d.w.x * k, d.w.y * k, d.w.z * k};
            }
        }
        // World inverse inertia is r times the body's times r transposed, ready for the next
        // substep.
        d.inertia = ThenApply(ThenApply(Transposed(d.r), body_.bodyInverseInertia), d.r);
    }

    Body body_;
    State current_;
    State written_;
    Vec gravity_;
    float linearDamping_;
    float angularDamping_;
};

}  // namespace falling_body_reference
