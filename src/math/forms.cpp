// The entry points of the correctly rounded functions: each calls the form chosen once.
// SPDX-License-Identifier: MIT
#include "forms.hpp"

#include <atomic>

#include "crmath.hpp"

namespace xyz2geo::math {

namespace {

using forms::form;
namespace impl = forms::detail;

bool processor_has_fma()
{
#if XYZ2GEO_FMA_BY_CPU
    // The processor's features are read here, not by a constructor of the run time's,
    // which may not have run when the first call comes from another constructor.
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
#else
    return XYZ2GEO_FMA_FORM != 0;
#endif
}

double sin_first(double x) noexcept;
double cos_first(double x) noexcept;
void sincos_first(double x, double& s, double& c) noexcept;
double atan2_first(double y, double x) noexcept;

// The forms in use. They start at functions that choose the form and then call it; the
// pointers are atomic, so that threads that make their first calls at the same time
// race on nothing (they all store the same values). A relaxed load is a plain load.
std::atomic<double (*)(double) noexcept> sin_form{sin_first};
std::atomic<double (*)(double) noexcept> cos_form{cos_first};
std::atomic<void (*)(double, double&, double&) noexcept> sincos_form{sincos_first};
std::atomic<double (*)(double, double) noexcept> atan2_form{atan2_first};

void set(bool fma)
{
#if XYZ2GEO_FMA_FORM
    if (fma) {
        sin_form.store(impl::sin_fma, std::memory_order_relaxed);
        cos_form.store(impl::cos_fma, std::memory_order_relaxed);
        sincos_form.store(impl::sincos_fma, std::memory_order_relaxed);
        atan2_form.store(impl::atan2_fma, std::memory_order_relaxed);
        return;
    }
#else
    (void)fma;
#endif
    sin_form.store(impl::sin_portable, std::memory_order_relaxed);
    cos_form.store(impl::cos_portable, std::memory_order_relaxed);
    sincos_form.store(impl::sincos_portable, std::memory_order_relaxed);
    atan2_form.store(impl::atan2_portable, std::memory_order_relaxed);
}

double sin_first(double x) noexcept
{
    set(processor_has_fma());
    return sin(x);
}

double cos_first(double x) noexcept
{
    set(processor_has_fma());
    return cos(x);
}

void sincos_first(double x, double& s, double& c) noexcept
{
    set(processor_has_fma());
    sincos(x, s, c);
}

double atan2_first(double y, double x) noexcept
{
    set(processor_has_fma());
    return atan2(y, x);
}

}  // namespace

double sin(double x) noexcept { return sin_form.load(std::memory_order_relaxed)(x); }

double cos(double x) noexcept { return cos_form.load(std::memory_order_relaxed)(x); }

void sincos(double x, double& s, double& c) noexcept { sincos_form.load(std::memory_order_relaxed)(x, s, c); }

double atan2(double y, double x) noexcept { return atan2_form.load(std::memory_order_relaxed)(y, x); }

// processor_has_fma() is a constant where the build has no FMA form or always has it,
// which cppcheck, reading each configuration, reports; the tests below serve them all.

bool forms::fma_available() noexcept
{
    // cppcheck-suppress knownConditionTrueFalse
    return processor_has_fma();
}

bool forms::select(form f) noexcept
{
    const bool available = processor_has_fma();
    // cppcheck-suppress knownConditionTrueFalse
    if (f == form::fma && !available)
        return false;
    set(f == form::fma || (f == form::automatic && available));
    return true;
}

bool forms::fma_in_use() noexcept
{
#if XYZ2GEO_FMA_FORM
    // Before the first call all four still lead to the choice; after it, each must be
    // its FMA form, so that a function left in the other form shows.
    constexpr auto relaxed = std::memory_order_relaxed;
    if (sin_form.load(relaxed) == sin_first) {
        // cppcheck-suppress knownConditionTrueFalse
        return processor_has_fma();
    }
    return sin_form.load(relaxed) == impl::sin_fma && cos_form.load(relaxed) == impl::cos_fma &&
           sincos_form.load(relaxed) == impl::sincos_fma && atan2_form.load(relaxed) == impl::atan2_fma;
#else
    return false;
#endif
}

}  // namespace xyz2geo::math
