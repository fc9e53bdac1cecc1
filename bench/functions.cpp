// The correctly rounded functions against the C library's, and the conversion against
// GeographicLib's, on the same arguments in one process.
// SPDX-License-Identifier: MIT
//
// Per call, over fixed, deterministic argument sets of 4,096 values, as throughput (the
// calls independent of each other) and, for the names ending in "/chained", as latency:
// each argument then waits for the previous result (it is the set's value plus r - r,
// which no compiler may fold, as r might be infinite), as in the conversion, where
// atan2's latitude goes to sincos. The sets:
// - sin, cos, sincos: latitudes uniform in [-pi/2, pi/2], and uniform in [-2^20, 2^20];
//   chained, also "polar": latitudes within 2 degrees of a pole;
// - atan2: atan2(t, 1) of the tangents of latitudes uniform with |t| <= 10^3 and of the
//   polar latitudes' tangents, and atan2(y, x) of survey coordinates uniform in
//   +-6.4e6 m;
// - to_geodetic (GRS 80) against GeographicLib's Geocentric::Reverse, on surface points
//   at all latitudes with heights from -500 m to 9 km (the benchmarks' listing points),
//   when GeographicLib was found at configure time.
// Each "own" benchmark has its C library counterpart beside it under the same name with
// "libm" in place of "own". Run with --benchmark_repetitions and
// --benchmark_enable_random_interleaving=true so that the pairs alternate, and read the
// medians: the machine's load changes from second to second.
//
// Where the processor has fused multiply-adds the functions take their FMA forms; the
// forms "own_portable" are the same functions forced to the form without them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <xyz2geo/geodesy.hpp>

#include "crmath.hpp"
#include "forms.hpp"
#include "listing.hpp"

#ifdef XYZ2GEO_BENCH_GEOGRAPHICLIB
#include <GeographicLib/Constants.hpp>
#include <GeographicLib/Geocentric.hpp>
#endif

namespace {

namespace math = xyz2geo::math;

constexpr std::size_t set_size = 4096;  // a power of two, for cheap wrapping

std::vector<double> uniform(std::uint64_t seed, double low, double high)
{
    bench::random_source random(seed);
    std::vector<double> v(set_size);
    for (double& x : v)
        x = random.between(low, high);
    return v;
}

const std::vector<double>& latitudes()
{
    static const std::vector<double> v = uniform(11, -M_PI / 2, M_PI / 2);
    return v;
}

// Latitudes within 2 degrees of a pole, north or south, as in the polar listings.
const std::vector<double>& polar()
{
    static const std::vector<double> v = [] {
        std::vector<double> p = uniform(16, M_PI / 90 * 44, M_PI / 2);
        for (std::size_t i = 0; i < p.size(); i += 2)
            p[i] = -p[i];
        return p;
    }();
    return v;
}

// Their tangents.
const std::vector<double>& polar_tangents()
{
    static const std::vector<double> v = [] {
        std::vector<double> t = polar();
        for (double& x : t)
            x = std::tan(x);
        return t;
    }();
    return v;
}

const std::vector<double>& wide()
{
    static const std::vector<double> v = uniform(12, -0x1p20, 0x1p20);
    return v;
}

// Tangents of latitudes uniform within atan(10^3) of the equator.
const std::vector<double>& tangents()
{
    static const std::vector<double> v = [] {
        std::vector<double> t = uniform(13, -std::atan(1e3), std::atan(1e3));
        for (double& x : t)
            x = std::tan(x);
        return t;
    }();
    return v;
}

const std::vector<double>& plane_x()
{
    static const std::vector<double> v = uniform(14, -6.4e6, 6.4e6);
    return v;
}

const std::vector<double>& plane_y()
{
    static const std::vector<double> v = uniform(15, -6.4e6, 6.4e6);
    return v;
}

// Which implementation a benchmark calls: the library's with the form the processor
// allows, the library's portable form, or the C library's.
enum impl { own, own_portable, libm };

// Sets the form for the benchmark's run and restores the automatic choice after it.
class form_scope {
public:
    explicit form_scope(impl which)
    {
        math::forms::select(which == own_portable ? math::forms::form::portable : math::forms::form::automatic);
    }
    ~form_scope() { math::forms::select(math::forms::form::automatic); }
    form_scope(const form_scope&) = delete;
    form_scope& operator=(const form_scope&) = delete;
};

void label(benchmark::State& state, impl which)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    if (which == own)
        state.SetLabel(math::forms::fma_in_use() ? "FMA form" : "portable form");
}

enum class function { sin, cos, sincos };

template <function f, impl which, bool chained>
void sin_cos(benchmark::State& state, const std::vector<double>* args)
{
    const form_scope scope(which);
    const std::vector<double>& a = *args;
    std::size_t i = 0;
    double last = 0.0;
    for (auto _ : state) {
        const double x = chained ? a[i++ % set_size] + (last - last) : a[i++ % set_size];
        if constexpr (f == function::sincos) {
            double s = 0.0;
            double c = 0.0;
            if constexpr (which == libm)
                ::sincos(x, &s, &c);
            else
                math::sincos(x, s, c);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
            last = s + c;
        } else {
            double r = 0.0;
            if constexpr (which == libm)
                r = f == function::sin ? std::sin(x) : std::cos(x);
            else
                r = f == function::sin ? math::sin(x) : math::cos(x);
            benchmark::DoNotOptimize(r);
            last = r;
        }
    }
    label(state, which);
}

