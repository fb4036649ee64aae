// The UI art of the game, drawn as signed-distance shapes and packed into one atlas: rounded panels,
// buttons with pressed states, stars, the coin, the lock, the tutorial hand and the icons. Every run
// gives the same pixels.
#include "uiart/UiArt.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Sdf = std::function<float(Vec2)>;
using Paint = std::function<Vec4(Vec2)>;

// ---- palette ----
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kInk{0.231f, 0.184f, 0.165f, 1}; // dark walnut outlines
const Vec4 kGold{1.0f, 0.784f, 0.239f, 1};
const Vec4 kGoldDark{0.851f, 0.557f, 0.016f, 1};
const Vec4 kGoldLight{1.0f, 0.898f, 0.541f, 1};
const Vec4 kSteel{0.553f, 0.604f, 0.651f, 1};
const Vec4 kSteelDark{0.337f, 0.384f, 0.431f, 1};
const Vec4 kSteelLight{0.82f, 0.855f, 0.886f, 1};
const Vec4 kSkin{1.0f, 0.88f, 0.76f, 1};
const Vec4 kSkinShade{0.93f, 0.74f, 0.6f, 1};
const Vec4 kCuff{0.169f, 0.651f, 0.604f, 1}; // teal accent
const Vec4 kRed{0.878f, 0.322f, 0.29f, 1};
const Vec4 kOrange{0.949f, 0.604f, 0.22f, 1};
const Vec4 kYellow{1.0f, 0.85f, 0.3f, 1};
const Vec4 kGreen{0.424f, 0.753f, 0.29f, 1};
const Vec4 kWoodLight{0.914f, 0.784f, 0.576f, 1};
const Vec4 kWoodMid{0.784f, 0.58f, 0.353f, 1};
const Vec4 kWoodDark{0.541f, 0.353f, 0.196f, 1};

