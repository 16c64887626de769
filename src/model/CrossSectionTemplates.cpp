/*
 * Computes ready-made outlines as points in the x/z plane and lists their generators in one table.
 * A generator with a parameter first clamps it, then walks once round the shape; computed points
 * are rounded by At (from angle and radius) or Pt (from coordinates). The outlines are closed by
 * implication: none repeats its first point at the end. The clamp limits here and the limits in
 * the table of All belong together.
 */
#include "model/CrossSectionTemplates.h"

#include <algorithm>
#include <cmath>

#include "model/Numeric.h"
#include "model/ProfileTemplates.h"

namespace Kelmora::Services {

using Models::DrawnPoint;

namespace {

// The common reach of the shapes, inside the -1..1 range of a DrawnPoint. Even the corners of
// Square, at (0.7, 0.7), lie only 0.99 from the centre.
constexpr double R = 0.7;
constexpr double TwoPi = 6.283185307179586;
constexpr double HalfPi = 1.5707963267948966;
constexpr double Pi = 3.141592653589793;

// Four decimals, halves to even.
double Round4(double v) { return Kelmora::RoundHalfEven(v * 10000.0) / 10000.0; }

// The angle is in radians, from +x towards +z. Rounding also clears cosine residue: angle -HalfPi
// with radius R gives (0, -0.7).
DrawnPoint At(double angle, double radius) {
    return DrawnPoint{Round4(radius * std::cos(angle)), Round4(radius * std::sin(angle))};
}

DrawnPoint Pt(double x, double z) { return DrawnPoint{Round4(x), Round4(z)}; }

}  // namespace

// The first corner sits at z = -0.7 because of the -HalfPi turn. Four sides therefore give a
// square standing on its corner, unlike Square. Fewer than 3 sides become 3, more than 24 become
// 24.
std::vector<DrawnPoint> CrossSectionTemplates::MakePolygon(int32_t sides) {
    const int n = std::clamp(sides, 3, 24);
    std::vector<DrawnPoint> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(At(TwoPi * i / n - HalfPi, R));
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Circle(int32_t) { return MakePolygon(16); }

std::vector<DrawnPoint> CrossSectionTemplates::Polygon(int32_t sides) { return MakePolygon(sides); }

// These corners, like those of Diamond, run with falling angle, whereas MakePolygon runs with
// rising angle.
std::vector<DrawnPoint> CrossSectionTemplates::Square(int32_t) {
    return {DrawnPoint{0.7, 0.7}, DrawnPoint{0.7, -0.7}, DrawnPoint{-0.7, -0.7}, DrawnPoint{-0.7, 0.7}};
}

// The height stays fixed and the ratio narrows the width: ratio 3 gives w = 0.2333. Rounding w
// once keeps left and right exact mirror images.
std::vector<DrawnPoint> CrossSectionTemplates::Diamond(int32_t ratio) {
    const int k = std::clamp(ratio, 1, 6);
    const double w = Round4(R / k);
    return {DrawnPoint{0, 0.7}, DrawnPoint{w, 0}, DrawnPoint{0, -0.7}, DrawnPoint{-w, 0}};
}

std::vector<DrawnPoint> CrossSectionTemplates::Ellipse(int32_t ratio) {
    const int k = std::clamp(ratio, 2, 8);
    std::vector<DrawnPoint> out;
    out.reserve(24);
    for (int i = 0; i < 24; ++i) {
        double t = TwoPi * i / 24;
        out.push_back(Pt(R * std::cos(t), (R / k) * std::sin(t)));
    }
    return out;
}

// Scales each direction so that |x|^e + |z|^e = R^e. Exponent 2 makes d = 1, a circle; higher ones
// push the diagonals outwards, so 4 puts the 45 degree point at (0.5886, 0.5886). The absolute
// values keep odd exponents from producing negative terms.
std::vector<DrawnPoint> CrossSectionTemplates::Squircle(int32_t exponent) {
    const double e = std::clamp(exponent, 2, 12);
    std::vector<DrawnPoint> out;
    out.reserve(24);
    for (int i = 0; i < 24; ++i) {
        double t = TwoPi * i / 24;
        double c = std::cos(t), s = std::sin(t);
        double d = std::pow(std::pow(std::fabs(c), e) + std::pow(std::fabs(s), e), 1.0 / e);
        double r = R / d;
        out.push_back(Pt(r * c, r * s));
    }
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Star(int32_t points) {
    const int n = std::clamp(points, 4, 32);
    // The notches get shallower as the tips crowd together: 5 points put them at radius 0.28, 32
    // points at 0.574. Even indices are tips, odd ones notches.
    double k = n <= 5 ? 0.4 : n <= 7 ? 0.5 : n <= 12 ? 0.6 : n <= 20 ? 0.72 : 0.82;
    const double inner = k * R;
    std::vector<DrawnPoint> out;
    out.reserve(static_cast<size_t>(2 * n));
    for (int i = 0; i < 2 * n; ++i) out.push_back(At(i * Pi / n - HalfPi, i % 2 == 0 ? R : inner));
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Flower(int32_t petals) {
    const int n = std::clamp(petals, 3, 8);
    std::vector<DrawnPoint> out;
    out.reserve(32);
    for (int i = 0; i < 32; ++i) {
        double t = i * TwoPi * 0.03125;
        // The cosine runs at half the petal count and its absolute value peaks once per petal, so
        // the curve also closes for odd counts, where the cosine changes sign over a full turn.
        // The radius ranges from 0.105 to 0.7.
        double r = (std::fabs(std::cos(t * n * 0.5)) * 0.85 + 0.15) * R;
        out.push_back(At(t, r));
    }
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Trefoil(int32_t lobes) {
    const int n = std::clamp(lobes, 3, 6);
    std::vector<DrawnPoint> out;
    out.reserve(36);
    for (int i = 0; i < 36; ++i) {
        double t = TwoPi * i / 36;
        double e = std::cos(t * n * 0.5);
        // Squaring e removes the sign as the absolute value does in Flower, but leaves rounded
        // valleys. The radius runs from 0.385 to 0.7.
        double r = (e * (e * 0.45) + 0.55) * R;
        out.push_back(At(t, r));
    }
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Gear(int32_t teeth) {
    const int n = std::clamp(teeth, 6, 24);
    // The root rises with the tooth count: 12 teeth give 0.7382 * R. The floor of 0.55 takes
    // effect only at 6 teeth, where the formula gives 0.476.
    const double root = std::max(0.55, 1 - Pi / n) * R;
    const double u = TwoPi / n;
    std::vector<DrawnPoint> out;
    out.reserve(static_cast<size_t>(3 * n));
    // Three points are enough per tooth, since the next tooth's root point ends the falling flank.
    for (int i = 0; i < n; ++i) {
        double b = u * i - HalfPi;
        out.push_back(At(b, root));
        out.push_back(At(b + 0.25 * u, R));
        out.push_back(At(b + 0.75 * u, R));
    }
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Cross(int32_t arms) {
    const int n = std::clamp(arms, 3, 8);
    const double k = n <= 4 ? 0.33 : n <= 6 ? 0.22 : 0.16;
    const double w = k * R;
    std::vector<DrawnPoint> out;
    out.reserve(static_cast<size_t>(4 * n));
    for (int i = 0; i < n; ++i) {
        // (dx, dz) points along the arm and (qx, qz) across it, with w as half the arm's width.
        // The first of four arms has the corners (-0.231, -0.231), (-0.231, -0.7), (0.231, -0.7)
        // and (0.231, -0.231).
        double a = TwoPi * i / n - HalfPi;
        double dx = std::cos(a), dz = std::sin(a);
        double qx = -std::sin(a), qz = std::cos(a);
        out.push_back(Pt(w * dx - w * qx, w * dz - w * qz));
        out.push_back(Pt(R * dx - w * qx, R * dz - w * qz));
        out.push_back(Pt(R * dx + w * qx, R * dz + w * qz));
        out.push_back(Pt(w * dx + w * qx, w * dz + w * qz));
    }
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Heart(int32_t) {
    double hx[24], hy[24];
    double m = 0;
    for (int i = 0; i < 24; ++i) {
        double t = TwoPi * i / 24;
        double s = std::sin(t);
        hx[i] = 16 * s * s * s;
        hy[i] = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        m = std::max({m, std::fabs(hx[i]), std::fabs(hy[i])});
    }
    // Needs the largest coordinate of the finished first pass, 17 at the tip, which lands at z =
    // 0.665 because hy is negated below.
    const double scale = (R * 0.95) / m;
    std::vector<DrawnPoint> out;
    out.reserve(24);
    for (int i = 0; i < 24; ++i) out.push_back(Pt(scale * hx[i], -scale * hy[i]));
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Crescent(int32_t) {
    const double r = R * 0.78;
    const double c = R * 0.35;
    // The circle of radius r around (c, 0) cuts the outer circle at (x0, ±zc), about (0.514,
    // ±0.475). c must stay between R - r and R + r, or the root below turns NaN.
    const double x0 = (R * R - r * r + c * c) / (2 * c);
    const double zc = std::sqrt(R * R - x0 * x0);
    std::vector<DrawnPoint> out;
    out.reserve(24);
    const double h = std::atan2(zc, x0);
    for (int i = 0; i <= 14; ++i) out.push_back(At(h + (i / 14.0) * (TwoPi - 2 * h), R));
    const double a1 = std::atan2(zc, x0 - c);
    const double a0 = std::atan2(-zc, x0 - c);
    // Negative, so the inner arc runs back from the lower tip past the left side to the upper one.
    // The loop skips both ends, which the outer arc already supplied.
    const double sweep = -(TwoPi - (a1 - a0));
    for (int j = 1; j <= 9; ++j) {
        double v = a0 + sweep * (j / 10.0);
        out.push_back(Pt(c + r * std::cos(v), r * std::sin(v)));
    }
    return out;
}

std::vector<DrawnPoint> CrossSectionTemplates::Reuleaux(int32_t sides) {
    int n = std::clamp(sides, 3, 7);
    // An arc is centred on the vertex opposite it, which exists only for odd counts, so 4 becomes
    // 3 and 6 becomes 5.
    if (n % 2 == 0) --n;
    std::vector<double> vx(static_cast<size_t>(n)), vz(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double a = TwoPi * i / n - HalfPi;
        vx[static_cast<size_t>(i)] = R * std::cos(a);
        vz[static_cast<size_t>(i)] = R * std::sin(a);
    }
    const int h = (n + 1) / 2;
    std::vector<DrawnPoint> out;
    out.reserve(static_cast<size_t>(8 * n));
    for (int j = 0; j < n; ++j) {
        size_t cj = static_cast<size_t>((j + h) % n), sj = static_cast<size_t>(j),
               ej = static_cast<size_t>((j + 1) % n);
        double cx = vx[cj], cz = vz[cj];
        double rho = std::sqrt((vx[sj] - cx) * (vx[sj] - cx) + (vz[sj] - cz) * (vz[sj] - cz));
        double a0 = std::atan2(vz[sj] - cz, vx[sj] - cx);
        double a1 = std::atan2(vz[ej] - cz, vx[ej] - cx);
        double sweep = a1 - a0;
        // Angles from atan2 jump at ±Pi; this picks the short way round, turning -340 degrees into
        // 20.
        if (sweep > Pi) sweep -= TwoPi;
        else if (sweep < -Pi) sweep += TwoPi;
        // Stops before the arc's end, which is the next arc's first point.
        for (int k = 0; k < 8; ++k) {
            double v = a0 + sweep * (k * 0.125);
            out.push_back(Pt(cx + rho * std::cos(v), cz + rho * std::sin(v)));
        }
    }
    return out;
}

// Goes down the +x side from tip to tip, at most 0.28 wide, then back up the other side without
// repeating the tips: 13 + 11 = 24 points.
std::vector<DrawnPoint> CrossSectionTemplates::Leaf(int32_t) {
    const double w = R * 0.4;
    std::vector<DrawnPoint> out;
    out.reserve(24);
    for (int i = 0; i <= 12; ++i) {
        double c = i / 12.0;
        out.push_back(Pt(w * std::sin(c * Pi), R - R * 2 * c));
    }
    for (int j = 1; j <= 11; ++j) {
        double c = j / 12.0;
        out.push_back(Pt(-w * std::sin(c * Pi), R * 2 * c - R));
    }
    return out;
}

// Built like Leaf but with the long axis along x and a half thickness of 0.315.
std::vector<DrawnPoint> CrossSectionTemplates::Lens(int32_t) {
    const double w = R * 0.45;
    std::vector<DrawnPoint> out;
    out.reserve(24);
    for (int i = 0; i <= 12; ++i) {
        double c = i / 12.0;
        out.push_back(Pt(c * (R * 2) - R, w * std::sin(c * Pi)));
    }
    for (int j = 1; j <= 11; ++j) {
        double c = j / 12.0;
        out.push_back(Pt(R - c * (R * 2), -w * std::sin(c * Pi)));
    }
    return out;
}

const std::vector<CrossSectionTemplates::Template>& CrossSectionTemplates::All() {
    static const std::vector<Template> table = [] {
        const std::string ratio = "Ratio";
        const std::string sides(SidesParameterLabel);
        const auto fixed = &Template::Fixed;
        // The last two numbers of a row repeat the clamp limits of its function; change both
        // together. Fixed shapes still accept an ignored integer, so one function pointer type
        // fits the whole table.
        return std::vector<Template>{
            fixed("Circle", "●", &Circle),
            fixed("Square", "■", &Square),
            Template{"Ellipse", "⬬", &Ellipse, ratio, 2, 2, 8},
            Template{std::string(PolygonTemplateName), std::string(PolygonTemplateGlyph), &Polygon, sides, 6, 3, 24},
            Template{"Squircle", "▢", &Squircle, "Exponent", 4, 2, 12},
            Template{"Diamond", "◆", &Diamond, ratio, 2, 1, 6},
            Template{"Reuleaux", "◬", &Reuleaux, sides, 3, 3, 7},
            Template{"Star", "★", &Star, "Points", 5, 4, 32},
            fixed("Heart", "♥", &Heart),
            Template{"Cross", "✚", &Cross, "Arms", 4, 3, 8},
            fixed("Crescent", "☾", &Crescent),
            Template{"Flower", "✿", &Flower, "Petals", 4, 3, 8},
            Template{"Trefoil", "☘", &Trefoil, "Lobes", 3, 3, 6},
            Template{"Gear", "⚙", &Gear, "Teeth", 12, 6, 24},
            fixed("Leaf", "❦", &Leaf),
            fixed("Lens", "⬭", &Lens),
        };
    }();
    return table;
}

}  // namespace Kelmora::Services
