/*
 * Computes the transforms' twiddles in double precision during static initialisation, rounds them
 * to float and shares them with every kernel; the two entry points run the shared templates on
 * single-value lanes.
 */
#include "mp3/Layer3Imdct.h"

#include <cmath>

#include "mp3/Layer3TransformPasses.h"

namespace layer3passes {

namespace {

struct Twiddles : ImdctTwiddles {
    Twiddles() {
        const double pi = 3.14159265358979323846;
        auto turn = [](float(&to)[2], double angle) {
            to[0] = float(std::cos(angle));
            to[1] = float(std::sin(angle));
        };
        for (int m = 0; m < 9; ++m) {
            turn(before18[m], -pi * (m + 0.25) / 18.0);
            turn(after18[m], -pi * m / 18.0);
        }
        for (int m = 0; m < 3; ++m) {
            turn(before6[m], -pi * (m + 0.25) / 6.0);
            turn(after6[m], -pi * m / 6.0);
        }
        // The 9-point FFT turns by exponents m2·n1, at most 2·2 = 4, so five entries suffice.
        for (int j = 0; j < 5; ++j) turn(nine[j], -2.0 * pi * j / 9.0);
    }
};
// Holds zeros until this file's static initialisers have run, so no static initialiser elsewhere
// may run an IMDCT.
const Twiddles kTwiddles;

}  // namespace

const ImdctTwiddles& GetImdctTwiddles() { return kTwiddles; }

}  // namespace layer3passes

using layer3passes::Lane1;

void Layer3ImdctLong(const float in[18], float out[36]) {
    Lane1 x[18], y[36];
    for (int k = 0; k < 18; ++k) x[k].v = in[k];
    layer3passes::ImdctLong(x, y);
    for (int i = 0; i < 36; ++i) out[i] = y[i].v;
}

void Layer3ImdctShort(const float in[6], float out[12]) {
    Lane1 x[6], y[12];
    for (int k = 0; k < 6; ++k) x[k].v = in[k];
    layer3passes::ImdctShort(x, y);
    for (int i = 0; i < 12; ++i) out[i] = y[i].v;
}