Vec4 Mix(Vec4 a, Vec4 b, float t)
{
    // Clamping t lets gradients run past their ends: a point beyond the span keeps the nearer end
    // colour instead of extrapolating. Alpha is mixed along with the colour.
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
Vec4 Grey(float v, float a = 1)
{
    return {v, v, v, a};
}

// ---- distance functions (pixels; negative inside) ----
float Circle(Vec2 p, Vec2 c, float r)
{
    return glm::length(p - c) - r;
}
float Box(Vec2 p, Vec2 c, Vec2 half, float r)
{
    // `half` is the full outer half-size, rounding included: the core is shrunk by r here and
    // grown back by r below. A half of 62 with r = 40 therefore still ends 62 pixels from the
    // centre, and r should not exceed the smaller half.
    Vec2 q = glm::abs(p - c) - half + Vec2(r);
    // The first term is the distance when outside the shrunken core and is zero within it; the
    // second is the negative depth inside and is zero outside. Only one of them is non-zero at a
    // time.
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float Capsule(Vec2 p, Vec2 a, Vec2 b, float r)
{
    Vec2 pa = p - a, ba = b - a;
    // h is the position of the nearest point along the segment, clamped so the ends become round
    // caps. The two ends must differ, because equal points would divide by zero.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
float Ring(Vec2 p, Vec2 c, float r, float halfWidth)
{
    // The band reaches halfWidth to both sides of radius r, so its full thickness is twice
    // halfWidth.
    return std::abs(glm::length(p - c) - r) - halfWidth;
}
// A five-pointed star with one tip straight up at distance r; rf is the radius of the inner
// corners as a fraction of r.
float Star5(Vec2 p, float r, float rf)
{
    const Vec2 k1{0.809016994375f, -0.587785252292f};
    const Vec2 k2{-k1.x, k1.y};
    // Mirroring in x and then across two lines folds the plane into one half-point of the star, so
    // a single edge stands in for all ten.
    p.x = std::abs(p.x);
    p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
    p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
    p.x = std::abs(p.x);
    p.y -= r;
    // ba runs from the tip towards the neighbouring inner corner in units of r, which is why h is
    // clamped to r and not to 1. At h = r the point lies at radius rf * r, 36 degrees from the
    // tip.
    Vec2 ba = rf * Vec2(-k1.y, k1.x) - Vec2(0, 1);
    float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, r);
    // The side of the edge gives the sign. The star's centre becomes (0, -r) after the shift,
    // which makes the expression negative, so inside is negative as in the other shapes.
    float s = (p.y * ba.x - p.x * ba.y) >= 0 ? 1.0f : -1.0f;
    return glm::length(p - ba * h) * s;
}
/// Distance to a polygon (any simple polygon, points in order).
float Polygon(Vec2 p, const std::vector<Vec2>& v)
{
    // d holds the squared distance until the end, so only one square root is taken. The list must
    // not be empty and no two neighbouring points may coincide, since an edge of zero length would
    // divide by zero below.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i)
    {
        Vec2 e = v[j] - v[i], w = p - v[i];
        Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Each edge that crosses the horizontal line through p on one particular side flips the
        // sign, so an odd number of crossings means inside. The two cases cover rising and falling
        // edges, which makes the winding direction irrelevant.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
/// Arc of a ring between two angles (degrees, counter-clockwise from +x).
float Arc(Vec2 p, Vec2 c, float r, float halfWidth, float fromDeg, float toDeg)
{
    Vec2 q = p - c;
    float a = std::atan2(q.y, q.x) * 180.0f / 3.14159265f;
    float mid = (fromDeg + toDeg) * 0.5f, half = (toDeg - fromDeg) * 0.5f;
    // remainder wraps the difference into -180 to 180, so ranges that pass 180 degrees work. For
    // -60 to 200, mid is 70 and half is 130: an angle of -170 differs by -240, wraps to 120, and
    // da = -10 puts it inside.
    float da = std::abs(std::remainder(a - mid, 360.0f)) - half;
    float ring = Ring(p, c, r, halfWidth);
    if (da <= 0) return ring;
    // Outside the angle range: distance to the nearer end cap.
    float e = (da + half > 180 - half) ? toDeg : (std::remainder(a - mid, 360.0f) > 0 ? toDeg : fromDeg);
    e = std::remainder(a - mid, 360.0f) > 0 ? toDeg : fromDeg;
    // The end cap is a circle of radius halfWidth around the end of the centre line, so arcs
    // finish rounded and reach slightly past their stated angles.
    Vec2 end = c + r * Vec2(std::cos(e * 3.14159265f / 180.0f), std::sin(e * 3.14159265f / 180.0f));
    return glm::length(p - end) - halfWidth;
}
float Union(float a, float b)
{
    return std::min(a, b);
}
float Subtract(float a, float b)
{
    // Keeps the part of a that lies outside b. Negating b swaps its inside and outside, and max
    // then demands both conditions.
    return std::max(a, -b);
}

// ---- canvas ----
struct Canvas
{
    // Row 0 of px is the bottom of the picture, because y grows upwards in the shape coordinates.
    int w, h;
    std::vector<Vec4> px; // straight alpha
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), Vec4(0)) {}

    /// Paints `paint` where `sdf` is inside, anti-aliased over one pixel; coordinates are pixels from
    /// the centre, y up.
    void Layer(const Sdf& sdf, const Paint& paint, float feather = 1.0f)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The half pixel samples pixel centres, which keeps shapes symmetric: on a
                // 128-wide canvas x runs from -63.5 to 63.5.
                Vec2 p{float(x) + 0.5f - float(w) * 0.5f, float(y) + 0.5f - float(h) * 0.5f};
                // Coverage is 1 from half a feather inside the edge, 0.5 on the edge and 0 from
                // half a feather outside. Shapes therefore need a little room to the canvas
                // border, or their soft edge is cut.
                float cov = std::clamp(0.5f - sdf(p) / feather, 0.0f, 1.0f);
                if (cov <= 0) continue;
                Vec4 c = paint(p);
                c.w *= cov;
                Vec4& d = px[size_t(y) * size_t(w) + size_t(x)];
                // Source-over blending with straight alpha: both colours are weighted by their
                // alpha and the sum is divided by the resulting alpha. Half-transparent white over
                // opaque black gives a = 1 and a grey of 0.5. Later layers cover earlier ones, so
                // the call order is the stacking order.
                float a = c.w + d.w * (1 - c.w);
                // A fully transparent paint over an empty pixel gives a = 0, and the division
                // below would fail.
                if (a <= 0) continue;
                Vec3 rgb = (Vec3(c) * c.w + Vec3(d) * d.w * (1 - c.w)) / a;
                d = Vec4(rgb, a);
            }
    }
    void Layer(const Sdf& sdf, Vec4 colour, float feather = 1.0f)
    {
        Layer(
            sdf, [colour](Vec2) { return colour; }, feather);
    }
    /// Soft shadow of a shape: coverage falls off over `blur` pixels.
    void Shadow(const Sdf& sdf, Vec4 colour, float blur)
    {
        // Subtracting half the blur grows the shape so that the paint also reaches the outer half
        // of the falloff. Capturing by reference is enough because Layer runs the functions before
        // it returns.
        Layer([&](Vec2 p) { return sdf(p) - blur * 0.5f; },
              [&, colour](Vec2 p)
              {
                  float d = sdf(p);
                  // t falls from 1 at half a blur inside the edge to 0 at half a blur outside, and
                  // is squared below. On the edge itself t is 0.5, so an alpha of 0.45 drops to
                  // about 0.11 there.
                  float t = std::clamp(1.0f - (d + blur * 0.5f) / blur, 0.0f, 1.0f);
                  return Vec4(Vec3(colour), colour.w * t * t);
              });
    }
};

Paint Vertical(Vec4 top, Vec4 bottom, float h)
{
    // h is the span of the gradient around the canvas centre, not around the shape: p.y = -h/2
    // gives bottom and +h/2 gives top. The colours are captured by value because the returned
    // function outlives this call.
    return [=](Vec2 p) { return Mix(bottom, top, p.y / h + 0.5f); };
}

// ---- sprites ----
struct Sprite
{
    // Used as the key in the sprite list, so names must be unique; a repeated one would replace
    // the earlier entry.
    std::string name;
    Canvas canvas;
    Vec4 border{0}; // left, bottom, right, top
    int inset = 0;  // pixels cut off every edge of the recorded rectangle
};

