#pragma once

// The engine's deterministic binary32 elementary functions: float in, float
// out, the same bits on every machine, raising the floating-point status
// flags as the game's own routines do.

// Correctly rounded square root (see Binary32::NativeSqrtScope).
float CIsqrt(float value);

// Quiet NaN for a non-finite angle.
float CIsin(float angle);
float CIcos(float angle);

// Quiet NaN for a non-finite angle; -0 stays -0.
float CItan(float angle);

// sin(pi/4) as CIsin computes it (0x3F3504F3), raising inexact as it does.
float CIsinQuarterPi();

// Quiet NaN for NaN or a value outside [-1, 1].
float CIasin(float value);
float CIacos(float value);

// Quiet NaN when either argument is NaN.
float CIatan2(float y, float x);

float CIexp(float value);

// Remainder of x / y with the sign of x.
float CIfmod(float x, float y);