template <impl which, bool chained>
void arc_tangent(benchmark::State& state, const std::vector<double>* ys, const std::vector<double>* xs)
{
    const form_scope scope(which);
    const std::vector<double>& y = *ys;
    std::size_t i = 0;
    double last = 0.0;
    for (auto _ : state) {
        const std::size_t k = i++ % set_size;
        const double x = xs != nullptr ? (*xs)[k] : 1.0;
        const double yk = chained ? y[k] + (last - last) : y[k];
        const double r = which == libm ? std::atan2(yk, x) : math::atan2(yk, x);
        benchmark::DoNotOptimize(r);
        last = r;
    }
    label(state, which);
}

template <function f>
void register_sin_cos(const char* name)
{
    const std::string n = name;
    const std::pair<const char*, const std::vector<double>*> sets[] = {{"latitude", &latitudes()},
                                                                        {"wide", &wide()}};
    for (const auto& [set, args] : sets) {
        benchmark::RegisterBenchmark((n + "/own/" + set).c_str(), sin_cos<f, own, false>, args);
        if (math::forms::fma_available())
            benchmark::RegisterBenchmark((n + "/own_portable/" + set).c_str(), sin_cos<f, own_portable, false>, args);
        benchmark::RegisterBenchmark((n + "/libm/" + set).c_str(), sin_cos<f, libm, false>, args);
    }
    const std::pair<const char*, const std::vector<double>*> chained_sets[] = {{"latitude", &latitudes()},
                                                                                {"polar", &polar()}};
    for (const auto& [set, args] : chained_sets) {
        const std::string tail = std::string("/") + set + "/chained";
        benchmark::RegisterBenchmark((n + "/own" + tail).c_str(), sin_cos<f, own, true>, args);
        if (math::forms::fma_available())
            benchmark::RegisterBenchmark((n + "/own_portable" + tail).c_str(), sin_cos<f, own_portable, true>, args);
        benchmark::RegisterBenchmark((n + "/libm" + tail).c_str(), sin_cos<f, libm, true>, args);
    }
}

void register_atan2()
{
    struct set {
        const char* name;
        const std::vector<double>* ys;
        const std::vector<double>* xs;  // null for 1
    };
    const set sets[] = {{"tangent", &tangents(), nullptr},
                        {"polar_tangent", &polar_tangents(), nullptr},
                        {"plane", &plane_y(), &plane_x()}};
    for (const auto& [set, ys, xs] : sets) {
        const std::string n = std::string("atan2/");
        for (const bool chained : {false, true}) {
            const std::string tail = std::string(set) + (chained ? "/chained" : "");
            benchmark::RegisterBenchmark((n + "own/" + tail).c_str(),
                                         chained ? arc_tangent<own, true> : arc_tangent<own, false>, ys, xs);
            if (math::forms::fma_available())
                benchmark::RegisterBenchmark((n + "own_portable/" + tail).c_str(),
                                             chained ? arc_tangent<own_portable, true> : arc_tangent<own_portable, false>,
                                             ys, xs);
            benchmark::RegisterBenchmark((n + "libm/" + tail).c_str(),
                                         chained ? arc_tangent<libm, true> : arc_tangent<libm, false>, ys, xs);
        }
    }
}

// The listing benchmarks' surface points, as X, Y, Z.
const std::vector<bench::triple>& surface_points()
{
    static const std::vector<bench::triple> points = [] {
        bench::point_source source(7, 0.0);
        std::vector<bench::triple> p;
        while (p.size() < set_size)
            p.push_back(source.next().point);
        return p;
    }();
    return points;
}

template <impl which>
void to_geodetic(benchmark::State& state)
{
    const form_scope scope(which);
    const auto& p = surface_points();
    const xyz2geo::ellipsoid e = xyz2geo::ellipsoid::grs80();
    std::size_t i = 0;
    for (auto _ : state) {
        const bench::triple& t = p[i++ % set_size];
        xyz2geo::geodetic_result r = xyz2geo::to_geodetic(e, t.xyz[0], t.xyz[1], t.xyz[2]);
        benchmark::DoNotOptimize(r);
    }
    label(state, which);
}

#ifdef XYZ2GEO_BENCH_GEOGRAPHICLIB
// GeographicLib on the same ellipsoid (the program's a and flattening) and points.
void geographiclib_reverse(benchmark::State& state)
{
    const auto& p = surface_points();
    const xyz2geo::ellipsoid e = xyz2geo::ellipsoid::grs80();
    const GeographicLib::Geocentric g(e.semi_major_axis_m(), e.flattening());
    std::size_t i = 0;
    for (auto _ : state) {
        const bench::triple& t = p[i++ % set_size];
        double lat = 0.0;
        double lon = 0.0;
        double h = 0.0;
        g.Reverse(t.xyz[0], t.xyz[1], t.xyz[2], lat, lon, h);
        benchmark::DoNotOptimize(lat);
        benchmark::DoNotOptimize(lon);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    register_sin_cos<function::sin>("sin");
    register_sin_cos<function::cos>("cos");
    register_sin_cos<function::sincos>("sincos");
    register_atan2();
    benchmark::RegisterBenchmark("to_geodetic/own", to_geodetic<own>);
    if (math::forms::fma_available())
        benchmark::RegisterBenchmark("to_geodetic/own_portable", to_geodetic<own_portable>);
#ifdef XYZ2GEO_BENCH_GEOGRAPHICLIB
    benchmark::RegisterBenchmark("to_geodetic/geographiclib", geographiclib_reverse);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