void Panel(std::vector<Sprite>& out)
{
    // Window background: soft vertical shading and a rim, tinted by the widget.
    Canvas c(128, 128);
    // A half-size of 62 on a canvas that reaches 64 leaves 2 pixels for the soft edge. The
    // 48-pixel border contains that margin plus the radius of 40, so the rounded corners lie
    // entirely within the border.
    auto shape = [](Vec2 p) { return Box(p, {0, 0}, {62, 62}, 40); };
    c.Layer(shape, Grey(0.8f));
    // Adding 5 to a distance shrinks the shape by 5 pixels on every side, which leaves the grey
    // layer below visible as the rim.
    c.Layer([&](Vec2 p) { return shape(p) + 5; }, Vertical(Grey(1.0f), Grey(0.93f), 128));
    out.push_back({"panel", std::move(c), {48, 48, 48, 48}});

    Canvas s(160, 160);
    // The falloff ends 11 pixels outside the box, at 67 of the 80 available. The border of 64 is
    // the 24 pixels from the canvas edge to the box plus its radius of 40.
    s.Shadow([](Vec2 p) { return Box(p, {0, 0}, {56, 56}, 40); }, Vec4(0, 0, 0, 0.45f), 22);
    out.push_back({"panel_shadow", std::move(s), {64, 64, 64, 64}});

    // Header and bars: a flatter rounded strip.
    Canvas b(96, 96);
    b.Layer([](Vec2 p) { return Box(p, {0, 0}, {46, 46}, 24); }, Vertical(Grey(1.0f), Grey(0.9f), 96));
    out.push_back({"bar", std::move(b), {32, 32, 32, 32}});
}

void Buttons(std::vector<Sprite>& out)
{
    for (bool pressed : {false, true})
    {
        // A face over a darker lip: pressing sinks the face onto the lip.
        const float lip = 12, sink = pressed ? 9.0f : 0.0f;
        Canvas c(128, 128);
        // The lip is painted first and spans y from -60 to 50, so the face drawn over it leaves
        // only the bottom strip visible.
        c.Layer([&](Vec2 p) { return Box(p, {0, -lip * 0.5f + 1}, {61, 61 - lip * 0.5f}, 34); }, Grey(0.62f));
        // The face spans y from -48 to 62 when released and from -57 to 53 when pressed, so the
        // visible lip shrinks from 12 pixels to 3. The lip itself stays put, which keeps the foot
        // of the button still when the two sprites are swapped.
        auto face = [&](Vec2 p) { return Box(p, {0, lip * 0.5f - sink + 1}, {61, 61 - lip * 0.5f}, 34); };
        c.Layer(face, Vertical(Grey(pressed ? 0.9f : 1.0f), Grey(pressed ? 0.8f : 0.86f), 128));
        if (!pressed)
            c.Layer(
                [&](Vec2 p) {
                    // Cutting the lower box out of the upper one leaves a gloss strip between y =
                    // 36 and y = 50.
                    return Subtract(Box(p, {0, 40}, {46, 10}, 10), Box(p, {0, 28}, {60, 8}, 8));
                },
                Grey(1, 0.35f));
        out.push_back({pressed ? "button_pressed" : "button", std::move(c), {44, 48, 44, 44}});
    }
    for (bool pressed : {false, true})
    {
        const float lip = 12, sink = pressed ? 9.0f : 0.0f;
        Canvas c(160, 160);
        c.Layer([&](Vec2 p) { return Circle(p, {0, -lip * 0.5f}, 72); }, Grey(0.62f));
        c.Layer(
            [&](Vec2 p) {
                // The face centre moves from y = 6 to y = -3 when pressed, against a lip centred
                // at -6, so again 3 of the 12 pixels remain visible.
                return Circle(p, {0, lip * 0.5f - sink}, 72);
            },
            Vertical(Grey(pressed ? 0.9f : 1.0f), Grey(pressed ? 0.8f : 0.86f), 160));
        if (!pressed)
            c.Layer(
                [&](Vec2 p) {
                    // The cutting circle tops out at y = 62 and the other at y = 72, so what
                    // remains is a crescent up to 10 pixels thick along the upper rim.
                    return Subtract(Circle(p, {0, 26}, 46), Circle(p, {0, 10}, 52));
                },
                Grey(1, 0.35f));
        out.push_back({pressed ? "button_round_pressed" : "button_round", std::move(c)});
    }
}

void Toggles(std::vector<Sprite>& out)
{
    Canvas track(160, 80);
    track.Layer([](Vec2 p) { return Capsule(p, {-40, 0}, {40, 0}, 38); }, Grey(0.7f));
    track.Layer(
        [](Vec2 p) {
            // The radius is 5 less than the layer below, which leaves a rim. The gradient is
            // darker at the top, the reverse of the buttons, so the track looks sunken.
            return Capsule(p, {-40, 0}, {40, 0}, 33);
        },
        Vertical(Grey(0.88f), Grey(1.0f), 80));
    out.push_back({"toggle_track", std::move(track)});

    Canvas knob(80, 80);
    knob.Shadow([](Vec2 p) { return Circle(p, {0, -3}, 30); }, Vec4(0, 0, 0, 0.35f), 8);
    knob.Layer([](Vec2 p) { return Circle(p, {0, 1}, 30); }, Vertical(Grey(1.0f), Grey(0.9f), 80));
    out.push_back({"toggle_knob", std::move(knob)});

    Canvas box(80, 80);
    box.Layer([](Vec2 p) { return Box(p, {0, 0}, {36, 36}, 14); }, Grey(0.62f));
    box.Layer([](Vec2 p) { return Box(p, {0, 0}, {30, 30}, 10); }, kWhite);
    out.push_back({"checkbox", std::move(box)});

    Canvas tick(80, 80);
    auto t = [](Vec2 p) {
        // Both strokes share the point (-6, -14) and the same radius, so the corner joins without
        // a notch.
        return Union(Capsule(p, {-20, 2}, {-6, -14}, 7), Capsule(p, {-6, -14}, {22, 18}, 7));
    };
    tick.Layer(t, kWhite);
    out.push_back({"icon_check", std::move(tick)});

    Canvas radio(80, 80);
    radio.Layer([](Vec2 p) { return Ring(p, {0, 0}, 30, 5); }, kWhite);
    out.push_back({"radio_ring", std::move(radio)});
}

void Bars(std::vector<Sprite>& out)
{
    Canvas bg(64, 40);
    // The round caps end at x = -12 and 12, which is 20 pixels from the sides of the 64-wide
    // canvas. That is the left and right border, so only the straight part lies between them.
    bg.Layer([](Vec2 p) { return Capsule(p, {-12, 0}, {12, 0}, 19); }, Grey(0.2f, 0.55f));
    out.push_back({"progress_bg", std::move(bg), {20, 19, 20, 19}});

    Canvas fill(64, 40);
    fill.Layer(
        [](Vec2 p) {
            // The same segment with radius 15 instead of 19 leaves 4 pixels of background around
            // the fill when the two sprites are laid over each other at equal size.
            return Capsule(p, {-12, 0}, {12, 0}, 15);
        },
        Vertical(Grey(1.0f), Grey(0.82f), 40));
    fill.Layer([](Vec2 p) { return Capsule(p, {-12, 6}, {12, 6}, 4); }, Grey(1, 0.5f));
    out.push_back({"progress_fill", std::move(fill), {20, 19, 20, 19}});

    // The precision meter: red at the ends, green at the centre.
    Canvas meter(512, 64);
    auto shape = [](Vec2 p) { return Capsule(p, {-224, 0}, {224, 0}, 30); };
    meter.Layer(shape, kWhite);
    meter.Layer([&](Vec2 p) { return shape(p) + 5; },
                [](Vec2 p)
                {
                    // The bands are symmetric about the centre: pure green to 18.75 pixels, yellow
                    // at 62.5, orange at 125, and full red from 175 on, where Mix clamps. At x =
                    // 100, t is 0.4, which is 0.6 of the way from yellow to orange.
                    float t = std::abs(p.x) / 250.0f;
                    Vec4 c = t < 0.075f  ? kGreen
                             : t < 0.25f ? Mix(kGreen, kYellow, (t - 0.075f) / 0.175f)
                             : t < 0.5f  ? Mix(kYellow, kOrange, (t - 0.25f) / 0.25f)
                                         : Mix(kOrange, kRed, (t - 0.5f) / 0.2f);
                    // Darkens the strip below y = -8 with a hard step. Scaling c also scales its
                    // alpha, so the 0.15 added back keeps the meter opaque.
                    return Mix(c, c * 0.85f + Vec4(0, 0, 0, 0.15f), p.y < -8 ? 1.0f : 0.0f);
                });
    out.push_back({"meter", std::move(meter), {40, 32, 40, 32}});

    Canvas plain(16, 16);
    // The extra pixel of growth pushes the soft edge off the canvas: even the corner pixel centres
    // have a distance of -1.5, so the whole square is solid.
    plain.Layer([](Vec2 p) { return Box(p, {0, 0}, {8, 8}, 0) - 1; }, kWhite);
    Sprite white{"white", std::move(plain)};
    // Only the inner 8 by 8 pixels of the 16 by 16 square are recorded, so filtering at the edge
    // of the rectangle still reads white neighbours.
    white.inset = 4;
    out.push_back(std::move(white));

    Canvas circle(128, 128);
    circle.Layer([](Vec2 p) { return Circle(p, {0, 0}, 62); }, kWhite);
    out.push_back({"circle", std::move(circle)});

    Canvas ring(128, 128);
    ring.Layer([](Vec2 p) { return Ring(p, {0, 0}, 56, 6); }, kWhite);
    out.push_back({"ring", std::move(ring)});

    Canvas glow(128, 128);
    glow.Layer(
        [](Vec2 p) {
            return Circle(p, {0, 0}, 63);
        },
        [](Vec2 p)
        {
            // The alpha falls quadratically to zero at radius 63, the same radius as the shape, so
            // no rim shows where the circle ends.
            float t = std::clamp(1.0f - glm::length(p) / 63.0f, 0.0f, 1.0f);
            return Vec4(1, 1, 1, t * t);
        });
    out.push_back({"glow", std::move(glow)});
}

void Rewards(std::vector<Sprite>& out)
{
    Canvas full(128, 128);
    full.Shadow([](Vec2 p) { return Star5(p - Vec2(0, -6), 56, 0.48f) + 2; }, Vec4(0, 0, 0, 0.3f), 10);
    // Subtracting 2 grows the star and rounds its tips. The empty star below uses this same
    // outline, so swapping one for the other does not move the shape.
    full.Layer([](Vec2 p) { return Star5(p - Vec2(0, -2), 58, 0.48f) - 2; }, kGoldDark);
    full.Layer([](Vec2 p) { return Star5(p - Vec2(0, 0), 52, 0.48f) - 1; },
               [](Vec2 p) { return Mix(kGold, kGoldLight, (p.y + p.x * 0.3f) / 80.0f + 0.4f); });
    full.Layer([](Vec2 p) { return Capsule(p, {-14, 26}, {-4, 38}, 5); }, Vec4(1, 1, 1, 0.75f));
    out.push_back({"star_full", std::move(full)});

    Canvas empty(128, 128);
    empty.Layer([](Vec2 p) { return Star5(p - Vec2(0, -2), 58, 0.48f) - 2; }, Grey(0.35f, 0.55f));
    empty.Layer([](Vec2 p) { return Star5(p - Vec2(0, -2), 50, 0.48f); }, Grey(0.15f, 0.35f));
    out.push_back({"star_empty", std::move(empty)});

    Canvas coin(128, 128);
    coin.Shadow([](Vec2 p) { return Circle(p, {0, -5}, 56); }, Vec4(0, 0, 0, 0.3f), 8);
    coin.Layer([](Vec2 p) { return Circle(p, {0, -2}, 58); }, kGoldDark);
    coin.Layer(
        [](Vec2 p) {
            return Circle(p, {0, 1}, 54);
        },
        [](Vec2 p) { return Mix(kGold, kGoldLight, p.y / 90.0f + 0.45f); });
    coin.Layer([](Vec2 p) { return Ring(p, {0, 1}, 42, 3); }, kGoldDark * Vec4(1, 1, 1, 0.7f));
    // The same star in dark gold, slightly larger and 2 pixels lower, sits under the light one and
    // makes it look raised.
    coin.Layer([](Vec2 p) { return Star5(p - Vec2(0, -1), 26, 0.5f); }, kGoldDark);
    coin.Layer([](Vec2 p) { return Star5(p - Vec2(0, 1), 24, 0.5f); }, kGoldLight);
    out.push_back({"coin", std::move(coin)});

    Canvas lock(128, 128);
    auto shackle = [](Vec2 p) {
        return Subtract(Arc(p, {0, 14}, 28, 8, 0, 180), Box(p, {0, -40}, {60, 40}, 0));
    };
    auto legs = [](Vec2 p) {
        // The legs start at the two ends of the arc with its radius of 8, so the shackle reads as
        // one bar. They end at y = -4, behind the body, whose top is at y = 12 and which is
        // painted later.
        return Union(Capsule(p, {-28, 14}, {-28, -4}, 8), Capsule(p, {28, 14}, {28, -4}, 8));
    };
    // The union is formed before it is grown by 4, so the outline follows the joined shape and no
    // dark line appears between arc and legs.
    lock.Layer([&](Vec2 p) { return Union(shackle(p), legs(p)) - 4; }, kSteelDark);
    lock.Layer([&](Vec2 p) { return Union(shackle(p), legs(p)); }, kSteelLight);
    lock.Layer([](Vec2 p) { return Box(p, {0, -24}, {46, 36}, 12); }, kSteelDark);
    lock.Layer([](Vec2 p) { return Box(p, {0, -22}, {41, 31}, 9); }, Vertical(kGoldLight, kGold, 70));
    lock.Layer(
        [](Vec2 p) {
            return Union(Circle(p, {0, -14}, 9), Capsule(p, {0, -14}, {0, -36}, 4));
        },
        kGoldDark);
    out.push_back({"lock", std::move(lock)});

    Canvas screw(128, 128);
    screw.Shadow([](Vec2 p) { return Circle(p, {0, -4}, 54); }, Vec4(0, 0, 0, 0.3f), 8);
    screw.Layer([](Vec2 p) { return Circle(p, {0, 0}, 56); }, kSteelDark);
    screw.Layer(
        [](Vec2 p) {
            return Circle(p, {0, 2}, 51);
        },
        [](Vec2 p) { return Mix(kSteel, kSteelLight, p.y / 80 + 0.5f); });
    screw.Layer(
        [](Vec2 p) {
            return Union(Capsule(p, {-30, -30}, {30, 30}, 7), Capsule(p, {-30, 30}, {30, -30}, 7));
        },
        kSteelDark);
    out.push_back({"icon_screw", std::move(screw)});

    Canvas plank(128, 128);
    plank.Layer([](Vec2 p) { return Box(p, {0, 0}, {58, 30}, 8); }, kWoodDark);
    plank.Layer(
        [](Vec2 p) {
            return Box(p, {0, 2}, {54, 26}, 6);
        },
        [](Vec2 p)
        {
            // The inner sine bends the horizontal stripes along x. grain stays within 0 to 1, so
            // the mix below runs from 0.35 to 0.85 and never reaches either pure wood colour.
            float grain = 0.5f + 0.5f * std::sin(p.y * 0.45f + std::sin(p.x * 0.05f) * 3.0f);
            return Mix(kWoodMid, kWoodLight, 0.35f + 0.5f * grain);
        });
    plank.Layer([](Vec2 p) { return Union(Circle(p, {-40, 2}, 6), Circle(p, {40, 2}, 6)); }, kSteelDark);
    out.push_back({"icon_wood", std::move(plank)});
}

void Hand(std::vector<Sprite>& out)
{
    // A pointing hand, index finger up, with a teal cuff; its tip is the sprite's top centre.
    Canvas c(160, 208);
    auto palm = [](Vec2 p) { return Box(p, {2, -30}, {42, 40}, 22); };
    auto index = [](Vec2 p) { return Capsule(p, {-18, 8}, {-18, 86}, 15); };
    auto fingers = [](Vec2 p)
    {
        return Union(Union(Capsule(p, {-2, 10}, {12, 10}, 14), Capsule(p, {10, -6}, {30, -6}, 13)),
                     Capsule(p, {14, -24}, {32, -24}, 12));
    };
    auto thumb = [](Vec2 p) { return Capsule(p, {-40, -22}, {-54, 4}, 13); };
    auto hand = [&](Vec2 p) { return Union(Union(palm(p), index(p)), Union(fingers(p), thumb(p))); };
    auto cuff = [](Vec2 p) { return Box(p, {2, -84}, {40, 16}, 8); };
    // Adding (-6, 6) to the sample point moves the shape the opposite way, 6 pixels right and 6
    // down.
    c.Shadow([&](Vec2 p) { return Union(hand(p + Vec2(-6, 6)), cuff(p + Vec2(-6, 6))); }, Vec4(0, 0, 0, 0.3f),
             12);
    // Growing the union of all parts gives one ink outline around the whole hand. Outlining the
    // parts separately would draw lines across the palm.
    c.Layer([&](Vec2 p) { return hand(p) - 5; }, kInk);
    c.Layer(hand, [](Vec2 p) { return Mix(kSkinShade, kSkin, (p.x + 50) / 60.0f); });
    c.Layer(
        [](Vec2 p) {
            // Two nearly equal capsules, the cutting one 2 pixels higher and 2 thinner, leave a
            // crescent that is 4 pixels thick at the bottom and vanishes at the top: the crease
            // under the upper finger.
            return Subtract(Capsule(p, {-2, 10}, {12, 10}, 14), Capsule(p, {-2, 12}, {12, 12}, 12));
        },
        kSkinShade * 0.9f + Vec4(0, 0, 0, 0.1f));
    c.Layer([](Vec2 p) { return Box(p, {-18, 76}, {7, 7}, 5); }, Vec4(1, 1, 1, 0.7f));
    // The cuff and its outline come after the hand so that they cover the lower end of the palm.
    c.Layer([&](Vec2 p) { return cuff(p) - 5; }, kInk);
    c.Layer(cuff, Vertical(kCuff * 1.15f, kCuff * 0.85f + Vec4(0, 0, 0, 0.15f), 32));
    out.push_back({"hand", std::move(c)});
}

void Icons(std::vector<Sprite>& out)
{
    const float r = 1.0f;
    (void)r;
    Canvas gear(128, 128);
    gear.Layer(
        [](Vec2 p)
        {
            float a = std::atan2(p.y, p.x);
            // The cosine peaks eight times per turn, giving eight teeth. Scaling and clamping
            // flattens it: the radius is 40 where the cosine is below 0.1, 54 where it is above
            // about 0.43, and slopes between.
            float tooth = std::clamp((std::cos(a * 8) - 0.1f) * 3.0f, 0.0f, 1.0f);
            float d = glm::length(p) - (40 + 14 * tooth);
            // d is measured along the radius and is not a true distance; it changes too fast
            // across the tooth flanks. The factor 0.8 widens the soft edge to make up for some of
            // that.
            return Subtract(d * 0.8f, Circle(p, {0, 0}, 18));
        },
        kWhite);
    out.push_back({"icon_settings", std::move(gear)});

    Canvas bag(128, 128);
    bag.Layer(
        [](Vec2 p)
        {
            // The outline is grown by 4 to round its corners before the two eyelets are cut, so
            // they keep their radius of 6.
            return Subtract(Polygon(p, {{-44, -50}, {44, -50}, {38, 22}, {-38, 22}}) - 4,
                            Union(Circle(p, {-20, 8}, 6), Circle(p, {20, 8}, 6)));
        },
        kWhite);
    bag.Layer(
        [](Vec2 p) {
            return Subtract(Arc(p, {0, 22}, 22, 6, 0, 180), Box(p, {0, 10}, {40, 10}, 0));
        },
        kWhite);
    out.push_back({"icon_shop", std::move(bag)});

    Canvas frame(128, 128);
    frame.Layer(
        [](Vec2 p) {
            // The inner box is 12 pixels smaller on each side, which sets the thickness of the
            // frame.
            return Subtract(Box(p, {0, 0}, {56, 46}, 10), Box(p, {0, 0}, {44, 34}, 4));
        },
        kWhite);
    frame.Layer(
        [](Vec2 p) {
            return Polygon(p, {{-40, -30}, {-12, 6}, {4, -12}, {18, 8}, {40, -30}});
        },
        kWhite);
    frame.Layer([](Vec2 p) { return Circle(p, {-20, 18}, 8); }, kWhite);
    out.push_back({"icon_gallery", std::move(frame)});

    auto speaker = [](Vec2 p) {
        return Union(Box(p, {-34, 0}, {12, 16}, 3), Polygon(p, {{-26, 16}, {0, 40}, {0, -40}, {-26, -16}}));
    };
    for (bool on : {true, false})
    {
        Canvas s(128, 128);
        if (on)
        {
            s.Layer(speaker, kWhite);
            s.Layer([](Vec2 p) { return Arc(p, {0, 0}, 20, 5, -45, 45); }, kWhite);
            s.Layer([](Vec2 p) { return Arc(p, {0, 0}, 38, 5, -45, 45); }, kWhite);
        }
        else
        {
            s.Layer(
                [&](Vec2 p) {
                    // The cut uses radius 11 and the slash painted next uses 6 along nearly the
                    // same line, which leaves a clear gap of about 5 pixels on both sides. The
                    // music and vibration icons are struck out the same way.
                    return Subtract(speaker(p), Capsule(p, {-48, -40}, {44, 44}, 11));
                },
                kWhite);
            s.Layer([](Vec2 p) { return Capsule(p, {-44, -36}, {40, 40}, 6); }, kWhite);
        }
        out.push_back({on ? "icon_sound_on" : "icon_sound_off", std::move(s)});
    }
    auto note = [](Vec2 p)
    {
        Vec2 q = p - Vec2(-14, -30);
        // Dividing x by 1.3 stretches the circle into an ellipse about 18 pixels wide and 14 high
        // from its centre. The value is only near a true distance, which is enough for a one-pixel
        // edge.
        float head = glm::length(Vec2(q.x / 1.3f, q.y)) - 14;
        Vec2 q2 = p - Vec2(30, -20);
        float head2 = glm::length(Vec2(q2.x / 1.3f, q2.y)) - 14;
        float stems = Union(Capsule(p, {2, -28}, {2, 40}, 4), Capsule(p, {46, -18}, {46, 48}, 4));
        float beam = Polygon(p, {{0, 32}, {48, 42}, {48, 54}, {0, 44}});
        return Union(Union(head, head2), Union(stems, beam));
    };
    for (bool on : {true, false})
    {
        Canvas s(128, 128);
        // The note extends from about x = -32 to 50, so moving it 8 pixels left nearly centres it.
        if (on)
            s.Layer([&](Vec2 p) { return note(p - Vec2(-8, 0)); }, kWhite);
        else
        {
            s.Layer(
                [&](Vec2 p) {
                    return Subtract(note(p - Vec2(-8, 0)), Capsule(p, {-48, -44}, {48, 48}, 11));
                },
                kWhite);
            s.Layer([](Vec2 p) { return Capsule(p, {-44, -40}, {44, 44}, 6); }, kWhite);
        }
        out.push_back({on ? "icon_music_on" : "icon_music_off", std::move(s)});
    }
    auto phone = [](Vec2 p) {
        return Union(Subtract(Box(p, {0, 0}, {22, 40}, 8), Box(p, {0, 2}, {15, 30}, 3)),
                     Circle(p, {0, -34}, 3));
    };
    auto waves = [](Vec2 p)
    {
        // Starts larger than any real distance so that the first capsule replaces it.
        float d = 1e9f;
        for (float side : {-1.0f, 1.0f})
            for (int k = 0; k < 3; ++k)
            {
                // Each step draws one outward bend 16 pixels high, and the next starts where it
                // ends, so three of them form an unbroken zigzag from y = -24 to 24. `side`
                // mirrors it to the other edge of the phone.
                float y0 = -24.0f + float(k) * 16.0f;
                d = std::min(d, Capsule(p, {side * 34, y0}, {side * 42, y0 + 8}, 3.5f));
                d = std::min(d, Capsule(p, {side * 42, y0 + 8}, {side * 34, y0 + 16}, 3.5f));
            }
        return d;
    };
    for (bool on : {true, false})
    {
        Canvas s(128, 128);
        if (on)
        {
            s.Layer(phone, kWhite);
            s.Layer(waves, kWhite);
        }
        else
        {
            s.Layer([&](Vec2 p) { return Subtract(phone(p), Capsule(p, {-48, -44}, {48, 48}, 11)); }, kWhite);
            s.Layer([](Vec2 p) { return Capsule(p, {-44, -40}, {44, 44}, 6); }, kWhite);
        }
        out.push_back({on ? "icon_vibration_on" : "icon_vibration_off", std::move(s)});
    }

    Canvas close(96, 96);
    close.Layer(
        [](Vec2 p) {
            return Union(Capsule(p, {-26, -26}, {26, 26}, 8), Capsule(p, {-26, 26}, {26, -26}, 8));
        },
        kWhite);
    out.push_back({"icon_close", std::move(close)});

    for (bool right : {false, true})
    {
        Canvas a(96, 96);
        // The sign mirrors the x coordinates, putting the arrow's point at x = 16 or x = -16.
        float s = right ? 1.0f : -1.0f;
        a.Layer(
            [s](Vec2 p) {
                return Union(Capsule(p, {-12 * s, 30}, {16 * s, 0}, 9),
                             Capsule(p, {16 * s, 0}, {-12 * s, -30}, 9));
            },
            kWhite);
        out.push_back({right ? "icon_arrow_right" : "icon_arrow_left", std::move(a)});
    }

    Canvas globe(128, 128);
    globe.Layer(
        [](Vec2 p)
        {
            float outer = Ring(p, {0, 0}, 46, 5);
            // Scaling x by 2.2 gives an ellipse about 21 pixels wide from the centre, and dividing
            // by 2.2 turns the gap back into pixels at the equator.
            float meridian = std::abs(glm::length(Vec2(p.x * 2.2f, p.y)) - 46) / 2.2f - 4;
            // At the poles that division understates the distance and would let the line run to
            // about y = 55, so it is cut off at the globe's radius of 46.
            meridian = std::max(meridian, std::abs(p.y) - 46);
            float axis = Capsule(p, {0, -46}, {0, 46}, 4);
            float eq = std::max(std::abs(p.y) - 4, glm::length(p) - 46);
            // The inner abs mirrors the bar, so one expression draws both y = 22 and y = -22. The
            // max with the disc trims the ends to the globe.
            float lat = std::max(std::abs(std::abs(p.y) - 22) - 4, glm::length(p) - 46);
            return Union(Union(outer, meridian), Union(axis, Union(eq, lat)));
        },
        kWhite);
    out.push_back({"icon_language", std::move(globe)});

    Canvas play(128, 128);
    play.Layer([](Vec2 p) { return Polygon(p, {{-26, -38}, {-26, 38}, {40, 0}}) - 6; }, kWhite);
    out.push_back({"icon_next", std::move(play)});

    Canvas question(128, 128);
    question.Layer(
        [](Vec2 p)
        {
            // The arc's -60 degree end lies at about (12, -2.8), next to the start of the capsule
            // at (12, -2) with the same radius of 8, so the hook runs smoothly into the stem.
            return Union(Subtract(Arc(p, {0, 18}, 24, 8, -60, 200), Box(p, {-30, 0}, {4, 4}, 0)),
                         Union(Capsule(p, {12, -2}, {0, -14}, 8), Circle(p, {0, -42}, 9)));
        },
        kWhite);
    out.push_back({"icon_question", std::move(question)});
}

/// Shelf-packs the sprites (tallest first) into the atlas; false when they do not fit.
bool Pack(std::vector<Sprite>& sprites, Texture2D& atlas, nlohmann::json& doc)
{
    const int W = atlas.Width(), H = atlas.Height(), pad = 2;
    std::vector<size_t> order(sprites.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices leaves the sprites where they are, and the stable sort keeps equal heights
    // in the order they were added, so the layout is the same on every run.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sprites[a].canvas.h > sprites[b].canvas.h; });
    int x = pad, y = pad, shelf = 0; // y from the top
    nlohmann::json list = nlohmann::json::object();
    for (size_t i : order)
    {
        Sprite& s = sprites[i];
        // Starts a new shelf when the sprite and its padding would pass the right edge. The atlas
        // must be at least as wide as the widest sprite plus padding on both sides: 516 for the
        // 512-pixel meter.
        if (x + s.canvas.w + pad > W)
        {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        // On failure the sprites placed so far are already in the atlas and doc has no "sprites"
        // entry, so the caller should use neither.
        if (y + s.canvas.h + pad > H) return false;
        for (int py = 0; py < s.canvas.h; ++py)
            for (int px = 0; px < s.canvas.w; ++px)
            {
                // For example, with H = 1024, y = 2 and a canvas 208 high, the top row 207 lands
                // in texture row 1021 and the bottom row 0 in row 814.
                Vec4 c = s.canvas.px[size_t(py) * size_t(s.canvas.w) + size_t(px)];
                // Canvas rows run bottom-up like the texture; the sprite's top sits at atlas row y.
                int ty = H - 1 - (y + (s.canvas.h - 1 - py));
                // Empty pixels are stored as transparent white, not black, so filtering across an
                // edge does not pull in a dark fringe.
                atlas.SetPixel(x + px, ty, c.w > 0 ? Rgba(c.x, c.y, c.z, c.w) : Rgba(1, 1, 1, 0));
            }
        // The recorded y counts down from the top of the atlas, unlike the texture rows written
        // above. The inset moves the corner in and is taken off both sides of the size, so the
        // 16-pixel white square is recorded as 8 by 8.
        nlohmann::json e = {{"x", x + s.inset},
                            {"y", y + s.inset},
                            {"w", s.canvas.w - 2 * s.inset},
                            {"h", s.canvas.h - 2 * s.inset}};
        // Written only for sprites that set a border. The inset is not subtracted from it, so a
        // sprite using both would need its border given relative to the reduced rectangle.
        if (s.border != Vec4(0)) e["border"] = {s.border.x, s.border.y, s.border.z, s.border.w};
        list[s.name] = e;
        x += s.canvas.w + pad;
        shelf = std::max(shelf, s.canvas.h);
    }
    doc["sprites"] = list;
    return true;
}
} // namespace

// Draws every sprite in memory, then packs them into the atlas the caller has already sized. The
// result is false when they do not fit. Nothing is saved here: the pixels stay in atlas and the
// description in doc.
bool UiArt::Build(Texture2D& atlas, nlohmann::json& doc)
{
    std::vector<Sprite> sprites;
    // The order of these calls matters only for the layout, where it decides which of two equally
    // tall sprites is placed first.
    Panel(sprites);
    Buttons(sprites);
    Toggles(sprites);
    Bars(sprites);
    Rewards(sprites);
    Hand(sprites);
    Icons(sprites);
    // Drops whatever the caller had in doc.
    doc = nlohmann::json::object();
    doc["texture"] = "ui_atlas.png";
    return Pack(sprites, atlas, doc);
}
